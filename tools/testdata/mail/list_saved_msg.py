#!/usr/bin/python3
"""Lists what olefile, an outside compound-file reader, reads from a message file:
    clsid <the root storage's class id>
    stream <path from the root, "/" between storages> <size>     (every stream, sorted)
    data <path> <the stream's bytes in hexadecimal>               (the streams named after the file)
Usage: list_saved_msg.py FILE.msg [STREAM...]"""
import sys

import olefile


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    print("clsid", ole.root.clsid.upper())
    paths = sorted("/".join(parts) for parts in ole.listdir(streams=True, storages=False))
    for path in paths:
        print("stream", path, ole.get_size(path))
    for path in sys.argv[2:]:
        print("data", path, ole.openstream(path).read().hex())


if __name__ == "__main__":
    main()
