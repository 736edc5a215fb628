#!/bin/sh
# Makes the video fixtures of testdata/media (AVI and ASF/WMV from ffmpeg) and records what
# ffprobe reads from them beside each file as <name>.oracle.txt.
# Needs: ffmpeg/ffprobe.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/media"
mkdir -p "$out"
src="-f lavfi -i testsrc=size=64x48:rate=10:duration=3 -f lavfi -i sine=frequency=400:duration=3:sample_rate=8000"

# shellcheck disable=SC2086
ffmpeg -loglevel error -y $src -metadata title="Avi Title" -metadata artist="Avi Artist" \
    -metadata comment="Avi comment" -c:v mjpeg -q:v 20 -c:a pcm_u8 -shortest "$out/clip.avi"
# shellcheck disable=SC2086
ffmpeg -loglevel error -y $src -metadata title="Wmv Title" -metadata author="Wmv Author" \
    -metadata genre="Documentary" -metadata copyright="Wmv Copyright" \
    -c:v wmv2 -b:v 40k -c:a wmav2 -b:a 32k -shortest "$out/clip.wmv"
# Audio only.
ffmpeg -loglevel error -y -f lavfi -i sine=frequency=400:duration=2:sample_rate=8000 \
    -metadata title="Wma Title" -c:a wmav2 -b:a 32k "$out/tone.wma"

for f in "$out"/clip.avi "$out"/clip.wmv "$out"/tone.wma; do
    ffprobe -v error -show_entries format=duration,bit_rate:format_tags:stream=codec_type,width,height \
        -of default=noprint_wrappers=1 "$f" >"$f.oracle.txt" 2>&1
done

# MPEG-1 and MPEG-2 program streams and an MPEG-2 elementary stream.
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=3 \
    -c:v mpeg1video -b:v 200k -f mpeg "$out/clip1.mpg"
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=4 \
    -c:v mpeg2video -b:v 300k -aspect 4:3 -f vob "$out/clip2.mpg"
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=2 \
    -c:v mpeg2video -b:v 300k -f mpeg2video "$out/clip2.m2v"
for f in "$out"/clip1.mpg "$out"/clip2.mpg "$out"/clip2.m2v; do
    ffprobe -v error -show_entries format=duration,bit_rate:stream=width,height,display_aspect_ratio,r_frame_rate,bit_rate \
        -of default=noprint_wrappers=1 "$f" >"$f.oracle.txt" 2>&1
done
