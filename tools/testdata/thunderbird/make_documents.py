#!/usr/bin/python3
"""Writes one mbox message, with Python's email module, carrying a Word document, a PDF and a
PDF that forbids copying (made by make-documents.sh), "damaged.doc", plain bytes under a Word
name, and two text files: "tides.tex" and "tides.json".
Usage: make_documents.py WORD_FILE PDF_FILE SEALED_PDF_FILE OUTPUT_FILE"""
import email.policy
import sys
from email.message import EmailMessage

policy = email.policy.SMTP.clone(linesep="\n")

msg = EmailMessage(policy=policy)
msg["From"] = "Morwenna Keeper <morwenna@example.org>"
msg["To"] = "Alice Archer <alice@example.org>"
msg["Subject"] = "Logbook documents"
msg["Date"] = "Fri, 19 Jan 2024 07:30:00 +0000"
msg["Message-ID"] = "<logbook.documents@fixture.invalid>"
msg.set_content("The logbook is attached as a Word document and as a PDF.\n")
with open(sys.argv[1], "rb") as word:
    msg.add_attachment(word.read(), maintype="application", subtype="msword",
                       filename="logbook.doc")
with open(sys.argv[2], "rb") as pdf:
    msg.add_attachment(pdf.read(), maintype="application", subtype="pdf", filename="logbook.pdf")
with open(sys.argv[3], "rb") as pdf:
    msg.add_attachment(pdf.read(), maintype="application", subtype="pdf", filename="sealed.pdf")
msg.add_attachment(b"this is not a word document\n" * 4, maintype="application",
                   subtype="msword", filename="damaged.doc")
msg.add_attachment(b"\\section{Tides} High water at noon.\n", maintype="text", subtype="plain",
                   filename="tides.tex")
msg.add_attachment(b'{"high water": "noon"}\n', maintype="text", subtype="plain",
                   filename="tides.json")

with open(sys.argv[4], "wb") as out:
    out.write(b"From - Fri Jan 19 07:30:00 2024\n")
    text = msg.as_bytes(policy=policy)
    lines = [b">" + l if l.startswith(b"From ") else l for l in text.split(b"\n")]
    out.write(b"\n".join(lines).rstrip(b"\n") + b"\n\n")
