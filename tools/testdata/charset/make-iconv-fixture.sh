#!/bin/bash
# Writes testdata/charset/iconv-bytes.txt: how glibc's iconv reads every byte of each byte
# charset that it knows, for the charset library's table test. Each line: the charset's code
# page, the byte, and the UTF-16 unit it reads as, or "-" when iconv refuses the byte.
# Run from the repository root: tools/testdata/charset/make-iconv-fixture.sh
set -euo pipefail
out=testdata/charset/iconv-bytes.txt
{
    echo "# glibc $(ldd --version | head -n 1 | awk '{print $NF}') iconv: code page, byte, UTF-16 unit"
    for pair in 437:CP437 850:CP850 1250:CP1250 1252:CP1252 10000:MACINTOSH 20127:ANSI_X3.4-1968 \
                28591:ISO-8859-1 28592:ISO-8859-2; do
        page=${pair%%:*}
        name=${pair#*:}
        for byte in $(seq 0 255); do
            hex=$(printf '%02X' "$byte")
            if unit=$(printf "\\x$hex" | iconv -f "$name" -t UTF-16BE 2>/dev/null | od -An -tx1 |
                      tr -d ' \n'); then
                if [ ${#unit} -eq 4 ]; then
                    echo "$page $hex ${unit^^}"
                    continue
                fi
            fi
            echo "$page $hex -"
        done
    done
} > "$out"
