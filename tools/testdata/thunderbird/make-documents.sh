#!/bin/sh
# Makes testdata/thunderbird-documents/keeper-documents.mbox: one mbox message, written by
# Python's email module (make_documents.py), with a Word 97-2003 document, a PDF and a PDF that
# forbids copying its text attached, all made by LibreOffice from the same short text, an
# attachment whose bytes are not a document at all under a ".doc" name, and two small text
# files (".tex", ".json"). A test appends the message to the fixture profile's Inbox.
# Needs libreoffice (libreoffice-writer-nogui); run from anywhere.
# Usage: make-documents.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out="$root/testdata/thunderbird-documents"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/logbook.txt" <<'TEXT'
Lighthouse logbook

The lamp was lit at dusk and the foghorn sounded twice.
Keeper Morwenna noted calm seas and a passing schooner.
TEXT
export HOME="$work/home"
libreoffice --headless --norestore --convert-to 'doc:MS Word 97' --outdir "$work" \
    "$work/logbook.txt" >/dev/null
libreoffice --headless --norestore --convert-to pdf:writer_pdf_Export --outdir "$work" \
    "$work/logbook.txt" >/dev/null

# Opened without a password, but copying its text is not permitted (the permission password is
# the fixture's own).
cp "$work/logbook.txt" "$work/sealed.txt"
libreoffice --headless --norestore --convert-to 'pdf:writer_pdf_Export:{"RestrictPermissions":{"type":"boolean","value":"true"},"PermissionPassword":{"type":"string","value":"fixture-owner"},"EnableCopyingOfContent":{"type":"boolean","value":"false"}}' \
    --outdir "$work" "$work/sealed.txt" >/dev/null

mkdir -p "$out"
/usr/bin/python3 "$here/make_documents.py" "$work/logbook.doc" "$work/logbook.pdf" \
    "$work/sealed.pdf" "$out/keeper-documents.mbox"
