#!/usr/bin/python3
"""Writes the store of testdata/oe-crawl, one identity's store root of the 5.x mail client,
byte by byte from the store's file layout (the record, node and body-block writers of
tools/testdata/oe/make-dbx.py). What the crawler tests exercise with each file:

  Folders.dbx        the folder database: "Local Folders" with "Inbox", "Deleted Items"
                     (excluded by default), "Sent Items" and a folder named
                     'Evil") OR (@Topic="6' (a name that closes a quoted query clause);
                     "Inbox" has the sub-folder "Projects/2006" (a "/" inside a name).
  Folders-noprojects.dbx  the same without "Projects/2006" (a folder removed).
  Inbox.dbx          three messages: a plain one, a multipart one with a text attachment
                     (notes.txt, with a Content-Disposition), an attached message and a binary
                     part without a name (no attachment), and an HTML one whose Message-ID
                     holds a "/".
  Inbox-less.dbx     Inbox.dbx without the plain message (a message removed from the folder).
  Inbox-later.dbx    Inbox.dbx with a later time received for the HTML message.
  Inbox-damaged.dbx  Inbox.dbx whose tree has a node that names itself as its child.
  Projects.dbx       one message ("Budget").
  Deleted.dbx, Sent.dbx, Evil.dbx   one message each.
"""
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
OUT = os.path.join(ROOT, "testdata", "oe-crawl")

spec = importlib.util.spec_from_file_location("makedbx", os.path.join(HERE, "..", "oe", "make-dbx.py"))
dbx = importlib.util.module_from_spec(spec)
spec.loader.exec_module(dbx)

NODE_SIZE = dbx.NODE_SIZE


def folders(projects=True):
    store = dbx.Store(dbx.FOLDERS_SIG)
    specs = [
        [(0, 1), (1, 0), (2, dbx.text("Local Folders"))],
        [(0, 2), (1, 1), (2, dbx.text("Inbox")), (3, dbx.text("Inbox.dbx"))],
        [(0, 3), (1, 1), (2, dbx.text("Deleted Items")), (3, dbx.text("Deleted.dbx"))],
        [(0, 4), (1, 1), (2, dbx.text("Sent Items")), (3, dbx.text("Sent.dbx"))],
        [(0, 5), (1, 1), (2, dbx.text('Evil") OR (@Topic="6')), (3, dbx.text("Evil.dbx"))],
        [(0, 6), (1, 2), (2, dbx.text("Projects/2006")), (3, dbx.text("Projects.dbx"))],
    ]
    if not projects:
        specs = specs[:-1]
    recs = [store.append(dbx.record(s)) for s in specs]
    root = store.reserve(NODE_SIZE)
    dbx.write_node(store, root, [(r, 0, 0) for r in recs])
    store.put32(0xCC, len(specs))
    store.put32(0xEC, root)
    return store


def message_file(messages, loop=False):
    """messages: (index, source bytes, Message-ID, subject, sender name, sender address,
    priority as stored (1 high, 3 normal, 5 low), received FILETIME, receiver name, receiver
    address)."""
    store = dbx.Store(dbx.MESSAGES_SIG)
    recs = []
    for (index, source, msgid, subject, name, address, priority, received, to_name,
         to_address) in messages:
        body = dbx.body_blocks(store, source)
        entries = [(0, index), (2, struct.pack("<Q", received - 3600 * 10000000)),
                   (4, struct.pack("<I", body))]
        if msgid:
            entries.append((7, dbx.text(msgid)))
        entries += [(8, dbx.text(subject)), (13, dbx.text(name)), (14, dbx.text(address)),
                    (16, priority), (18, struct.pack("<Q", received))]
        if to_name:
            entries += [(19, dbx.text(to_name)), (20, dbx.text(to_address))]
        recs.append(store.append(dbx.record(entries)))
    root = store.reserve(NODE_SIZE)
    child = store.reserve(NODE_SIZE) if loop else 0
    if loop:
        dbx.write_node(store, child, [(recs[-1], child, 1)])
        dbx.write_node(store, root, [(r, 0, 0) for r in recs[:-1]] + [(recs[-1], child, 1)])
    else:
        dbx.write_node(store, root, [(r, 0, 0) for r in recs])
    # A damaged file claims one record more than its tree holds, so that the walk goes on
    # into the node that names itself.
    store.put32(0xC4, len(recs) + (1 if loop else 0))
    store.put32(0xE4, root)
    return store


PLAIN = (b"From: Ann Archer <ann@example.org>\r\n"
         b"To: Bob Baker <bob@example.org>\r\n"
         b"Subject: Quarterly figures\r\n"
         b"Message-ID: <plain.1@example.org>\r\n"
         b"\r\n"
         b"The quarterly figures look zanzibarish this time.\r\n")

MULTI = (b"From: Carl Cole <carl@example.org>\r\n"
         b"To: Bob Baker <bob@example.org>\r\n"
         b"Subject: Meeting notes\r\n"
         b"Message-ID: <multi.2@example.org>\r\n"
         b"MIME-Version: 1.0\r\n"
         b"Content-Type: multipart/mixed; boundary=\"BB\"\r\n"
         b"\r\n"
         b"--BB\r\n"
         b"Content-Type: text/plain; charset=us-ascii\r\n"
         b"\r\n"
         b"Notes of the meeting are attached.\r\n"
         b"--BB\r\n"
         b"Content-Type: text/plain; name=\"notes.txt\"\r\n"
         b"Content-Disposition: attachment; filename=\"notes.txt\"\r\n"
         b"\r\n"
         b"Attachment words: quokkaberry marmalade.\r\n"
         b"--BB\r\n"
         b"Content-Type: message/rfc822\r\n"
         b"\r\n"
         b"From: Dora Dean <dora@example.org>\r\n"
         b"Subject: Forwarded agenda\r\n"
         b"\r\n"
         b"The agenda mentions wombatfeather.\r\n"
         b"--BB\r\n"
         b"Content-Type: application/octet-stream\r\n"
         b"Content-Transfer-Encoding: base64\r\n"
         b"\r\n"
         b"AAECAwQ=\r\n"
         b"--BB--\r\n")

HTML = (b"From: Eve Evans <eve@example.org>\r\n"
        b"To: Bob Baker <bob@example.org>\r\n"
        b"Subject: Party invitation\r\n"
        b"Message-ID: <html/3@example.org>\r\n"
        b"MIME-Version: 1.0\r\n"
        b"Content-Type: text/html; charset=us-ascii\r\n"
        b"\r\n"
        b"<html><body><p>Come to the <b>gazebo</b> party.</p></body></html>\r\n"
        b"trailing text after the document\r\n")


def one(subject, word, msgid):
    return (b"From: Fay Ford <fay@example.org>\r\nSubject: " + subject.encode() +
            b"\r\nMessage-ID: " + msgid.encode() + b"\r\n\r\nThe word is " + word.encode() +
            b".\r\n")


T0 = dbx.filetime(2006, 5, 1, 9, 0)
T1 = dbx.filetime(2006, 5, 2, 9, 0)
T2 = dbx.filetime(2006, 5, 3, 9, 0)
T3 = dbx.filetime(2006, 6, 3, 9, 0)

INBOX = [
    (1, PLAIN, "<plain.1@example.org>", "Quarterly figures", "Ann Archer", "ann@example.org", 1,
     T0, "Bob Baker", "bob@example.org"),
    (2, MULTI, "<multi.2@example.org>", "Meeting notes", "Carl Cole", "carl@example.org", 3, T1,
     "Bob Baker", "bob@example.org"),
    (3, HTML, "<html/3@example.org>", "Party invitation", "Eve Evans", "eve@example.org", 5, T2,
     "Bob Baker", "bob@example.org"),
]


def main():
    os.makedirs(OUT, exist_ok=True)

    def save(name, store):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(bytes(store.data))

    save("Folders.dbx", folders())
    save("Folders-noprojects.dbx", folders(projects=False))
    save("Inbox.dbx", message_file(INBOX))
    save("Inbox-less.dbx", message_file(INBOX[1:]))
    later = list(INBOX)
    later[2] = later[2][:7] + (T3,) + later[2][8:]
    save("Inbox-later.dbx", message_file(later))
    save("Inbox-damaged.dbx", message_file(INBOX, loop=True))
    save("Projects.dbx", message_file([(1, one("Budget", "ocelotbudget", "<p.1@example.org>"),
                                        "<p.1@example.org>", "Budget", "Fay Ford",
                                        "fay@example.org", 3, T0, "", "")]))
    save("Deleted.dbx", message_file([(1, one("Old stuff", "dustbinword", "<d.1@example.org>"),
                                       "<d.1@example.org>", "Old stuff", "Fay Ford",
                                       "fay@example.org", 3, T0, "", "")]))
    save("Sent.dbx", message_file([(1, one("Sent reply", "sentword", "<s.1@example.org>"),
                                    "<s.1@example.org>", "Sent reply", "Fay Ford",
                                    "fay@example.org", 3, T0, "", "")]))
    save("Evil.dbx", message_file([(1, one("Evil one", "evilword", "<e.1@example.org>"),
                                    "<e.1@example.org>", "Evil one", "Fay Ford",
                                    "fay@example.org", 3, T0, "", "")]))


if __name__ == "__main__":
    sys.exit(main())
