#!/usr/bin/env bash
# Makes the branded images of the configuration tests with ImageMagick:
#   logo.bmp   4x2, 24-bit: red, green, blue, white over black, yellow, cyan, magenta
#   half.ico   2x2, 32-bit with alpha: opaque red, transparent, half-transparent blue, opaque white
#   broken.bmp the first 20 bytes of logo.bmp
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/testdata/branding"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
/usr/bin/convert -size 1x1 xc:red xc:lime xc:blue xc:white +append "$tmp/top.png"
/usr/bin/convert -size 1x1 xc:black xc:yellow xc:cyan xc:magenta +append "$tmp/bottom.png"
/usr/bin/convert "$tmp/top.png" "$tmp/bottom.png" -append -type TrueColor "BMP3:$out/logo.bmp"
/usr/bin/convert -size 1x1 xc:'rgba(255,0,0,1)' xc:'rgba(0,0,0,0)' +append "$tmp/t.png"
/usr/bin/convert -size 1x1 xc:'rgba(0,0,255,0.5)' xc:'rgba(255,255,255,1)' +append "$tmp/b.png"
/usr/bin/convert "$tmp/t.png" "$tmp/b.png" -append "$out/half.ico"
head -c 20 "$out/logo.bmp" > "$out/broken.bmp"
