#!/usr/bin/python3
"""Writes the store fixtures of testdata/oe byte by byte from the store's file layout (no
program that writes the format runs here). Each file and what it exercises:

  Folders.dbx      folder database: six folder records in a root node with a left and a right
                   child (in-order walk), ids out of order (sorting), a folder under a sub-folder,
                   a folder whose parent is missing (dropped), a record without id and name
                   (a nameless root folder), names with a quotation mark and a backslash.
  Inbox.dbx        message file: four messages over a three-node tree; bodies over several
                   512-byte blocks, a multipart body with an attachment and an attached message,
                   a message without a body offset, one without a Message-ID (key by index),
                   the three priorities, FILETIME dates, a quoted sender name with a comma.
  loop.dbx         a node whose right child is the node itself (a walk that never ends).
  overcount.dbx    a node claiming 200 entries (past the 52 a 648-byte node holds).
  outside.dbx      a node offset past the end of the file.
  badvalue.dbx     a record whose subject offset points past its body, and an index of 40
                   (a reader that keeps presence modulo 32 takes it for index 8, the subject).
  blockloop.dbx    a body whose second block names the first as its next (a chain loop).
  truncated.dbx    Inbox.dbx cut inside its last record.
  shared.dbx       one 8 KiB body read by 30 records, and one of them listed 511 times over ten
                   nodes (a reader that loads and parses it once per entry does work out of
                   proportion to the file).
"""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
OUT = os.path.join(ROOT, "testdata", "oe")

FOLDERS_SIG = bytes([0xCF, 0xAD, 0x12, 0xFE, 0xC6, 0xFD, 0x74, 0x6F])
MESSAGES_SIG = bytes([0xCF, 0xAD, 0x12, 0xFE, 0xC5, 0xFD, 0x74, 0x6F])
NODE_SIZE = 648


def filetime(year, month, day, hour=0, minute=0):
    import datetime
    delta = datetime.datetime(year, month, day, hour, minute) - datetime.datetime(1601, 1, 1)
    return (delta.days * 86400 + delta.seconds) * 10000000


class Store:
    """A file under construction: a 660-byte header, then pieces appended at known offsets."""

    def __init__(self, signature):
        self.data = bytearray(660)
        self.data[0:8] = signature
        # The rest of the class id that the client writes after the signature.
        self.data[8:16] = bytes([0x66, 0xE3, 0xD1, 0x11, 0x9A, 0x4E, 0x00, 0xC0])

    def append(self, piece):
        offset = len(self.data)
        self.data += piece
        # Pieces start on 4-byte boundaries, as the client's own files do.
        while len(self.data) % 4:
            self.data += b"\0"
        return offset

    def reserve(self, size):
        return self.append(bytes(size))

    def put32(self, offset, value):
        struct.pack_into("<I", self.data, offset, value & 0xFFFFFFFF)


def record(entries):
    """entries: (index, value) with value an int < 2**24 for a direct entry, or bytes."""
    heads = []
    area = bytearray()
    for index, value in entries:
        if isinstance(value, int):
            heads.append(index | 0x80 | (value << 8))
        else:
            heads.append(index | (len(area) << 8))
            area += value
    body = b"".join(struct.pack("<I", h) for h in heads) + bytes(area)
    header = struct.pack("<IIHBB", 0, len(body), 0, len(entries), 0)
    return header + body


def text(s):
    return s.encode("cp1252") + b"\0"


def node(entries, left=0, below_left=0):
    """entries: (record offset, right child offset, entries below it)."""
    data = bytearray(NODE_SIZE)
    struct.pack_into("<I", data, 0x08, left)
    struct.pack_into("<I", data, 0x14, below_left)
    data[0x11] = len(entries) & 0xFF
    for i, (rec, child, below) in enumerate(entries[:52]):
        struct.pack_into("<III", data, 0x18 + i * 12, rec, child, below)
    return data


def write_node(store, offset, entries, left=0, count=None, below_left=0):
    data = node(entries, left, below_left)
    if count is not None:
        data[0x11] = count
    store.data[offset:offset + NODE_SIZE] = data
    store.put32(offset, offset)


def body_blocks(store, source, size=512):
    """The source as a chain of blocks of at most size data bytes; the first block's offset."""
    chunks = [source[i:i + size] for i in range(0, len(source), size)]
    offsets = [store.reserve(16 + size) for _ in chunks]
    for i, chunk in enumerate(chunks):
        at = offsets[i]
        nxt = offsets[i + 1] if i + 1 < len(chunks) else 0
        block = struct.pack("<IIII", at, size, len(chunk), nxt) + chunk
        store.data[at:at + len(block)] = block
    return offsets[0]


def folders():
    store = Store(FOLDERS_SIG)
    specs = [
        [(0, 5), (1, 2), (2, text('Quote " and \\ back')), (3, text("Sub.dbx"))],
        [(0, 1), (1, 0), (2, text("Local Folders"))],
        [(0, 2), (1, 1), (2, text("Inbox")), (3, text("Inbox.dbx"))],
        [(0, 9), (1, 42), (2, text("Orphan")), (3, text("Orphan.dbx"))],
        [(1, 7), (3, text("nameless.dbx"))],
        [(0, 3), (1, 1), (2, text("Sent Items")), (3, text("Sent Items.dbx"))],
    ]
    recs = [store.append(record(s)) for s in specs]
    left, root, right = store.reserve(NODE_SIZE), store.reserve(NODE_SIZE), store.reserve(NODE_SIZE)
    write_node(store, left, [(recs[0], 0, 0), (recs[1], 0, 0)])
    write_node(store, right, [(recs[4], 0, 0), (recs[5], 0, 0)])
    write_node(store, root, [(recs[2], 0, 0), (recs[3], right, 2)], left=left, below_left=2)
    store.put32(0xCC, len(specs))
    store.put32(0xEC, root)
    return store


PLAIN = (b"From: \"Doe, Jane\" <jane@example.org>\r\n"
         b"To: Bob <bob@example.org>, carol@example.org\r\n"
         b"Subject: =?iso-8859-1?Q?Caf=E9?= plans\r\n"
         b"Message-ID: <plain@example.org>\r\n"
         b"\r\n" + b"The first message spans several blocks. " * 40 + b"\r\nEnd.\r\n")

MULTI = (b"From: Ann <ann@example.org>\r\n"
         b"To: Bob <bob@example.org>\r\n"
         b"Subject: Report\r\n"
         b"MIME-Version: 1.0\r\n"
         b"Content-Type: multipart/mixed; boundary=\"XX\"\r\n"
         b"\r\n"
         b"--XX\r\n"
         b"Content-Type: text/plain; charset=us-ascii\r\n"
         b"\r\n"
         b"See the attached report.\r\n"
         b"--XX\r\n"
         b"Content-Type: message/rfc822\r\n"
         b"\r\n"
         b"From: inner@example.org\r\n"
         b"Subject: Inner\r\n"
         b"\r\n"
         b"Inner text.\r\n"
         b"--XX\r\n"
         b"Content-Type: application/octet-stream; name=\"report.bin\"\r\n"
         b"Content-Transfer-Encoding: base64\r\n"
         b"Content-Disposition: attachment; filename=\"report.bin\"\r\n"
         b"\r\n"
         b"AAECAwQ=\r\n"
         b"--XX--\r\n")


def messages(name="Inbox.dbx"):
    store = Store(MESSAGES_SIG)
    plain_body = body_blocks(store, PLAIN)
    multi_body = body_blocks(store, MULTI)
    specs = [
        [(0, 1), (2, struct.pack("<Q", filetime(2006, 3, 4, 10, 30))),
         (4, struct.pack("<I", plain_body)), (7, text("<plain@example.org>")),
         (8, text("Caf\xe9 plans")), (13, text("Doe, Jane")), (14, text("jane@example.org")),
         (16, 1), (18, struct.pack("<Q", filetime(2006, 3, 4, 11, 0)))],
        [(0, 2), (4, struct.pack("<I", multi_body)), (7, text("<multi@example.org>")),
         (8, text("Report")), (13, text("Ann")), (14, text("ann@example.org")), (16, 5),
         (19, text("Bob")), (20, text("bob@example.org"))],
        [(0, 3), (8, text("No body here")), (16, 3)],
        [(0, 77), (8, text("Without an id")), (16, 4)],
    ]
    recs = [store.append(record(s)) for s in specs]
    left, root, right = store.reserve(NODE_SIZE), store.reserve(NODE_SIZE), store.reserve(NODE_SIZE)
    write_node(store, left, [(recs[0], 0, 0)])
    write_node(store, right, [(recs[2], 0, 0)])
    write_node(store, root, [(recs[1], right, 1), (recs[3], 0, 0)], left=left, below_left=1)
    store.put32(0xC4, len(specs))
    store.put32(0xE4, root)
    return store, (left, root, right), recs, (plain_body, multi_body)


def main():
    os.makedirs(OUT, exist_ok=True)

    def save(file, data):
        with open(os.path.join(OUT, file), "wb") as f:
            f.write(bytes(data))

    save("Folders.dbx", folders().data)
    inbox, (left, root, right), recs, (plain_body, multi_body) = messages()
    save("Inbox.dbx", inbox.data)
    save("truncated.dbx", inbox.data[:recs[3] + 20])

    loop, (left, root, right), recs, _ = messages()
    write_node(loop, right, [(recs[2], right, 1)])
    save("loop.dbx", loop.data)

    over, (left, root, right), recs, _ = messages()
    write_node(over, left, [(recs[0], 0, 0)], count=200)
    save("overcount.dbx", over.data)

    outside, (left, root, right), recs, _ = messages()
    write_node(outside, root, [(recs[1], len(outside.data) + 4096, 1), (recs[3], 0, 0)],
               left=left, below_left=1)
    save("outside.dbx", outside.data)

    bad = Store(MESSAGES_SIG)
    rec = bytearray(record([(0, 1), (8, text("Real subject")), (40, text("Not a subject"))]))
    # The subject entry's offset moved far past the body.
    entry = struct.unpack_from("<I", rec, 12 + 4)[0]
    struct.pack_into("<I", rec, 12 + 4, (entry & 0xFF) | (0x7FFF << 8))
    at = bad.append(bytes(rec))
    root_at = bad.reserve(NODE_SIZE)
    write_node(bad, root_at, [(at, 0, 0)])
    bad.put32(0xC4, 1)
    bad.put32(0xE4, root_at)
    save("badvalue.dbx", bad.data)

    chain, _, _, (plain_body, _) = messages()
    second = struct.unpack_from("<I", chain.data, plain_body + 12)[0]
    chain.put32(second + 12, plain_body)
    save("blockloop.dbx", chain.data)

    shared = Store(MESSAGES_SIG)
    source = (b"From: a@example.org\r\nSubject: Shared\r\n\r\n" +
              b"A body that every record names. " * 256)
    body = body_blocks(shared, source)
    recs = [shared.append(record([(0, i + 1), (4, struct.pack("<I", body))])) for i in range(30)]
    nodes = [shared.reserve(NODE_SIZE) for _ in range(10)]
    for n, at in enumerate(nodes):
        entries = [(recs[0], 0, 0)] * 51
        entries.append((recs[n * 3 + 1] if n < 9 else recs[n], nodes[n + 1] if n + 1 < len(nodes) else 0, 0))
        write_node(shared, at, entries)
    # Every other record hangs off the last node's left child.
    rest = shared.reserve(NODE_SIZE)
    write_node(shared, rest, [(r, 0, 0) for r in recs[1:]])
    write_node(shared, nodes[-1], [(recs[0], 0, 0)] * 52, left=rest)
    shared.put32(0xC4, 100000)
    shared.put32(0xE4, nodes[0])
    save("shared.dbx", shared.data)


if __name__ == "__main__":
    sys.exit(main())
