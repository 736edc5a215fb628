#!/usr/bin/env bash
# Sets up and builds everything, then runs the program's main job. The program itself is not
# built yet; what can be run so far is listed at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo

bin="$root/build/release/bin"
if [[ -x "$bin/TalvorenDesktopSearch" ]]; then
    exec "$bin/TalvorenDesktopSearch" "$@"
fi

cat <<EOT

The desktop search program is not built yet: so far the build makes its libraries, the index
engine with its queue, the readers, the UI toolkit's drawing core and the web services.
Built in $bin:
$(cd "$bin" && find . -name '*.so' | sort | sed 's|^\./|  |')
What can be run so far:
  tools/test.sh                        every test (also under ASan/UBSan) and the fuzz target
$(cd "$bin" && for b in *bench*; do [ -x "$b" ] && printf '  %-36s a benchmark that prints its figures\n' "build/release/bin/$b"; done)
EOT
