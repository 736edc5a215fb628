#!/bin/sh
# Makes the MPEG audio and audio container fixtures of testdata/media and records what outside
# tools read from them (ffprobe, mutagen) beside each file as <name>.oracle.txt.
# Needs: sox, lame, id3v2, ffmpeg/ffprobe, python3-mutagen.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/media"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
py=/usr/bin/python3

sox -n -r 44100 -c 1 -b 16 "$tmp/tone.wav" synth 2 sine 440 vol 0.5
lame --quiet --noreplaygain -b 128 "$tmp/tone.wav" "$tmp/cbr.mp3"
lame --quiet --noreplaygain -V 4 "$tmp/tone.wav" "$tmp/vbr.mp3"

# ID3v1.1 only.
cp "$tmp/cbr.mp3" "$out/id3v1.mp3"
id3v2 -1 -a "V1 Artist" -t "V1 Title" -A "V1 Album" -y 1999 -T 5 -g 17 -c "v1 comment" \
    "$out/id3v1.mp3"

# ID3v2.3 (Latin-1 frames) with an ID3v1 tag too, and a comment of more than 127 bytes.
cp "$tmp/vbr.mp3" "$out/id3v23.mp3"
long=$($py -c 'print("Long comment " + "x" * 200)')
id3v2 -2 -a "Artist 23" -t "Title 23" -A "Album 23" -y 2003 -T "3/12" -g 17 -c "$long" \
    "$out/id3v23.mp3"
id3v2 -1 -a "V1 Artist" -t "V1 Title" -T 7 "$out/id3v23.mp3"

# ID3v2.4 with large APIC and COMM frames written before the frames that follow them.
cp "$tmp/cbr.mp3" "$out/id3v24.mp3"
$py - "$out/id3v24.mp3" <<'PY'
import sys
from mutagen.id3 import ID3, APIC, COMM, TCOM, TCOP, TIT2, TPE1, TALB, TCON, TDRC
tags = ID3()
tags.add(TIT2(encoding=1, text="Title 24 \u00e9t\u00e9"))
tags.add(TPE1(encoding=0, text="Artist 24"))
tags.add(TALB(encoding=0, text="Album 24"))
tags.add(TDRC(encoding=0, text="2024-05-01"))
tags.add(TCON(encoding=0, text="(17)Rock"))
tags.add(APIC(encoding=0, mime="image/png", type=3, desc="cover", data=b"\x89PNG" + b"\0" * 3000))
tags.add(COMM(encoding=0, lang="eng", desc="note", text="Comment 24 " + "y" * 300))
tags.add(TCOM(encoding=0, text="Composer 24"))
tags.add(TCOP(encoding=0, text="Copyright 24"))
tags.save(sys.argv[1], v2_version=4)
PY

# ID3v2.2: no tool at hand writes it, so the tag is written here from its layout (6-byte frame
# headers, 3-byte sizes); mutagen reads it back as the oracle.
$py - "$tmp/cbr.mp3" "$out/id3v22.mp3" <<'PY'
import sys
def frame(ident, payload):
    return ident + len(payload).to_bytes(3, "big") + payload
frames = (frame(b"TT2", b"\0Title 22") + frame(b"TP1", b"\0Artist 22") + frame(b"TAL", b"\0Album 22")
          + frame(b"TRK", b"\x004") + frame(b"TYE", b"\x002002") + frame(b"TCO", b"\0(8)")
          + frame(b"COM", b"\0engdesc\0Comment 22"))
body = frames + b"\0" * 64
size = len(body)
safe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
audio = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(b"ID3\x02\x00\x00" + safe + body + audio)
PY

# WAV: canonical, with a LIST/INFO chunk between "fmt " and "data", and non-PCM with "fact".
sox -n -r 8000 -c 2 -b 16 "$out/plain.wav" synth 3 sine 300 vol 0.3
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=500:duration=4:sample_rate=4000" \
    -metadata title="Wav Title" -metadata artist="Wav Artist" -c:a pcm_s16le "$out/info.wav"
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=500:duration=5:sample_rate=8000" \
    -c:a pcm_mulaw "$out/mulaw.wav"

for f in "$out"/*.mp3 "$out"/*.wav; do
    {
        echo "# ffprobe"
        ffprobe -v error -show_entries format=duration,bit_rate:format_tags:stream=sample_rate,channels,bit_rate,codec_name,duration_ts \
            -of default=noprint_wrappers=1 "$f"
        echo "# mutagen"
        $py -c 'import sys, mutagen; m = mutagen.File(sys.argv[1]); print(m.info.pprint()); print(m.tags.pprint() if m.tags else "")' "$f" || true
    } >"$f.oracle.txt" 2>&1
done
