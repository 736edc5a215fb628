#!/usr/bin/python3
"""Reruns every generator of committed source tables and compares its output with the file in
the tree, so that a table edited by hand or a generator changed without its output is caught.
Exit status 0 when every output is current; the differing files are listed otherwise.
Run: /usr/bin/python3 tools/tests/check-generated.py
"""
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# (generator, committed output, folder to run it in, how it writes: "stdout" or "argument")
GENERATORS = [
    ("platform/locale/tools/MakeAnsiTables.py", "platform/locale/AnsiTables.cpp", ".", "stdout"),
    ("platform/locale/tools/MakeDbcsTables.py", "platform/locale/DbcsTables.cpp", ".", "stdout"),
    ("Lib/Zem/tools/make_code_page_tables.py", "Lib/Zem/CodePageTables.cpp", ".", "argument"),
    ("VrelLib/VrelCharset/tools/MakeByteTables.py", "VrelLib/VrelCharset/src/ByteCharsetTables.cpp",
     "VrelLib/VrelCharset", "stdout"),
]


def main():
    stale = []
    with tempfile.TemporaryDirectory() as scratch:
        for index, (generator, output, folder, mode) in enumerate(GENERATORS):
            fresh = os.path.join(scratch, "%d.out" % index)
            command = [sys.executable, os.path.join(ROOT, generator)]
            cwd = os.path.join(ROOT, folder)
            if mode == "argument":
                subprocess.run(command + [fresh], cwd=cwd, check=True)
            else:
                with open(fresh, "wb") as f:
                    subprocess.run(command, cwd=cwd, stdout=f, check=True)
            if not filecmp.cmp(fresh, os.path.join(ROOT, output), shallow=False):
                stale.append("%s differs from what %s writes" % (output, generator))
    for line in stale:
        print(line)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
