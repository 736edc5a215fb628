#!/usr/bin/env bash
# Makes the workbook fixtures of the Excel converter in testdata/formats from the sources that
# write_workbook_sources.py writes: features.xls and features1904.xls, saved by LibreOffice as
# Excel 97-2003 workbooks. Beside each, what xls2csv reads of it (<name>.xls2csv.txt), for
# comparison. Needs libreoffice-calc and catdoc; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/formats" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/write_workbook_sources.py" "$work"
cd "$work"
export HOME="$work"
soffice --headless --norestore --convert-to 'xls:MS Excel 97' --outdir "$work" \
    features.fods features1904.fods >/dev/null
for name in features features1904; do
    cp "$name.xls" "$out/$name.xls"
    xls2csv "$name.xls" > "$out/$name.xls2csv.txt" || true
done
echo "fixtures written to $out"
