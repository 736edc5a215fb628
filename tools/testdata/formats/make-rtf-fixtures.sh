#!/usr/bin/env bash
# Makes the fixtures of the RTF converter's events in testdata/formats from the sources that
# write_rtf_sources.py writes: pictures.rtf (words around a PNG and a JPEG picture) and
# tables.rtf (a table of aligned cells, bold, italic and monospaced words, a page break), both
# written by LibreOffice. Needs libreoffice-writer and imagemagick; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/formats" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/write_rtf_sources.py" "$work"
cd "$work"
export HOME="$work"
soffice --headless --norestore --convert-to rtf --outdir "$work" pictures.fodt tables.fodt >/dev/null
cp pictures.rtf tables.rtf "$out/"
# What LibreOffice itself reads as text from each RTF file, beside it (<name>.lo.txt).
mkdir -p text
soffice --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir "$work/text" \
    pictures.rtf tables.rtf >/dev/null
cp text/pictures.txt "$out/pictures.rtf.lo.txt"
cp text/tables.txt "$out/tables.rtf.lo.txt"
# The same for the report that make-format-fixtures.sh wrote.
cp "$out/report.rtf" "$work/report.rtf"
soffice --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir "$work/text" \
    report.rtf >/dev/null
cp text/report.txt "$out/report.rtf.lo.txt"
