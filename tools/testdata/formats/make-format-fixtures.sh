#!/usr/bin/env bash
# Makes the PDF, RTF, Excel and WordPerfect fixtures of the conversion library in
# testdata/formats from the sources that write_format_sources.py writes: report.pdf,
# report.rtf and sheets.xls by LibreOffice; locked.pdf (user password "secret") and nocopy.pdf
# (opens without a password, forbids copying) by qpdf; damaged.pdf (report.pdf cut off and its
# middle overwritten); long.pdf, long.rtf and long.xls for the benchmark; report.wpd, made by
# the script from the WordPerfect 5.1 format since no program here writes that format. Beside
# the PDFs, what pdftotext reads of them (<name>.pdftotext.txt). Needs libreoffice-writer,
# libreoffice-calc, qpdf and poppler-utils; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/formats" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/write_format_sources.py" "$work"
cd "$work"
export HOME="$work"
soffice --headless --norestore --convert-to pdf --outdir "$work" report.fodt long.fodt >/dev/null
soffice --headless --norestore --convert-to rtf --outdir "$work" report.fodt long.fodt >/dev/null
soffice --headless --norestore --convert-to 'xls:MS Excel 97' --outdir "$work" sheets.fods >/dev/null
# A long workbook for the benchmark: the first sheet's rows many times over.
/usr/bin/python3 - <<'PY'
import re
text = open("sheets.fods", encoding="utf-8").read()
rows = re.search(r'(<table:table table:name="Harvest">)(.*?)(</table:table>)', text, re.S)
many = rows.group(1) + rows.group(2) * 1500 + rows.group(3)
open("long.fods", "w", encoding="utf-8").write(text.replace(rows.group(0), many))
PY
soffice --headless --norestore --convert-to 'xls:MS Excel 97' --outdir "$work" long.fods >/dev/null
qpdf --encrypt secret owner-secret 256 -- report.pdf locked.pdf
qpdf --encrypt "" owner-secret 256 --extract=n -- report.pdf nocopy.pdf
/usr/bin/python3 - <<'PY'
data = bytearray(open("report.pdf", "rb").read())
cut = data[: len(data) * 2 // 3]
middle = len(cut) // 2
cut[middle : middle + 512] = b"\x00" * 512
open("damaged.pdf", "wb").write(bytes(cut))
PY
cp report.wp report.wpd
for name in report locked nocopy damaged long; do
    cp "$name.pdf" "$out/$name.pdf"
done
for name in report long; do
    cp "$name.rtf" "$out/$name.rtf"
done
cp sheets.xls long.xls report.wpd "$out/"
for name in report nocopy; do
    pdftotext -enc UTF-8 "$name.pdf" "$out/$name.pdf.pdftotext.txt"
done
echo "fixtures written to $out"
