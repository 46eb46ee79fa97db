#!/usr/bin/env python3
"""Generates the installer's content in the build.

  gen_setup.py medium --out DIR --template setup.ini.in --licence licence.txt
               [--item NAME]... [--dir NAME]... [--aside SRC=NAME]... SRC=NAME...
      Copies each SRC to DIR/NAME (keeping its mode; NAME may hold one
      folder level) and writes DIR/setup.ini from the template: "@EULA@"
      replaced by the licence text as a braced value, "@FILES@" by the
      installed items (the copied files at the top level, the files named
      by --item that are already in DIR, and the folders given by --dir,
      with a trailing '/'). Files given by --aside are copied too but not
      installed as items (the installer reads them itself).
  gen_setup.py clone --pack PELAM_PACK --out clone.bin --settings pelam2002.ini
               --title TITLE --parents NAME SRC=NAME...
      Writes the clone list for parents with the update packer: first the
      clone's settings file NAME (the bundled settings with every folder
      pointed at the clone's one folder, a settings key of its own and no
      installation item in its menu), then the given files, all in one
      folder.

Texts are written in Windows-1250 with CR LF line ends; the title is passed
to the packer in UTF-8, as typed, and the packer stores it in Windows-1250.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# The folder settings of the clone for parents: everything lies beside it.
CLONE_FOLDERS = {"knowledge-base-dir": ".", "page-directory": ".", "ie-style-list": "style.ini"}
# Startup flag 32: no installation item in the menu.
CLONE_STARTUP_FLAGS = 32
# A settings key of its own: the clone keeps its settings, and its single
# instance, apart from an installed program on the same machine (with the
# same key it would hand its file to that program instead of showing it).
CLONE_REGISTRY_KEY = "j2002rodice"


def braced(text):
    """A value over several lines: '\\' and '}' escaped, inside braces."""
    text = text.replace("\r\n", "\n").strip("\n")
    return "{" + text.replace("\\", "\\\\").replace("}", "\\}") + "}"


def cp1250(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1250")


def clone_settings(bundled):
    with open(bundled, "rb") as f:
        text = f.read().decode("cp1250")
    dropped = set(CLONE_FOLDERS) | {"startup-flags", "registry-key"}
    lines = [line for line in text.splitlines() if line.split("=", 1)[0].strip().lower() not in dropped]
    lines.append("; The clone for parents: every file beside the program.")
    lines += [f"{k}={v}" for k, v in CLONE_FOLDERS.items()]
    lines.append(f"startup-flags={CLONE_STARTUP_FLAGS}")
    lines.append(f"registry-key={CLONE_REGISTRY_KEY}")
    return "\n".join(lines) + "\n"


def medium(args):
    items = []
    for spec in args.files + args.aside:
        src, name = spec.split("=", 1)
        dst = os.path.join(args.out, name)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst + ".tmp")
        os.replace(dst + ".tmp", dst)
        if "/" not in name and spec not in args.aside:
            items.append(name)
    items += args.item
    items += [d.rstrip("/") + "/" for d in args.dir]
    with open(args.licence, encoding="utf-8") as f:
        licence = f.read()
    with open(args.template, encoding="utf-8") as f:
        template = f.read()
    text = template.replace("@EULA@", braced(licence)).replace("@FILES@", " ".join(items))
    with open(os.path.join(args.out, "setup.ini"), "wb") as f:
        f.write(cp1250(text))
    return 0


def clone(args):
    with tempfile.TemporaryDirectory() as tmp:
        settings = os.path.join(tmp, args.parents)
        with open(settings, "wb") as f:
            f.write(cp1250(clone_settings(args.settings)))
        command = [args.pack.encode(), args.out.encode(), args.title.encode(),
                   f"{settings}={args.parents}".encode()] + [spec.encode() for spec in args.files]
        return subprocess.run(command).returncode


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="command", required=True)
    m = sub.add_parser("medium")
    m.add_argument("--out", required=True)
    m.add_argument("--template", required=True)
    m.add_argument("--licence", required=True)
    m.add_argument("--item", action="append", default=[])
    m.add_argument("--dir", action="append", default=[])
    m.add_argument("--aside", action="append", default=[])
    m.add_argument("files", nargs="+")
    c = sub.add_parser("clone")
    c.add_argument("--pack", required=True)
    c.add_argument("--out", required=True)
    c.add_argument("--settings", required=True)
    c.add_argument("--title", required=True)
    c.add_argument("--parents", required=True)
    c.add_argument("files", nargs="+")
    args = ap.parse_args()
    return medium(args) if args.command == "medium" else clone(args)


if __name__ == "__main__":
    sys.exit(main())
