#!/usr/bin/env python3
"""Turns the WHO LMS tables (content/data/who) into the growth references of
the knowledge base: one `ref` element per variable and sex, covering the whole
age range of the tables, with only as many age lines as linear interpolation
between them needs to stay within TOLERANCE SD of the reference itself.
Python 3 standard library only; the output depends on nothing but the inputs.
"""

import argparse
import math
import os
import statistics
import sys
import xml.etree.ElementTree as ET

# Largest shift of an SD score that interpolating between two chosen lines may
# cause, compared with the same kind of line built at the exact age.
TOLERANCE = 0.005
# SD scores checked against the tolerance: every score from -Z_CHECK to Z_CHECK,
# the span of the percentile nodes (beyond it scores are continued linearly).
Z_CHECK = 3.0
# An "sd" line's interpolation error grows with the score: these references are
# checked out to -Z_CHECK_SD..Z_CHECK_SD, where a paediatrician still reads them.
Z_CHECK_SD = 5.0
# Checkpoints per interval between two table rows (the fine age grid).
GRID_STEPS = 4

DAYS_PER_YEAR = 365.25
DAYS_PER_MONTH = 30.4375
LENGTH_UNTIL_MONTHS = 24  # lying length before, standing height from here on
JOIN_MONTHS = 61  # WHO 2006 standards below, WHO 2007 reference from here on

# The nodes of a "percentiles" reference: z = -3 .. 3, with their labels.
PERCENTILE_NODES = [
    ("0.1349898", "-3 SD"),
    ("2.275013", "-2 SD"),
    ("15.86553", "-1 SD"),
    ("50", "0 SD"),
    ("84.13447", "+1 SD"),
    ("97.72499", "+2 SD"),
    ("99.86501", "+3 SD"),
]
NODE_Z = [-3, -2, -1, 0, 1, 2, 3]

# The knowledge file reads a `ref` element's content into a text buffer of
# 8192 characters that also receives the end tag; longer content is lost.
REF_TEXT_LIMIT = 8192
# How far a graph variant may reach beyond the last age of its reference.
VARIANT_SLACK = 0.1
SEXES = [(1, "male", "chlapci"), (2, "female", "dívky")]

# One reference per variable and sex. Each part: table file, age unit, first
# and last age taken (in the table's unit; None = table's own end).
REFERENCES = [
    {
        "var": "HEIGHT",
        "kind": "sd",
        "name": "WHO délka/výška",
        "parts": [("lenanthro.txt", "days", 0, None), ("hfawho2007.txt", "months", JOIN_MONTHS, 228)],
    },
    {
        "var": "WEIGHT",
        "kind": "percentiles",
        "name": "WHO hmotnost",
        "parts": [("weianthro.txt", "days", 0, None), ("wfawho2007.txt", "months", JOIN_MONTHS, 120)],
    },
    {
        "var": "HEAD_CIRC",
        "kind": "sd",
        "name": "WHO obvod hlavy",
        "parts": [("hcanthro.txt", "days", 0, None)],
    },
    {
        "var": "BMI",
        "kind": "percentiles",
        "name": "WHO BMI",
        "parts": [("bmianthro.txt", "days", 0, None), ("bfawho2007.txt", "months", JOIN_MONTHS, 228)],
    },
]


class GenError(Exception):
    pass


def fmt(v):
    """The number as the file stores it: 6 significant digits, like %g."""
    s = format(v, ".6g")
    if "e" in s:
        raise GenError("number %r needs an exponent" % v)
    return "0" if s == "-0" else s


def read_table(path):
    """Rows of a WHO table as dicts keyed by the header's column names."""
    with open(path, encoding="ascii", newline="") as f:
        lines = [ln.rstrip("\r\n") for ln in f if ln.strip()]
    head = lines[0].split("\t")
    for col in ("sex", "age", "l", "m", "s"):
        if col not in head:
            raise GenError("%s: no column %s" % (path, col))
    rows = []
    for n, ln in enumerate(lines[1:], start=2):
        cells = ln.split("\t")
        if len(cells) != len(head):
            raise GenError("%s:%d: %d cells, expected %d" % (path, n, len(cells), len(head)))
        rows.append(dict(zip(head, cells)))
    return rows


def joined_rows(data_dir, spec, sex):
    """The table rows of one reference and sex as (x years, L, M, S), the parts
    joined in order, with the length/height rule checked."""
    out = []
    for fname, unit, first, last in spec["parts"]:
        path = os.path.join(data_dir, fname)
        part = []
        for r in read_table(path):
            if int(r["sex"]) != sex:
                continue
            age = int(r["age"])
            months = age / DAYS_PER_MONTH if unit == "days" else float(age)
            if age < first or (last is not None and age > last):
                continue
            if unit == "days" and months >= JOIN_MONTHS:
                continue
            if "loh" in r:
                want = "L" if months < LENGTH_UNTIL_MONTHS else "H"
                if r["loh"] != want:
                    raise GenError("%s: age %d has loh %s, expected %s" % (fname, age, r["loh"], want))
            x = age / DAYS_PER_YEAR if unit == "days" else age / 12.0
            part.append((x, float(r["l"]), float(r["m"]), float(r["s"])))
        if not part:
            raise GenError("%s: no rows for sex %d" % (fname, sex))
        if last is not None and round(part[-1][0] * 12) != last:
            raise GenError("%s: the table ends before %d months" % (fname, last))
        out.extend(part)
    for a, b in zip(out, out[1:]):
        if not b[0] > a[0]:
            raise GenError("%s: ages not increasing at x=%g" % (spec["var"], b[0]))
    if spec["kind"] == "sd" and any(r[1] != 1 for r in out):
        raise GenError("%s: an SD reference needs L = 1" % spec["var"])
    return out


def lms_value(l, m, s, z):
    """The measurement at SD score z by the LMS method."""
    if l == 0:
        return m * math.exp(s * z)
    base = 1 + l * s * z
    if base <= 0:
        raise GenError("LMS value undefined for L=%g S=%g at z=%g" % (l, s, z))
    return m * base ** (1 / l)


def exact_line(kind, l, m, s):
    """Line values of the reference kind built from one set of LMS parameters."""
    if kind == "sd":
        return [m, m * s]
    return [lms_value(l, m, s, z) for z in NODE_Z]


def lerp(x0, v0, x1, v1, x):
    return [a + (x - x0) / (x1 - x0) * (b - a) for a, b in zip(v0, v1)]


def node_sds():
    """The SD score of each percentile node, as the program computes it."""
    nd = statistics.NormalDist()
    return [nd.inv_cdf(float(p) / 100) for p, _ in PERCENTILE_NODES]


def piecewise(xs, ys, t):
    """Linear interpolation of the points (xs, ys), xs increasing, at t;
    continued from the two outer points beyond them."""
    k = 0
    while k < len(xs) - 2 and t > xs[k + 1]:
        k += 1
    return ys[k] + (t - xs[k]) / (xs[k + 1] - xs[k]) * (ys[k + 1] - ys[k])


def sd_of_percentile_line(values, sds, y):
    """SD score of y on a percentile line."""
    return piecewise(values, sds, y)


def value_of_percentile_line(values, sds, z):
    """The value at SD score z on a percentile line."""
    return piecewise(sds, values, z)


def line_error(kind, exact, approx, sds):
    """Largest difference, over SD scores -Z_CHECK..Z_CHECK (-Z_CHECK_SD..Z_CHECK_SD
    for "sd" lines), between the score
    that the approximate line gives and the one the exact line gives."""
    if kind == "sd":
        m, sd = exact
        ma, sda = approx
        return max(abs((m + z * sd - ma) / sda - z) for z in (-Z_CHECK_SD, Z_CHECK_SD))
    # Both scores are piecewise linear in the value; their difference is
    # largest at a node of either line or at an end of the checked range.
    lo = value_of_percentile_line(exact, sds, -Z_CHECK)
    hi = value_of_percentile_line(exact, sds, Z_CHECK)
    worst = 0.0
    for y in [lo, hi] + list(exact) + list(approx):
        if lo <= y <= hi:
            e = abs(sd_of_percentile_line(approx, sds, y) - sd_of_percentile_line(exact, sds, y))
            worst = max(worst, e)
    return worst


class Reference:
    """One reference being built: its table rows, the fine grid and the lines."""

    def __init__(self, spec, rows):
        self.spec = spec
        self.kind = spec["kind"]
        self.rows = rows
        self.sds = node_sds()
        # Stored line of every row: formatted once, parsed back, so that the
        # check sees exactly what the file holds.
        self.text = [[fmt(v) for v in exact_line(self.kind, *r[1:])] for r in rows]
        self.stored = [[float(t) for t in line] for line in self.text]
        self.xtext = [fmt(r[0]) for r in rows]
        self.xstored = [float(t) for t in self.xtext]
        # Fine grid: (x, exact line) at GRID_STEPS points per row interval.
        self.grid = []  # grid[i] = checkpoints in [x_i, x_i+1)
        for i, r in enumerate(rows):
            pts = []
            if i + 1 < len(rows):
                nxt = rows[i + 1]
                for k in range(GRID_STEPS):
                    f = k / GRID_STEPS
                    x = r[0] + f * (nxt[0] - r[0])
                    l, m, s = (a + f * (b - a) for a, b in zip(r[1:], nxt[1:]))
                    pts.append((x, exact_line(self.kind, l, m, s)))
            else:
                pts.append((r[0], exact_line(self.kind, *r[1:])))
            self.grid.append(pts)

    def segment_error(self, i, j, stop=math.inf):
        """Largest error of interpolating between the lines of rows i and j;
        the scan ends early once the error passes `stop`."""
        xi, xj = self.xstored[i], self.xstored[j]
        worst = 0.0
        for k in range(i, j + 1):
            for x, exact in self.grid[k] if k < j else self.grid[k][:1]:
                approx = lerp(xi, self.stored[i], xj, self.stored[j], x)
                worst = max(worst, line_error(self.kind, exact, approx, self.sds))
                if worst > stop:
                    return worst
        return worst

    def select(self):
        """Greedy choice of rows: from each chosen row, the farthest row that
        keeps the segment within the tolerance (found by doubling, then
        bisection). Fails when even neighbouring rows exceed it."""
        n = len(self.rows)
        ok = lambda i, j: self.segment_error(i, j, TOLERANCE) <= TOLERANCE
        chosen = [0]
        i = 0
        while i < n - 1:
            if not ok(i, i + 1):
                raise GenError("%s: rows at x=%g and x=%g differ by more than the tolerance allows"
                               % (self.spec["var"], self.rows[i][0], self.rows[i + 1][0]))
            good, bad, step = i + 1, None, 2
            while bad is None and good < n - 1:
                j = min(i + step, n - 1)
                if ok(i, j):
                    good = j
                else:
                    bad = j
                step *= 2
            while bad is not None and bad - good > 1:
                mid = (good + bad) // 2
                if ok(i, mid):
                    good = mid
                else:
                    bad = mid
            chosen.append(good)
            i = good
        self.chosen = chosen
        return chosen

    def verify(self):
        """Independent pass over the whole fine grid against the chosen lines;
        returns the largest error and fails above the tolerance."""
        worst = 0.0
        for a, b in zip(self.chosen, self.chosen[1:]):
            worst = max(worst, self.segment_error(a, b))
        if worst > TOLERANCE:
            raise GenError("%s: interpolation error %g exceeds %g" % (self.spec["var"], worst, TOLERANCE))
        stored = [self.xstored[k] for k in self.chosen]
        increasing = all(b > a for a, b in zip(stored, stored[1:]))
        if not increasing or self.chosen[0] != 0 or self.chosen[-1] != len(self.rows) - 1:
            raise GenError("%s: lines do not cover the table with distinct ages" % self.spec["var"])
        return worst


def load_granularity(path):
    """Hand-written axis variants: {variable: [(default, xaxe attrs, yaxe attrs)]}."""
    root = ET.parse(path).getroot()
    out = {}
    for g in root.findall("granularity"):
        variants = []
        for v in g.findall("variant"):
            x, y = v.find("xaxe"), v.find("yaxe")
            if x is None or y is None:
                raise GenError("%s: a variant of %s lacks an axis" % (path, g.get("var")))
            variants.append((v.get("type") == "default", dict(x.attrib), dict(y.attrib)))
        out[g.get("var")] = variants
    return out


def check_variant(var, x_attr, y_attr, rows):
    """A variant must pass the loader's own checks, start within the
    reference's ages, end near its last age at most, and hold its -3..+3 SD
    lines over the whole x range of the variant."""
    try:
        x0, x1, xs = (float(x_attr[k]) for k in ("from", "to", "step"))
        y0, y1, ys = (float(y_attr[k]) for k in ("from", "to", "step"))
        smalls = [float(a["small"]) for a in (x_attr, y_attr) if "small" in a]
    except (KeyError, ValueError):
        raise GenError("%s: a variant lacks from, to or step" % var)
    if not (x1 > x0 and y1 > y0 and xs > 0 and ys > 0 and all(v > 0 for v in smalls)):
        raise GenError("%s: variant %g-%g has a wrong axis" % (var, x0, x1))
    if x0 < rows[0][0] or x1 > rows[-1][0] + VARIANT_SLACK:
        raise GenError("%s: variant %g-%g lies outside the reference's ages" % (var, x0, x1))
    for x, l, m, s in rows:
        if x0 <= x <= x1:
            lo, hi = lms_value(l, m, s, -3), lms_value(l, m, s, 3)
            if lo < y0 or hi > y1:
                raise GenError("%s: variant %g-%g, y %g-%g misses %g-%g at x=%g"
                               % (var, x0, x1, y0, y1, lo, hi, x))


def axis_xml(tag, attrs):
    parts = ["<%s" % tag]
    for key in ("from", "to", "step", "small"):
        if key in attrs:
            parts.append(' %s="%s"' % (key, attrs[key]))
    return "".join(parts) + " />"


def ref_xml(spec, sex_name, sex_label, ref, variants):
    """The `ref` element of one reference, its content within the size limit."""
    rows = ref.rows
    top = rows[-1][0]
    body = [
        " <name>%s, %s</name>" % (spec["name"], sex_label),
        ' <sex sex="%s" />' % sex_name,
        " <xyref><xvar>AGE</xvar><yvar>%s</yvar></xyref>" % spec["var"],
        ' <age><interval><min boundary="closed">%s</min><max boundary="closed">%s</max></interval></age>'
        % (fmt(rows[0][0]), fmt(top)),
        ' <data type="%s">' % ref.kind,
    ]
    if ref.kind == "percentiles":
        body.append("  <percentiles><list>")
        for p, label in PERCENTILE_NODES:
            body.append('   <item value="%s">%s</item>' % (p, label))
        body.append("  </list></percentiles>")
    for k in ref.chosen:
        vals = ref.text[k]
        if ref.kind == "sd":
            inner = "<x>%s</x><sd>%s</sd>" % (vals[0], vals[1])
        else:
            inner = "<perc>%s</perc>" % " ".join(vals)
        body.append('  <line x="%s">%s</line>' % (ref.xtext[k], inner))
    body.append(" </data>")
    if variants:
        body.append(" <granularity>")
        for default, xa, ya in variants:
            body.append("  <variant%s>%s%s</variant>"
                        % (' type="default"' if default else "", axis_xml("xaxe", xa), axis_xml("yaxe", ya)))
        body.append(" </granularity>")
    content = "\n" + "\n".join(body) + "\n"
    # The reader collects the content and its end tag "</ref>" into the buffer.
    size = len(content.encode("cp1250")) + len("</ref>")
    if size > REF_TEXT_LIMIT:
        raise GenError("%s %s: ref content of %d characters exceeds %d"
                       % (spec["var"], sex_name, size, REF_TEXT_LIMIT))
    return "<ref>" + content + "</ref>\n", size


def generate(data_dir, granularity_path, report=None):
    """All `ref` elements as one text (UTF-8 source form, cp1250-encodable)."""
    gran = load_granularity(granularity_path)
    out = []
    for spec in REFERENCES:
        for sex, sex_name, sex_label in SEXES:
            rows = joined_rows(data_dir, spec, sex)
            ref = Reference(spec, rows)
            ref.select()
            worst = ref.verify()
            variants = gran.get(spec["var"], [])
            for _, xa, ya in variants:
                check_variant(spec["var"], xa, ya, rows)
            text, size = ref_xml(spec, sex_name, sex_label, ref, variants)
            out.append(text)
            if report is not None:
                report.write("%-9s %-6s %s: %4d rows, %3d lines, x %s..%s, max error %.5f, %d chars\n"
                             % (spec["var"], sex_name, ref.kind, len(rows), len(ref.chosen),
                                fmt(rows[0][0]), fmt(rows[-1][0]), worst, size))
    return "".join(out)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", required=True, help="folder of the WHO tables")
    ap.add_argument("--granularity", required=True, help="hand-written axis variants (XML)")
    ap.add_argument("--out", required=True, help="output file of the ref elements (UTF-8)")
    ap.add_argument("--report", action="store_true", help="print lines and errors per reference")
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
