"""Tests of the generated knowledge-base XML (build: content/advisor.xml) and
of the tools that make it: file form, one WHO reference line for every table
row, each holding the LMS values of its literal row, the age ranges, and
reproducible output. Expected values are computed here from the tables by the
LMS formula, with code of this file only. Environment: PELAM_KB_XML,
PELAM_SOURCE_DIR.
"""

import math
import os
import re
import shutil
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

DAY, MONTH = "days", "months"


def decimal_age(days):
    """The system's age of a visit days after birth: years to three decimals."""
    return math.floor(days / 365.25 * 1000 + 0.5) / 1000


# (y variable, x variable, first age of the range) -> kind, the tables with
# the unit of their rows in years (None: cm) and their first and last row, and
# the age range in years (min, max, max included).
SOURCES = {
    ("HEIGHT", "AGE", 0): ("lms", [("lenanthro.txt", DAY, 0, 1856), ("hfawho2007.txt", MONTH, 61, 229)],
                           (0, 229 / 12, True)),
    ("WEIGHT", "AGE", 0): ("lms",
                           [("weianthro.txt", DAY, 0, 1856), ("wfawho2007.txt", MONTH, 61, 121)],
                           (0, 121 / 12, True)),
    ("HEAD_CIRC", "AGE", 0): ("sd", [("hcanthro.txt", DAY, 0, 1856)], (0, decimal_age(1856), True)),
    ("BMI", "AGE", 0): ("lms", [("bmianthro.txt", DAY, 0, 1856), ("bfawho2007.txt", MONTH, 61, 229)],
                        (0, 229 / 12, True)),
    ("WEIGHT_FOR_HEIGHT", "HEIGHT", 0): ("lms", [("wflanthro.txt", None, 45, 110)], (0, 2, False)),
    ("WEIGHT_FOR_HEIGHT", "HEIGHT", 2): ("lms", [("wfhanthro.txt", None, 65, 120)],
                                         (2, decimal_age(1856), True)),
}
SEX_CODE = {"male": 1, "female": 2}


def lms_score(l, m, s, y):
    return math.log(y / m) / s if l == 0 else ((y / m) ** l - 1) / (l * s)


def table(fname):
    """[(sex, first column as text, L, M, S, loh/lorh or None)] of one WHO table."""
    out = []
    with open(os.path.join(DATA, fname), encoding="ascii") as f:
        head = f.readline().split()
        for ln in f:
            c = ln.split()
            d = dict(zip(head, c))
            out.append((int(d["sex"]), c[1], float(d["l"]), float(d["m"]), float(d["s"]),
                        d.get("loh", d.get("lorh"))))
    return out


_tables = {}


def cached_table(fname):
    if fname not in _tables:
        _tables[fname] = table(fname)
    return _tables[fname]


def table_rows(key, sex):
    """The reference's table rows as (x, L, M, S, loh): x in years (a day at
    the system's age of a visit on that day, a month divided by 12) or in cm."""
    rows = []
    for fname, unit, first, last in SOURCES[key][1]:
        for sx, n, l, m, s, loh in cached_table(fname):
            if sx == sex and first <= float(n) <= last:
                x = float(n) if unit is None else decimal_age(int(n)) if unit == DAY else int(n) / 12
                rows.append((x, l, m, s, loh))
    return rows


def ref_lines(ref):
    """[(x, [values])] of a ref element; x as the reader computes it."""
    out = []
    for ln in ref.findall("data/line"):
        if ln.find("l") is not None:
            vals = [float(ln.find(t).text) for t in ("l", "m", "s")]
        else:
            vals = [float(ln.find("x").text), float(ln.find("sd").text)]
        x = float(ln.get("x"))
        if ln.get("div") is not None:
            x /= float(ln.get("div"))
        out.append((x, vals))
    return out


_kb = []


def load_kb():
    """The root of the built knowledge base, parsed once (tests only read it)."""
    if not _kb:
        _kb.append(ET.parse(KB_XML).getroot())
    return _kb[0]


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

    def test_weight_for_height_is_the_weight_over_the_height(self):
        v = [v for v in load_kb().findall("var") if v.findtext("id") == "WEIGHT_FOR_HEIGHT"][0]
        self.assertEqual(v.find("properties").attrib,
                         {"type": "calculated", "scope": "followed", "data": "real"})
        self.assertEqual([c.text for c in v.findall("method/compute")], ["WEIGHT"])
        self.assertEqual((v.findtext("xyref/xvar"), v.findtext("xyref/yvar")), ("HEIGHT", "WEIGHT_FOR_HEIGHT"))
        self.assertEqual(v.findtext("unit"), "kg")


class ReferenceLinesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.refs = {}
        for ref in load_kb().findall("ref"):
            key = (ref.findtext("xyref/yvar"), ref.findtext("xyref/xvar"),
                   float(ref.findtext("age/interval/min")), ref.find("sex").get("sex"))
            assert key not in cls.refs, key
            cls.refs[key] = ref

    def each(self):
        """(key of SOURCES, sex name, ref element) of every reference."""
        for (var, xvar, age, sex), ref in sorted(self.refs.items()):
            yield (var, xvar, age), sex, ref

    def test_one_reference_per_table_set_and_sex(self):
        self.assertEqual(sorted(self.refs), sorted(k + (s,) for k in SOURCES for s in SEX_CODE))
        for key, _, ref in self.each():
            self.assertEqual(ref.find("data").get("type"), SOURCES[key][0])
            # WHO's restricted rule beyond +-3 SD for weight, BMI and weight for length/height.
            restricted = key[0] in ("WEIGHT", "BMI", "WEIGHT_FOR_HEIGHT")
            self.assertEqual(ref.find("data").get("restricted"), "yes" if restricted else None)

    def test_every_table_row_is_a_line_in_order(self):
        for key, sex, ref in self.each():
            with self.subTest(ref=key, sex=sex):
                want = [r[0] for r in table_rows(key, SEX_CODE[sex])]
                got = [x for x, _ in ref_lines(ref)]
                self.assertEqual(got, want)

    def test_age_ranges_are_whos(self):
        for key, sex, ref in self.each():
            with self.subTest(ref=key, sex=sex):
                lo, hi, hi_closed = SOURCES[key][2]
                self.assertEqual(float(ref.findtext("age/interval/min")), lo)
                self.assertEqual(float(ref.findtext("age/interval/max")), hi)
                self.assertEqual(ref.find("age/interval/min").get("boundary"), "closed")
                self.assertEqual(ref.find("age/interval/max").get("boundary"), "closed" if hi_closed else "open")

    def test_every_line_gives_whos_scores_of_its_table_row(self):
        for key, sex, ref in self.each():
            with self.subTest(ref=key, sex=sex):
                kind = SOURCES[key][0]
                worst = 0.0
                for (x, vals), (_, l, m, s, loh) in zip(ref_lines(ref), table_rows(key, SEX_CODE[sex])):
                    if kind == "sd":
                        self.assertEqual(vals[0], m)
                        pairs = [(lms_score(l, m, s, vals[0] + z * vals[1]), z) for z in (-5, 5)]
                    else:
                        self.assertEqual(vals, [l, m, s])
                        pairs = []
                    worst = max([worst] + [abs(a - b) for a, b in pairs])
                self.assertLess(worst, 1e-6)

    def test_literal_table_rows_appear_as_lines(self):
        # reference, sex, x, literal L, M, S of the table row
        cases = [
            (("HEIGHT", "AGE", 0), "male", 0, 1, 49.8842, 0.03795),  # lenanthro day 0
            (("HEIGHT", "AGE", 0), "male", 1.999, 1, 87.8018, 0.03479),  # last length, day 730
            (("HEIGHT", "AGE", 0), "male", 2.001, 1, 87.1303, 0.03508),  # first height, day 731
            (("HEIGHT", "AGE", 0), "female", 5.081, 1, 109.9352, 0.04358),  # lenanthro day 1856
            (("HEIGHT", "AGE", 0), "female", 229 / 12, 1, 163.1548, 0.04009),  # hfawho2007 229 months
            (("WEIGHT", "AGE", 0), "female", 121 / 12, -0.5958, 31.8578, 0.17262),  # wfawho2007 121
            (("HEAD_CIRC", "AGE", 0), "female", 5.081, 1, 49.9652, 0.02848),  # hcanthro day 1856
            (("BMI", "AGE", 0), "male", 0, -0.3053, 13.4069, 0.0956),  # bmianthro day 0
            (("WEIGHT_FOR_HEIGHT", "HEIGHT", 0), "male", 45, -0.3521, 2.441, 0.09182),  # wflanthro 45 cm
            (("WEIGHT_FOR_HEIGHT", "HEIGHT", 2), "female", 120, -0.3833, 22.8173, 0.09828),  # wfhanthro 120
        ]
        for key, sex, x, l, m, s in cases:
            with self.subTest(ref=key, sex=sex, x=x):
                lines = dict(ref_lines(self.refs[key + (sex,)]))
                self.assertIn(x, lines)
                got = lines[x]
                want = [m, m * s] if SOURCES[key][0] == "sd" else [l, m, s]
                for g, w in zip(got, want):
                    self.assertTrue(math.isclose(g, w, rel_tol=1e-7), (got, want))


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

        def drop_row(d):  # a day missing inside the table
            edit(os.path.join(d, "who", "weianthro.txt"), r"^1\t100\t[^\n]*\n", "")

        def zero_s(d):
            edit(os.path.join(d, "who", "wfhanthro.txt"), r"^(2\t80\t[^\t]*\t[^\t]*\t)[^\t]*", r"\g<1>0")

        def cut_end(d):  # the 2007 table ends a month early
            edit(os.path.join(d, "who", "bfawho2007.txt"), r"^2\t229\t[^\n]*\n?", "")

        def drop_table(d):
            os.remove(os.path.join(d, "who", "hcanthro.txt"))

        def narrow_axis(d):
            edit(os.path.join(d, "granularity.xml"), r'<yaxe from="40" to="104"', '<yaxe from="40" to="88"')

        cases = [("loh", swap_loh, "loh"), ("gap", drop_row, "no row between"), ("zero S", zero_s, "positive"),
                 ("short", cut_end, "expected 61 to 229"), ("missing", drop_table, "hcanthro.txt"),
                 ("axis", narrow_axis, "misses")]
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
