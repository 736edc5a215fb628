#!/usr/bin/env python3
"""Stands in for the program in the tests of tools/run.sh: the first instance on the session bus
owns the program's name and writes every command line handed to it (ExecuteCommandLine) to the
file named by FAKE_PROGRAM_LOG, until Quit; a later one hands its words over and ends."""
import os, socket, struct, sys

NAME = "org.talvoren.DesktopSearch"
PATH = "/org/talvoren/DesktopSearch"
IFACE = "org.talvoren.ITalvorenDesktopSearch"


def pad(buf, n):
    return buf + b"\0" * ((-len(buf)) % n)


def string(buf, text):
    raw = text.encode()
    return pad(buf, 4) + struct.pack("<I", len(raw)) + raw + b"\0"


class Bus:
    def __init__(self):
        address = os.environ["DBUS_SESSION_BUS_ADDRESS"].split(";")[0]
        keys = dict(p.partition("=")[::2] for p in address.split(":", 1)[1].split(","))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        if "abstract" in keys:
            self.sock.connect("\0" + keys["abstract"])
        else:
            self.sock.connect(keys["path"])
        self.sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
        line = b""
        while not line.endswith(b"\r\n"):
            line += self.sock.recv(1)
        assert line.startswith(b"OK"), line
        self.sock.sendall(b"BEGIN\r\n")
        self.serial = 0
        self.buf = b""
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello")
        self.reply()

    def send(self, mtype, fields, signature, body, flags=0):
        self.serial += 1
        out = b""
        for code, sig, value in fields:
            out = pad(out, 8) + bytes([code, 1]) + sig.encode() + b"\0"
            if sig == "u":
                out = pad(out, 4) + struct.pack("<I", value)
            else:
                out = string(out, value)
        if signature:
            out = pad(out, 8) + bytes([8, 1]) + b"g\0" + bytes([len(signature)]) + signature.encode() + b"\0"
        header = struct.pack("<cBBBII", b"l", mtype, flags, 1, len(body), self.serial)
        header += struct.pack("<I", len(out)) + out
        self.sock.sendall(pad(header, 8) + body)

    def call(self, dest, path, iface, member, signature="", body=b""):
        self.send(1, [(1, "o", path), (2, "s", iface), (3, "s", member), (6, "s", dest)], signature, body)

    def read(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError
            self.buf += chunk
        data, self.buf = self.buf[:n], self.buf[n:]
        return data

    def message(self):
        _, mtype, _, _, blen, serial, flen = struct.unpack("<cBBBIII", self.read(16))
        fields = self.read(flen + ((-(16 + flen)) % 8))[:flen]
        body = self.read(blen)
        info, at = {}, 0
        while at < len(fields):
            at += (-at) % 8
            code, siglen = fields[at], fields[at + 1]
            sig = fields[at + 2:at + 2 + siglen].decode()
            at += 3 + siglen
            if sig in ("s", "o"):
                at += (-at) % 4
                (n,) = struct.unpack_from("<I", fields, at)
                info[code] = fields[at + 4:at + 4 + n].decode()
                at += 5 + n
            elif sig == "u":
                at += (-at) % 4
                (info[code],) = struct.unpack_from("<I", fields, at)
                at += 4
            elif sig == "g":
                n = fields[at]
                info[code] = fields[at + 1:at + 1 + n].decode()
                at += n + 2
        return mtype, serial, info, body

    def reply(self):
        while True:
            mtype, _, info, body = self.message()
            if mtype in (2, 3):
                return mtype, body


def main():
    bus = Bus()
    # RequestName with "do not queue": 1 the primary owner, 3 another owns it.
    bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "RequestName", "su", pad(string(b"", NAME), 4) + struct.pack("<I", 4))
    _, body = bus.reply()
    (answer,) = struct.unpack("<I", body[:4])
    if answer != 1:
        bus.call(NAME, PATH, IFACE, "ExecuteCommandLine", "s", string(b"", " ".join(sys.argv[1:])))
        mtype, _ = bus.reply()
        return 0 if mtype == 2 else 1
    log = os.environ["FAKE_PROGRAM_LOG"]
    with open(log, "a") as out:
        out.write("started " + " ".join(sys.argv[1:]) + "\n")
    while True:
        try:
            mtype, serial, info, body = bus.message()
        except EOFError:
            return 0
        if mtype != 1 or info.get(2) != IFACE:
            continue
        member = info.get(3)
        if member == "ExecuteCommandLine":
            (n,) = struct.unpack_from("<I", body, 0)
            with open(log, "a") as out:
                out.write("handed " + body[4:4 + n].decode() + "\n")
        bus.send(2, [(5, "u", serial), (6, "s", info[7])], "", b"", flags=1)
        if member == "Quit":
            return 0


if __name__ == "__main__":
    sys.exit(main())
