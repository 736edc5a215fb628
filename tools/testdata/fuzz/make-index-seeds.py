"""Writes the seeds of BTreePagesFuzzer with long patches into fuzz/seeds/btree-pages (the
short ones beside them patch a header or a record): each seed is a list of patches over the
committed tree that the target makes, a patch being a 32-bit offset (taken modulo the file's
size), a length byte and that many bytes. These overwrite whole stretches of the tree's pages:
their headers and record tables, with zeros, all ones, counting bytes and small 16-bit
numbers, one patch or several to a seed; and the seeds of IndexFilesFuzzer (fuzz/seeds/
index-files), which patch the documents database's files the same way."""
import struct
import sys
from pathlib import Path

root = Path(__file__).resolve().parents[3]
out = root / "fuzz" / "seeds" / "btree-pages"
out.mkdir(parents=True, exist_ok=True)


def patch(offset, data):
    assert len(data) <= 255
    return struct.pack("<IB", offset, len(data)) + data


def counting(start, count):
    return bytes((start + i) & 0xFF for i in range(count))


def small_words(count):
    return b"".join(struct.pack("<H", (i * 37) % 300) for i in range(count))


seeds = {
    "long-page-ones.bin": patch(0x10000, b"\xff" * 255),
    "long-page-zeros.bin": patch(0x10000 + 16, bytes(255)),
    "long-counting.bin": patch(0x20000, counting(0, 255)) + patch(0x20000 + 255, counting(255, 255)),
    "long-record-table.bin": patch(0x10000 + 8, small_words(127)),
    "long-many-pages.bin": b"".join(
        patch(page * 0x10000 + 4, counting(page * 11, 200)) for page in range(1, 9)),
    "long-header-and-page.bin": patch(0, b"\x00" * 64) + patch(0x30000, small_words(120)),
}
for name, data in seeds.items():
    (out / name).write_bytes(data)
print(f"seeds written to {out}", file=sys.stderr)

# IndexFilesFuzzer: the first byte picks one of the documents database's files (in the order
# of their names), the rest patches it as above: a few bytes at its head, a long stretch in it.
out = root / "fuzz" / "seeds" / "index-files"
out.mkdir(parents=True, exist_ok=True)
for number in range(8):
    (out / f"file-{number}-head.bin").write_bytes(bytes([number]) + patch(4, b"\xff\xff\x7f\x00"))
    (out / f"file-{number}-long.bin").write_bytes(
        bytes([number]) + patch(24 + number * 8, small_words(100)))
print(f"seeds written to {out}", file=sys.stderr)
