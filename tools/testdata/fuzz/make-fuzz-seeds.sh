#!/usr/bin/env bash
# Makes the seed sets of the conversion library's fuzz targets (each seed under 64 KB):
#   fuzz/corpus-pdf          the report of testdata/formats rewritten by qpdf with object and
#                            cross-reference streams, linearized, and encrypted (RC4 40 and
#                            128 bits, AES 128 and 256 bits, no user password), and by
#                            pdftocairo with CID fonts and ToUnicode maps
#   fuzz/corpus-powerpoint   small presentations by LibreOffice (a table, notes, two levels of
#                            bullets), slimmed to their streams
#   fuzz/corpus-word         a Word document by LibreOffice (a table, bold and italic words)
#   fuzz/corpus-wordperfect  WordPerfect 5.1 documents made from the format (no program here
#                            writes it): attributes, extended characters, tabs, soft returns,
#                            a variable-length function, a page break
#   fuzz/corpus-rtf          small RTF documents of the format's corners: escapes, Unicode with
#                            replacement characters, binary data, nested and ignorable groups
# Needs qpdf, poppler-utils, libreoffice-writer, libreoffice-impress and python3-olefile; CI
# uses the committed seeds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work"

pdf="$root/fuzz/corpus-pdf"
mkdir -p "$pdf"
report="$root/testdata/formats/report.pdf"
qpdf --object-streams=generate "$report" "$pdf/object-streams.pdf"
qpdf --linearize "$report" "$pdf/linearized.pdf"
qpdf --allow-weak-crypto --encrypt "" owner 40 -- "$report" "$pdf/rc4-40.pdf"
qpdf --allow-weak-crypto --encrypt "" owner 128 --use-aes=n -- "$report" "$pdf/rc4-128.pdf"
qpdf --encrypt "" owner 128 --use-aes=y -- "$report" "$pdf/aes-128.pdf"
qpdf --encrypt "" owner 256 -- "$report" "$pdf/aes-256.pdf"
pdftocairo -pdf "$report" "$pdf/cid-fonts.pdf"
qpdf --object-streams=generate --encrypt "" owner 256 -- "$pdf/cid-fonts.pdf" \
    "$pdf/cid-fonts-aes-256.pdf"

# Presentations: no preview picture in the summary properties.
mkdir -p "$work/.config/libreoffice/4/user"
cat > "$work/.config/libreoffice/4/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="GenerateThumbnail" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
XCU
/usr/bin/python3 "$here/write_seed_sources.py" "$work"
cd "$work"
soffice --headless --norestore --convert-to ppt --outdir "$work" table.fodp notes.fodp >/dev/null
ppt="$root/fuzz/corpus-powerpoint"
mkdir -p "$ppt"
for name in table notes; do
    /usr/bin/python3 "$root/tools/testdata/powerpoint/slim_compound_file.py" "$name.ppt" \
        "$ppt/$name.ppt"
done
/usr/bin/python3 "$root/tools/testdata/formats/write_rtf_sources.py" "$work"
soffice --headless --norestore --convert-to 'doc:MS Word 97' --outdir "$work" tables.fodt >/dev/null
mkdir -p "$root/fuzz/corpus-word"
cp tables.doc "$root/fuzz/corpus-word/tables.doc"
mkdir -p "$root/fuzz/corpus-wordperfect" "$root/fuzz/corpus-rtf"
cp "$work"/seed-*.wpd "$root/fuzz/corpus-wordperfect/"
cp "$work"/seed-*.rtf "$root/fuzz/corpus-rtf/"
/usr/bin/python3 "$here/write_reader_seeds.py"
ls -l "$pdf" "$ppt" "$root/fuzz/corpus-word" "$root/fuzz/corpus-wordperfect" "$root/fuzz/corpus-rtf"
