#!/usr/bin/env python3
"""Writes a copy of a settings file whose folders point into another folder.

The build runs the program from build/shell/ on the installation laid out in
build/content/: the copy keeps every line of the bundled settings file and
appends the three folder settings again with the prefix before their values
(a key given twice keeps its last value).
Usage: relocate_settings.py IN OUT PREFIX
"""
import re
import sys

FOLDER_KEYS = {"knowledge-base-dir": "", "page-directory": "", "ie-style-list": "style.ini"}


def main():
    src, dst, prefix = sys.argv[1:4]
    with open(src, "rb") as f:
        data = f.read()
    values = dict(FOLDER_KEYS)
    for line in data.splitlines():
        m = re.match(rb"^\s*([A-Za-z0-9_-]+)\s*=\s*(.*?)\s*$", line)
        if m and m.group(1).decode("ascii").lower() in values:
            values[m.group(1).decode("ascii").lower()] = m.group(2).decode("cp1250")
    if data and not data.endswith(b"\n"):
        data += b"\r\n"
    data += b"; Folders of the build's installation.\r\n"
    for key, value in values.items():
        data += f"{key}={prefix}{value}\r\n".encode("cp1250")
    with open(dst, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
