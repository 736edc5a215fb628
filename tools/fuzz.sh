#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time (seconds in
# $FUZZ_SECONDS per target, 25 by default) from its seeds; fails when a run finds a crash, a
# leak, a time-out (2 s an input) or an input that takes more than 512 MB (kept under the build
# folder, one folder a target). Seeds longer than the inputs the fuzzer makes are left out.
# Usage: tools/fuzz.sh [build folder]   (default: build/fuzz)
set -eu

# The libraries' memory pool frees blocks that operator new gave, and the reverse, by design;
# the tests' runs (tools/test.sh) say so to the sanitizer too. The sanitizer's quarantine of
# freed blocks (256 MB by default) would count against the inputs' 512 MB: it keeps 64 MB.
: "${ASAN_OPTIONS:=alloc_dealloc_mismatch=0:quarantine_size_mb=64}"
export ASAN_OPTIONS

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/fuzz"}
seconds=${FUZZ_SECONDS:-25}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ is needed (Debian packages clang and libclang-rt-14-dev)" >&2
    exit 2
fi

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug

failed=""
rm -f "$build/failures.txt"

# run_target <target> <longest input> [dict=<dictionary under the root>] <seed files, as globs
# under the root or absolute>...
run_target() {
    target=$1
    max_len=$2
    shift 2
    dict=""
    case "${1:-}" in
        dict=*)
            dict="-dict=$root/${1#dict=}"
            shift
            ;;
    esac
    cmake --build "$build" --target "$target"
    work="$build/run/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
    for pattern in "$@"; do
        case "$pattern" in
            /*) glob=$pattern ;;
            *) glob="$root/$pattern" ;;
        esac
        for seed in $glob; do
            if [ -f "$seed" ] && [ "$(wc -c < "$seed")" -le "$max_len" ]; then
                cp "$seed" "$work/seeds/"
            fi
        done
    done
    status=0
    "$build/bin/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=2 \
        -rss_limit_mb=512 -print_final_stats=1 -artifact_prefix="$work/artifacts/" $dict \
        "$work/corpus" "$work/seeds" > "$work/log" 2>&1 || status=$?
    cat "$work/log"
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
        echo "fuzz.sh: $target failed; inputs kept in $work/artifacts" >&2
        ls -l "$work/artifacts" >&2
        failed="$failed $target"
        # What a reader of a CI log needs to reproduce it: the report and each input.
        {
            echo "== $target (exit status $status)"
            grep -E 'ERROR|runtime error|deadly signal|Timeout|out-of-memory|SUMMARY' \
                "$work/log" | head -n 4 || true
            grep -E '^ *#[0-9]+ ' "$work/log" | grep -v -E 'libFuzzer|fuzzer::|libc' |
                sed -e 's/ (\/[^)]*)//g' -e 's/ (BuildId[^)]*)//' | head -n 8 || true
            for input in "$work/artifacts"/*; do
                [ -f "$input" ] || continue
                echo "-- $(basename "$input"), $(wc -c < "$input") bytes"
                if [ "$(wc -c < "$input")" -le 768 ]; then
                    base64 -w 0 "$input"
                    echo
                fi
            done
        } >> "$build/failures.txt"
    fi
}

# The date reader's seeds: the real date texts of testdata/dates, one a file, and format lines.
dates="$build/seeds/dates"
rm -rf "$dates"
mkdir -p "$dates"
n=0
grep -v '^#' "$root/testdata/dates/real-dates.txt" | cut -f 3 | sort -u | while IFS= read -r text; do
    n=$((n + 1))
    printf '%s' "$text" > "$dates/text-$n"
done
printf '%%Y/%%m/%%d %%H:%%M:%%S %%G\n2038/01/19 03:14:07 -0100' > "$dates/format-zone"
printf '%%H:%%M%%p\n10:30pm' > "$dates/format-pm"
printf '%%o %%d %%Y %%G %%G\nJan 05 2004 +1300 +1300' > "$dates/format-words"

# The targets, one line each: the target, its longest input and its seeds.
run_target CompoundDocumentFuzzer 65536 "testdata/office/*.doc" "testdata/office/*.xls" \
    "testdata/office/*.ppt" "testdata/office/*.props" "fuzz/corpus/*"
run_target DateTimeFuzzer 4096 "$dates/*"
run_target HtmlTokenizerFuzzer 8192 "testdata/filetypes/*.html" "fuzz/corpus-html/*"
run_target DetectionFuzzer 8192 "testdata/filetypes/*.html" "fuzz/corpus-detection/*" \
    "testdata/filetypes/*.txt" "testdata/filetypes/picture.*" "testdata/office/*.doc"
run_target WordDocumentFuzzer 65536 "testdata/docfilters/features.doc" \
    "testdata/docfilters/endsintable.doc" "testdata/docfilters/encrypted.doc" \
    "testdata/office/properties.doc" "fuzz/corpus-word/*"
run_target PowerPointDocumentFuzzer 65536 "fuzz/corpus-powerpoint/*"
# The PDF reader in process, as the converter runs it; the bomb of testdata/formats/bombs is no
# seed (it keeps poppler busy for seconds by design).
run_target PDFDocumentFuzzer 65536 dict=fuzz/dict/pdf.dict "testdata/formats/*.pdf" \
    "fuzz/corpus-pdf/*"
# The Excel converter on whole files (Excel 97-2003 and 5.0/95 books), through ConvertDocument
# and as its reading into the table.
run_target XLSDocumentFuzzer 65536 "testdata/formats/*.xls" "testdata/formats/debian/*.xls" \
    "testdata/office/*.xls" "fuzz/corpus-xls/*"
run_target XLSTableFuzzer 65536 "testdata/formats/*.xls" "testdata/formats/debian/*.xls" \
    "testdata/office/*.xls" "fuzz/corpus-xls/*"
# The Excel converter's own reader of workbook streams (BIFF8 and BIFF5), on the streams of the
# workbook fixtures.
run_target BIFF8ReaderFuzzer 65536 dict=fuzz/dict/biff8.dict "fuzz/corpus-biff8/*"
run_target WordPerfectDocumentFuzzer 16384 "testdata/formats/*.wpd" "fuzz/corpus-wordperfect/*"
run_target RTFDocumentFuzzer 65536 dict=fuzz/dict/rtf.dict "testdata/formats/*.rtf" \
    "testdata/rtf/*.rtf" "fuzz/corpus-rtf/*"
run_target TableMarkupFuzzer 16384 "fuzz/seeds/table-markup/*"
run_target RTFReaderFuzzer 65536 dict=fuzz/dict/rtf.dict "testdata/rtf/*.rtf" "fuzz/corpus-rtf/*"
run_target MediaReadersFuzzer 65536 "testdata/media/*.mp3" "testdata/media/*.wav" \
    "testdata/media/*.avi" "testdata/media/*.wmv" "testdata/media/*.wma" "testdata/media/*.ogg" \
    "testdata/media/*.m4a" "testdata/media/*.mp4" "testdata/media/*.jpg" "testdata/media/*.gif" \
    "testdata/media/*.mpg" "testdata/media/*.m2v"
run_target CompressedRtfFuzzer 16384 "fuzz/corpus-compressedrtf/*"
run_target MailReadersFuzzer 65536 dict=fuzz/dict/mime.dict "testdata/mail/*.mbox" \
    "testdata/mail/mork/*.msf"
run_target BookmarksFuzzer 16384 "testdata/bookmarks/*.html" \
    "tools/testdata/bookmarks/seed.html"
run_target DbxStoreFuzzer 16384 dict=fuzz/dict/mime.dict "fuzz/seeds/dbx/*"
run_target ShortcutFuzzer 4096 "fuzz/seeds/shortcut/*"
# Search-term highlighting: words on the first line, the cell text after it.
run_target HighlightFuzzer 8192 "fuzz/seeds/highlight/*"
run_target CategoryFileFuzzer 16384 "fuzz/seeds/categories/*"
# Profile lists of the Mozilla-family browsers (an input from 0x80 on is the suite's registry),
# a Thunderbird profile's prefs.js with its folder cache, and the B-tree's pages patched.
run_target MozillaProfilesFuzzer 8192 "testdata/browsers/firefox-profiles.ini" \
    "testdata/thunderbird/profiles.ini" "fuzz/seeds/mozilla-profiles/*"
run_target MailFolderTreesFuzzer 16384 "testdata/thunderbird/profile/prefs.js" \
    "fuzz/seeds/mail-folder-trees/*"
# The B-tree's pages read back from a damaged file (an input patches a tree the target makes).
run_target BTreePagesFuzzer 4096 "fuzz/seeds/btree-pages/*"
# The index's other files read back from a damaged folder (the first byte picks the file, the
# rest patches it).
run_target IndexFilesFuzzer 4096 "fuzz/seeds/index-files/*"
# Text of the double-byte code pages: the first byte picks the code page.
run_target DoubleByteTextFuzzer 4096 "fuzz/seeds/doublebyte/*"

if [ -n "$failed" ]; then
    echo "fuzz.sh: failed:$failed" >&2
    exit 1
fi
echo "fuzz.sh: no finding in $seconds seconds per target"
