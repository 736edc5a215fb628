#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time (seconds in
# $FUZZ_SECONDS, 60 by default) on the office fixtures and the committed crashers; fails when a
# run finds a crash, a leak, a time-out or an out-of-memory input (kept under the build folder).
# Usage: tools/fuzz.sh [build folder]   (default: build/fuzz)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/fuzz"}
seconds=${FUZZ_SECONDS:-60}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ is needed (Debian packages clang and libclang-rt-14-dev)" >&2
    exit 2
fi

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target CompoundDocumentFuzzer

work="$build/run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
cp "$root"/testdata/office/*.doc "$root"/testdata/office/*.xls "$root"/testdata/office/*.ppt \
    "$work/seeds/"
if [ -n "$(ls -A "$root/fuzz/corpus" 2>/dev/null)" ]; then
    cp "$root"/fuzz/corpus/* "$work/seeds/"
fi

status=0
"$build/bin/CompoundDocumentFuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$work/seeds" || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "fuzz.sh: the compound-document target failed; inputs kept in $work/artifacts" >&2
    ls -l "$work/artifacts" >&2
    exit 1
fi

# The media readers, seeded with the music and video fixtures.
cmake --build "$build" --target MediaReadersFuzzer
media="$build/run-media"
rm -rf "$media"
mkdir -p "$media/corpus" "$media/seeds" "$media/artifacts"
cp "$root"/testdata/media/*.mp3 "$root"/testdata/media/*.wav "$root"/testdata/media/*.avi \
    "$root"/testdata/media/*.wmv "$root"/testdata/media/*.wma "$root"/testdata/media/*.ogg \
    "$root"/testdata/media/*.m4a "$root"/testdata/media/*.mp4 "$root"/testdata/media/*.jpg \
    "$root"/testdata/media/*.gif "$root"/testdata/media/*.mpg "$root"/testdata/media/*.m2v \
    "$media/seeds/"
status=0
"$build/bin/MediaReadersFuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$media/artifacts/" \
    "$media/corpus" "$media/seeds" || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$media/artifacts")" ]; then
    echo "fuzz.sh: the media readers target failed; inputs kept in $media/artifacts" >&2
    ls -l "$media/artifacts" >&2
    exit 1
fi
echo "fuzz.sh: no crash in $seconds seconds"
