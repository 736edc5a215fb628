"""Prints the fields that the conversion library reports for a Word file, as python3-olefile
reads them: Title, Author, Company (the document-summary value, or LibreOffice's user-defined
property of that name), whether the file is encrypted, and IsCopyProtected (never set for Word
documents); one "name<TAB>value" line each."""
import struct
import sys

import olefile


def text(value):
    return value.decode("cp1252") if isinstance(value, bytes) else ("" if value is None else str(value))


def user_defined(ole):
    """The named string properties of the second section of the document-summary stream."""
    name = "\x05DocumentSummaryInformation"
    if not ole.exists(name):
        return {}
    data = ole.openstream(name).read()
    if len(data) < 28 or struct.unpack_from("<I", data, 24)[0] < 2:
        return {}
    base = struct.unpack_from("<I", data, 28 + 20 + 16)[0]
    count = struct.unpack_from("<I", data, base + 4)[0]
    offsets = dict(struct.unpack_from("<II", data, base + 8 + 8 * i) for i in range(count))
    names = {}
    if 0 in offsets:
        at = base + offsets[0]
        for _ in range(struct.unpack_from("<I", data, at)[0]):
            ident, length = struct.unpack_from("<II", data, at + 4)
            names[ident] = data[at + 12:at + 12 + length].split(b"\0")[0].decode("cp1252")
            at += 8 + length
    values = {}
    for ident, offset in offsets.items():
        if ident in names:
            kind = struct.unpack_from("<I", data, base + offset)[0]
            if kind == 30:
                length = struct.unpack_from("<I", data, base + offset + 4)[0]
                raw = data[base + offset + 8:base + offset + 8 + length]
                values[names[ident]] = raw.split(b"\0")[0].decode("cp1252")
    return values


ole = olefile.OleFileIO(sys.argv[1])
meta = ole.get_metadata()
print(f"Title\t{text(meta.title)}")
print(f"Author\t{text(meta.author)}")
print(f"Company\t{text(meta.company) or user_defined(ole).get('Company', '')}")
flags = struct.unpack("<H", ole.openstream("WordDocument").read(12)[10:12])[0]
print(f"Encrypted\t{1 if flags & 0x0100 else 0}")
print("IsCopyProtected\tfalse")
