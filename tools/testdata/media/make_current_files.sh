#!/bin/sh
# Makes the fixtures of testdata/media as today's tools write them, and records what ffprobe
# and exiftool read from each beside it as <name>.oracle.txt:
# - MP3 files whose ID3v2.4 text frames are UTF-8 (ffmpeg's default) and UTF-16BE (mutagen),
#   and a low-bit-rate CBR MP3 whose first frame is an "Info" header;
# - an Ogg Vorbis file whose nominal bit rate is far above what it uses, and a WMA file;
# - an MPEG-4 movie whose sound track comes before its picture track;
# - JPEG photographs with only the date taken (DateTimeOriginal) or the date digitized and the
#   modification date; PNG, BMP (Windows and OS/2 headers) and TIFF pictures of 120 x 80.
# Needs: ffmpeg/ffprobe (with libmp3lame and libvorbis), python3-mutagen, ImageMagick
# (/usr/bin/convert), exiftool.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/media"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
py=/usr/bin/python3
convert=/usr/bin/convert
tone="-f lavfi -i sine=frequency=440:duration=2:sample_rate=8000"

# ID3v2.4 frames in UTF-8, as ffmpeg writes them by default.
# shellcheck disable=SC2086
ffmpeg -loglevel error -y $tone -ac 1 -c:a libmp3lame -b:a 8k \
    -metadata "title=Déjà vu" -metadata "artist=Sigur Rós" -metadata "album=Ærø Ünïcødé" \
    -metadata "genre=Électro" -metadata "date=2021" "$out/utf8.mp3"

# ID3v2.4 frames in UTF-16BE (encoding 2), the comment with a description.
# shellcheck disable=SC2086
ffmpeg -loglevel error -y $tone -ac 1 -c:a libmp3lame -b:a 8k -write_id3v2 0 -write_xing 0 \
    "$tmp/bare.mp3"
cp "$tmp/bare.mp3" "$out/utf16be.mp3"
$py - "$out/utf16be.mp3" <<'PY'
import sys
from mutagen.id3 import ID3, COMM, TALB, TCON, TIT2, TPE1
tags = ID3()
tags.add(TIT2(encoding=2, text="Caf\u00e9 cr\u00e8me"))
tags.add(TPE1(encoding=2, text="Ana Bel\u00e9n"))
tags.add(TALB(encoding=2, text="\u00c9t\u00e9"))
tags.add(TCON(encoding=2, text="Chanson"))
tags.add(COMM(encoding=2, lang="fra", desc="note", text="Caf\u00e9 du matin"))
tags.save(sys.argv[1], v2_version=4)
PY

# 20 seconds of CBR at 8 kbit/s: LAME writes an "Info" header into a first frame of 24 kbit/s.
ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=20:sample_rate=8000 -ac 1 \
    -c:a libmp3lame -b:a 8k -metadata "title=Info header" "$out/info.mp3"

# 65 seconds of silence: the nominal bit rate says far more than the file holds.
ffmpeg -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 65 -c:a libvorbis -q:a 0 \
    -metadata "title=Quiet" "$out/long.ogg"
# 12 seconds of WMA: the maximum bit rate of the header overstates the packets.
ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=12:sample_rate=8000 \
    -c:a wmav2 -b:a 24k -metadata "title=Twelve" "$out/long.wma"

# A movie whose first track is its sound: the picture size comes from the second track header.
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=80x60:rate=5:duration=1 \
    -f lavfi -i sine=frequency=440:duration=1:sample_rate=8000 -map 1:a -map 0:v \
    -c:a aac -b:a 8k -c:v mpeg4 -q:v 25 -metadata "title=Sound first" "$out/sound-first.mp4"

for f in utf8.mp3 utf16be.mp3 info.mp3 long.ogg long.wma; do
    ffprobe -v error -show_entries format=duration,bit_rate:format_tags \
        -of default=noprint_wrappers=1 "$out/$f" >"$out/$f.oracle.txt" 2>&1
done
ffprobe -v error -show_entries format=duration:stream=index,codec_type,width,height \
    -of default=noprint_wrappers=1 "$out/sound-first.mp4" >"$out/sound-first.mp4.oracle.txt" 2>&1

# Photographs: the date taken alone; the date digitized and the modification date.
"$convert" -size 32x24 xc:'#3070D0' -strip -quality 80 "$out/taken.jpg"
exiftool -q -overwrite_original -Make="Fixture Optics" -Model="FX-3" \
    -DateTimeOriginal="2018:06:09 17:45:00" -ImageDescription="Harbour at dusk" "$out/taken.jpg"
"$convert" -size 32x24 xc:'#D07030' -strip -quality 80 "$out/digitized.jpg"
exiftool -q -overwrite_original -CreateDate="2017:02:03 09:00:00" \
    -ModifyDate="2020:11:12 10:00:00" "$out/digitized.jpg"

# 120 x 80 pictures without EXIF data; a TIFF of each byte order with a description and dates.
"$convert" -size 120x80 xc:'#40A040' -strip "$out/size.png"
"$convert" -size 120x80 xc:black -monochrome "BMP3:$out/size.bmp"
"$convert" -size 120x80 xc:white -monochrome "BMP2:$out/os2.bmp"
"$convert" -size 120x80 xc:'#A0A040' -compress zip -endian LSB "$out/intel.tif"
"$convert" -size 120x80 xc:'#40A0A0' -compress zip -endian MSB "$out/motorola.tif"
for f in intel.tif motorola.tif; do
    exiftool -q -overwrite_original -ImageDescription="Scanned $f" -Artist="Fixture Scanner" \
        -DateTimeOriginal="2016:04:05 11:00:00" -ModifyDate="2022:01:02 08:00:00" "$out/$f"
done

for f in taken.jpg digitized.jpg size.png size.bmp os2.bmp intel.tif motorola.tif; do
    exiftool -S -G1 -ImageWidth -ImageHeight -ImageDescription -Make -Model -Artist \
        -DateTimeOriginal -CreateDate -ModifyDate "$out/$f" >"$out/$f.oracle.txt"
done
