#!/usr/bin/env bash
# Makes the Word 97 fixtures of the conversion library in testdata/docfilters with LibreOffice:
# features.doc (headings, bold, italic, underline, lists, a table with merged cells, hyperlinks,
# footnote, endnote, header and footer, a text box, a comment, document properties),
# endsintable.doc (the text ends inside a table), encrypted.doc (password "secret") and long.doc
# (many paragraphs, for the benchmark); beside each, the text that LibreOffice itself exports
# from it (<name>.lo.txt) and what python3-olefile reads of its properties (<name>.olefile.txt).
# LibreOffice's filters write no Word 6 or 95 files, so there are none. Needs
# libreoffice-writer-nogui and python3-olefile; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/docfilters" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/write_word_sources.py" "$work"
cd "$work"
export HOME="$work"
soffice --headless --norestore --convert-to doc --outdir "$work" \
    features.fodt endsintable.fodt long.fodt >/dev/null
# A password is a store argument that --convert-to cannot pass: a Basic macro in the profile
# (made by the run above) stores the document with it.
cp "$here/SaveWithPassword.xba" "$work/.config/libreoffice/4/user/basic/Standard/Module1.xba"
soffice --headless --norestore \
    "macro:///Standard.Module1.SaveWithPassword(\"$work/encrypted.fodt\",\"$work/encrypted.doc\",\"secret\")"
for name in features endsintable encrypted long; do
    cp "$name.doc" "$out/$name.doc"
done
for name in features endsintable; do
    mkdir -p "txt-$name"
    soffice --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir "txt-$name" \
        "$name.doc" >/dev/null
    cp "txt-$name/$name.txt" "$out/$name.doc.lo.txt"
done
for name in features encrypted; do
    /usr/bin/python3 "$here/record_fields.py" "$out/$name.doc" > "$out/$name.doc.olefile.txt"
done
echo "fixtures written to $out"
