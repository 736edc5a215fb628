#!/usr/bin/env python3
"""Checks that the program's link placed its start code first: the program has the output
section that app/CMakeLists.txt makes from app/startup-order.txt, `main` lies in it, and most of
the list's names are still functions of the program (when the code has changed so much that they
are not, run tools/startup-order.py again).
Usage: tools/tests/check-startup-order.py <program> <startup-order.txt>"""
import subprocess
import sys

SECTION = ".text.startorder"
# The share of the listed names that must still name a function of the program.
LEAST_MATCHING = 0.8


def main():
    program, order = sys.argv[1], sys.argv[2]
    section = None
    headers = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True,
                             check=True).stdout
    for line in headers.splitlines():
        fields = line.replace("[ ", "[").split()
        if len(fields) > 5 and fields[1] == SECTION:
            start, size = int(fields[3], 16), int(fields[5], 16)
            section = (start, start + size)
    if section is None or section[0] == section[1]:
        sys.exit("%s has no %s section, or an empty one" % (program, SECTION))
    functions = {}
    symbols = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True,
                             check=True).stdout
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            functions[fields[2]] = int(fields[0], 16)
    if not section[0] <= functions.get("main", -1) < section[1]:
        sys.exit("main does not lie in %s" % SECTION)
    with open(order) as lines:
        listed = [line.strip() for line in lines if line.strip() and not line.startswith("#")]
    matching = sum(1 for name in listed if name in functions)
    print("%d of %d listed functions are the program's" % (matching, len(listed)))
    if matching < LEAST_MATCHING * len(listed):
        sys.exit("the list is out of date: run tools/startup-order.py under dbus-run-session")


if __name__ == "__main__":
    main()
