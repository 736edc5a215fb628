#!/bin/sh
# Writes testdata/encoding/: a few inputs (text, every byte value, a size that needs padding and
# one past a 24,576-byte chunk) with the Base64 text, MD5 and SHA-1 digests that coreutils gives
# for each, for the encoding library's tests.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/encoding"
mkdir -p "$out"
printf 'The quick brown fox jumps over the lazy dog' >"$out/fox.bin"
: >"$out/empty.bin"
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 2 + b"\x00")' \
    >"$out/bytes.bin"
/usr/bin/python3 -c '
import sys
state = 12345
data = bytearray()
for _ in range(30001):
    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
    data.append(state >> 16 & 0xFF)
sys.stdout.buffer.write(bytes(data))' >"$out/long.bin"
for input in "$out"/*.bin; do
    name=${input%.bin}
    base64 -w 0 "$input" >"$name.b64"
    md5sum "$input" | cut -d' ' -f1 >"$name.md5"
    sha1sum "$input" | cut -d' ' -f1 >"$name.sha1"
done
ls -l "$out"
