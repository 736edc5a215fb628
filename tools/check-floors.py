#!/usr/bin/env python3
"""Checks the floors of the layout: no source file includes a header of a floor above its own
folder's, and nothing above platform/ includes Qt. Headers are known by the folder whose
include/ directory holds them; an include that reaches another folder's sources instead (a
path that names a header outside every include/ and tests/ folder of another library) is
reported too, since the floors cannot be checked through it.
Usage: tools/check-floors.py [repository root]"""
import os
import re
import sys

# Folder prefixes and their floors, the longest prefix first when two match.
FLOORS = [
    ("platform/", 0),
    ("VrelLib/", 1),
    ("lexicon/", 2), ("converters/", 2), ("Lib/Zem/", 2),
    ("config/", 3),
    ("index/", 4),
    ("readers/", 5),
    ("crawlers/", 6),
    ("ui/toolkit/", 7), ("services/", 7),
    ("ui/search/", 8),
    ("app/", 9), ("integration/", 9),
]
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def prefix_of(path):
    for prefix, _ in sorted(FLOORS, key=lambda row: -len(row[0])):
        if path.startswith(prefix):
            return prefix
    return None


def floor_of(path):
    for prefix, floor in sorted(FLOORS, key=lambda row: -len(row[0])):
        if path.startswith(prefix):
            return floor
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), ".."))
    sources = []
    private_headers = {}  # path below a source folder -> the files that end in it
    header_floor = {}  # first path part under an include/ directory -> floor
    for folder, dirs, files in os.walk(root):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        if relative.split("/")[0] in ("build", ".git"):
            dirs[:] = []
            continue
        parts = relative.split("/")
        if "include" in parts[:-1] and parts[-2] == "include":
            owner = "/".join(parts[:parts.index("include")]) + "/"
            floor = floor_of(owner)
            if floor is not None:
                name = parts[-1]
                header_floor[name] = min(floor, header_floor.get(name, floor))
        for name in files:
            if SOURCE.search(name):
                sources.append(relative + "/" + name if relative != "." else name)
                if name.endswith((".h", ".hpp")) and "include" not in parts and "tests" not in parts:
                    # Every tail of at least two parts could be written in an include.
                    for start in range(1, len(parts)):
                        tail = "/".join(parts[start:] + [name])
                        private_headers.setdefault(tail, []).append("/".join(parts + [name]))
    faults = []
    for path in sources:
        floor = floor_of(path)
        if floor is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                first = target.split("/")[0]
                # Qt's headers: "QWidget" (no extension) or a module folder ("QtCore/...").
                qt = re.match(r"Qt[A-Z]", first) or (re.match(r"Q[A-Z]", first) and "." not in target)
                if floor > 0 and qt:
                    faults.append(f"{path}:{number}: Qt above platform/: {target}")
                elif "/" in target and first in header_floor and header_floor[first] > floor:
                    faults.append(f"{path}:{number}: floor {floor} includes floor "
                                  f"{header_floor[first]}: {target}")
                elif "/" in target and first not in header_floor and target in private_headers:
                    local = os.path.normpath(os.path.join(os.path.dirname(path), target))
                    owners = [h for h in private_headers[target]
                              if floor_of(h) is not None and h != local.replace(os.sep, "/")
                              and prefix_of(h) != prefix_of(path)]
                    if owners:
                        faults.append(f"{path}:{number}: includes {owners[0]} past its "
                                      f"folder's include/: {target}")
    for fault in faults:
        print(fault)
    print(f"check-floors: {len(sources)} files, {len(faults)} includes above their floor")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
