#!/usr/bin/env python3
"""Writes crafted compound documents and property sets into fuzz/corpus/: small inputs whose
cost, read naively, grows far beyond their size (values decoded once per entry that points at
them, text copied once per name, storages that share members, streams that share a chain).
Each is below the fuzz target's max_len (65,536 bytes).

Usage: tools/testdata/crafted/make-crafted-documents.py [output folder]
"""
import os
import struct
import sys

FMTID_SUMMARY = bytes.fromhex("e0859ff2f94f6810ab9108002b27b3d9")
VT_I2, VT_VARIANT, VT_VECTOR = 2, 12, 0x1000
END_OF_CHAIN, FREE_SECT, FAT_SECT, NO_ENTRY = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def nested_vector(outer, inner, number=-32768):
    """A vector of `outer` variants, each a vector of `inner` VT_I2 numbers."""
    element = struct.pack("<II", VT_VECTOR | VT_I2, inner) + struct.pack("<h", number) * inner
    return struct.pack("<II", VT_VECTOR | VT_VARIANT, outer) + element * outer


def property_set(pairs, values, dictionary=None):
    """One section of `pairs` (id, index of the value in `values`), values laid out once."""
    entries = list(pairs)
    blobs = list(values)
    if dictionary is not None:
        names = b"".join(struct.pack("<II", pid, len(name) + 1) + name + b"\0"
                         for pid, name in dictionary)
        blobs.append(struct.pack("<I", len(dictionary)) + names)
        entries.insert(0, (0, len(blobs) - 1))
    start = 8 + 8 * len(entries)
    offsets = []
    for blob in blobs:
        offsets.append(start)
        start += (len(blob) + 3) // 4 * 4
    section = struct.pack("<II", start, len(entries))
    section += b"".join(struct.pack("<II", pid, offsets[index]) for pid, index in entries)
    section += b"".join(blob + b"\0" * (-len(blob) % 4) for blob in blobs)
    header = struct.pack("<HHI", 0xFFFE, 0, 0x00020006) + b"\0" * 16 + struct.pack("<I", 1)
    return header + FMTID_SUMMARY + struct.pack("<I", 48) + section


def overlapping_sections():
    """1,000 sections at 8-byte steps over one run of pairs: each reads some 4,000 of them."""
    sections, pairs = 1000, 4000
    base = 28 + 20 * sections
    header = struct.pack("<HHI", 0xFFFE, 0, 0x00020006) + b"\0" * 16 + struct.pack("<I", sections)
    listing = b"".join(FMTID_SUMMARY + struct.pack("<I", base + 8 * k) for k in range(sections))
    # Every u32 is `pairs`: a section's size and count, and each pair's id and offset.
    region = struct.pack("<I", pairs) * ((8 * sections + 8 + 8 * pairs) // 4)
    return header + listing + region


def shared_dictionary():
    """600 sections, each naming its one property through the same 2,000-name dictionary."""
    sections, names = 600, 2000
    base = 28 + 20 * sections
    dictionary_at = base + 24 * sections
    dictionary = struct.pack("<I", names) + b"".join(
        struct.pack("<II", 2 + i, 8) + b"name%03d\0" % (i % 1000) for i in range(names))
    value_at = dictionary_at + len(dictionary)
    header = struct.pack("<HHI", 0xFFFE, 0, 0x00020006) + b"\0" * 16 + struct.pack("<I", sections)
    listing, body = b"", b""
    for k in range(sections):
        at = base + 24 * k
        listing += FMTID_SUMMARY + struct.pack("<I", at)
        body += struct.pack("<IIIIII", 24, 2, 0, dictionary_at - at, 2 + k, value_at - at)
    value = struct.pack("<Ii", 3, 7)  # VT_I4
    return header + listing + body + dictionary + value


def dir_entry(name, kind, left=NO_ENTRY, right=NO_ENTRY, child=NO_ENTRY, start=END_OF_CHAIN,
              size=0):
    encoded = name.encode("utf-16-le") + b"\0\0"
    return (encoded.ljust(64, b"\0") + struct.pack("<HBBIII", len(encoded), kind, 1, left, right,
                                                    child)
            + b"\0" * 36 + struct.pack("<III", start, size, 0))


def compound_file(entries, stream):
    """512-byte sectors: the FAT, the directory, then `stream` (read through normal sectors)."""
    directory = b"".join(entries)
    directory += b"\0" * (-len(directory) % 512)
    dir_sectors = len(directory) // 512
    stream_padded = stream + b"\0" * (-len(stream) % 512)
    stream_sectors = len(stream_padded) // 512
    total = 1 + dir_sectors + stream_sectors
    assert total <= 128, "one FAT sector holds 128 entries"
    fat = [FAT_SECT]
    fat += [i + 2 for i in range(dir_sectors - 1)] + [END_OF_CHAIN]
    first_stream = 1 + dir_sectors
    fat += [first_stream + i + 1 for i in range(stream_sectors - 1)] + [END_OF_CHAIN]
    fat += [FREE_SECT] * (128 - len(fat))
    header = bytes.fromhex("d0cf11e0a1b11ae1") + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 10
    header += struct.pack("<IIIIIIII", 1, 1, 0, 4096, END_OF_CHAIN, 0, END_OF_CHAIN, 0)
    header += struct.pack("<109I", 0, *([FREE_SECT] * 108))
    assert len(header) == 512
    return header + struct.pack("<128I", *fat) + directory + stream_padded, first_stream


def shared_value_set():
    """1,800 named properties, all pointing at one nested vector: each name would copy it."""
    count = 1800
    names = [(2 + i, b"p%d" % i) for i in range(count)]
    return property_set([(2 + i, 0) for i in range(count)], [nested_vector(32, 64)], names)


def long_vector_text():
    """One vector whose numbers, written as text with line breaks, are four times its bytes."""
    return property_set([(2, 0)], [nested_vector(64, 240)])


def shared_stream_document():
    """400 stream entries, one sibling chain, every entry on one 8.7 KB property stream."""
    count = 400
    stream = property_set([(2 + i % 16, 0) for i in range(500)], [nested_vector(32, 64)])
    entries = [dir_entry("Root Entry", 5, child=1)]
    # The start sector is patched in below, once the layout is known.
    for k in range(1, count + 1):
        entries.append(dir_entry("\x05S%d" % k, 2, right=k + 1 if k < count else NO_ENTRY,
                                 start=0, size=len(stream)))
    data, first = compound_file(entries, stream)
    return patch_starts(data, count, first)


def shared_children_document():
    """300 storages in one sibling chain that is also the child of each of them, with a
    property stream in the chain: listed naively, every storage lists the whole chain."""
    count = 300
    stream = property_set([(2 + i % 16, 0) for i in range(100)], [nested_vector(32, 64)])
    entries = [dir_entry("Root Entry", 5, child=1)]
    for k in range(1, count + 1):
        entries.append(dir_entry("s%d" % k, 1, right=k + 1, child=1))
    entries.append(dir_entry("\x05SummaryInformation", 2, start=0, size=len(stream)))
    data, first = compound_file(entries, stream)
    return patch_starts(data, count + 1, first, only_streams=True)


def patch_starts(data, count, first, only_streams=False):
    data = bytearray(data)
    directory = 1024
    for k in range(1, count + 1):
        at = directory + 128 * k
        if not only_streams or data[at + 66] == 2:
            struct.pack_into("<I", data, at + 116, first)
    return bytes(data)


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "fuzz", "corpus")
    os.makedirs(out, exist_ok=True)
    made = {
        "crafted-shared-value.props": shared_value_set(),
        "crafted-long-vector-text.props": long_vector_text(),
        "crafted-overlapping-sections.props": overlapping_sections(),
        "crafted-shared-dictionary.props": shared_dictionary(),
        "crafted-shared-stream.doc": shared_stream_document(),
        "crafted-shared-children.doc": shared_children_document(),
    }
    for name, data in made.items():
        assert len(data) <= 65536, (name, len(data))
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(name, len(data))


if __name__ == "__main__":
    main()
