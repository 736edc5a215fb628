#!/bin/sh
# Makes the picture fixtures of testdata/media (JPEG and GIF from ImageMagick, EXIF, XP tags,
# IPTC and comments set by exiftool) and records what exiftool reads from each beside it as
# <name>.oracle.txt.
# Needs: ImageMagick (convert), exiftool.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/media"
mkdir -p "$out"

convert -size 64x48 gradient:red-blue -strip "$out/plain.jpg"
convert -size 80x60 gradient:green-white -strip "$out/tagged.jpg"
exiftool -q -overwrite_original -ImageDescription="Exif description" -Make="Camera make" \
    -Model="Camera model" -Artist="Exif artist" -Copyright="Exif copyright" \
    -ModifyDate="2004:07:15 10:20:30" -XPTitle="Xp title" -XPComment="Xp comment" \
    -XPAuthor="Xp author" -IPTC:Caption-Abstract="Iptc caption" -IPTC:Keywords="kw1" \
    -Comment="Jpeg comment" -ExifByteOrder=Little-endian "$out/tagged.jpg"
exiftool -q -overwrite_original -ExifByteOrder=Big-endian -Artist="Big artist" \
    -ModifyDate="1999:12:31 23:59:59" -Comment="c" "$out/bigendian.jpg" 2>/dev/null || {
    convert -size 32x16 xc:gray -strip "$out/bigendian.jpg"
    exiftool -q -overwrite_original -ExifByteOrder=Big-endian -Artist="Big artist" \
        -ModifyDate="1999:12:31 23:59:59" "$out/bigendian.jpg"
}
convert \( -size 40x30 xc:yellow -set comment "First frame" \) \( -size 40x30 xc:navy -set comment "Second frame" \) \
    -set delay 10 "$out/frames.gif"

for f in "$out"/plain.jpg "$out"/tagged.jpg "$out"/bigendian.jpg "$out"/frames.gif; do
    exiftool -S -a -G1 -ImageWidth -ImageHeight -ImageDescription -Make -Model -Artist \
        -Copyright -ModifyDate -XPTitle -XPComment -XPAuthor -Caption-Abstract -Keywords \
        -Comment -ExifByteOrder "$f" >"$f.oracle.txt"
done
