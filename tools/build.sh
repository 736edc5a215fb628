#!/usr/bin/env bash
# Configures and builds one build tree.
#   [JOBS=n] tools/build.sh <build-dir> [cmake options...]   (JOBS: parallel jobs, every core by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
shift
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
