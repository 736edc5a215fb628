#!/usr/bin/python3
"""Writes one mbox message, with Python's email module, that a test appends to the fixture
profile's Inbox: an HTML body that shows a picture by its content ID, a plain text attachment
whose file name climbs out of its folder ("../../notes.txt"), a PNG attachment and an attached
message that carries an attachment of its own.
Usage: make_inline.py OUTPUT_FILE"""
import email.policy
import struct
import sys
import zlib
from email.message import EmailMessage

policy = email.policy.SMTP.clone(linesep="\n")


def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


inner = EmailMessage(policy=policy)
inner["From"] = "Dana Diver <dana@example.org>"
inner["To"] = "Alice Archer <alice@example.org>"
inner["Subject"] = "Reef survey"
inner["Date"] = "Wed, 17 Jan 2024 08:00:00 +0000"
inner.set_content("The reef survey is attached.\n")
inner.add_attachment(b"reef depth 12 metres\n", maintype="text", subtype="plain", filename="reef.txt")

msg = EmailMessage(policy=policy)
msg["From"] = "Carol Cartographer <carol@example.org>"
msg["To"] = "Alice Archer <alice@example.org>"
msg["Cc"] = "Bob Baker <bob@example.org>"
msg["Subject"] = "Lighthouse chart"
msg["Date"] = "Thu, 18 Jan 2024 09:00:00 +0000"
msg["Message-ID"] = "<lighthouse.chart@fixture.invalid>"
msg.set_content("The lighthouse chart is below.\n")
msg.add_alternative('<html><body><p>The lighthouse chart:</p><img src="cid:beacon@fixture.invalid" '
                    'width="64" height="64"></body></html>\n', subtype="html")
msg.get_payload()[1].add_related(png(16, 16, (200, 30, 30)), maintype="image", subtype="png",
                                 cid="<beacon@fixture.invalid>")
msg.add_attachment(b"keeper notes: lamp checked\n", maintype="text", subtype="plain",
                   filename="../../notes.txt")
msg.add_attachment(png(8, 8, (30, 30, 200)), maintype="image", subtype="png", filename="chart.png")
msg.add_attachment(inner)

with open(sys.argv[1], "wb") as out:
    out.write(b"From - Thu Jan 18 09:00:00 2024\n")
    text = msg.as_bytes(policy=policy)
    lines = [b">" + l if l.startswith(b"From ") else l for l in text.split(b"\n")]
    out.write(b"\n".join(lines).rstrip(b"\n") + b"\n\n")
