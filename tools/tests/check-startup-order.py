#!/usr/bin/env python3
"""Checks that the program's link placed its start code first (cmake/VrelStartOrder.cmake): the
functions of app/startup-order.txt lie together at the head of the program's .text, `main` among
them, and most of the list's names are still functions of the program (when the code has
changed so much that they are not, run tools/startup-order.py again).
Usage: tools/tests/check-startup-order.py <program> <startup-order.txt>"""
import subprocess
import sys

# The share of the listed names that must still name a function of the program.
LEAST_MATCHING = 0.8
# Room between the listed functions for their alignment.
ALIGNMENT_SLACK = 1.1
# The share of them that may lie elsewhere (a thunk in its target's section, a function of the
# C library's static part, a clone that the compiler placed with the cold code).
MOST_OUTSIDE = 0.02


def main():
    program, order = sys.argv[1], sys.argv[2]
    text = None
    headers = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True,
                             check=True).stdout
    for line in headers.splitlines():
        fields = line.replace("[ ", "[").split()
        if len(fields) > 5 and fields[1] == ".text":
            text = int(fields[3], 16)
    if text is None:
        sys.exit("%s has no .text section" % program)
    functions = {}
    symbols = subprocess.run(["nm", "--defined-only", "-S", program], capture_output=True,
                             text=True, check=True).stdout
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwW":
            # A local name that several files define counts where its first copy lies.
            entry = (int(fields[0], 16), int(fields[1], 16))
            functions[fields[3]] = min(functions.get(fields[3], entry), entry)
    with open(order) as lines:
        listed = [line.strip() for line in lines if line.strip() and not line.startswith("#")]
    present = {functions[name] for name in listed if name in functions}
    matching = sum(1 for name in listed if name in functions)
    print("%d of %d listed functions are the program's" % (matching, len(listed)))
    if matching < LEAST_MATCHING * len(listed):
        sys.exit("the list is out of date: run tools/startup-order.py under dbus-run-session")
    # The listed functions fill the head of .text; one placed elsewhere lies past it.
    head = text + ALIGNMENT_SLACK * sum(size for _, size in present) + 65536
    outside = [name for name in listed if name in functions and functions[name][0] >= head]
    if len(outside) > MOST_OUTSIDE * matching:
        sys.exit("%d listed functions lie outside the head of .text, %s first" %
                 (len(outside), outside[0]))
    if "main" not in listed or functions.get("main", (head, 0))[0] >= head:
        sys.exit("main is not placed at the head of .text")


if __name__ == "__main__":
    main()
