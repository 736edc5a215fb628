"""Writes the workbook streams of the workbook fixtures into fuzz/corpus-biff8 as the seeds of
BIFF8ReaderFuzzer (whose input is the stream itself): the "Workbook" streams of the
LibreOffice workbooks of testdata/formats and testdata/office and of the Debian packages' BIFF8
ones of testdata/formats/debian, the "Book" streams of the Excel 5.0/95 (BIFF5) books (the
Debian packages' one and Gnumeric's of testdata/formats), each cut to 64 KB, and a BIFF5
stream written here whose texts are in code page 1251. Needs python3-olefile."""
import struct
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
for name in ["formats/debian/Test1904_95.xls", "formats/features95.xls",
             "formats/features95-cyrillic.xls"]:
    ole = olefile.OleFileIO(str(root / "testdata" / name))
    (out / (Path(name).stem + ".stream")).write_bytes(ole.openstream("Book").read()[:65536])


def record(kind, data):
    return struct.pack("<HH", kind, len(data)) + data


def cell(row, column, xf=15):
    return struct.pack("<HHH", row, column, xf)


# A BIFF5 book of one sheet: a label, a rich label, numbers, a date, a formula's text result.
name = "Лист".encode("cp1251")
text = "Привет".encode("cp1251")
head = (record(0x0809, struct.pack("<HH", 0x0500, 0x0005) + bytes(4))
        + record(0x0042, struct.pack("<H", 1251))
        + record(0x041E, struct.pack("<HB", 164, 10) + b"yyyy-mm-dd")
        + b"".join(record(0x00E0, struct.pack("<HH", 0, 0) + bytes(12)) for _ in range(16))
        + record(0x00E0, struct.pack("<HH", 0, 164) + bytes(12)))
sheet_at = len(head) + 4 + 7 + len(name) + 4
book = (head + record(0x0085, struct.pack("<IHB", sheet_at, 0, len(name)) + name)
        + record(0x000A, b""))
book += (record(0x0809, struct.pack("<HH", 0x0500, 0x0010) + bytes(4))
         + record(0x0200, struct.pack("<HHHHH", 0, 3, 0, 3, 0))
         + record(0x0204, cell(0, 0) + struct.pack("<H", len(text)) + text)
         + record(0x00D6, cell(0, 1) + struct.pack("<H", 4) + b"rich" + bytes(1))
         + record(0x0203, cell(1, 0) + struct.pack("<d", 2.5))
         + record(0x027E, cell(1, 1, 16) + struct.pack("<I", (45351 << 2) | 2))
         + record(0x0006, cell(2, 2) + bytes(6) + b"\xff\xff" + bytes(6))
         + record(0x0207, struct.pack("<H", 3) + text[:3])
         + record(0x000A, b""))
(out / "biff5-cp1251.stream").write_bytes(book)
print(f"seeds written to {out}", file=sys.stderr)
