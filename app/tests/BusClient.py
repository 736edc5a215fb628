#!/usr/bin/env python3
"""A bare client of the session bus over its socket, for calls the command-line tools cannot
make: megabyte arguments, many calls in flight at once on one connection."""
import os, socket, struct, sys

def _pad(buf, n):
    return buf + b"\0" * ((-len(buf)) % n)

class Bus:
    def __init__(self):
        addr = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        path = None
        abstract = False
        for part in addr.split(";")[0].split(":", 1)[1].split(","):
            k, _, v = part.partition("=")
            if k == "path":
                path = v
            elif k == "abstract":
                path, abstract = v, True
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(("\0" + path) if abstract else path)
        self.sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
        line = self._line()
        assert line.startswith(b"OK"), line
        self.sock.sendall(b"BEGIN\r\n")
        self.serial = 0
        self.buf = b""
        self.call_raw("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "Hello", "", b"")
        self.reply()

    def _line(self):
        data = b""
        while not data.endswith(b"\r\n"):
            data += self.sock.recv(1)
        return data

    @staticmethod
    def body(signature, values):
        out = b""
        for t, v in zip(signature, values):
            if t == "s":
                raw = v if isinstance(v, bytes) else v.encode()
                out = _pad(out, 4) + struct.pack("<I", len(raw)) + raw + b"\0"
            elif t == "i":
                out = _pad(out, 4) + struct.pack("<i", v)
            elif t == "b":
                out = _pad(out, 4) + struct.pack("<I", 1 if v else 0)
            elif t == "x":
                out = _pad(out, 8) + struct.pack("<q", v)
            else:
                raise ValueError(t)
        return out

    def call_raw(self, dest, path, iface, member, signature, body):
        self.serial += 1
        fields = b""
        def field(code, sig, value):
            nonlocal fields
            fields = _pad(fields, 8)
            raw = value.encode()
            if sig == "g":
                fields += bytes([code, 1]) + b"g\0" + bytes([len(raw)]) + raw + b"\0"
            else:
                fields += bytes([code, 1]) + sig.encode() + b"\0"
                fields = _pad(fields, 4) + struct.pack("<I", len(raw)) + raw + b"\0"
        field(1, "o", path)
        if iface:
            field(2, "s", iface)
        field(3, "s", member)
        field(6, "s", dest)
        if signature:
            field(8, "g", signature)
        header = struct.pack("<cBBBII", b"l", 1, 0, 1, len(body), self.serial)
        header += struct.pack("<I", len(fields)) + fields
        self.sock.sendall(_pad(header, 8) + body)
        return self.serial

    def call(self, member, signature="", *values, iface="org.talvoren.ITalvorenDesktopSearch"):
        return self.call_raw("org.talvoren.DesktopSearch", "/org/talvoren/DesktopSearch", iface,
                             member, signature, self.body(signature, values))

    def _read(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise EOFError("the bus closed the connection")
            self.buf += chunk
        data, self.buf = self.buf[:n], self.buf[n:]
        return data

    def reply(self):
        """The next method return or error: (type, reply serial, error name, signature, body)."""
        while True:
            fixed = self._read(16)
            _, mtype, _, _, blen, _, flen = struct.unpack("<cBBBIII", fixed)
            fields = self._read(flen + ((-(16 + flen)) % 8))[:flen]
            body = self._read(blen)
            info = {}
            at = 0
            while at < len(fields):
                at += (-at) % 8
                code = fields[at]; siglen = fields[at + 1]
                sig = fields[at + 2:at + 2 + siglen].decode(); at += 3 + siglen
                if sig in ("s", "o"):
                    at += (-at) % 4
                    (n,) = struct.unpack_from("<I", fields, at); at += 4
                    info[code] = fields[at:at + n].decode(); at += n + 1
                elif sig == "u":
                    at += (-at) % 4
                    (info[code],) = struct.unpack_from("<I", fields, at); at += 4
                elif sig == "g":
                    n = fields[at]; info[code] = fields[at + 1:at + 1 + n].decode(); at += n + 2
            if mtype in (2, 3):
                return mtype, info.get(5), info.get(4), info.get(8, ""), body

def string_of(body):
    (n,) = struct.unpack_from("<I", body, 0)
    return body[4:4 + n]

INVALID = "org.freedesktop.DBus.Error.InvalidArgs"
METHODS = {
    "MinimizeToTray": "", "Quit": "", "ExecuteCommandLine": "s", "ExecuteSearch": "is",
    "ExecuteSearch2": "isi", "RetrieveXMLResults": "ii", "ShowOptionsDialog": "i",
    "ShowStatusDialog": "", "ShowAboutDialog": "", "UpdateIndex": "i",
    "GetMainWindowHandle": "", "GetStatus": "", "GetStatusMessage": "", "GetPaused": "",
    "SetPaused": "b", "GetVisible": "", "SetVisible": "b", "GetActiveFrameSearchComboHandle": "",
}
SAMPLE = {"s": "files", "i": 2, "b": True, "x": 2}
OTHER = {"s": "i", "i": "s", "b": "i"}

def expect(bus, label, mtype, name=None):
    got = bus.reply()
    if got[0] != mtype or (name is not None and got[2] != name):
        raise SystemExit(f"{label}: got type {got[0]} error {got[2]}")
    return got

def signatures():
    bus = Bus()
    for method, sig in METHODS.items():
        wrong = []
        for n, t in enumerate(sig):
            wrong.append(sig[:n] + OTHER[t] + sig[n + 1:])
            wrong.append(sig[:n] + "x" + sig[n + 1:])
        if sig:
            wrong.append(sig[:-1])
        wrong += [sig + "i", sig + "s"]
        for bad in wrong:
            bus.call(method, bad, *[SAMPLE[t] for t in bad])
            expect(bus, f"{method}({bad})", 3, INVALID)
    bus.call("NoSuchMethod", "")
    expect(bus, "unknown method", 3, "org.freedesktop.DBus.Error.UnknownMethod")
    # The same method names on another interface are not this object's.
    bus.call("Quit", "", iface="org.example.Other")
    expect(bus, "other interface", 3)

def texts():
    bus = Bus()
    mega = 1 << 20
    ok = [
        ("ExecuteCommandLine", "s", ("",)),
        ("ExecuteSearch", "is", (2, "")),
        ("ExecuteSearch", "is", (2, "a" * mega)),
        ("ExecuteSearch", "is", (2, "zebra " * (mega // 6))),
        ("ExecuteSearch2", "isi", (2, "zebra OR " * (mega // 9), -1)),
        ("ExecuteCommandLine", "s", ("files " + "w " * (mega // 2),)),
        ("ExecuteCommandLine", "s", ("\"" + "x" * mega,)),
        ("ExecuteCommandLine", "s", ("/option " + "\"a b\" " * (mega // 6),)),
        ("ExecuteCommandLine", "s", ("SEARCH " + "\"\" " * (mega // 3),)),
        ("ExecuteSearch", "is", (2, "zebra")),
    ]
    # Queries that do not parse: answered at once with the query's error text.
    invalid = [
        ("ExecuteSearch", "is", (2, "(" * mega), b"parentheses too deeply"),
        ("ExecuteSearch", "is", (2, "\"" * mega), b"query is not valid"),
        ("ExecuteSearch", "is", (2, "zebra AND ("), b"query is not valid"),
        ("ExecuteSearch", "is", (2, "(" * 10000 + "zebra" + ")" * 10000),
         b"parentheses too deeply"),
    ]
    bus.sock.settimeout(120)
    for method, sig, values, says in invalid:
        bus.call(method, sig, *values)
        got = expect(bus, f"invalid {method} of {len(str(values))} characters", 3,
                     "org.talvoren.DesktopSearch.Error.E_FAIL")
        if says not in string_of(got[4]):
            raise SystemExit("no query error text: " + repr(string_of(got[4])[:200]))
    # Then the valid ones, the last of which leaves results for the report.
    for method, sig, values in ok:
        bus.call(method, sig, *values)
        expect(bus, f"{method} {str(values)[:16]}... of {len(str(values))} characters", 2)
    bus.call("RetrieveXMLResults", "ii", 2, 0)
    got = expect(bus, "report after long texts", 2)
    if b"<Title>" not in string_of(got[4]):
        raise SystemExit("the report lost its results: " + repr(string_of(got[4])[:300]))
    # Bytes that are no UTF-8 never reach the program: the bus refuses the message.
    for raw in (b"\xff\xfe", b"a\0b", b"\xed\xa0\x80"):
        other = Bus()
        other.sock.settimeout(30)
        other.call("ExecuteCommandLine", "s", raw)
        try:
            got = other.reply()
            if got[0] != 3:
                raise SystemExit(f"{raw!r} was taken as a text")
        except (EOFError, ConnectionError):
            pass

def pipelined(count):
    bus = Bus()
    bus.sock.settimeout(120)
    calls = [("GetStatus", "", ()), ("GetPaused", "", ()), ("RetrieveXMLResults", "ii", (2, 1)),
             ("ExecuteSearch", "is", (2, "zebra")), ("GetStatusMessage", "", ())]
    serials = set()
    for n in range(count):
        method, sig, values = calls[n % len(calls)]
        serials.add(bus.call(method, sig, *values))
    for _ in range(count):
        got = bus.reply()
        if got[0] != 2:
            raise SystemExit(f"a pipelined call failed: {got[2]}")
        serials.discard(got[1])
    if serials:
        raise SystemExit(f"{len(serials)} calls had no reply")

def exit_race():
    bus = Bus()
    bus.sock.settimeout(120)
    first = bus.call("ExecuteCommandLine", "s", "/exit")
    for n in range(300):
        if n % 2:
            bus.call("RetrieveXMLResults", "ii", 2, 0)
        else:
            bus.call("GetStatus", "")
    gone = {"org.talvoren.DesktopSearch.Error.E_FAIL", "org.freedesktop.DBus.Error.NoReply",
            "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
            # The object leaves the bus after the name: a call already on its way finds none.
            "org.freedesktop.DBus.Error.UnknownObject"}
    for _ in range(301):
        got = bus.reply()
        if got[1] == first and got[0] != 2:
            raise SystemExit(f"/exit failed: {got[2]}")
        if got[0] == 3 and got[2] not in gone:
            raise SystemExit(f"a call racing the end: {got[2]}")

if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "string":
        bus = Bus()
        bus.call(sys.argv[2], "ii", int(sys.argv[3]), int(sys.argv[4]))
        got = bus.reply()
        if got[0] != 2:
            print(got[2]); sys.exit(1)
        sys.stdout.buffer.write(string_of(got[4]))
    elif mode == "signatures":
        signatures()
    elif mode == "texts":
        texts()
    elif mode == "pipelined":
        pipelined(int(sys.argv[2]))
    elif mode == "exit-race":
        exit_race()
