#!/usr/bin/env python3
"""Writes app/startup-order.txt: the functions of the program that run from its start to its
first answered automation call, through a first search over an empty index (an automation
search and its XML report) and while it then stands idle, one mangled name a line. The program's link places them together at the start of its code
(app/CMakeLists.txt), so that the start reads in as few code pages as it can; a function missing
from the list, or a name that no longer exists, only costs a page more. Run it again when the
start changes much.
Needs valgrind and a session bus: run it under dbus-run-session, offscreen, after a build.
Usage: dbus-run-session -- tools/startup-order.py [build dir = build/release]"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "org.talvoren.DesktopSearch"
PATH = "/org/talvoren/DesktopSearch"
IFACE = "org.talvoren.ITalvorenDesktopSearch"
# The objects of the build folder's bin/ whose lists are written, and their lists.
LISTS = {
    "TalvorenDesktopSearch": "app/startup-order.txt",
    "libTalvorenDesktopSearchIntegration.so": "integration/startup-order.txt",
    "libVrelBase170.so": "VrelLib/VrelBase/startup-order.txt",
    "libVrel170.so": "VrelLib/Vrel/startup-order.txt",
    "libVrelCharset170.so": "VrelLib/VrelCharset/startup-order.txt",
    "libVrelFile170.so": "VrelLib/VrelFile/startup-order.txt",
    "libVrelParser170.so": "VrelLib/VrelParser/startup-order.txt",
}
# How long the program stands idle after its first answered call, under valgrind.
IDLE_SECONDS = 5


# The files category.
FILES = "int32:2"


def call(method, *arguments):
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + NAME, PATH,
                           IFACE + "." + method] + list(arguments), capture_output=True,
                          timeout=60).returncode == 0


def run_until_idle(command, env):
    """Starts the command, waits for its first answered call, searches, lets it idle, and ends
    it."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    while not call("GetStatus"):
        if process.poll() is not None:
            sys.exit("the program ended before it answered")
        time.sleep(0.05)
    call("ExecuteSearch", FILES, "string:word")
    call("RetrieveXMLResults", FILES, "int32:10")
    time.sleep(IDLE_SECONDS)
    call("Quit")
    process.wait(timeout=60)


def executed_functions(profile):
    """The functions of each object that the callgrind profile saw run, by the object's path."""
    objects = {}
    names = {}
    current = None
    found = {}
    pattern = re.compile(r"(c?)(ob|fn)=\((\d+)\)(?: (.*))?$")
    with open(profile, errors="replace") as lines:
        for line in lines:
            match = pattern.match(line.rstrip("\n"))
            if not match:
                continue
            called, kind, number, text = match.groups()
            table = objects if kind == "ob" else names
            if text is not None:
                table[number] = text
            if called:
                continue
            if kind == "ob":
                current = os.path.realpath(objects[number])
            elif current is not None:
                found.setdefault(current, set()).add(names[number].split("'")[0])
    return found


def write_list(binary, found, target):
    """Writes the list of one object: its functions that ran, in the order of its current code
    (so that neighbours stay neighbours), with every name of each (a constructor's or
    destructor's variants share their code, and its section is named after one of them)."""
    symbols = subprocess.run(["nm", "--defined-only", "-n", binary], capture_output=True,
                             text=True, check=True).stdout.splitlines()
    by_address = {}
    for line in symbols:
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            by_address.setdefault(fields[0], []).append(fields[2])
    ordered = []
    for names in by_address.values():
        if any(name in found for name in names):
            ordered.extend(names)
    with open(target, "w") as out:
        out.write("# The functions that run up to the program's first answered call, a first\n"
                  "# search and while it is idle (written by tools/startup-order.py; the link\n"
                  "# places them first: cmake/VrelStartOrder.cmake).\n")
        out.write("\n".join(ordered) + "\n")
    print("%d functions in %s" % (len(ordered), target))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release"))
    program = os.path.realpath(os.path.join(build, "bin", "TalvorenDesktopSearch"))
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("run under dbus-run-session")
    scratch = tempfile.mkdtemp(prefix="startup-order-")
    try:
        env = dict(os.environ, HOME=scratch + "/home", XDG_CONFIG_HOME=scratch + "/config",
                   XDG_DATA_HOME=scratch + "/data", QT_QPA_PLATFORM="offscreen")
        os.makedirs(scratch + "/home")
        # The first start sets the user up; the measured start is a later one.
        run_until_idle([program], env)
        profile = scratch + "/callgrind.out"
        run_until_idle(["valgrind", "--tool=callgrind", "--demangle=no",
                        "--callgrind-out-file=" + profile, program], env)
        found = executed_functions(profile)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for name, target in LISTS.items():
        binary = os.path.realpath(os.path.join(build, "bin", name))
        write_list(binary, found.get(binary, set()), os.path.join(ROOT, target))


if __name__ == "__main__":
    main()
