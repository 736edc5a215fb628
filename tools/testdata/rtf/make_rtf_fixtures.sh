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
