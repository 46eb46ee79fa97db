#!/usr/bin/env python3
"""Assembles the knowledge base's XML file from the hand-written part
(content/kb/advisor.xml.in, UTF-8) and the generated WHO references: puts the
references in place of the <?who-references?> instruction, drops comments and
writes the file in Windows-1250 with the knowledge file's declaration.
Python 3 standard library only; the output depends on nothing but the inputs.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

DECLARATION = "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
DOCTYPE = '<!DOCTYPE j2002 SYSTEM "j2002.dtd">\n'
MARKER = "<?who-references?>"
ROOT = "j2002"


class AssembleError(Exception):
    pass


def assemble(template, refs):
    """The complete file as Windows-1250 bytes; both inputs are texts."""
    decl = re.match(r"<\?xml[^>]*\?>\s*", template)
    if not decl:
        raise AssembleError("the template does not begin with an XML declaration")
    body = template[decl.end():]
    # Comments are for the sources only: whole-line ones go with their line.
    body = re.sub(r"^[ \t]*<!--.*?-->[ \t]*\n", "", body, flags=re.M | re.S)
    body = re.sub(r"<!--.*?-->", "", body, flags=re.S)
    body = re.sub(r"\n{3,}", "\n\n", body)
    if body.count(MARKER) != 1:
        raise AssembleError("the template must hold %s exactly once" % MARKER)
    body = re.sub(r"[ \t]*" + re.escape(MARKER) + r"[ \t]*\n?", lambda m: refs, body)
    if not body.startswith("<%s>" % ROOT):
        raise AssembleError("the template's root element is not %s" % ROOT)
    if "\r" in body:
        raise AssembleError("carriage return in the sources")
    try:
        data = (DECLARATION + DOCTYPE + body).encode("cp1250")
    except UnicodeEncodeError as e:
        raise AssembleError("character not in Windows-1250: %r" % e.object[e.start:e.end])
    try:
        root = ET.fromstring(data)
    except ET.ParseError as e:
        raise AssembleError("the assembled file is not well-formed: %s" % e)
    if root.tag != ROOT:
        raise AssembleError("root element %s" % root.tag)
    return data


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--template", required=True, help="hand-written part (UTF-8)")
    ap.add_argument("--refs", required=True, help="generated ref elements (UTF-8)")
    ap.add_argument("--out", required=True, help="knowledge-base XML to write (Windows-1250)")
    args = ap.parse_args(argv)
    try:
        with open(args.template, encoding="utf-8", newline="") as f:
            template = f.read()
        with open(args.refs, encoding="utf-8", newline="") as f:
            refs = f.read()
        data = assemble(template, refs)
    except (AssembleError, OSError, UnicodeDecodeError) as e:
        sys.stderr.write("assemble_kb: %s\n" % e)
        return 1
    tmp = args.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
