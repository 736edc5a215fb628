#!/usr/bin/env bash
# Makes the pictures of testdata/pictures with ImageMagick and exiftool: photographs with the
# date they were taken, the camera and an orientation in their EXIF data, a tall PNG that is
# both narrow and long, a GIF of two frames, a Windows bitmap, an icon, a large JPEG and a
# JPEG cut short; records what exiftool reads from each beside it as <name>.oracle.txt.
# Needs: ImageMagick (/usr/bin/convert), exiftool.
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/testdata/pictures"
mkdir -p "$out"
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

# A beach: sky over sand, 640 x 480, taken on 14 August 2021.
"$convert" -size 640x480 xc:'#3070D0' -fill '#E8D080' -draw 'rectangle 0,300 639,479' \
    -fill '#F0F040' -draw 'circle 500,100 540,100' -strip -quality 85 "$out/beach.jpg"
exiftool -q -overwrite_original -Make="Fixture Optics" -Model="FX-1" -Orientation#=1 \
    -DateTimeOriginal="2021:08:14 10:30:00" -ModifyDate="2021:08:14 10:30:00" \
    -ImageDescription="Beach at noon" "$out/beach.jpg"
# A picture stored 300 x 200 whose orientation turns it upright (90 degrees clockwise).
"$convert" -size 300x200 gradient:'#C03020'-'#2030C0' -strip -quality 85 "$out/turned.jpg"
exiftool -q -overwrite_original -Make="Fixture Optics" -Model="FX-2" -Orientation#=6 \
    -DateTimeOriginal="2019:03:02 08:15:00" -ModifyDate="2019:03:02 08:15:00" "$out/turned.jpg"
# A PNG (its preview comes from the thumbnail reader).
"$convert" -size 50x800 gradient:'#20A040'-'#F0F0F0' -strip "$out/tower.png"
# Small and large at once: 50 x 800; small by its height and medium by its width: 120 x 90.
"$convert" -size 50x800 gradient:'#A02040'-'#F0F0F0' "$out/tall.gif"
"$convert" -size 120x90 xc:'#40A0A0' -strip -quality 85 "$out/small.jpg"
# Two frames; the preview shows the first (yellow).
"$convert" \( -size 200x150 xc:'#F0D000' \) \( -size 200x150 xc:'#000080' \) -set delay 50 "$out/flags.gif"
"$convert" -size 120x90 xc:'#8040A0' -fill white -draw 'rectangle 30,20 90,70' "BMP3:$out/square.bmp"
"$convert" -size 32x32 xc:'#C02020' -define icon:auto-resize=32 "$out/badge.ico"
# 4000 x 3000: decoded at a quarter for a work area of 1024 x 768.
"$convert" -size 4000x3000 xc:'#607080' -fill '#D0D0D0' -draw 'rectangle 1000,750 2999,2249' \
    -strip -quality 60 "$out/poster.jpg"
exiftool -q -overwrite_original -ModifyDate="2020:01:05 12:00:00" "$out/poster.jpg"
head -c 300 "$out/beach.jpg" > "$out/broken.jpg"

for f in beach.jpg turned.jpg tower.png tall.gif small.jpg flags.gif square.bmp badge.ico poster.jpg; do
    exiftool -S -G1 -ImageWidth -ImageHeight -Make -Model -Orientation -DateTimeOriginal \
        -ModifyDate "$out/$f" > "$out/$f.oracle.txt"
done
