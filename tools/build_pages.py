#!/usr/bin/env python3
"""Puts the bundled page content in place: the page templates and their style
sheet (content/pages/*.htm, *.css) into <out>/pages/, the style list and the
settings file (*.ini) into <out>/, each converted from its UTF-8 source to
Windows-1250. A template line "<!--include NAME-->" is replaced by the
fragment content/pages/parts/NAME, so that blocks shared by several pages are
written once. In the settings files "@VERSION@" stands for the program's
version number (--version). Every template must declare
<meta charset="windows-1250">, since the reply header carries no charset.
Python 3 standard library only.
"""

import argparse
import os
import re
import sys

META = '<meta charset="windows-1250">'
INCLUDE = re.compile(r"^<!--include ([A-Za-z0-9_.-]+)-->\n", re.M)


class PagesError(Exception):
    pass


def convert(name, text):
    """The Windows-1250 bytes of one source file."""
    if "\r" in text:
        raise PagesError("%s: carriage return in the source" % name)
    if name.endswith(".htm") and META not in text:
        raise PagesError("%s: no %s" % (name, META))
    try:
        return text.encode("cp1250")
    except UnicodeEncodeError as e:
        raise PagesError("%s: character not in Windows-1250: %r" % (name, e.object[e.start:e.end]))


def expand(name, text, parts):
    """The template with its include lines replaced by their fragments."""
    def fragment(m):
        path = os.path.join(parts, m.group(1))
        try:
            with open(path, encoding="utf-8") as f:
                return f.read()
        except OSError:
            raise PagesError("%s: no fragment %s" % (name, path))
    text = INCLUDE.sub(fragment, text)
    if "<!--include" in text:
        raise PagesError("%s: an include line must stand alone: <!--include NAME-->" % name)
    return text


def target(out, name):
    return os.path.join(out, name) if name.endswith(".ini") else os.path.join(out, "pages", name)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="content folder of the build")
    ap.add_argument("--version", required=True, help="the program's version number")
    ap.add_argument("sources", nargs="+", help="UTF-8 source files")
    args = ap.parse_args(argv)
    try:
        os.makedirs(os.path.join(args.out, "pages"), exist_ok=True)
        for path in args.sources:
            name = os.path.basename(path)
            with open(path, encoding="utf-8") as f:
                text = expand(name, f.read(), os.path.join(os.path.dirname(path), "parts"))
            if name.endswith(".ini"):
                text = text.replace("@VERSION@", args.version)
            data = convert(name, text)
            dest = target(args.out, name)
            tmp = dest + ".tmp"
            with open(tmp, "wb") as f:
                f.write(data)
            os.replace(tmp, dest)
    except (PagesError, OSError, UnicodeDecodeError) as e:
        print("build_pages: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
