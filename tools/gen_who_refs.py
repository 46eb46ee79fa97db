#!/usr/bin/env python3
"""Turns the WHO LMS tables (content/data/who) into the growth references of
the knowledge base: one `ref` element per reference and sex, with one line for
every table row (whole days from birth to 1856 days, whole months from 61
months, whole millimetres of length or height), each line checked against
WHO's LMS formula for its row after it has been written and read back.
Head circumference (L = 1) is an "sd" reference (mean and SD); length/height,
weight, BMI and weight for length/height are "lms" references holding the
row's L, M and S as the table gives them, weight, BMI and weight for
length/height with WHO's restricted rule beyond +-3 SD.
A daily row stands at the age that the system gives a visit on that day (three
decimals of a year), so that the visit is assessed on the row WHO uses.
Python 3 standard library only; the output depends on nothing but the inputs.
"""

import argparse
import math
import os
import sys
import xml.etree.ElementTree as ET

DAYS_PER_YEAR = 365.25
DAYS_PER_MONTH = 30.4375
LENGTH_UNTIL_MONTHS = 24  # lying length before, standing height from here on
JOIN_MONTHS = 61  # WHO 2006 standards below, WHO 2007 reference from here on

# Significant digits of the SD of an "sd" line, computed from its row; M of an
# "sd" line and L, M and S of an "lms" line are copied as the table gives them.
VALUE_DIGITS = 8
# Largest difference allowed between the SD score that WHO's formula gives for
# a stored value and the score the value stands for (rounding of the digits).
LINE_TOLERANCE = 1e-6
# The step between neighbouring rows of a table, by the unit of its first column.
STEPS = {"days": 1, "months": 1, "cm": 0.1}
# How far a graph variant may reach beyond the last x of its reference.
VARIANT_SLACK = 0.1
SEXES = [(1, "male", "chlapci"), (2, "female", "dívky")]

def decimal_age(days):
    """The age in years of a visit `days` after birth, as the system computes
    it from two dates: days / 365.25 rounded to three decimals."""
    return math.floor(days / DAYS_PER_YEAR * 1000 + 0.5) / 1000


# One reference per entry and sex. Each part: table file, unit of its first
# column ("days", "months" or "cm"), first and last row taken (in that unit).
# "ages": the age interval in years (min, max, max included); None = the
# interval from the first to the last line (for references by age).
# "measure": the table column that must hold "L" (lying) or "H" (standing).
REFERENCES = [
    {
        # LMS with L = 1: between the monthly rows WHO interpolates M and S,
        # not the mean and SD.
        "group": "HEIGHT", "var": "HEIGHT", "x": "AGE", "kind": "lms", "restricted": False,
        "name": "WHO délka/výška",
        "parts": [("lenanthro.txt", "days", 0, 1856), ("hfawho2007.txt", "months", JOIN_MONTHS, 229)],
    },
    {
        "group": "WEIGHT", "var": "WEIGHT", "x": "AGE", "kind": "lms", "restricted": True,
        "name": "WHO hmotnost",
        "parts": [("weianthro.txt", "days", 0, 1856), ("wfawho2007.txt", "months", JOIN_MONTHS, 121)],
    },
    {
        "group": "HEAD_CIRC", "var": "HEAD_CIRC", "x": "AGE", "kind": "sd",
        "name": "WHO obvod hlavy",
        "parts": [("hcanthro.txt", "days", 0, 1856)],
    },
    {
        "group": "BMI", "var": "BMI", "x": "AGE", "kind": "lms", "restricted": True,
        "name": "WHO BMI",
        "parts": [("bmianthro.txt", "days", 0, 1856), ("bfawho2007.txt", "months", JOIN_MONTHS, 229)],
    },
    {
        # Children under 2 years are measured lying.
        "group": "WEIGHT_FOR_LENGTH", "var": "WEIGHT_FOR_HEIGHT", "x": "HEIGHT", "kind": "lms", "restricted": True,
        "name": "WHO hmotnost k délce",
        "parts": [("wflanthro.txt", "cm", 45, 110)],
        "ages": (0, 2, False),
        "measure": "L",
    },
    {
        # From 2 years standing, up to the end of the 0-5 year tables.
        "group": "WEIGHT_FOR_HEIGHT", "var": "WEIGHT_FOR_HEIGHT", "x": "HEIGHT", "kind": "lms", "restricted": True,
        "name": "WHO hmotnost k výšce",
        "parts": [("wfhanthro.txt", "cm", 65, 120)],
        "ages": (2, decimal_age(1856), True),
        "measure": "H",
    },
]


class GenError(Exception):
    pass


def num(v, digits=VALUE_DIGITS):
    """A computed number as the file stores it: `digits` significant digits."""
    s = format(v, ".%dg" % digits)
    if "e" in s or not math.isfinite(v):
        raise GenError("number %r cannot be written without an exponent" % v)
    return "0" if s == "-0" else s


def exact(v):
    """A number written so that the reader gets the same double back."""
    s = repr(float(v))
    if s.endswith(".0"):
        s = s[:-2]
    if "e" in s:
        raise GenError("number %r cannot be written without an exponent" % v)
    return s


def read_table(path):
    """Rows of a WHO table as dicts keyed by the header's column names; the
    first column is renamed "x" (age, length or height)."""
    with open(path, encoding="ascii", newline="") as f:
        lines = [ln.rstrip("\r\n") for ln in f if ln.strip()]
    head = lines[0].split("\t")
    for col in ("sex", "l", "m", "s"):
        if col not in head:
            raise GenError("%s: no column %s" % (path, col))
    if len(head) < 2 or head[1] not in ("age", "length", "height"):
        raise GenError("%s: the second column is not age, length or height" % path)
    head[1] = "x"
    rows = []
    for n, ln in enumerate(lines[1:], start=2):
        cells = ln.split("\t")
        if len(cells) != len(head):
            raise GenError("%s:%d: %d cells, expected %d" % (path, n, len(cells), len(head)))
        rows.append(dict(zip(head, cells)))
    return rows


class Row:
    """One table row: where its line stands (the x attributes and the x value
    the reader computes from them) and its L, M and S, as text and as numbers."""

    def __init__(self, fname, unit, r):
        self.source = "%s sex %s %s %s" % (fname, r["sex"], unit, r["x"])
        self.key = float(r["x"])  # in the table's own unit
        if unit == "cm":
            self.attrs = 'x="%s"' % r["x"]
            self.x = float(r["x"])
        elif unit == "days":
            # The age the system gives a visit this many days after birth, so
            # that such a visit is assessed on this very row, as WHO's is.
            self.x = decimal_age(int(r["x"]))
            self.attrs = 'x="%s"' % exact(self.x)
        else:
            self.attrs = 'x="%d" div="12"' % int(r["x"])
            self.x = int(r["x"]) / 12
        self.months = self.x * 12
        self.l_text, self.m_text, self.s_text = r["l"], r["m"], r["s"]
        self.l, self.m, self.s = float(r["l"]), float(r["m"]), float(r["s"])
        if not (self.m > 0 and self.s > 0 and math.isfinite(self.l)):
            raise GenError("%s: M and S must be positive" % self.source)


def expected_measure(spec, row):
    """The "L"/"H" a row must hold, or None when it holds neither column."""
    if "measure" in spec:
        return spec["measure"]
    return "L" if row.months < LENGTH_UNTIL_MONTHS else "H"


def joined_rows(data_dir, spec, sex):
    """Every table row of one reference and sex, the parts joined in order,
    each part complete from its first to its last row."""
    out = []
    for fname, unit, first, last in spec["parts"]:
        part = []
        for r in read_table(os.path.join(data_dir, fname)):
            if int(r["sex"]) != sex or not first <= float(r["x"]) <= last:
                continue
            row = Row(fname, unit, r)
            column = r.get("loh", r.get("lorh"))
            if column is not None and column != expected_measure(spec, row):
                raise GenError("%s has loh %s, expected %s" % (row.source, column, expected_measure(spec, row)))
            part.append(row)
        if not part:
            raise GenError("%s: no rows for sex %d" % (fname, sex))
        step = STEPS[unit]
        for a, b in zip(part, part[1:]):
            if round((b.key - a.key) / step, 6) != 1:
                raise GenError("%s: no row between %s and %s" % (fname, a.source, b.source))
        ends = (part[0].key, part[-1].key)
        if ends != (first, last):
            raise GenError("%s: sex %d rows run from %g to %g, expected %g to %g"
                           % (fname, sex, ends[0], ends[1], first, last))
        out.extend(part)
    for a, b in zip(out, out[1:]):
        if not b.x > a.x:
            raise GenError("%s: x not increasing at %s" % (spec["group"], b.source))
    if spec["kind"] == "sd" and any(r.l != 1 for r in out):
        raise GenError("%s: an SD reference needs L = 1" % spec["group"])
    return out


def lms_value(l, m, s, z):
    """The measurement at SD score z by the LMS method."""
    if l == 0:
        return m * math.exp(s * z)
    base = 1 + l * s * z
    if base <= 0:
        raise GenError("LMS value undefined for L=%g S=%g at z=%g" % (l, s, z))
    return m * base ** (1 / l)


def lms_score(l, m, s, y):
    """WHO's SD score of the measurement y by the LMS method."""
    if l == 0:
        return math.log(y / m) / s
    return ((y / m) ** l - 1) / (l * s)


def line_texts(kind, row):
    """The texts of a line's values: M and SD, or L, M and S."""
    if kind == "sd":
        return [row.m_text, num(row.m * row.s)]
    return [row.l_text, row.m_text, row.s_text]


def check_line(kind, row, texts):
    """The stored values, read back, must give WHO's SD scores of their row:
    the mean and SD of the normal distribution (L = 1), or the row's own L, M
    and S."""
    vals = [float(t) for t in texts]
    if kind == "lms":
        if vals != [row.l, row.m, row.s]:
            raise GenError("%s: L, M, S %r stored as %r" % (row.source, (row.l, row.m, row.s), vals))
        return
    m, sd = vals
    pairs = [(lms_score(row.l, row.m, row.s, m + z * sd), z) for z in (-5, 5)]
    if m != row.m:
        raise GenError("%s: mean %r stored as %r" % (row.source, row.m, m))
    for got, want in pairs:
        if abs(got - want) > LINE_TOLERANCE:
            raise GenError("%s: stored line gives SD score %.9f for %g" % (row.source, got, want))


def load_granularity(path):
    """Hand-written axis variants: {reference group: [(default, xaxe attrs, yaxe attrs)]}."""
    root = ET.parse(path).getroot()
    out = {}
    for g in root.findall("granularity"):
        variants = []
        for v in g.findall("variant"):
            x, y = v.find("xaxe"), v.find("yaxe")
            if x is None or y is None:
                raise GenError("%s: a variant of %s lacks an axis" % (path, g.get("ref")))
            variants.append((v.get("type") == "default", dict(x.attrib), dict(y.attrib)))
        out[g.get("ref")] = variants
    return out


def check_variant(group, x_attr, y_attr, rows):
    """A variant must pass the loader's own checks, start within the
    reference's x range, end near its last x at most, and hold its -3..+3 SD
    lines over the whole x range of the variant."""
    try:
        x0, x1, xs = (float(x_attr[k]) for k in ("from", "to", "step"))
        y0, y1, ys = (float(y_attr[k]) for k in ("from", "to", "step"))
        smalls = [float(a["small"]) for a in (x_attr, y_attr) if "small" in a]
    except (KeyError, ValueError):
        raise GenError("%s: a variant lacks from, to or step" % group)
    if not (x1 > x0 and y1 > y0 and xs > 0 and ys > 0 and all(v > 0 for v in smalls)):
        raise GenError("%s: variant %g-%g has a wrong axis" % (group, x0, x1))
    if x0 < rows[0].x or x1 > rows[-1].x + VARIANT_SLACK:
        raise GenError("%s: variant %g-%g lies outside the reference's x range" % (group, x0, x1))
    for r in rows:
        if x0 <= r.x <= x1:
            lo, hi = lms_value(r.l, r.m, r.s, -3), lms_value(r.l, r.m, r.s, 3)
            if lo < y0 or hi > y1:
                raise GenError("%s: variant %g-%g, y %g-%g misses %g-%g at x=%g"
                               % (group, x0, x1, y0, y1, lo, hi, r.x))


def axis_xml(tag, attrs):
    parts = ["<%s" % tag]
    for key in ("from", "to", "step", "small"):
        if key in attrs:
            parts.append(' %s="%s"' % (key, attrs[key]))
    return "".join(parts) + " />"


def age_interval(spec, rows):
    lo, hi, hi_closed = spec.get("ages") or (rows[0].x, rows[-1].x, True)
    return ('<interval><min boundary="closed">%s</min><max boundary="%s">%s</max></interval>'
            % (exact(lo), "closed" if hi_closed else "open", exact(hi)))


def ref_xml(spec, sex_name, sex_label, rows, variants):
    """The `ref` element of one reference with a checked line per table row."""
    kind = spec["kind"]
    body = [
        " <name>%s, %s</name>" % (spec["name"], sex_label),
        ' <sex sex="%s" />' % sex_name,
        " <xyref><xvar>%s</xvar><yvar>%s</yvar></xyref>" % (spec["x"], spec["var"]),
        " <age>%s</age>" % age_interval(spec, rows),
        # WHO's restricted rule beyond +-3 SD: weight, BMI, weight for length/height.
        ' <data type="%s"%s>' % (kind, ' restricted="yes"' if spec.get("restricted") else ""),
    ]
    for row in rows:
        texts = line_texts(kind, row)
        check_line(kind, row, texts)
        if kind == "sd":
            inner = "<x>%s</x><sd>%s</sd>" % tuple(texts)
        else:
            inner = "<l>%s</l><m>%s</m><s>%s</s>" % tuple(texts)
        body.append("  <line %s>%s</line>" % (row.attrs, inner))
    body.append(" </data>")
    if variants:
        body.append(" <granularity>")
        for default, xa, ya in variants:
            body.append("  <variant%s>%s%s</variant>"
                        % (' type="default"' if default else "", axis_xml("xaxe", xa), axis_xml("yaxe", ya)))
        body.append(" </granularity>")
    return "<ref>\n" + "\n".join(body) + "\n</ref>\n"


def generate(data_dir, granularity_path, report=None):
    """All `ref` elements as one text (UTF-8 source form, cp1250-encodable)."""
    gran = load_granularity(granularity_path)
    out = []
    for spec in REFERENCES:
        for sex, sex_name, sex_label in SEXES:
            rows = joined_rows(data_dir, spec, sex)
            variants = gran.get(spec["group"], [])
            for _, xa, ya in variants:
                check_variant(spec["group"], xa, ya, rows)
            text = ref_xml(spec, sex_name, sex_label, rows, variants)
            out.append(text)
            if report is not None:
                report.write("%-17s %-6s %-11s %4d lines, x %s..%s, %d characters\n"
                             % (spec["group"], sex_name, spec["kind"], len(rows), num(rows[0].x, 6),
                                num(rows[-1].x, 6), len(text.encode("cp1250"))))
    return "".join(out)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", required=True, help="folder of the WHO tables")
    ap.add_argument("--granularity", required=True, help="hand-written axis variants (XML)")
    ap.add_argument("--out", required=True, help="output file of the ref elements (UTF-8)")
    ap.add_argument("--report", action="store_true", help="print lines and size per reference")
    args = ap.parse_args(argv)
    try:
        text = generate(args.data, args.granularity, sys.stdout if args.report else None)
    except (GenError, OSError, ET.ParseError, ValueError) as e:
        sys.stderr.write("gen_who_refs: %s\n" % e)
        return 1
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
