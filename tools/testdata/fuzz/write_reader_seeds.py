"""Writes the seeds of the profile-list, folder-tree and B-tree page fuzz targets from the
committed fixtures: fuzz/seeds/mozilla-profiles (profiles.ini forms), fuzz/seeds/mail-folder-trees
(the mail lines of the Thunderbird fixture's prefs.js with a Mork folder cache after the
target's separator line) and fuzz/seeds/btree-pages (patch lists: a 32-bit offset, a length byte and
the bytes, over the file header, a page header and a record); and a workbook declaring far
more cells than it holds into fuzz/corpus-xls."""
import struct
from pathlib import Path

root = Path(__file__).resolve().parents[3]
seeds = root / "fuzz" / "seeds"

profiles = seeds / "mozilla-profiles"
profiles.mkdir(parents=True, exist_ok=True)
(profiles / "install.ini").write_text(
    "[Install4F96D1932A9F858E]\nDefault=abcd.default\nLocked=1\n\n"
    "[Profile0]\nName=default\nIsRelative=1\nPath=abcd.default\nDefault=1\n\n"
    "[Profile1]\nName=other\nIsRelative=0\nPath=/nowhere/other\n\n[General]\nStartWithLastProfile=1\n")
(profiles / "crlf.ini").write_bytes(b"; comment\r\n[Profile0]\r\n  Path = abcd.default\r\nIsRelative=1\r\n[\r\n=\r\n")

trees = seeds / "mail-folder-trees"
trees.mkdir(parents=True, exist_ok=True)
# The fixture's prefs.js seeds the target as it is (tools/fuzz.sh); with a folder cache, its
# mail lines alone.
prefs_lines = (root / "testdata/thunderbird/profile/prefs.js").read_bytes().splitlines(True)
prefs = b"".join(line for line in prefs_lines if b'"mail.' in line)[:3000]
cache = (root / "testdata/mail/mork").glob("*.msf")
for index, mork in enumerate(sorted(cache)[:2]):
    data = mork.read_bytes()[:8000]
    (trees / f"prefs-cache-{index}.js").write_bytes(prefs + b"\n--panacea--\n" + data)

pages = seeds / "btree-pages"
pages.mkdir(parents=True, exist_ok=True)


def patch(offset, data):
    return struct.pack("<IB", offset, len(data)) + data


(pages / "header.bin").write_bytes(patch(8, b"\xff\xff\xff\xff") + patch(40, b"\x00" * 8))
(pages / "page-header.bin").write_bytes(patch(65536, b"\x07\x00\x00\x00\xff\xff") + patch(65550, b"\xff" * 4))
(pages / "record.bin").write_bytes(patch(65536 * 2 + 64, b"\xff\xff\x00\x00" * 8))

# A workbook that declares a sheet of all 65,536 rows and 256 columns in a few kilobytes (the
# fixture's sheets.xls with its first DIMENSION record changed): FreeXL would hold a cell for
# each; the conversion refuses it as damaged (replayed with the crashers of fuzz/corpus-xls).
book = bytearray((root / "testdata/formats/sheets.xls").read_bytes())
at = book.find(b"\x00\x02\x0e\x00")
book[at + 4:at + 16] = struct.pack("<IIHH", 0, 65536, 0, 256)
(root / "fuzz" / "corpus-xls" / "declared-huge-sheet.xls").write_bytes(bytes(book))
