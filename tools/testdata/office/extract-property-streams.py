#!/usr/bin/python3
"""Writes the property-set streams ("\\x05..." names) of the office fixtures beside them, as
testdata/office/<fixture>.<stream>.props: seeds for the fuzz target's bare property-set reading.
Streams longer than the fuzz target's max_len (65,536 bytes; a thumbnail) are left out.
Needs python3-olefile; CI does not run it."""
import glob
import os

import olefile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.abspath(os.path.join(here, "..", "..", "..", "testdata", "office"))
for fixture in sorted(glob.glob(os.path.join(out, "properties.*"))):
    if not olefile.isOleFile(fixture):
        continue
    with olefile.OleFileIO(fixture) as ole:
        for path in ole.listdir(streams=True, storages=False):
            if not path[-1].startswith("\x05"):
                continue
            data = ole.openstream(path).read()
            if len(data) > 65536:
                continue
            name = "%s.%s.props" % (os.path.basename(fixture), "-".join(p.lstrip("\x05") for p in path))
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
            print(name)
