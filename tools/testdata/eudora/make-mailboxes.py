#!/usr/bin/python3
"""Writes the Eudora mail folder of testdata/eudora/Eudora: mailbox files (".mbx", every
message opening with a "From ???@???" separator line, CR LF line ends) in folders (".fol"),
written by hand from the mailbox format. What the crawler tests exercise with each file:

  In.mbx                 four messages: a plain one (Importance: High, two receivers), one with
                         a text attachment (report.txt) and a binary one with no reader
                         (data.bin), one with an attached message (Subject: Hello) that has an
                         attachment of its own (inner.txt), and an HTML one.
  Work.fol/Projects.mbx  one message in a sub-folder.
  Say "hi".mbx           one message in a mailbox whose name holds quotation marks.
  Trash.mbx              one message in a mailbox excluded by default.
  In-appended.mbx        In.mbx with a fifth message appended (old offsets unchanged).
  In-compacted.mbx       In.mbx without its first message (every offset moves).
  In-damaged.mbx         bytes without any separator line (not a mailbox).
The variants lie beside the folder, not in it, so that a crawl does not see them.
"""
import base64
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "..", "testdata", "eudora")
SEP = "From ???@??? Mon May 01 09:00:00 2006"


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1252")


PLAIN = f"""{SEP}
From: Ann Archer <ann@example.org>
To: Bob Baker <bob@example.org>; Jim Jones <jim@example.org>
Subject: Budget plans
Date: Mon, 01 May 2006 09:00:00 +0000
Importance: High

The budget mentions capybaraword twice: capybaraword.
"""

ATTACH = f"""{SEP}
From: Carl Cole <carl@example.org>
To: Bob Baker <bob@example.org>
Subject: Report attached
Date: Tue, 02 May 2006 09:00:00 +0000
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="EE"

--EE
Content-Type: text/plain; charset=us-ascii

The report is attached.
--EE
Content-Type: application/octet-stream; name="report.txt"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="report.txt"

{base64.b64encode(b"The report speaks of lemurfig.").decode()}
--EE
Content-Type: application/octet-stream; name="data.bin"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="data.bin"

AAECAwQFBgc=
--EE--
"""

FORWARD = f"""{SEP}
From: Dora Dean <dora@example.org>
To: Bob Baker <bob@example.org>
Subject: Fwd: Hello
Date: Wed, 03 May 2006 09:00:00 +0000
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="FF"

--FF
Content-Type: text/plain; charset=us-ascii

Forwarding this.
--FF
Content-Type: message/rfc822

From: Gil Grant <gil@example.org>
To: Dora Dean <dora@example.org>
Subject: Hello
Date: Sun, 30 Apr 2006 08:00:00 +0000
Importance: Low
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="GG"

--GG
Content-Type: text/plain; charset=us-ascii

The inner message says tapirsong.
--GG
Content-Type: application/octet-stream; name="inner.txt"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="inner.txt"

{base64.b64encode(b"The inner attachment says okapiloom.").decode()}
--GG--
--FF--
"""

HTML = f"""{SEP}
From: Eve Evans <eve@example.org>
To: Bob Baker <bob@example.org>
Subject: Party
Date: Thu, 04 May 2006 09:00:00 +0000
MIME-Version: 1.0
Content-Type: text/html; charset=us-ascii

<html><body><p>Meet at the <b>pagodaword</b>.</p></body></html>
"""

LATER = f"""{SEP}
From: Fay Ford <fay@example.org>
To: Bob Baker <bob@example.org>
Subject: Appended later
Date: Fri, 05 May 2006 09:00:00 +0000

An appended message says narwhalink.
"""


def one(subject, word):
    return f"""{SEP}
From: Fay Ford <fay@example.org>
To: Bob Baker <bob@example.org>
Subject: {subject}
Date: Fri, 05 May 2006 10:00:00 +0000

The word is {word}.
"""


def main():
    folder = os.path.join(OUT, "Eudora")
    os.makedirs(os.path.join(folder, "Work.fol"), exist_ok=True)

    def save(path, *messages):
        with open(os.path.join(OUT, path), "wb") as f:
            f.write(b"".join(crlf(m) for m in messages))

    inbox = (PLAIN, ATTACH, FORWARD, HTML)
    save("Eudora/In.mbx", *inbox)
    save("Eudora/Work.fol/Projects.mbx", one("Projects", "ibexplan"))
    save('Eudora/Say "hi".mbx', one("Quoted", "quotedword"))
    save("Eudora/Trash.mbx", one("Thrown away", "trashword"))
    save("In-appended.mbx", *inbox, LATER)
    save("In-compacted.mbx", *inbox[1:])
    with open(os.path.join(OUT, "In-damaged.mbx"), "wb") as f:
        f.write(b"\x00\x01garbage without a separator line\r\n" * 20)


if __name__ == "__main__":
    sys.exit(main())
