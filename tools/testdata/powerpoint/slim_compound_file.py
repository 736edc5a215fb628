"""Writes a small compound file holding only the "Current User" and "PowerPoint Document"
streams of a presentation, every stream in regular 512-byte sectors behind one FAT sector (so
the document stream may not pass 63 KiB): the fuzz target's seed, small enough for its input
limit. Usage: slim_compound_file.py <in.ppt> <out.ppt>."""
import struct
import sys

import olefile

NONE, END = 0xFFFFFFFF, 0xFFFFFFFE


def build(streams):
    entries = [("Root Entry", 5, NONE, NONE, 1, b"")]
    for i, (name, data) in enumerate(streams):
        right = i + 2 if i + 1 < len(streams) else NONE
        entries.append((name, 2, NONE, right, NONE, data))
    per_sector = 4
    dir_sectors = (len(entries) + per_sector - 1) // per_sector
    fat = [NONE] * 128
    fat[0] = 0xFFFFFFFD
    for i in range(dir_sectors):
        fat[1 + i] = END if i + 1 == dir_sectors else 2 + i
    nxt = 1 + dir_sectors
    directory = bytearray(dir_sectors * 512)
    data = bytearray()
    for e, (name, kind, left, right, child, content) in enumerate(entries):
        at = e * 128
        units = name.encode("utf-16-le")
        directory[at:at + len(units)] = units
        struct.pack_into("<HB", directory, at + 64, len(units) + 2, kind)
        struct.pack_into("<III", directory, at + 68, left, right, child)
        sectors = (len(content) + 511) // 512
        if nxt + sectors > 128:
            raise SystemExit("too large for one FAT sector")
        struct.pack_into("<II", directory, at + 116, END if sectors == 0 else nxt, len(content))
        for s in range(sectors):
            fat[nxt + s] = END if s + 1 == sectors else nxt + s + 1
        nxt += sectors
        data += content + b"\0" * (sectors * 512 - len(content))
    header = bytearray(512)
    header[0:8] = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1])
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<II", header, 44, 1, 1)
    struct.pack_into("<IIII", header, 56, 0, END, 0, END)
    for i in range(109):
        struct.pack_into("<I", header, 76 + 4 * i, 0 if i == 0 else NONE)
    return bytes(header) + struct.pack("<128I", *fat) + bytes(directory) + bytes(data)


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    streams = [(name, ole.openstream(name).read()) for name in ("Current User", "PowerPoint Document")]
    with open(sys.argv[2], "wb") as out:
        out.write(build(streams))


if __name__ == "__main__":
    main()
