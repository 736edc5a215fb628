#!/usr/bin/env bash
# Configures and builds one build tree.
#   [JOBS=n] tools/build.sh <build-dir> [cmake options...]   (JOBS: parallel jobs, every core by default)
# Warnings are errors here as in CI, so that a developer sees them first; -DVREL_WERROR=OFF on the
# command line turns that off for one tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
shift
cmake -S "$root" -B "$build" -G Ninja -DVREL_WERROR=ON "$@" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
