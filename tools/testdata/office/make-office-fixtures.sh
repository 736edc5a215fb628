#!/usr/bin/env bash
# Makes the compound-document fixtures in testdata/office: a Word, an Excel and a PowerPoint
# file written by LibreOffice with document properties (title, subject, author, keywords,
# comments and user-defined properties), and for each a record of what Python's olefile reads
# from it. Needs libreoffice-{writer,calc,impress}-nogui and python3-olefile; CI does not run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/office" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/write_flat_odf.py" "$work"
for source in "$work"/properties.fodt:doc "$work"/properties.fods:xls "$work"/properties.fodp:ppt; do
    file="${source%:*}"
    format="${source##*:}"
    HOME="$work" soffice --headless --norestore --convert-to "$format" --outdir "$work" "$file" >/dev/null
    cp "$work/properties.$format" "$out/properties.$format"
    /usr/bin/python3 "$here/record_olefile.py" "$out/properties.$format" > "$out/properties.$format.olefile.txt"
done
echo "fixtures written to $out"
