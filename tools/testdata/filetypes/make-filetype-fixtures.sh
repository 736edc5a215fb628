#!/bin/sh
# Writes testdata/filetypes/: small files made by real tools (ffmpeg, ImageMagick, LibreOffice,
# tar, gzip, Python's zipfile and email modules) and pages of Debian's HTML documentation, with
# expected.txt naming the MIME type file-type detection must give each ("-" for none).
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/filetypes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*

ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=0.05" "$out/tone.wav"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=0.05" "$out/tone.aiff"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=0.05" -f au "$out/tone.au"
ffmpeg -v error -f lavfi -i "testsrc=size=32x32:rate=5:duration=0.4" -c:v mpeg4 "$out/clip.avi"
ffmpeg -v error -f lavfi -i "testsrc=size=32x32:rate=25:duration=0.2" -c:v mpeg1video \
    -f mpeg "$out/clip.mpg"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=0.05" -c:a flac -f ogg "$out/tone.ogg"

for format in bmp gif png jpg ico; do
    /usr/bin/convert -size 16x16 gradient:red-blue "$out/picture.$format"
done
/usr/bin/convert -size 16x16 gradient:red-blue -endian LSB "$out/picture.tiff"

printf 'Hello from the office suite.\n' >"$work/letter.txt"
(cd "$work" && soffice --headless --convert-to rtf letter.txt >/dev/null 2>&1 &&
    soffice --headless --convert-to pdf letter.txt >/dev/null 2>&1)
cp "$work/letter.rtf" "$work/letter.pdf" "$out/"

head -c 20000 /usr/share/common-licenses/GPL-3 >"$out/license.txt"
tar -cf "$out/archive.tar" -C "$out" license.txt
gzip -9 -n -c "$out/license.txt" >"$out/license.txt.gz"
/usr/bin/python3 - "$out" <<'PYTHON'
import email.message, sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(f"{out}/archive.zip", "w") as archive:
    archive.writestr("a.txt", "zip member")
message = email.message.EmailMessage()
message["Date"] = "Mon, 07 Dec 2026 10:00:00 +0000"
message["From"] = "Ann <ann@example.org>"
message["To"] = "Bob <bob@example.org>"
message["Subject"] = "Meeting"
message.set_content("See you at ten.\n")
with open(f"{out}/message.eml", "wb") as file:
    file.write(bytes(message))
PYTHON
for page in /usr/share/doc/bc/bc.html /usr/share/doc/base-passwd/users-and-groups.html \
            /usr/share/doc/libffi8/html/Thread-Safety.html; do
    head -c 30000 "$page" >"$out/$(basename "$page")"
done

cat >"$out/expected.txt" <<'LIST'
tone.wav audio/wav
tone.aiff audio/x-aiff
tone.au audio/basic
clip.avi video/x-msvideo
clip.mpg video/mpeg
tone.ogg -
picture.bmp image/x-ms-bmp
picture.gif image/gif
picture.png image/png
picture.jpg image/jpeg
picture.ico -
picture.tiff image/tiff
letter.rtf application/rtf
letter.pdf application/pdf
license.txt text/text
archive.tar application/x-tar
license.txt.gz application/gzip
archive.zip application/zip
message.eml message/rfc822
bc.html text/html
users-and-groups.html text/html
Thread-Safety.html text/html
LIST
ls -l "$out"
