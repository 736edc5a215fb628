#!/bin/sh
# Makes the fixtures of testdata/media whose tags hold letters beyond ASCII (UTF-8 by their
# formats): an Ogg Vorbis file and an MPEG-4 audio file, and a QuickTime movie as ffmpeg writes
# it (the movie atom last, the tags as text atoms in "udta"); beside each, what ffprobe reads
# as <name>.oracle.txt. Needs: ffmpeg/ffprobe (with libvorbis).
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/media"
mkdir -p "$out"

ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=2:sample_rate=8000 \
    -metadata "title=Björk Élan" -metadata "artist=Sigur Rós" -metadata "album=Ærø Ünïcødé" \
    -c:a libvorbis -b:a 32k "$out/unicode.ogg"
ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=2:sample_rate=8000 \
    -metadata "title=Björk Élan" -metadata "artist=Sigur Rós" -metadata "album=Ærø Ünïcødé" \
    -c:a aac -b:a 24k "$out/unicode.m4a"
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=3 \
    -metadata "title=Mov Tïtle" -metadata "artist=Mov Artist" -metadata "comment=Mov comment" \
    -c:v mpeg4 -q:v 20 -f mov "$out/clip.mov"

for f in "$out"/unicode.ogg "$out"/unicode.m4a "$out"/clip.mov; do
    ffprobe -v error -show_entries format=duration,bit_rate:format_tags:stream_tags \
        -of default=noprint_wrappers=1 "$f" >"$f.oracle.txt" 2>&1
done
