#!/usr/bin/env python3
"""Packs the browser toolbar extension: the chrome archive inside the extension archive."""
import io
import os
import sys
import zipfile

FIXED_TIME = (2006, 1, 1, 0, 0, 0)


def add(archive, name, data):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, data)


def main(source, target):
    chrome = io.BytesIO()
    with zipfile.ZipFile(chrome, "w") as jar:
        root = os.path.join(source, "chrome")
        for folder, _, files in sorted(os.walk(root)):
            for name in sorted(files):
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    add(jar, os.path.relpath(path, root), f.read())
    with zipfile.ZipFile(target + ".tmp", "w") as xpi:
        with open(os.path.join(source, "install.rdf"), "rb") as f:
            add(xpi, "install.rdf", f.read())
        add(xpi, "chrome/rqmtoolbar.jar", chrome.getvalue())
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
