#!/bin/sh
# Writes testdata/conversion/: one text of about 12 KB (held-out samples of three languages and
# typographic signs) in several charsets, and what glibc's iconv makes of each conversion that
# the tests run, listed in pairs.txt as "input from to expected" (charsets by code page).
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/conversion"
mkdir -p "$out"
rm -f "$out"/*
samples="$root/testdata/detection/heldout"
raw=$(mktemp)
trap 'rm -f "$raw"' EXIT
for i in $(seq 1 12); do
    sed -s -n "${i}p" "$samples/french.txt" "$samples/german.txt" "$samples/spanish.txt"
    printf '%s\n' '€ — “quotes” ‘single’ … ñ Ñ ß ø'
done >"$raw"
# The text keeps only what both Windows-1252 and the UTF forms hold; a second one what code
# page 850 holds.
iconv -c -f UTF-8 -t CP1252 "$raw" | iconv -f CP1252 -t UTF-8 >"$out/text.utf8"
iconv -c -f UTF-8 -t CP850 "$raw" | iconv -f CP850 -t UTF-8 >"$out/text850.utf8"
iconv -f UTF-8 -t CP1252 "$out/text.utf8" >"$out/text.cp1252"
iconv -f UTF-8 -t UTF-16LE "$out/text.utf8" >"$out/text.ucs2le"
iconv -f UTF-8 -t UTF-16BE "$out/text.utf8" >"$out/text.ucs2be"
iconv -f UTF-8 -t CP850 "$out/text850.utf8" >"$out/text850.cp850"
{ printf '\376\377'; cat "$out/text.ucs2be"; } >"$out/text.utf16"
cat >"$out/pairs.txt" <<'LIST'
text.cp1252 1252 65001 text.utf8
text.utf8 65001 1252 text.cp1252
text.utf8 65001 1201 text.ucs2le
text.ucs2le 1201 65001 text.utf8
text.ucs2be 1210 1252 text.cp1252
text.utf8 65001 65010 text.utf16
text.cp1252 1252 65010 text.utf16
text850.cp850 850 65001 text850.utf8
text850.utf8 65001 850 text850.cp850
LIST
ls -l "$out"
