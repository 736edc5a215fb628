#!/usr/bin/python3
"""Writes the local-folder mbox files of the Thunderbird fixture profile with Python's email
module: Inbox (a plain message, an HTML message with a text attachment, a message
with an attached message), Work (one message) and Work.sbd/Projects (one message). Each
message starts with the "From - " separator line Thunderbird writes.
With "names", writes instead one folder, Inbox, of messages whose subjects and senders are not
ASCII: one with raw UTF-8 header lines (Thunderbird's summary then holds them as UTF-8), one
with encoded words (the summary keeps the encoded words).
Usage: make_mail.py MAIL_FOLDER [names] (MAIL_FOLDER: the account's "Local Folders" directory)"""
import email.policy
import os
import sys
from email.message import EmailMessage

policy = email.policy.SMTP.clone(linesep="\n")


def message(sender, to, subject, date, body, html=None, header_policy=policy):
    msg = EmailMessage(policy=header_policy)
    msg["From"] = sender
    msg["To"] = to
    msg["Subject"] = subject
    msg["Date"] = date
    msg["Message-ID"] = "<%s@fixture.invalid>" % subject.encode("ascii", "ignore").decode().replace(" ", ".")
    msg.set_content(body)
    if html is not None:
        msg.add_alternative(html, subtype="html")
    return msg


def write_mbox(path, messages):
    with open(path, "wb") as out:
        for msg in messages:
            out.write(b"From - Mon Jan 15 10:00:00 2024\n")
            text = msg.as_bytes(policy=msg.policy)
            # A body line that starts with "From " is quoted as mbox files do.
            lines = [b">" + l if l.startswith(b"From ") else l for l in text.split(b"\n")]
            out.write(b"\n".join(lines).rstrip(b"\n") + b"\n\n")


folder = sys.argv[1]
if sys.argv[2:] == ["names"]:
    raw = policy.clone(utf8=True)
    write_mbox(os.path.join(folder, "Inbox"), [
        message("J\u00f6rg M\u00fcller <joerg@example.org>", "Bob Baker <bob@example.org>",
                "Gr\u00fc\u00dfe aus K\u00f6ln", "Mon, 15 Jan 2024 09:30:00 +0000",
                "The cathedral tour starts at noon.\n", header_policy=raw),
        message("Ren\u00e9e Fa\u00e7ade <renee@example.org>", "Bob Baker <bob@example.org>",
                "Caf\u00e9 cr\u00e8me", "Tue, 16 Jan 2024 10:00:00 +0000",
                "The espresso machine is repaired.\n")])
    sys.exit(0)
os.makedirs(os.path.join(folder, "Work.sbd"), exist_ok=True)

plain = message("Alice Archer <alice@example.org>", "Bob Baker <bob@example.org>",
                "Quarterly figures", "Mon, 15 Jan 2024 09:30:00 +0000",
                "The quarterly figures are attached to the ledger.\nRegards, Alice\n")
report = message("Carol Cooper <carol@example.org>",
                 "Bob Baker <bob@example.org>; Dan Drake <dan@example.org>",
                 "Harbour report", "Tue, 16 Jan 2024 14:05:00 +0100",
                 "The harbour report is in the attachment.\n",
                 "<html><body><p>The <b>harbour</b> report is in the attachment.</p></body></html>")
# Sent as bytes, as clients send files they do not know: the reader takes it by its name.
report.add_attachment("Tide tables for the lighthouse keepers.\n".encode(),
                      maintype="application", subtype="octet-stream", filename="tides.txt")
inner = message("Erin Ember <erin@example.org>", "Carol Cooper <carol@example.org>",
                "Original invitation", "Wed, 10 Jan 2024 08:00:00 +0000",
                "Please come to the marzipan tasting on Friday.\n")
forward = message("Frank Fisher <frank@example.org>", "Bob Baker <bob@example.org>",
                  "Fwd: invitation", "Thu, 18 Jan 2024 11:15:00 +0000",
                  "Forwarding the invitation below.\n")
forward.add_attachment(inner)
write_mbox(os.path.join(folder, "Inbox"), [plain, report, forward])

write_mbox(os.path.join(folder, "Work"), [
    message("Grace Gale <grace@example.org>", "Bob Baker <bob@example.org>",
            "Budget meeting", "Fri, 19 Jan 2024 16:00:00 +0000",
            "The budget meeting moves to the boathouse.\n")])
write_mbox(os.path.join(folder, "Work.sbd", "Projects"), [
    message("Hank Hill <hank@example.org>", "Bob Baker <bob@example.org>",
            "Project zeppelin", "Sat, 20 Jan 2024 12:00:00 +0000",
            "Project zeppelin starts next month.\n")])
