#!/usr/bin/env bash
# Makes the Excel 5.0/95 (BIFF5) workbook fixtures of the Excel converter in testdata/formats
# from features.fods of write_workbook_sources.py: LibreOffice (which writes no Excel 95 books)
# saves it as an OpenDocument spreadsheet, and Gnumeric's ssconvert that in its Excel 95
# format: features95.xls in code page 1252, and features95-cyrillic.xls in code page 1251 (the
# writer takes its code page from the Windows language it is given), whose Cyrillic texts
# survive the code page while those of the other scripts become "?". Needs libreoffice-calc
# and gnumeric; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/formats" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/write_workbook_sources.py" "$work"
cd "$work"
export HOME="$work"
soffice --headless --norestore --convert-to ods --outdir "$work" features.fods >/dev/null
ssconvert --export-type=Gnumeric_Excel:excel_biff7 features.ods "$out/features95.xls" 2>/dev/null
WINDOWS_LANGUAGE=ru ssconvert --export-type=Gnumeric_Excel:excel_biff7 features.ods \
    "$out/features95-cyrillic.xls" 2>/dev/null
echo "fixtures written to $out"
