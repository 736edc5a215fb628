"""Writes the seeds of the profile-list, folder-tree and B-tree page fuzz targets from the
committed fixtures: fuzz/seeds/mozilla-profiles (profiles.ini forms), fuzz/seeds/mail-folder-trees
(the Thunderbird fixture's prefs.js, alone and with a Mork folder cache after the target's
separator line) and fuzz/seeds/btree-pages (patch lists: a 32-bit offset, a length byte and
the bytes, over the file header, a page header and a record)."""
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
prefs = (root / "testdata/thunderbird/profile/prefs.js").read_bytes()
cache = (root / "testdata/mail/mork").glob("*.msf")
(trees / "prefs.js").write_bytes(prefs)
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
