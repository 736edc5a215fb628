#!/bin/sh
# Makes the Ogg Vorbis and MPEG-4 fixtures of testdata/media and records what ffprobe and
# mutagen read from them beside each file as <name>.oracle.txt.
# Needs: sox, oggenc and vorbiscomment (vorbis-tools), ffmpeg/ffprobe, python3-mutagen.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/media"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

sox -n -r 8000 -c 1 -b 16 "$tmp/tone.wav" synth 3 sine 440 vol 0.5
oggenc --quiet -b 32 -o "$out/tone.ogg" "$tmp/tone.wav"
vorbiscomment -w -t "TITLE=Ogg Title" -t "ARTIST=Ogg Artist" -t "ALBUM=Ogg Album" \
    -t "DATE=14-07-1999" -t "GENRE=Ambient" -t "PERFORMER=Ogg Performer" \
    -t "TRACKNUMBER=4" "$out/tone.ogg"

ffmpeg -loglevel error -y -f lavfi -i sine=frequency=400:duration=3:sample_rate=8000 \
    -metadata title="M4a Title" -metadata artist="M4a Artist" -metadata album="M4a Album" \
    -metadata comment="M4a comment" -metadata date=2011 -metadata genre="Ambient" \
    -metadata composer="M4a Composer" -c:a aac -b:a 24k "$out/tone.m4a"
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=4 \
    -metadata title="Mp4 Title" -metadata artist="Mp4 Artist" -metadata description="Mp4 description" \
    -c:v mpeg4 -q:v 20 "$out/clip.mp4"

for f in "$out"/tone.ogg "$out"/tone.m4a "$out"/clip.mp4; do
    {
        echo "# ffprobe"
        ffprobe -v error -show_entries format=duration,bit_rate:format_tags:stream_tags \
            -of default=noprint_wrappers=1 "$f"
        echo "# mutagen"
        /usr/bin/python3 -c 'import sys, mutagen; m = mutagen.File(sys.argv[1]); print(m.info.pprint()); print(m.tags.pprint() if m.tags else "")' "$f" || true
    } >"$f.oracle.txt" 2>&1
done
