#!/usr/bin/python3
"""Writes the Eudora program files of testdata/eudora/programs, whose version the Eudora
detection reads: each is a compiled version resource (the VS_VERSIONINFO block that a resource
compiler writes into a program), laid out by hand after the resource format, with a few bytes
of other data before it as a program has.

  Eudora-4.3.exe   file version 4.3.0.11 (too old: Eudora below 5 is not read)
  Eudora-5.0.exe   file version 5.0.2.0 (the oldest version that is read)
  Eudora-6.2.exe   file version 6.2.4.0
  Eudora-none.exe  no version resource at all
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "..", "testdata", "eudora", "programs")


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def block(key, value=b"", value_length=None, text=False, children=()):
    """One block: length, value length, type, key (UTF-16, zero-terminated), value, children;
    each part 32-bit aligned."""
    head_key = key.encode("utf-16-le") + b"\0\0"
    body = pad(struct.pack("<HHH", 0, 0, 0) + head_key) + pad(value)
    for child in children:
        body = pad(body) + child
    if value_length is None:
        value_length = len(value) // 2 if text else len(value)
    return struct.pack("<HHH", len(body), value_length, 1 if text else 0) + body[6:]


def text_value(key, text):
    data = text.encode("utf-16-le") + b"\0\0"
    return block(key, data, text=True)


def version_resource(major, minor, release, build):
    fixed = struct.pack(
        "<13I",
        0xFEEF04BD,  # signature
        0x00010000,  # structure version
        (major << 16) | minor,
        (release << 16) | build,
        (major << 16) | minor,
        (release << 16) | build,
        0x3F,        # flags mask
        0,           # flags
        0x00040004,  # 32-bit Windows on NT
        1,           # an application
        0, 0, 0)
    dotted = "%d.%d.%d.%d" % (major, minor, release, build)
    strings = block("040904B0", children=[
        text_value("FileDescription", "Eudora"),
        text_value("FileVersion", dotted),
        text_value("ProductName", "Eudora"),
        text_value("ProductVersion", dotted),
    ])
    info = block("StringFileInfo", children=[strings])
    translation = block("Translation", struct.pack("<HH", 0x0409, 0x04B0))
    var = block("VarFileInfo", children=[translation])
    return block("VS_VERSION_INFO", fixed, children=[info, var])


def main():
    os.makedirs(OUT, exist_ok=True)
    prefix = b"MZ" + b"\0" * 62 + b"program code and data " * 4
    for name, version in (("Eudora-4.3.exe", (4, 3, 0, 11)), ("Eudora-5.0.exe", (5, 0, 2, 0)),
                          ("Eudora-6.2.exe", (6, 2, 4, 0))):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(pad(prefix) + version_resource(*version) + b"\0" * 16)
    with open(os.path.join(OUT, "Eudora-none.exe"), "wb") as f:
        f.write(prefix + b"no version resource here")


if __name__ == "__main__":
    main()
