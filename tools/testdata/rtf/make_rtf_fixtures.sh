#!/usr/bin/env bash
# Makes the RTF fixtures of the RTF reader's tests in testdata/rtf/: documents written by
# LibreOffice (soffice --convert-to rtf) and pandoc, each with the plain text that unrtf reads
# from it (<name>.unrtf.txt). Needs soffice, pandoc and unrtf; CI uses the committed results.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
out="$root/testdata/rtf"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat > "$work/letter.html" <<'HTML'
<html><head><meta charset="utf-8"><title>Quarterly letter</title>
<meta name="author" content="Ana Lindqvist"></head><body>
<p>Dear reader,</p>
<p>The café on Müllerstraße charges 4 € for a crème brûlée.</p>
<p>Greek: αβγ δέλτα. Russian: Привет мир.</p>
<p>Tabs<span>	</span>and {braces} and back\slash stay.</p>
<ul><li>First item</li><li>Second item</li></ul>
<p>Kind regards</p>
</body></html>
HTML
(cd "$work" && soffice --headless --convert-to rtf:"Rich Text Format" letter.html >/dev/null 2>&1)
cp "$work/letter.rtf" "$out/libreoffice-letter.rtf"

cat > "$work/notes.md" <<'MD'
---
title: Field notes
author: Jon Park
---

# Findings

Plain words, *emphasis*, **strong** and `code`.

Accents: naïve façade, Ærø; the euro sign €; Korean 한국어.

1. one
2. two

> A quoted line.
MD
pandoc -s -t rtf -o "$out/pandoc-notes.rtf" "$work/notes.md"

for f in "$out"/libreoffice-letter.rtf "$out"/pandoc-notes.rtf; do
    unrtf --text "$f" 2>/dev/null > "${f%.rtf}.unrtf.txt"
done

# Code page 949 RTF as mail programs write it: every byte of 128 and more as an \'hh escape of
# the text that iconv encodes; korean-949.txt holds the text itself (UTF-8).
printf '한국어 문서입니다. 가나다 ABC 123 끝' > "$out/korean-949.txt"
{
    printf '{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 Gulim;}}\n'
    printf '\\uc1\\pard\\f0 '
    iconv -f UTF-8 -t CP949 < "$out/korean-949.txt" |
        od -An -v -tx1 | tr -s ' \n' '\n\n' | grep -v '^$' |
        while read -r byte; do
            if [ $((0x$byte)) -ge 128 ]; then
                printf "\\\\'%s" "$byte"
            else
                printf "\\x$byte"
            fi
        done
    printf '\\par\n}\n'
} > "$out/korean-949.rtf"
