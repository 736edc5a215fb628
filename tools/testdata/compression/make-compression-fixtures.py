#!/usr/bin/python3
# Writes the reference streams of the compression tests to testdata/compression/:
# zlib and raw deflate streams made by Python's zlib module, and LZW strips written by
# `tiffcp -c lzw` (Debian: libtiff-tools), checked against what `tiffcp -c none` decodes them
# to. Only needed to remake the committed fixtures; the tests need none of these tools.
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "testdata", "compression"))


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def text_payload():
    words = ("index search folder message document query result field value table stream "
             "buffer block codec window commit page tree lexicon charset").split()
    rng = random.Random(1)
    lines = []
    size = 0
    while size < 40000:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(3, 12))) + ".\n"
        lines.append(line)
        size += len(line)
    return "".join(lines).encode("ascii")


def noise_payload(size):
    rng = random.Random(2)
    return bytes(rng.getrandbits(8) for _ in range(size))


def make_zlib():
    text = text_payload()
    noise = noise_payload(6000)
    write("text.bin", text)
    write("noise.bin", noise)
    write("text.zlib", zlib.compress(text, 6))
    write("noise.zlib", zlib.compress(noise, 9))
    raw = zlib.compressobj(6, zlib.DEFLATED, -15)
    write("text.deflate", raw.compress(text) + raw.flush())
    # A stream that needs a preset dictionary.
    with_dict = zlib.compressobj(6, zlib.DEFLATED, 15, zdict=b"index search folder")
    write("dictionary.zlib", with_dict.compress(b"index search folder index") + with_dict.flush())


def tiff_uncompressed(width, height, pixels):
    """A one-strip 8-bit grey TIFF, little-endian, no compression."""
    assert len(pixels) == width * height
    entries = [
        (256, 4, 1, width),            # ImageWidth
        (257, 4, 1, height),           # ImageLength
        (258, 3, 1, 8),                # BitsPerSample
        (259, 3, 1, 1),                # Compression: none
        (262, 3, 1, 1),                # Photometric: black is zero
        (273, 4, 1, 0),                # StripOffsets (patched below)
        (277, 3, 1, 1),                # SamplesPerPixel
        (278, 4, 1, height),           # RowsPerStrip
        (279, 4, 1, len(pixels)),      # StripByteCounts
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    data_offset = ifd_offset + ifd_size
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_offset
        if kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += pixels
    return bytes(out)


def tiff_strips(path):
    """The compression tag and the bytes of every strip of the first image of a TIFF."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"II*\x00", "expected a little-endian TIFF"
    (ifd,) = struct.unpack_from("<I", data, 4)
    (count,) = struct.unpack_from("<H", data, ifd)
    tags = {}
    for i in range(count):
        tag, kind, n, value = struct.unpack_from("<HHII", data, ifd + 2 + 12 * i)
        size = {3: 2, 4: 4}.get(kind, 1)
        if n * size <= 4:
            values = list(struct.unpack_from("<" + ("H" if size == 2 else "I") * n, data,
                                             ifd + 2 + 12 * i + 8))
        else:
            values = list(struct.unpack_from("<" + ("H" if size == 2 else "I") * n, data, value))
        tags[tag] = values
    strips = [data[o:o + c] for o, c in zip(tags[273], tags[279])]
    return tags[259][0], strips


def make_lzw(name, width, height, pixels):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "source.tif")
        lzw = os.path.join(work, "lzw.tif")
        back = os.path.join(work, "none.tif")
        with open(source, "wb") as f:
            f.write(tiff_uncompressed(width, height, pixels))
        # One strip for the whole image, so that one LZW stream holds it all.
        subprocess.run(["tiffcp", "-c", "lzw", "-r", str(height), source, lzw], check=True)
        subprocess.run(["tiffcp", "-c", "none", "-r", str(height), lzw, back], check=True)
        kind, lzw_strips = tiff_strips(lzw)
        assert kind == 5 and len(lzw_strips) == 1, "expected one LZW strip"
        kind, plain_strips = tiff_strips(back)
        assert kind == 1 and len(plain_strips) == 1, "expected one uncompressed strip"
        if plain_strips[0] != pixels:
            sys.exit(name + ": tiffcp -c none does not give back the source pixels")
        write(name + ".lzw", lzw_strips[0])
        write(name + ".raw", plain_strips[0])


def main():
    os.makedirs(OUT, exist_ok=True)
    make_zlib()
    # A smooth picture: long runs and repeats, few codes.
    width, height = 256, 64
    gradient = bytes(((x // 4) + (y // 8) * 16) & 0xFF for y in range(height) for x in range(width))
    make_lzw("gradient", width, height, gradient)
    # Noise: the table fills several times, so the strip holds clear codes and 12-bit codes.
    width, height = 128, 160
    make_lzw("noise", width, height, noise_payload(width * height))


if __name__ == "__main__":
    main()
