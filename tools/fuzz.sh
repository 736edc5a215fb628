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
# The date reader: seeded with the real date texts of testdata/dates and a few format lines.
cmake --build "$build" --target DateTimeFuzzer
dates="$build/run-dates"
rm -rf "$dates"
mkdir -p "$dates/corpus" "$dates/seeds" "$dates/artifacts"
n=0
grep -v '^#' "$root/testdata/dates/real-dates.txt" | cut -f 3 | sort -u | while IFS= read -r text; do
    n=$((n + 1))
    printf '%s' "$text" > "$dates/seeds/text-$n"
done
printf '%%Y/%%m/%%d %%H:%%M:%%S %%G\n2038/01/19 03:14:07 -0100' > "$dates/seeds/format-zone"
printf '%%H:%%M%%p\n10:30pm' > "$dates/seeds/format-pm"
printf '%%o %%d %%Y %%G %%G\nJan 05 2004 +1300 +1300' > "$dates/seeds/format-words"
status=0
"$build/bin/DateTimeFuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=2 \
    -rss_limit_mb=512 -print_final_stats=1 -artifact_prefix="$dates/artifacts/" \
    "$dates/corpus" "$dates/seeds" || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$dates/artifacts")" ]; then
    echo "fuzz.sh: the date-reader target failed; inputs kept in $dates/artifacts" >&2
    ls -l "$dates/artifacts" >&2
    exit 1
fi

echo "fuzz.sh: no crash in $seconds seconds"
