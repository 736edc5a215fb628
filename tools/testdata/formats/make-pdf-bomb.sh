#!/usr/bin/env bash
# Makes testdata/formats/bombs/endless-page.pdf (apart from the fixtures that seed the fuzz
# targets, which would time out on it): one page whose content stream (2 MB of text shown
# over and over at one place) inflates from a few kilobytes and keeps poppler's text layout
# busy for many seconds, for the test of the stop flag inside a page. The page is written
# here and rewritten by qpdf (object and cross-reference streams). Needs qpdf; CI does not run
# it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../../../testdata/formats" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/page.pdf" <<'PY'
import sys
import zlib

line = b"BT /F1 9 Tf 40 700 Td (" + b"orchard " * 60 + b") Tj ET\n"
content = line * (2 * 1024 * 1024 // len(line))
data = zlib.compress(content, 9)
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
    b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
    b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream",
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
]
pdf = b"%PDF-1.5\n"
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(pdf))
    pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(pdf)
pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(pdf)
PY
qpdf --object-streams=generate --compression-level=9 "$work/page.pdf" "$out/bombs/endless-page.pdf"
