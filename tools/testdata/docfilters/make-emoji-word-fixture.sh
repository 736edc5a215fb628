#!/usr/bin/env bash
# Makes testdata/docfilters/emoji.doc with LibreOffice: paragraphs whose words sit among
# characters beyond U+FFFF (emoji, a CJK extension ideograph, a musical symbol), and beside it
# the text that LibreOffice itself exports from it (emoji.doc.lo.txt). Needs
# libreoffice-writer-nogui; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/docfilters" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/emoji.fodt" <<'PY'
import sys
from xml.sax.saxutils import escape

lines = [
    "Party \U0001F389 time with friends \U0001F600 and cake \U0001F370 tonight",
    "Weather: sun \u2600 clouds \U0001F325 rain \U0001F327 snow \u2744 wind \U0001F32C",
    "\U0001F680launch\U0001F680 rocket \U0001F30D earth \U0001F315 moon \U0001F4AB stars",
    "Family \U0001F468\u200D\U0001F469\u200D\U0001F467 flags \U0001F1EB\U0001F1F7 skin \U0001F44D\U0001F3FD thumbs",
    "Rare ideograph \U00020BB7 and clef \U0001D11E close the paragraph",
]
paragraphs = "\n".join(f"  <text:p>{escape(line)}</text:p>" for line in lines)
sys.stdout = open(sys.argv[1], "w", encoding="utf-8")
print(f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><dc:title>Emoji \U0001F600 words</dc:title></office:meta>
 <office:body><office:text>
{paragraphs}
 </office:text></office:body>
</office:document>""")
PY
cd "$work"
export HOME="$work"
soffice --headless --norestore --convert-to doc --outdir "$work" emoji.fodt >/dev/null
cp emoji.doc "$out/emoji.doc"
mkdir -p txt
soffice --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir txt emoji.doc \
    >/dev/null
cp txt/emoji.txt "$out/emoji.doc.lo.txt"
echo "fixture written to $out"
