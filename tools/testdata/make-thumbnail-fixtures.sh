#!/usr/bin/env bash
# Makes the pictures of testdata/thumbnails with ImageMagick: a landscape JPEG, a portrait PNG,
# a 32 x 32 icon file and a JPEG cut after its first bytes.
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/testdata/thumbnails"
mkdir -p "$out"
/usr/bin/convert -size 400x300 xc:'#2060C0' -fill '#E0C020' -draw 'rectangle 0,150 399,299' \
    -strip -quality 90 "$out/landscape.jpg"
/usr/bin/convert -size 60x120 xc:'#20A040' -strip "$out/portrait.png"
/usr/bin/convert -size 32x32 xc:'#C02020' -define icon:auto-resize=32 "$out/icon32.ico"
head -c 200 "$out/landscape.jpg" > "$out/damaged.jpg"
