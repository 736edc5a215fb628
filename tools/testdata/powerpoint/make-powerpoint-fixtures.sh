#!/usr/bin/env bash
# Makes the PowerPoint 97-2003 fixtures of the conversion library in testdata/powerpoint with
# LibreOffice: slides.ppt (title slide, bullets on two levels, bold, italic, underline, accented
# letters, a text box, notes, footer, fixed date and slide numbers), encrypted.ppt (the same
# with the Current User token of an encrypted presentation: LibreOffice writes no encrypted
# PowerPoint files, so python3-olefile puts the token in place) and long.ppt (200 slides, for the benchmark); beside
# slides.ppt, the text LibreOffice reads back from it (slides.ppt.lo.txt, through its flat ODF
# export and oracle_text.py); and the fuzz seed fuzz/corpus-powerpoint/slides.ppt. Needs libreoffice-impress-nogui and python3-olefile; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$here/../../../testdata/powerpoint"
out="$(cd "$here/../../../testdata/powerpoint" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/write_presentation_sources.py" "$work"
cd "$work"
export HOME="$work"
# No preview picture in the summary properties (it would make each file half a megabyte).
mkdir -p "$work/.config/libreoffice/4/user"
cat > "$work/.config/libreoffice/4/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="GenerateThumbnail" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
XCU
soffice --headless --norestore --convert-to ppt --outdir "$work" slides.fodp long.fodp >/dev/null
cp slides.ppt encrypted.ppt
/usr/bin/python3 - encrypted.ppt <<'PY'
import struct, sys
import olefile
ole = olefile.OleFileIO(sys.argv[1], write_mode=True)
data = bytearray(ole.openstream("Current User").read())
struct.pack_into("<I", data, 12, 0xF3D1C4DF)
ole.write_stream("Current User", bytes(data))
ole.close()
PY
cp slides.ppt long.ppt encrypted.ppt "$out/"
# The fuzz target's seed: the same presentation without its preview picture and other streams.
mkdir -p "$here/../../../fuzz/corpus-powerpoint"
/usr/bin/python3 "$here/slim_compound_file.py" slides.ppt "$here/../../../fuzz/corpus-powerpoint/slides.ppt"
mkdir -p back
soffice --headless --norestore --convert-to fodp --outdir back slides.ppt >/dev/null
/usr/bin/python3 "$here/oracle_text.py" back/slides.fodp > "$out/slides.ppt.lo.txt"
echo "fixtures written to $out"
