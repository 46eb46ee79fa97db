"""Tests of the generated knowledge-base XML (build: content/advisor.xml) and
of the tools that make it: file form, WHO reference lines checked against the
literal LMS table rows, the interpolation tolerance, and reproducible output.
Expected values are computed here from the tables by the LMS formula, with
code of this file only. Environment: PELAM_KB_XML, PELAM_SOURCE_DIR.
"""

import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

KB_XML = os.environ.get("PELAM_KB_XML", "")
SRC = os.environ.get("PELAM_SOURCE_DIR", "")
DATA = os.path.join(SRC, "content", "data", "who")
GEN = os.path.join(SRC, "tools", "gen_who_refs.py")
ASSEMBLE = os.path.join(SRC, "tools", "assemble_kb.py")
TEMPLATE = os.path.join(SRC, "content", "kb", "advisor.xml.in")
GRANULARITY = os.path.join(SRC, "content", "kb", "granularity.xml")

TOLERANCE = 0.005
NODE_Z = [-3, -2, -1, 0, 1, 2, 3]

# variable -> (kind, 2006 table, 2007 table or None, last 2007 month)
SOURCES = {
    "HEIGHT": ("sd", "lenanthro.txt", "hfawho2007.txt", 228),
    "WEIGHT": ("percentiles", "weianthro.txt", "wfawho2007.txt", 120),
    "HEAD_CIRC": ("sd", "hcanthro.txt", None, None),
    "BMI": ("percentiles", "bmianthro.txt", "bfawho2007.txt", 228),
}
SEX_CODE = {"male": 1, "female": 2}


def lms(l, m, s, z):
    return m * math.exp(s * z) if l == 0 else m * (1 + l * s * z) ** (1 / l)


def expected_line(kind, l, m, s):
    return [m, m * s] if kind == "sd" else [lms(l, m, s, z) for z in NODE_Z]


def table(fname):
    """{(sex, age): (L, M, S, loh or None)} of one WHO table."""
    out = {}
    with open(os.path.join(DATA, fname), encoding="ascii") as f:
        head = f.readline().split()
        for ln in f:
            c = dict(zip(head, ln.split()))
            out[(int(c["sex"]), int(c["age"]))] = (float(c["l"]), float(c["m"]), float(c["s"]), c.get("loh"))
    return out


_tables = {}


def cached_table(fname):
    if fname not in _tables:
        _tables[fname] = table(fname)
    return _tables[fname]


def table_rows(var, sex):
    """The reference's table rows as (x years, L, M, S): every 2006 day below
    61 months, then the 2007 months from 61 on."""
    kind, t06, t07, last = SOURCES[var]
    rows = [(age / 365.25,) + v[:3] for (sx, age), v in sorted(cached_table(t06).items())
            if sx == sex and age / 30.4375 < 61]
    if t07:
        rows += [(age / 12,) + v[:3] for (sx, age), v in sorted(cached_table(t07).items())
                 if sx == sex and 61 <= age <= last]
    return rows


def percentile_sds(ref):
    nd = statistics.NormalDist()
    return [nd.inv_cdf(float(i.get("value")) / 100) for i in ref.findall("data/percentiles/list/item")]


def ref_lines(ref):
    """[(x, [values])] of a ref element."""
    out = []
    for ln in ref.findall("data/line"):
        if ln.find("perc") is not None:
            vals = [float(v) for v in ln.find("perc").text.split()]
        else:
            vals = [float(ln.find("x").text), float(ln.find("sd").text)]
        out.append((float(ln.get("x")), vals))
    return out


def piecewise(xs, ys, t):
    """Linear interpolation of (xs, ys) at t, continued from the outer pairs."""
    k = 0
    while k < len(xs) - 2 and t > xs[k + 1]:
        k += 1
    return ys[k] + (t - xs[k]) / (xs[k + 1] - xs[k]) * (ys[k + 1] - ys[k])


def sd_score(kind, line, sds, y):
    """SD score of y on a line: normal for "sd", piecewise linear between the
    nodes for "percentiles"."""
    return (y - line[0]) / line[1] if kind == "sd" else piecewise(line, sds, y)


def value_at(kind, line, sds, z):
    return line[0] + z * line[1] if kind == "sd" else piecewise(sds, line, z)


def interpolate(points, x):
    """Linear interpolation of [(x, values)] at x (within the range)."""
    lo, hi = 0, len(points) - 1
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if points[mid][0] <= x:
            lo = mid
        else:
            hi = mid
    (x0, v0), (x1, v1) = points[lo], points[hi]
    t = (x - x0) / (x1 - x0)
    return [a + t * (b - a) for a, b in zip(v0, v1)]


def max_shift(kind, rows, lines, sds, x_from, x_to):
    """Largest shift of an SD score in -3..3 (-5..5 for "sd" lines) at table
    rows and midpoints in [x_from, x_to]: lines interpolated against the line
    built from LMS parameters interpolated between the table rows."""
    zs = [z / 4 for z in range(-20, 21)] if kind == "sd" else [z / 4 for z in range(-12, 13)]
    worst = 0.0
    for k in range(len(rows)):
        for f in (0.0, 0.5):
            if k + 1 == len(rows) and f:
                continue
            r = rows[k] if not f else [(a + b) / 2 for a, b in zip(rows[k], rows[k + 1])]
            if not x_from <= r[0] <= x_to:
                continue
            exact = expected_line(kind, *r[1:])
            approx = interpolate(lines, r[0])
            ys = [value_at(kind, exact, sds, z) for z in zs]
            if kind == "percentiles":
                ys += [y for y in approx if ys[0] <= y <= ys[-1]]
            for y in ys:
                worst = max(worst, abs(sd_score(kind, approx, sds, y) - sd_score(kind, exact, sds, y)))
    return worst


def load_kb():
    return ET.parse(KB_XML).getroot()


class KnowledgeFileFormTest(unittest.TestCase):
    def test_file_is_well_formed_for_xmllint(self):
        r = subprocess.run(["xmllint", "--noout", KB_XML], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_file_opens_with_windows1250_declaration_and_doctype(self):
        with open(KB_XML, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(
            b"<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
            b'<!DOCTYPE j2002 SYSTEM "j2002.dtd">\n<j2002>\n'))
        self.assertIn(b"<name>V\xeck</name>", data)  # "Věk" in Windows-1250
        self.assertNotIn(b"<!--", data)

    def test_root_holds_info_graphlines_vars_refs_texts_in_order(self):
        tags = [e.tag for e in load_kb()]
        self.assertEqual(tags[:2], ["info", "graphlines"])
        first_ref = tags.index("ref")
        first_text = tags.index("text")
        self.assertEqual(set(tags[2:first_ref]), {"var"})
        self.assertEqual(set(tags[first_ref:first_text]), {"ref"})
        self.assertEqual(set(tags[first_text:]), {"text"})

    def test_variables_are_valid_identifiers_with_age_first(self):
        root = load_kb()
        ids = [v.findtext("id") for v in root.findall("var")]
        self.assertEqual(ids[0], "AGE")
        self.assertEqual(ids[:5], ["AGE", "HEIGHT", "WEIGHT", "HEAD_CIRC", "BMI"])
        for i in ids:
            self.assertRegex(i, r"^[A-Za-z_]{2,}$")
        self.assertEqual(len({i.upper() for i in ids}), len(ids))
        ages = [v.findtext("id") for v in root.findall("var") if v.find("properties").get("type") == "age"]
        self.assertEqual(ages, ["AGE"])
        known = set(ids)
        for e in root.iter("xyref"):
            for c in e:
                self.assertIn(c.text, known)

    def test_every_variable_has_name_unit_precision_and_range(self):
        for v in load_kb().findall("var"):
            with self.subTest(var=v.findtext("id")):
                self.assertTrue(v.findtext("name"))
                self.assertGreater(float(v.findtext("precision")), 0)
                # Values that only the texts show (scores, last values) may
                # go without unit and range.
                if v.find("properties").get("scope") == "anamnestic" and \
                        v.find("properties").get("type") == "calculated":
                    continue
                self.assertTrue(v.findtext("unit"))
                self.assertGreater(float(v.findtext("precision")), 0)
                lo = float(v.findtext("values/interval/min"))
                hi = float(v.findtext("values/interval/max"))
                self.assertLess(lo, hi)

    def test_bmi_is_calculated_from_weight_and_height(self):
        bmi = [v for v in load_kb().findall("var") if v.findtext("id") == "BMI"][0]
        self.assertEqual(bmi.find("properties").get("type"), "calculated")
        compute = bmi.findall("method/compute")
        self.assertEqual(len(compute), 1)
        self.assertEqual(compute[0].text, "10000*WEIGHT/(HEIGHT*HEIGHT)")
        self.assertEqual(bmi.findtext("unit"), "kg/m2")

    def test_graph_lines_are_sd_minus2_to_2_and_percentiles_3_to_97(self):
        gl = load_kb().find("graphlines")
        sds = [float(i.get("value")) for i in gl.findall("sdslines/list/item")]
        ps = [float(i.get("value")) for i in gl.findall("percentilelines/list/item")]
        self.assertEqual(sds, [-2, -1, 0, 1, 2])
        self.assertEqual(ps, [3, 10, 25, 50, 75, 90, 97])

    def test_each_ref_content_fits_the_readers_8192_character_buffer(self):
        with open(KB_XML, "rb") as f:
            data = f.read()
        contents = re.findall(rb"<ref>(.*?</ref>)", data, flags=re.S)
        self.assertEqual(len(contents), 8)
        for c in contents:
            self.assertLessEqual(len(c), 8192)


class ReferenceLinesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.refs = {}
        for ref in load_kb().findall("ref"):
            var = ref.findtext("xyref/yvar")
            sex = ref.find("sex").get("sex")
            cls.refs[(var, sex)] = ref

    def test_one_reference_per_variable_and_sex(self):
        self.assertEqual(sorted(self.refs), sorted((v, s) for v in SOURCES for s in SEX_CODE))
        for (var, _), ref in self.refs.items():
            self.assertEqual(ref.find("data").get("type"), SOURCES[var][0])
            self.assertEqual(ref.findtext("xyref/xvar"), "AGE")

    def test_lines_cover_the_whole_table_range_with_increasing_x(self):
        cases = [  # variable, last age in years
            ("HEIGHT", 19.0), ("WEIGHT", 10.0), ("HEAD_CIRC", 1826 / 365.25), ("BMI", 19.0)]
        for var, top in cases:
            for sex in SEX_CODE:
                with self.subTest(var=var, sex=sex):
                    ref = self.refs[(var, sex)]
                    xs = [x for x, _ in ref_lines(ref)]
                    self.assertEqual(xs[0], 0)
                    self.assertAlmostEqual(xs[-1], top, places=5)
                    self.assertTrue(all(b > a for a, b in zip(xs, xs[1:])))
                    self.assertEqual(float(ref.findtext("age/interval/min")), xs[0])
                    self.assertEqual(float(ref.findtext("age/interval/max")), xs[-1])

    def test_literal_table_rows_appear_as_lines_with_lms_values(self):
        # variable, sex, x in years, literal L, M, S of the table row
        cases = [
            ("HEIGHT", "male", 0, 1, 49.8842, 0.03795),  # lenanthro day 0
            ("HEIGHT", "male", 730 / 365.25, 1, 87.8018, 0.03479),  # last length, day 730
            ("HEIGHT", "male", 731 / 365.25, 1, 87.1303, 0.03508),  # first height, day 731
            ("HEIGHT", "female", 19, 1, 163.1548, 0.04009),  # hfawho2007 228 months
            ("WEIGHT", "male", 0, 0.3487, 3.3464, 0.14602),  # weianthro day 0
            ("WEIGHT", "female", 10, -0.5958, 31.8578, 0.17262),  # wfawho2007 120 months
            ("HEAD_CIRC", "male", 0, 1, 34.4618, 0.03686),  # hcanthro day 0
            ("HEAD_CIRC", "female", 1826 / 365.25, 1, 49.9225, 0.0285),  # hcanthro day 1826
            ("BMI", "male", 0, -0.3053, 13.4069, 0.0956),  # bmianthro day 0
            ("BMI", "male", 730 / 365.25, -0.6473, 15.7356, 0.07771),  # day 730, length
            ("BMI", "male", 731 / 365.25, -0.6187, 16.0189, 0.07785),  # day 731, height
            ("BMI", "female", 19, -0.7496, 21.4269, 0.14441),  # bfawho2007 228 months
        ]
        for var, sex, x, l, m, s in cases:
            with self.subTest(var=var, sex=sex, x=x):
                lines = dict((round(lx, 5), v) for lx, v in ref_lines(self.refs[(var, sex)]))
                self.assertIn(round(x, 5), lines)
                got = lines[round(x, 5)]
                want = expected_line(SOURCES[var][0], l, m, s)
                for g, w in zip(got, want):
                    self.assertTrue(math.isclose(g, w, rel_tol=6e-6), (got, want))

    def test_every_line_holds_the_lms_values_of_its_table_row(self):
        for (var, sex), ref in self.refs.items():
            kind, t06, t07, _ = SOURCES[var]
            for x, vals in ref_lines(ref):
                if x < 5:
                    l, m, s, loh = cached_table(t06)[(SEX_CODE[sex], round(x * 365.25))]
                    if loh:
                        self.assertEqual(loh, "L" if x < 2 else "H")
                else:
                    l, m, s, _ = cached_table(t07)[(SEX_CODE[sex], round(x * 12))]
                want = expected_line(kind, l, m, s)
                for g, w in zip(vals, want):
                    self.assertTrue(math.isclose(g, w, rel_tol=6e-6), (var, sex, x, vals, want))

    def test_interpolation_moves_no_sd_score_by_more_than_tolerance(self):
        for (var, sex), ref in self.refs.items():
            with self.subTest(var=var, sex=sex):
                kind = SOURCES[var][0]
                rows = table_rows(var, SEX_CODE[sex])
                lines = ref_lines(ref)
                worst = max_shift(kind, rows, lines, percentile_sds(ref), 0, math.inf)
                self.assertLessEqual(worst, TOLERANCE + 1e-9)

    def test_no_inner_line_can_be_left_out(self):
        for (var, sex), ref in self.refs.items():
            with self.subTest(var=var, sex=sex):
                kind = SOURCES[var][0]
                rows = table_rows(var, SEX_CODE[sex])
                lines = ref_lines(ref)
                sds = percentile_sds(ref)
                for k in range(1, len(lines) - 1):
                    fewer = lines[:k] + lines[k + 1:]
                    worst = max_shift(kind, rows, fewer, sds, lines[k - 1][0], lines[k + 1][0])
                    self.assertGreater(worst, TOLERANCE, "line at x=%g is not needed" % lines[k][0])


def run_tools(workdir, data=DATA, granularity=GRANULARITY):
    refs = os.path.join(workdir, "refs.xml")
    out = os.path.join(workdir, "advisor.xml")
    gen = subprocess.run([sys.executable, GEN, "--data", data, "--granularity", granularity, "--out", refs],
                         capture_output=True, text=True)
    if gen.returncode != 0:
        return gen, None
    asm = subprocess.run([sys.executable, ASSEMBLE, "--template", TEMPLATE, "--refs", refs, "--out", out],
                         capture_output=True, text=True)
    return asm, out


class GeneratorRunTest(unittest.TestCase):
    def test_two_runs_give_identical_bytes(self):
        outputs = []
        for _ in range(2):
            with tempfile.TemporaryDirectory() as d:
                r, out = run_tools(d)
                self.assertEqual(r.returncode, 0, r.stderr)
                with open(out, "rb") as f:
                    outputs.append(f.read())
        self.assertEqual(outputs[0], outputs[1])
        with open(KB_XML, "rb") as f:
            self.assertEqual(f.read(), outputs[0])

    def test_generator_fails_on_bad_input(self):
        def edit(path, pattern, repl):
            with open(path, newline="") as f:
                text = f.read()
            changed = re.sub(pattern, repl, text, count=1, flags=re.M)
            self.assertNotEqual(changed, text)
            with open(path, "w", newline="") as f:
                f.write(changed)

        def swap_loh(d):  # a length row after 24 months
            edit(os.path.join(d, "who", "lenanthro.txt"), r"^(1\t800\t[^\r\n]*)\tH", r"\1\tL")

        def bend_row(d):  # L jumps: values between two rows are far from linear
            edit(os.path.join(d, "who", "weianthro.txt"), r"^1\t100\t[^\t]*\t", r"1\t100\t1.5\t")

        def drop_table(d):
            os.remove(os.path.join(d, "who", "hcanthro.txt"))

        def narrow_axis(d):
            edit(os.path.join(d, "granularity.xml"), r'<yaxe from="40" to="100"', '<yaxe from="40" to="90"')

        cases = [("loh", swap_loh, "loh"), ("bend", bend_row, "tolerance"),
                 ("missing", drop_table, "hcanthro.txt"), ("axis", narrow_axis, "misses")]
        for name, damage, message in cases:
            with self.subTest(case=name), tempfile.TemporaryDirectory() as d:
                data = os.path.join(d, "who")
                shutil.copytree(DATA, data)
                gran = shutil.copy(GRANULARITY, os.path.join(d, "granularity.xml"))
                damage(d)
                r, _ = run_tools(d, data, gran)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(message, r.stderr)
                self.assertFalse(os.path.exists(os.path.join(d, "refs.xml")))


if __name__ == "__main__":
    unittest.main()
