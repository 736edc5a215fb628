#!/usr/bin/python3
"""Writes the mbox fixtures of the mail reader tests with Python's email and mailbox modules.

testdata/mail/sample-lf.mbox holds five messages as the mailbox module writes them (LF line
ends, "From - <ctime>" separators as a mail client writes them); sample-crlf.mbox is the same
file with CR LF line ends. sample.oracle.txt lists, per message, what Python's own parser reads
back: the decoded subject, the date, and each leaf part's type, file name and text length.
testdata/mail/text-attachments.mbox holds messages whose text files are sent along as text
parts, named in the ways mail clients name them (a Content-Disposition filename, a Content-Type
name only, an inline disposition with a filename, an HTML file); text-attachments.oracle.txt
lists, per message, the body Python picks (its text) and the file name and text of each
attachment.
Run from the repository root: /usr/bin/python3 tools/testdata/mail/make_mbox.py
"""
import email
import email.policy
import email.utils
import mailbox
import os
import time
from email.message import EmailMessage

OUT = os.path.join("testdata", "mail")
WHEN = time.struct_time((2004, 7, 13, 15, 0, 0, 1, 195, 0))


def message_plain():
    m = EmailMessage()
    m["From"] = email.utils.formataddr(("Jürgen Müller", "juergen@example.org"))
    m["To"] = "anna_b@example.com"
    m["Subject"] = ("Grüße aus Köln: a long subject line that the email module folds "
                    "over more than one line")
    m["Date"] = "Tue, 13 Jul 2004 10:00:00 -0500"
    m.set_content("Hallo Anna,\nwir sehen uns in Köln.\nFrom the station we walk.\n",
                  charset="utf-8", cte="8bit")
    return m


def message_alternative():
    m = EmailMessage()
    m["From"] = "Bob <bob@example.com>"
    m["To"] = "carol@example.com"
    m["Subject"] = "Alternative parts"
    m["Date"] = "Wed, 14 Jul 2004 08:30:00 -0400"
    m.set_content("Plain café text\n", charset="utf-8", cte="base64")
    m.add_alternative("<html><body><p>Rich café text</p></body></html>\n", subtype="html",
                      charset="utf-8", cte="quoted-printable")
    return m


def message_attachments():
    m = EmailMessage()
    m["From"] = "carol@example.com"
    m["To"] = "bob@example.com"
    m["Subject"] = "Report with attachments"
    m["Date"] = "Thu, 15 Jul 2004 12:00:00 +0200"
    m.set_content("The report is attached.\n")
    m.add_attachment(bytes(range(256)) * 4, maintype="application", subtype="octet-stream",
                     filename="data.bin")
    m.add_attachment("Notes: line one\nline two\n".encode("utf-8"), maintype="text",
                     subtype="plain", filename="notes.txt")
    m.add_attachment(b"GIF89a\x01\x00\x01\x00\x00\x00\x00;", maintype="image", subtype="gif",
                     filename="dot.gif")
    return m


def message_forward():
    inner = message_plain()
    m = EmailMessage()
    m["From"] = "dave@example.com"
    m["To"] = "erin@example.com"
    m["Subject"] = "Fwd: greetings"
    m["Date"] = "Fri, 16 Jul 2004 09:15:00 +0000"
    m.set_content("See the message below.\n")
    m.add_attachment(inner)
    return m


def message_no_subject():
    m = EmailMessage()
    m["From"] = "frank@example.com"
    m["To"] = "grace@example.com"
    m["Date"] = "Sat, 17 Jul 1999 23:59:59 -0800"
    m.set_content("A last message without a subject.\n")
    return m


def text_attachment_messages():
    def base(subject, body):
        m = EmailMessage()
        m["From"] = "ivy@example.org"
        m["To"] = "jack@example.org"
        m["Subject"] = subject
        m["Date"] = "Mon, 19 Jul 2004 10:00:00 +0000"
        m.set_content(body)
        return m

    disposition = base("Disposition filename", "The minutes follow as a file.\n")
    disposition.add_attachment("Minutes: the quince harvest was counted.\n",
                               filename="minutes.txt")
    name_only = base("Name parameter only", "The recipe is attached.\n")
    name_only.add_attachment("Recipe: walnut bread with rosemary.\n")
    del name_only.get_payload()[1]["Content-Disposition"]
    name_only.get_payload()[1].set_param("name", "recipe.txt")
    inline = base("Inline with a filename", "The poem is below.\n")
    inline.add_attachment("Poem: the heron waits by the sluice.\n", filename="poem.txt",
                          disposition="inline")
    html = base("HTML file", "The page is attached.\n")
    html.add_attachment("<html><body><p>Page about the lantern festival.</p></body></html>\n",
                        subtype="html", filename="page.html")
    return [disposition, name_only, inline, html]


def write_text_attachments():
    path = os.path.join(OUT, "text-attachments.mbox")
    if os.path.exists(path):
        os.remove(path)
    box = mailbox.mbox(path)
    for message in text_attachment_messages():
        entry = mailbox.mboxMessage(message)
        entry.set_from("-", WHEN)
        box.add(entry)
    box.flush()
    box.close()
    lines = []
    for index, entry in enumerate(mailbox.mbox(path)):
        parsed = email.message_from_bytes(entry.as_bytes(), policy=email.policy.default)
        lines.append("message %d" % index)
        body = parsed.get_body(preferencelist=("plain", "html"))
        lines.append("body=%s" % body.get_content().strip())
        for part in parsed.iter_attachments():
            lines.append("attachment=%s text=%s" % (part.get_filename(),
                                                    part.get_content().strip()))
    with open(os.path.join(OUT, "text-attachments.oracle.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write_text_attachments()
    lf = os.path.join(OUT, "sample-lf.mbox")
    if os.path.exists(lf):
        os.remove(lf)
    box = mailbox.mbox(lf)
    messages = [message_plain(), message_alternative(), message_attachments(),
                message_forward(), message_no_subject()]
    # Raw header forms that the default policy would normalise: a two-digit year, a zone
    # name, an encoded word with underscores.
    raw = {1: {"Date": "Wed, 14 Jul 04 08:30:00 EDT"},
           2: {"Subject": "=?utf-8?q?Report_with_attachments?="}}
    for index, message in enumerate(messages):
        # Generated with the default policy (folding long headers at 78 characters), then
        # kept as written.
        kept = email.message_from_bytes(message.as_bytes(), policy=email.policy.compat32)
        for name, value in raw.get(index, {}).items():
            del kept[name]
            kept[name] = value
        entry = mailbox.mboxMessage(kept)
        entry.set_from("-", WHEN)
        box.add(entry)
    box.flush()
    box.close()
    with open(lf, "rb") as f:
        data = f.read()
    with open(os.path.join(OUT, "sample-crlf.mbox"), "wb") as f:
        f.write(data.replace(b"\n", b"\r\n"))

    lines = []
    for index, entry in enumerate(mailbox.mbox(lf)):
        parsed = email.message_from_bytes(entry.as_bytes(), policy=email.policy.default)
        lines.append("message %d" % index)
        lines.append("subject=%s" % (parsed["Subject"] or ""))
        lines.append("date=%s" % parsed["Date"])
        for part in parsed.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            lines.append("part type=%s filename=%s bytes=%d" % (
                part.get_content_type(), part.get_filename() or "", len(payload)))
    with open(os.path.join(OUT, "sample.oracle.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
