#!/usr/bin/env python3
"""Checks pages written by the advisor: each file (Windows-1250) must parse as
HTML whose elements are all closed in order (void elements excepted), whose
attributes are known ones given once, and which holds no bare '&'.
Prints each fault and exits with 1 when there is any.
With --cells FILE it checks one page and then prints its tables as the
reader sees them: "table" before each table, then one line per row with the
cells' texts (entities decoded, blanks trimmed) joined by "|"."""

import html.parser
import re
import sys

VOID = {"meta", "link", "input", "br", "hr", "img"}
ATTRIBUTES = {"lang", "charset", "rel", "href", "class", "action", "method", "type", "name", "value",
              "for", "id", "required", "placeholder", "size", "maxlength", "selected", "checked", "colspan", "src", "alt",
              "aria-invalid"}


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []
        self.row = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.lines.append("table")
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell.replace("\xa0", " ").strip())
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.lines.append("|".join(self.row))
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


class Checker(html.parser.HTMLParser):
    def __init__(self, name):
        super().__init__(convert_charrefs=False)
        self.name = name
        self.stack = []
        self.faults = []

    def fault(self, text):
        self.faults.append("%s:%d: %s" % (self.name, self.getpos()[0], text))

    def handle_starttag(self, tag, attrs):
        names = [a for a, _ in attrs]
        for a in names:
            if a not in ATTRIBUTES:
                self.fault("unexpected attribute %s in <%s>" % (a, tag))
        if len(set(names)) != len(names):
            self.fault("attribute given twice in <%s>" % tag)
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            self.fault("end tag of void element %s" % tag)
        elif not self.stack or self.stack[-1] != tag:
            self.fault("</%s> closes <%s>" % (tag, self.stack[-1] if self.stack else "nothing"))
        else:
            self.stack.pop()

    def handle_data(self, data):
        if "$" in data:
            self.fault("template command left in the text: %r" % data.strip()[:40])


def check(path):
    with open(path, encoding="cp1250") as f:
        text = f.read()
    c = Checker(path)
    if not text.startswith("<!DOCTYPE html>"):
        c.fault("no doctype")
    if '<meta charset="windows-1250">' not in text:
        c.fault("no charset declaration")
    for n, line in enumerate(text.split("\n"), 1):
        # Numeric references carry the characters that the code page lacks.
        if re.search(r"&(?!(amp|quot|lt|gt|nbsp|#[0-9]+);)", line):
            c.faults.append("%s:%d: bare &" % (path, n))
    c.feed(text)
    c.close()
    if c.stack:
        c.fault("unclosed: %s" % " ".join(c.stack))
    return c.faults


def cells(path):
    with open(path, encoding="cp1250") as f:
        c = Cells()
        c.feed(f.read())
        c.close()
    for line in c.lines:
        print(line)


def main(paths):
    if paths[:1] == ["--cells"]:
        faults = check(paths[1])
        for f in faults:
            print(f)
        if not faults:
            cells(paths[1])
        return 1 if faults else 0
    faults = [f for p in paths for f in check(p)]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
