"""Prints what olefile reads from a compound document: its streams with their sizes, and the
properties of its summary and document summary property sets (every section), one per line:
    stream <path> <size>
    property <stream> <section> <id> <type> <value>
    name <stream> <section> <id> <name>
Values: integers in decimal, booleans 0/1, strings and byte strings as hex of their UTF-8 or
raw bytes, file times as 100 ns counts."""
import struct
import sys

import olefile

VT_I2, VT_I4, VT_R8, VT_BOOL, VT_LPSTR, VT_LPWSTR, VT_FILETIME, VT_I8 = 2, 3, 5, 11, 30, 31, 64, 20

def sections(data):
    count = struct.unpack_from("<I", data, 24)[0]
    for i in range(count):
        offset = struct.unpack_from("<I", data, 28 + 20 * i + 16)[0]
        yield i, offset

def codepage_of(data, base, pairs):
    for pid, poff in pairs:
        if pid == 1:
            return struct.unpack_from("<h", data, base + poff + 4)[0] & 0xFFFF
    return 1252

def decode_lpstr(raw, codepage):
    raw = raw.split(b"\0", 1)[0]
    if codepage == 1200:
        return raw.decode("utf-16-le", "replace")
    if codepage == 65001:
        return raw.decode("utf-8", "replace")
    return raw.decode(f"cp{codepage}", "replace")

def read_section(stream, data, index, base):
    size, count = struct.unpack_from("<II", data, base)
    pairs = [struct.unpack_from("<II", data, base + 8 + 8 * k) for k in range(count)]
    codepage = codepage_of(data, base, pairs)
    for pid, poff in sorted(pairs):
        at = base + poff
        if pid == 0:
            entries = struct.unpack_from("<I", data, at)[0]
            p = at + 4
            for _ in range(entries):
                nid, length = struct.unpack_from("<II", data, p)
                p += 8
                if codepage == 1200:
                    raw = data[p:p + 2 * length]
                    p += 2 * length
                    p += (-p) % 4
                    name = raw.decode("utf-16-le").split("\0", 1)[0]
                else:
                    raw = data[p:p + length]
                    p += length
                    name = decode_lpstr(raw, codepage)
                print(f"name {stream} {index} {nid} {name.encode('utf-8').hex()}")
            continue
        vtype = struct.unpack_from("<H", data, at)[0]
        value = None
        if vtype == VT_I2:
            value = struct.unpack_from("<h", data, at + 4)[0]
        elif vtype == VT_I4:
            value = struct.unpack_from("<i", data, at + 4)[0]
        elif vtype == VT_BOOL:
            value = 1 if struct.unpack_from("<h", data, at + 4)[0] else 0
        elif vtype == VT_R8:
            value = repr(struct.unpack_from("<d", data, at + 4)[0])
        elif vtype == VT_I8:
            value = struct.unpack_from("<q", data, at + 4)[0]
        elif vtype == VT_FILETIME:
            value = struct.unpack_from("<Q", data, at + 4)[0]
        elif vtype == VT_LPSTR:
            length = struct.unpack_from("<I", data, at + 4)[0]
            value = decode_lpstr(data[at + 8:at + 8 + length], codepage).encode("utf-8").hex()
        elif vtype == VT_LPWSTR:
            length = struct.unpack_from("<I", data, at + 4)[0]
            value = data[at + 8:at + 8 + 2 * length].decode("utf-16-le").split("\0", 1)[0]
            value = value.encode("utf-8").hex()
        if value is not None:
            print(f"property {stream} {index} {pid} {vtype} {value}")

def main():
    path = sys.argv[1]
    ole = olefile.OleFileIO(path)
    for entry in sorted(ole.listdir(streams=True, storages=False)):
        name = "/".join(entry)
        print(f"stream {name.encode('unicode_escape').decode('ascii')} {ole.get_size(entry)}")
    for stream in ("\x05SummaryInformation", "\x05DocumentSummaryInformation"):
        if not ole.exists(stream):
            continue
        data = ole.openstream(stream).read()
        for index, base in sections(data):
            read_section(stream.encode("unicode_escape").decode("ascii"), data, index, base)
    # olefile's own reading of the first sections, as a cross-check of the lines above
    meta = ole.get_metadata()
    for field in ("title", "subject", "author", "keywords", "comments"):
        value = getattr(meta, field)
        if value:
            print(f"olefile-meta {field} {value.hex() if isinstance(value, bytes) else value}")

main()
