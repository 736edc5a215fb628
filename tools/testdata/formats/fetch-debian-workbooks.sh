#!/usr/bin/env bash
# Copies workbooks that other programs made, as Debian packages ship them, into
# testdata/formats/debian: from libspreadsheet-parseexcel-perl's samples an Excel 97 workbook
# with formulas (Test97.xls) and an Excel 5.0/95 one in the 1904 date system
# (Test1904_95.xls); from libspreadsheet-writeexcel-perl's examples a sheet with an embedded
# chart (Chart4.xls) and a book with a chart sheet (Chart1.xls). Needs apt-get (the packages
# are downloaded, not installed) and dpkg-deb; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/../../../testdata/formats/debian"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download libspreadsheet-parseexcel-perl libspreadsheet-writeexcel-perl >/dev/null
for deb in *.deb; do
    dpkg-deb -x "$deb" tree
done
samples=tree/usr/share/doc/libspreadsheet-parseexcel-perl/examples/sample/Excel
charts=tree/usr/share/doc/libspreadsheet-writeexcel-perl/examples/external_charts
cp "$samples/Test97.xls" "$samples/Test1904_95.xls" "$charts/Chart4.xls" "$charts/Chart1.xls" "$out/"
echo "workbooks written to $out"
