#!/usr/bin/python3
"""Writes the ZS stream fixtures of the core class library's tests into testdata/zem/.

Each fixture is the ZS header ("ZS", version 1, reserved 0) followed by one zlib stream made by
Python's zlib at the default level, of a content that is also written beside it (.bin), so
that the tests can check decompression byte by byte and compression against zlib itself.
Run: /usr/bin/python3 tools/testdata/zem/make_zs_fixtures.py (from the repository root).
"""
import os
import zlib

HEADER = b"ZS\x01\x00"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "testdata", "zem")


def contents():
    yield "empty", b""
    yield "text", b"The quick brown fox jumps over the lazy dog.\r\n" * 40
    # More than one 4,096-byte step in and out, and bytes that do not compress.
    state = 12345
    noise = bytearray()
    for _ in range(10000):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        noise.append(state >> 16 & 0xFF)
    yield "noise", bytes(noise)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in contents():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)
        with open(os.path.join(OUT, name + ".zs"), "wb") as f:
            f.write(HEADER + zlib.compress(data, -1))
    # A stream whose zlib data is cut in the middle, and one whose check value is wrong.
    good = HEADER + zlib.compress(b"The quick brown fox jumps over the lazy dog.\r\n" * 40, -1)
    with open(os.path.join(OUT, "truncated.zs"), "wb") as f:
        f.write(good[: len(good) // 2])
    bad = bytearray(good)
    bad[-1] ^= 0xFF
    with open(os.path.join(OUT, "badcheck.zs"), "wb") as f:
        f.write(bytes(bad))


if __name__ == "__main__":
    main()
