"""Writes the "Workbook" streams of the workbook fixtures into fuzz/corpus-biff8 as the seeds of
BIFF8ReaderFuzzer (whose input is the stream itself): the LibreOffice workbooks of
testdata/formats and testdata/office and the Debian packages' ones of testdata/formats/debian
that are BIFF8, each cut to 64 KB. Needs python3-olefile."""
import sys
from pathlib import Path

import olefile

root = Path(__file__).resolve().parents[3]
out = root / "fuzz" / "corpus-biff8"
out.mkdir(parents=True, exist_ok=True)
for name in ["formats/sheets.xls", "formats/features.xls", "formats/features1904.xls",
             "office/properties.xls", "formats/debian/Test97.xls", "formats/debian/Chart1.xls",
             "formats/debian/Chart4.xls"]:
    ole = olefile.OleFileIO(str(root / "testdata" / name))
    stream = ole.openstream("Workbook").read()[:65536]
    (out / (Path(name).stem + ".stream")).write_bytes(stream)
print(f"seeds written to {out}", file=sys.stderr)
