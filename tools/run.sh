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

The desktop search program is not built yet: so far the build makes its libraries.
Built in $bin:
$(cd "$bin" && find . -name '*.so' | sort | sed 's|^\./|  |')
What can be run so far is the test suite: tools/test.sh
EOT
