// The bundled evaluation of a child: the table of visits, the clinical notes,
// the growth graphs and the auxogram of the bundled knowledge base, for
// children whose values are taken from WHO's tables at chosen SD scores.
// Expected cells are computed here from the literal table rows (LMS formula).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "r_a_cgiparameters.h"
#include "r_a_errorreporter.h"
#include "r_a_htmloutput.h"
#include "r_a_setupfile.h"
#include "r_calcresults.h"
#include "r_date.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_probability.h"
#include "r_proband.h"
#include "r_supertext.h"
#include "r_supertextfactory.h"
#include "r_testtemp.h"
#include "advisor_fixture.h"
#include "recording_device.h"

namespace {

const std::string kContent = PELAM_CONTENT_DIR;

// One row of a WHO table: the value at SD score z by the LMS formula.
struct Lms {
    double l, m, s;
    double at(double z) const { return l == 0 ? m * std::exp(s * z) : m * std::pow(1 + l * s * z, 1 / l); }
    // The value that the references of weight, BMI and weight for length or
    // height score as z: WHO's LMS curve, continued beyond +-3 SD by WHO's
    // linear rule.
    double who(double z) const {
        if (z > 3) return at(3) + (z - 3) * (at(3) - at(2));
        if (z < -3) return at(-3) + (z + 3) * (at(-2) - at(-3));
        return at(z);
    }
};

// The date `days` after 1 January 2000 (the fixture children's birth).
R_Date dayAfterBirth(int days) {
    static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 2000, m = 0, d = 1 + days;
    auto length = [&](int month) { return kMonth[month] + (month == 1 && y % 4 == 0 ? 1 : 0); };
    while (d > length(m)) {
        d -= length(m);
        if (++m == 12) m = 0, ++y;
    }
    return R_Date(d, m + 1, y);
}

// What one text shows, read from the recorded operations: the cells of the
// (inverted) tables by row header, one entry per visit shown, and the
// paragraphs as plain text (values inserted), in UTF-8.
struct Shown {
    std::map<std::string, std::vector<std::string>> cells;
    std::vector<std::string> paragraphs;
    int pictures = 0;

    bool hasParagraphStarting(const std::string& head) const {
        for (const std::string& p : paragraphs)
            if (p.rfind(head, 0) == 0) return true;
        return false;
    }
};

Shown read(const std::vector<std::string>& calls) {
    Shown shown;
    std::string row, paragraph;
    bool inRow = false, inParagraph = false, header = false;
    for (const std::string& c : calls) {
        if (c == "RowBegin") {
            inRow = header = true;
        } else if (c == "RowEnd") {
            inRow = false;
        } else if (inRow && c.rfind("CellData ", 0) == 0) {
            std::string text = pagetest::toUtf8(c.substr(9));
            if (header) {
                row = text;
                header = false;
            } else {
                shown.cells[row].push_back(text);
            }
        } else if (c == "ParagraphBegin") {
            inParagraph = true;
            paragraph.clear();
        } else if (c == "ParagraphEnd") {
            inParagraph = false;
            shown.paragraphs.push_back(pagetest::toUtf8(paragraph));
        } else if (inParagraph && c.rfind("Text", 0) == 0) {
            paragraph += c.substr(c.find(' ') + 1);
        } else if (inParagraph && c.rfind("Value ", 0) == 0) {
            paragraph += c.substr(6);
        } else if (c == "PictureBegin") {
            ++shown.pictures;
        }
    }
    return shown;
}

// The recording device with the HTML output's default picture metrics, so
// that graphs and auxograms are laid out and drawn.
class Device : public pagetest::RecordingDevice {
public:
    int HorizontalMetric(int kind) override {
        static const int kMetric[] = {512, 10, 8, 16, 3, 6};  // as the HTML output
        return kind >= 0 && kind < 6 ? kMetric[kind] : 0;
    }
    int VerticalMetric(int kind) override {
        static const int kMetric[] = {8, 2, 6, 3};
        return kind >= 0 && kind < 4 ? kMetric[kind] : 0;
    }
    // The target marks of the graphs, recorded as "ErrorBar mode".
    void ErrorBar(int, int, int, int mode) override { calls.push_back("ErrorBar " + std::to_string(mode)); }
};

class BundledEvaluation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int form = 0; form < 2; ++form) {
            kb[form] = new R_File(&R_SuperTextFactory::instance());
            R_A_ErrorReporter reporter;
            bool ok = form == 0 ? kb[form]->LoadXML(kContent + "/advisor.xml", &reporter)
                                : kb[form]->ReadBinary(kContent + "/advisor.dat");
            ASSERT_TRUE(ok) << reporter.getText();
        }
    }
    static void TearDownTestSuite() {
        for (R_File*& f : kb) {
            delete f;
            f = nullptr;
        }
    }
    void SetUp() override { ASSERT_TRUE(kb[0] && kb[0]->isOk() && kb[1] && kb[1]->isOk()); }

    // A child born on 1 January 2000 (sex 0 boy, 1 girl).
    static std::unique_ptr<R_Proband> child(int form, int sex) {
        auto c = std::make_unique<R_Proband>(*kb[form]);
        c->setSex(sex);
        c->setDOB(R_Date(1, 1, 2000));
        return c;
    }
    static int visit(R_Proband& c, int day, const std::map<std::string, double>& values) {
        int r = c.addRecord(R_Number(), dayAfterBirth(day));
        for (const auto& [name, value] : values) c.setFollowedValue(r, name.c_str(), R_Number(value));
        return r;
    }
    // The calls of text id rendered for the child, `ageToday` years old.
    static std::vector<std::string> render(int form, const R_Proband& c, const char* id, double ageToday) {
        int index = kb[form]->findText(id);
        EXPECT_GE(index, 0) << id;
        Device device;
        if (index >= 0) R_SuperText::of(kb[form]->getText(index))->Render(*kb[form], c, R_Number(ageToday), device, 0);
        return device.calls;
    }

    static R_File* kb[2];
};
R_File* BundledEvaluation::kb[2] = {nullptr, nullptr};


}  // namespace

// Fixture children of one visit, their values at chosen SD scores of the WHO
// row of that day (0-5 years) or month (5-19 years): the table shows the
// scores and percentiles, and exactly the notes that the scores call for.
TEST_F(BundledEvaluation, TableCellsAndNotesOfOneVisitFollowTheWhoRows) {
    const Lms lenBoy0{1, 49.8842, 0.03795}, lenGirl730{1, 86.4008, 0.03733}, heiBoy731{1, 87.1303, 0.03508};
    const Lms bmiGirl1826{-0.5684, 15.2747, 0.09789}, heiGirl1826{1, 109.4189, 0.04346};
    const Lms wfaBoy120{-0.6764, 31.1586, 0.16305}, hfaBoy120{1, 137.7795, 0.04626};
    const Lms hfaGirl228{1, 163.1548, 0.04009}, bfaGirl228{-0.7496, 21.4269, 0.14441};
    const Lms hcBoy0{1, 34.4618, 0.03686}, weiBoy0{0.3487, 3.3464, 0.14602};
    struct Case {
        const char* id;
        int sex, day;
        std::map<std::string, double> values;
        std::map<std::string, std::string> cells;  // row header -> cell
        std::vector<std::string> notes;            // paragraphs shown, by their first words
    } cases[] = {
        {"birth-median", 0, 0,
         {{"HEIGHT", lenBoy0.at(0)}, {"WEIGHT", weiBoy0.at(0)}, {"HEAD_CIRC", hcBoy0.at(0)}},
         {{"Délka/výška SD", "0.00"}, {"Délka/výška percentil", "50"}, {"Hmotnost SD", "0.00"},
          {"Obvod hlavy SD", "0.00"}, {"Věk (roky)", "0.00"}, {"Věk (týdny, do 1 roku)", "0.0"}},
         {}},
        {"730-days-at-minus-2", 1, 730, {{"HEIGHT", lenGirl730.at(-2)}},
         {{"Délka/výška SD", "-2.00"}, {"Délka/výška percentil", "2.3"}, {"Věk (roky)", "2.00"},
          {"Věk (měsíce, do 5 let)", "24.0"}, {"Věk (týdny, do 1 roku)", ""}},
         {}},
        {"731-days-just-below-minus-2", 0, 731, {{"HEIGHT", heiBoy731.at(-2.02)}},
         {{"Délka/výška SD", "-2.02"}, {"Délka/výška percentil", "2.2"}},
         {"Malý vzrůst:"}},
        {"731-days-just-below-minus-3", 0, 731, {{"HEIGHT", heiBoy731.at(-3.02)}},
         {{"Délka/výška SD", "-3.02"}},
         {"Výrazně malý vzrůst:"}},
        {"5-years-bmi-at-plus-3", 1, 1826,
         {{"HEIGHT", heiGirl1826.at(0)}, {"WEIGHT", bmiGirl1826.at(3) * 1.094189 * 1.094189}},
         {{"BMI SD", "3.00"}, {"BMI percentil", "99.9"}, {"Délka/výška SD", "0.00"}},
         {"Nadváha:", "Velmi vysoká hmotnost k délce/výšce"}},
        // A day later the girl is 5.002 years old: the 5-19 year BMI cut-offs
        // alone, and no weight for height (scored under 5 years only).
        {"5-years-and-a-day-bmi-above-plus-2", 1, 1827,
         {{"HEIGHT", heiGirl1826.at(0)}, {"WEIGHT", bmiGirl1826.at(3) * 1.094189 * 1.094189}},
         {{"Hmotnost k délce/výšce SD", ""}, {"Hmotnost k délce/výšce percentil", ""}, {"Věk (roky)", "5.00"},
          {"Věk (měsíce, do 5 let)", ""}},
         {"Obezita:"}},
        {"10-years-weight-at-minus-2", 0, 3653,
         {{"HEIGHT", hfaBoy120.at(0)}, {"WEIGHT", wfaBoy120.at(-2)}},
         {{"Hmotnost SD", "-2.00"}, {"Hmotnost percentil", "2.3"}, {"Obvod hlavy SD", ""},
          {"Věk (měsíce, do 5 let)", ""}},
         {}},
        {"10-years-weight-just-below-minus-2", 0, 3653,
         {{"HEIGHT", hfaBoy120.at(0)}, {"WEIGHT", wfaBoy120.who(-2.1)}},
         {{"Hmotnost SD", "-2.10"}},
         {"Podváha:"}},
        {"19-years-at-plus-3", 1, 6940,
         {{"HEIGHT", hfaGirl228.at(3.02)}, {"WEIGHT", bfaGirl228.at(0) * std::pow(hfaGirl228.at(3.02) / 100, 2)}},
         {{"Délka/výška SD", "3.02"}, {"Hmotnost SD", ""}, {"Hmotnost percentil", ""}},
         {"Velmi vysoký vzrůst:"}},
    };
    for (int form = 0; form < 2; ++form) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.id) + (form ? " binary" : " XML"));
            auto proband = child(form, c.sex);
            visit(*proband, c.day, c.values);
            Shown shown = read(render(form, *proband, "GROWTH_EVALUATION", c.day / 365.25));
            for (const auto& [row, text] : c.cells) {
                ASSERT_EQ(shown.cells[row].size(), 1u) << row;
                EXPECT_EQ(shown.cells[row][0], text) << row;
            }
            for (const char* head : {"Malý vzrůst:", "Výrazně malý vzrůst:", "Velmi vysoký vzrůst:", "Podváha:",
                                     "Těžká podváha:", "Nadváha:", "Obezita:", "Riziko nadváhy:", "Ověřte měření:",
                                     "Pokles v růstu:", "Výška pod cílovou výškou:", "Velmi vysoká hmotnost k délce/výšce"}) {
                bool expected = false;
                for (const std::string& n : c.notes) expected |= n == head;
                EXPECT_EQ(shown.hasParagraphStarting(head), expected) << head;
            }
        }
    }
}

// Each note on both sides of each of its cut-offs, for a boy of 731 days (a
// 10-year-old for BMI from 5 years): the value of one measure at SD score z,
// and which of the notes of that measure are shown.
TEST_F(BundledEvaluation, NotesFollowWhoCutOffsOnBothSides) {
    const Lms height{1, 87.1303, 0.03508}, weight{-0.0137, 12.1548, 0.11427}, bmi{-0.6187, 16.0189, 0.07785};
    const Lms head{1, 48.2536, 0.02821}, wfh{-0.3521, 12.1891, 0.08087};  // wfh: standing height 87.1 cm
    const Lms bmi120{-1.7407, 16.4433, 0.10566};
    const double height120 = 137.7795;
    enum Measure { kHeight, kWeight, kBmi, kBmiOlder, kHead, kWfh };
    const std::map<Measure, std::vector<std::string>> family = {
        {kHeight, {"Malý vzrůst:", "Výrazně malý vzrůst:", "Velmi vysoký vzrůst:", "Ověřte měření: SD skóre délky"}},
        {kWeight, {"Podváha:", "Těžká podváha:", "Ověřte měření: SD skóre hmotnosti k věku"}},
        {kBmi,
         {"Riziko nadváhy:", "Nadváha:", "Obezita:", "Podvýživa (wasting):", "Těžká podvýživa (severe wasting):",
          "Hubenost", "Výrazná hubenost", "Ověřte měření: SD skóre BMI"}},
        {kHead, {"Malý obvod hlavy:", "Velký obvod hlavy:", "Ověřte měření: SD skóre obvodu hlavy"}},
        {kWfh,
         {"Nízká hmotnost k délce/výšce", "Velmi nízká hmotnost k délce/výšce", "Možné riziko nadváhy:",
          "Vysoká hmotnost k délce/výšce",
          "Velmi vysoká hmotnost k délce/výšce", "Ověřte měření: SD skóre hmotnosti k délce"}},
    };
    struct Case {
        const char* id;
        Measure measure;
        double z;
        const char* note;  // the one note of the measure's family shown, or none
    } cases[] = {
        {"height-1.98", kHeight, -1.98, nullptr},
        {"height-2.02", kHeight, -2.02, "Malý vzrůst:"},
        {"height-2.98", kHeight, -2.98, "Malý vzrůst:"},
        {"height-3.02", kHeight, -3.02, "Výrazně malý vzrůst:"},
        {"height-5.98", kHeight, -5.98, "Výrazně malý vzrůst:"},
        {"height-6.02", kHeight, -6.02, "Ověřte měření: SD skóre délky"},
        {"height+2.98", kHeight, 2.98, nullptr},
        {"height+3.02", kHeight, 3.02, "Velmi vysoký vzrůst:"},
        {"height+5.98", kHeight, 5.98, "Velmi vysoký vzrůst:"},
        {"height+6.02", kHeight, 6.02, "Ověřte měření: SD skóre délky"},
        {"weight-1.98", kWeight, -1.98, nullptr},
        {"weight-2.02", kWeight, -2.02, "Podváha:"},
        {"weight-2.98", kWeight, -2.98, "Podváha:"},
        {"weight-3.02", kWeight, -3.02, "Těžká podváha:"},
        {"weight-5.98", kWeight, -5.98, "Těžká podváha:"},
        {"weight-6.02", kWeight, -6.02, "Ověřte měření: SD skóre hmotnosti k věku"},
        {"weight+4.98", kWeight, 4.98, nullptr},
        {"weight+5.02", kWeight, 5.02, "Ověřte měření: SD skóre hmotnosti k věku"},
        {"bmi+0.98", kBmi, 0.98, nullptr},
        {"bmi+1.02", kBmi, 1.02, "Riziko nadváhy:"},
        {"bmi+1.98", kBmi, 1.98, "Riziko nadváhy:"},
        {"bmi+2.02", kBmi, 2.02, "Nadváha:"},
        {"bmi+2.98", kBmi, 2.98, "Nadváha:"},
        {"bmi+3.02", kBmi, 3.02, "Obezita:"},
        {"bmi+4.98", kBmi, 4.98, "Obezita:"},
        {"bmi+5.02", kBmi, 5.02, "Ověřte měření: SD skóre BMI"},
        {"bmi-1.98", kBmi, -1.98, nullptr},
        {"bmi-2.02", kBmi, -2.02, "Podvýživa (wasting):"},
        {"bmi-2.98", kBmi, -2.98, "Podvýživa (wasting):"},
        {"bmi-3.02", kBmi, -3.02, "Těžká podvýživa (severe wasting):"},
        {"bmi-4.98", kBmi, -4.98, "Těžká podvýživa (severe wasting):"},
        {"bmi-5.02", kBmi, -5.02, "Ověřte měření: SD skóre BMI"},
        {"older-bmi+0.98", kBmiOlder, 0.98, nullptr},
        {"older-bmi+1.02", kBmiOlder, 1.02, "Nadváha:"},
        {"older-bmi+1.98", kBmiOlder, 1.98, "Nadváha:"},
        {"older-bmi+2.02", kBmiOlder, 2.02, "Obezita:"},
        {"older-bmi+4.98", kBmiOlder, 4.98, "Obezita:"},
        {"older-bmi+5.02", kBmiOlder, 5.02, "Ověřte měření: SD skóre BMI"},
        {"older-bmi-1.98", kBmiOlder, -1.98, nullptr},
        {"older-bmi-2.02", kBmiOlder, -2.02, "Hubenost"},
        {"older-bmi-2.98", kBmiOlder, -2.98, "Hubenost"},
        {"older-bmi-3.02", kBmiOlder, -3.02, "Výrazná hubenost"},
        {"older-bmi-4.98", kBmiOlder, -4.98, "Výrazná hubenost"},
        {"older-bmi-5.02", kBmiOlder, -5.02, "Ověřte měření: SD skóre BMI"},
        {"head-1.98", kHead, -1.98, nullptr},
        {"head-2.02", kHead, -2.02, "Malý obvod hlavy:"},
        {"head+1.98", kHead, 1.98, nullptr},
        {"head+2.02", kHead, 2.02, "Velký obvod hlavy:"},
        {"head-4.98", kHead, -4.98, "Malý obvod hlavy:"},
        {"head-5.02", kHead, -5.02, "Ověřte měření: SD skóre obvodu hlavy"},
        {"head+4.98", kHead, 4.98, "Velký obvod hlavy:"},
        {"head+5.02", kHead, 5.02, "Ověřte měření: SD skóre obvodu hlavy"},
        {"wfh-1.98", kWfh, -1.98, nullptr},
        {"wfh-2.02", kWfh, -2.02, "Nízká hmotnost k délce/výšce"},
        {"wfh-2.98", kWfh, -2.98, "Nízká hmotnost k délce/výšce"},
        {"wfh-3.02", kWfh, -3.02, "Velmi nízká hmotnost k délce/výšce"},
        {"wfh-4.98", kWfh, -4.98, "Velmi nízká hmotnost k délce/výšce"},
        {"wfh-5.02", kWfh, -5.02, "Ověřte měření: SD skóre hmotnosti k délce"},
        {"wfh+0.98", kWfh, 0.98, nullptr},
        {"wfh+1.02", kWfh, 1.02, "Možné riziko nadváhy:"},
        {"wfh+1.98", kWfh, 1.98, "Možné riziko nadváhy:"},
        {"wfh+2.02", kWfh, 2.02, "Vysoká hmotnost k délce/výšce"},
        {"wfh+2.98", kWfh, 2.98, "Vysoká hmotnost k délce/výšce"},
        {"wfh+3.02", kWfh, 3.02, "Velmi vysoká hmotnost k délce/výšce"},
        {"wfh+4.98", kWfh, 4.98, "Velmi vysoká hmotnost k délce/výšce"},
        {"wfh+5.02", kWfh, 5.02, "Ověřte měření: SD skóre hmotnosti k délce"},
    };
    int noteless = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto boy = child(0, 0);
        int day = 731;
        std::map<std::string, double> values;
        switch (c.measure) {
            case kHeight: values = {{"HEIGHT", height.at(c.z)}}; break;
            case kWeight: values = {{"WEIGHT", weight.who(c.z)}}; break;
            case kBmi: values = {{"HEIGHT", height.m}, {"WEIGHT", bmi.who(c.z) * std::pow(height.m / 100, 2)}}; break;
            case kBmiOlder:
                day = 3653;
                values = {{"HEIGHT", height120}, {"WEIGHT", bmi120.who(c.z) * std::pow(height120 / 100, 2)}};
                break;
            case kHead: values = {{"HEAD_CIRC", head.at(c.z)}}; break;
            case kWfh: values = {{"HEIGHT", 87.1}, {"WEIGHT", wfh.who(c.z)}}; break;
        }
        visit(*boy, day, values);
        Shown shown = read(render(0, *boy, "GROWTH_EVALUATION", day / 365.25));
        for (const std::string& start : family.at(c.measure == kBmiOlder ? kBmi : c.measure))
            EXPECT_EQ(shown.hasParagraphStarting(start), c.note && start == c.note) << start;
        // The orientation disclaimer stands exactly when a note follows it.
        bool anyNote = false;
        for (const auto& [measure, starts] : family)
            for (const std::string& start : starts) anyNote |= shown.hasParagraphStarting(start);
        EXPECT_EQ(shown.hasParagraphStarting("Následující upozornění"), anyNote);
        if (!c.note) noteless += !anyNote;
    }
    EXPECT_GT(noteless, 0) << "the disclaimer's absence was seen";
}

// A fall of the height SD score by more than 1 between visits at least half a
// year apart, whether the visits are far apart or monthly; and the height SD
// more than 2 below that of the parents' target height.
TEST_F(BundledEvaluation, FallAndTargetNotesNeedTheirDistances) {
    // Boys' length at 0 to 12 months and height around 5 years, by day.
    const Lms day183{1, 67.6435, 0.03165}, day360{1, 75.5431, 0.03135}, day304{1, 73.2653, 0.03118};
    const Lms day0{1, 49.8842, 0.03795}, day150{1, 65.769, 0.03207}, day1826{1, 109.9593, 0.04214};
    const Lms day180{1, 67.4836, 0.03168}, day181{1, 67.5371, 0.03167}, day365{1, 75.7391, 0.03137};
    const Lms day730{1, 87.8018, 0.03479}, day731{1, 87.1303, 0.03508};
    struct Visit {
        int day;
        double value;
    };
    struct Case {
        const char* id;
        std::vector<Visit> visits;
        bool fall;
    } cases[] = {
        {"half-year-fall-1.02", {{0, day0.at(0)}, {183, day183.at(-1.02)}}, true},
        {"half-year-fall-0.98", {{0, day0.at(0)}, {183, day183.at(-0.98)}}, false},
        {"150-days-fall-1.5", {{0, day0.at(0)}, {150, day150.at(-1.5)}}, false},
        {"monthly-fall-within-a-year", {{0, day0.at(0)}, {150, day150.at(-0.4)}, {304, day304.at(-0.8)},
                                        {360, day360.at(-1.1)}}, true},
        {"monthly-fall-short-of-1", {{0, day0.at(0)}, {150, day150.at(-0.4)}, {304, day304.at(-0.8)},
                                     {360, day360.at(-0.95)}}, false},
        // Six calendar months are at least 181 days.
        {"181-days-fall-1.3", {{0, day0.at(0)}, {181, day181.at(-1.3)}}, true},
        {"180-days-fall-1.3", {{0, day0.at(0)}, {180, day180.at(-1.3)}}, false},
        // A fall counts when it ends at, or within a year before, the last height.
        {"fall-ends-365-days-before-the-last-height",
         {{0, day0.at(0)}, {365, day365.at(-1.3)}, {730, day730.at(-1.3)}}, true},
        {"fall-ends-366-days-before-the-last-height",
         {{0, day0.at(0)}, {365, day365.at(-1.3)}, {731, day731.at(-1.3)}}, false},
        {"fall-long-over", {{0, day0.at(0)}, {365, day365.at(-1.3)}, {731, day731.at(-1.3)}, {1826, day1826.at(-1.3)}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto boy = child(0, 0);
        for (const Visit& v : c.visits) visit(*boy, v.day, {{"HEIGHT", v.value}});
        Shown shown = read(render(0, *boy, "GROWTH_EVALUATION", 1.0));
        EXPECT_EQ(shown.hasParagraphStarting("Pokles v růstu:"), c.fall);
    }
    // Parents 165 and 180 cm: a boy's target is 179.0 cm, SD (179 - 176.5432) / (176.5432 * 0.04134).
    const double targetSd = (179 - 176.5432) / (176.5432 * 0.04134);
    for (double below : {1.98, 2.02}) {
        SCOPED_TRACE(below);
        auto boy = child(0, 0);
        boy->setAnamnesticValue("MOTHER_HEIGHT", R_Number(165));
        boy->setAnamnesticValue("FATHER_HEIGHT", R_Number(180));
        visit(*boy, 1826, {{"HEIGHT", day1826.at(targetSd - below)}});
        Shown shown = read(render(0, *boy, "GROWTH_EVALUATION", 5.0));
        EXPECT_TRUE(shown.hasParagraphStarting("Cílová výška podle výšky rodičů 179.0 cm")) << shown.paragraphs.size();
        EXPECT_EQ(shown.hasParagraphStarting("Výška pod cílovou výškou:"), below > 2);
    }
    // The height graph marks the target and its range (error bars of modes 1
    // and 0) once a height after 5 years puts the graph on its 0-19 years axis.
    struct Graph {
        int lastDay;
        bool father;
        int marks;
    } graphs[] = {{2500, true, 2}, {1700, true, 0}, {2500, false, 0}};
    for (const Graph& g : graphs) {
        SCOPED_TRACE(std::to_string(g.lastDay) + (g.father ? " both parents" : " mother only"));
        auto boy = child(0, 0);
        boy->setAnamnesticValue("MOTHER_HEIGHT", R_Number(165));
        if (g.father) boy->setAnamnesticValue("FATHER_HEIGHT", R_Number(180));
        visit(*boy, 400, {{"HEIGHT", 76}});
        visit(*boy, g.lastDay, {{"HEIGHT", 80 + 0.012 * g.lastDay}});
        std::vector<std::string> calls = render(0, *boy, "GROWTH_GRAPHS", g.lastDay / 365.25);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ErrorBar 1"), g.marks / 2);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ErrorBar 0"), g.marks / 2);
    }
    // One parent's height alone gives no target.
    auto girl = child(0, 1);
    girl->setAnamnesticValue("MOTHER_HEIGHT", R_Number(150));
    visit(*girl, 1826, {{"HEIGHT", 90.0}});
    Shown shown = read(render(0, *girl, "GROWTH_EVALUATION", 5.0));
    EXPECT_FALSE(shown.hasParagraphStarting("Cílová výška"));
    EXPECT_FALSE(shown.hasParagraphStarting("Výška pod cílovou výškou:"));
}

// The target note compares the SD scores of the last height and of the
// target in hundredths as the page writes them: for heights and parents'
// heights that put both scores on either side of 0, each variable holds the
// number that the SD format shows, times 100, in both forms.
TEST_F(BundledEvaluation, ScoresAsShownHoldWhatThePageWrites) {
    auto value = [](int form, const R_Proband& c, const char* source) {
        R_Equation eq;
        EXPECT_TRUE(eq.LoadText(source, kb[form]->getStatistics())) << source;
        R_CalcResults results(eq);
        EXPECT_TRUE(results.evaluate(*kb[form], c, R_Number(5.0), -1, 0)) << source;
        return results.values().isScalar() ? results.values().getScalar() : R_Number();
    };
    double lowest = 0, highest = 0;
    for (int form = 0; form < 2; ++form) {
        for (int sex = 0; sex < 2; ++sex) {
            for (int step = 0; step < 400; ++step) {
                SCOPED_TRACE(std::to_string(form) + " " + std::to_string(sex) + " " + std::to_string(step));
                auto c = child(form, sex);
                c->setAnamnesticValue("MOTHER_HEIGHT", R_Number(150 + 0.0731 * step));
                c->setAnamnesticValue("FATHER_HEIGHT", R_Number(162 + 0.0917 * step));
                visit(*c, 1826, {{"HEIGHT", 100 + 0.0473 * step}});
                for (auto [score, shown] : {std::pair{"HEIGHT_SD_LAST", "HEIGHT_SD_SHOWN"},
                                            std::pair{"TARGET_HEIGHT_SD", "TARGET_HEIGHT_SD_SHOWN"}}) {
                    R_Number sd = value(form, *c, score), hundredths = value(form, *c, shown);
                    ASSERT_TRUE(sd.isDefined() && hundredths.isDefined()) << score;
                    const std::string text = R_Probability::formatSd(sd);
                    EXPECT_EQ(hundredths.get(), std::round(std::stod(text) * 100)) << score << " " << text;
                    lowest = std::min(lowest, sd.get());
                    highest = std::max(highest, sd.get());
                }
            }
        }
    }
    EXPECT_LT(lowest, -1.5);
    EXPECT_GT(highest, 1.5);
}

// Both forms of the knowledge base show the same evaluation, graphs and
// auxogram for children of both sexes and all ages, and each of the three
// texts draws its pictures: four graphs and one auxogram.
TEST_F(BundledEvaluation, BothFormsShowTheSameForEveryAge) {
    for (int sex = 0; sex < 2; ++sex) {
        for (int lastDay : {300, 1000, 2500, 6900}) {
            SCOPED_TRACE(std::to_string(sex) + " " + std::to_string(lastDay));
            std::vector<std::string> calls[2];
            std::unique_ptr<R_Proband> child0;
            for (int form = 0; form < 2; ++form) {
                auto c = child(form, sex);
                c->setAnamnesticValue("MOTHER_HEIGHT", R_Number(165));
                c->setAnamnesticValue("FATHER_HEIGHT", R_Number(178));
                for (int step = 0; step <= 5; ++step) {
                    int day = lastDay * step / 5;
                    double age = day / 365.25;
                    visit(*c, day, {{"HEIGHT", 50 + 60 * age / (age + 2) + 4 * age}, {"WEIGHT", 3.5 + 2.6 * age},
                                    {"HEAD_CIRC", 35 + 14 * age / (age + 1)}});
                }
                for (const char* id : {"GROWTH_EVALUATION", "GROWTH_GRAPHS", "GROWTH_AUXOGRAM"}) {
                    std::vector<std::string> more = render(form, *c, id, lastDay / 365.25);
                    calls[form].insert(calls[form].end(), more.begin(), more.end());
                }
                if (form == 0) child0 = std::move(c);
            }
            EXPECT_EQ(calls[0], calls[1]);
            Shown shown = read(calls[0]);
            EXPECT_EQ(read(render(0, *child0, "GROWTH_GRAPHS", 1)).pictures, 4);
            EXPECT_EQ(read(render(0, *child0, "GROWTH_AUXOGRAM", 1)).pictures, 1);
            EXPECT_EQ(shown.cells["Datum"].size(), 6u);
        }
    }
}

// The same child's evaluation, graphs and auxogram rendered as HTML from the
// XML and from the binary form: the pages are equal byte for byte once the
// pictures' unique names are set aside, and so are the pictures.
TEST_F(BundledEvaluation, XmlAndBinaryFormsRenderIdenticalPagesAndPictures) {
    R_TestTempDir dir;
    R_A_SetupFile settings(kContent + "/pelam2002.ini");
    R_A_CGIParameters params;
    for (int lastDay : {700, 6900}) {
        SCOPED_TRACE(lastDay);
        std::string page[2];
        std::vector<std::string> pictures[2];
        for (int form = 0; form < 2; ++form) {
            auto c = child(form, 1);
            c->setAnamnesticValue("MOTHER_HEIGHT", R_Number(160));
            c->setAnamnesticValue("FATHER_HEIGHT", R_Number(176));
            for (int step = 0; step <= 6; ++step) {
                int day = lastDay * step / 6;
                double age = day / 365.25;
                visit(*c, day, {{"HEIGHT", 49 + 58 * age / (age + 2) + 4 * age}, {"WEIGHT", 3.3 + 2.5 * age},
                                {"HEAD_CIRC", 34 + 14 * age / (age + 1)}});
            }
            pagetest::RecordingOutput sink;
            std::string folder = dir.file("form" + std::to_string(form)) + "/";
            std::filesystem::create_directories(folder);
            for (const char* id : {"GROWTH_EVALUATION", "GROWTH_GRAPHS", "GROWTH_AUXOGRAM"}) {
                R_A_HTMLOutput html(settings, sink, params);
                html.setGraphLocation(folder, "/_tmp/");
                const R_SuperText& text = *R_SuperText::of(kb[form]->getText(kb[form]->findText(id)));
                text.Render(*kb[form], *c, R_Number(lastDay / 365.25), html, 0, &sink);
            }
            EXPECT_TRUE(sink.errors.empty()) << sink.errors.front().second;
            // Each picture's name, as the page links it, is replaced by its place.
            std::string& out = page[form];
            out = sink.page;
            for (size_t at = out.find("/_tmp/"); at != std::string::npos; at = out.find("/_tmp/", at + 1)) {
                size_t end = out.find('"', at);
                std::string name = out.substr(at + 6, end - at - 6);
                pictures[form].push_back(readWholeFile(folder + name));
                out.replace(at + 6, end - at - 6, std::to_string(pictures[form].size()));
            }
        }
        EXPECT_EQ(page[0], page[1]);
        ASSERT_EQ(pictures[0].size(), 5u);
        ASSERT_EQ(pictures[1].size(), 5u);
        for (size_t i = 0; i < pictures[0].size(); ++i) {
            EXPECT_GT(pictures[0][i].size(), 1000u) << i;
            EXPECT_TRUE(pictures[0][i] == pictures[1][i]) << "picture " << i;
        }
    }
}

namespace {
// The HTML output of the bundled settings, noting each picture's size and, for
// each graph, how many axis ticks and axis numbers it drew.
class MeasuringHtml : public R_A_HTMLOutput {
public:
    using R_A_HTMLOutput::R_A_HTMLOutput;
    struct Picture {
        std::string caption;
        int width, height, ticks = 0, numbers = 0;
        std::vector<std::pair<int, int>> xNumbers;  // left and right end of each x-axis number
    };
    void PictureBegin(int kind, const char* caption, int width, int height) override {
        pictures.push_back({caption, width, height, 0, 0, {}});
        R_A_HTMLOutput::PictureBegin(kind, caption, width, height);
    }
    void DrawText(int x, int y, int valign, int halign, int kind, const char* text) override {
        // A number counts when it is drawn with its text (an empty text
        // leaves its tick unnumbered).
        if (!pictures.empty() && (kind == 0 || kind == 1) && text && *text) ++pictures.back().numbers;
        if (!pictures.empty() && kind == 0) {
            int w = TextWidth(kind, text);
            pictures.back().xNumbers.emplace_back(x - w / 2, x + w - w / 2);  // centred
        }
        R_A_HTMLOutput::DrawText(x, y, valign, halign, kind, text);
    }
    void RasterLine(int x1, int y1, int x2, int y2, int style) override {
        if (!pictures.empty() && style == 0) ++pictures.back().ticks;
        R_A_HTMLOutput::RasterLine(x1, y1, x2, y2, style);
    }
    std::vector<Picture> pictures;
};
}  // namespace

// Every bundled growth graph, on each of its axis ranges, is as wide as the
// page's column in the main window at its default size (1024 pixels wide),
// stands between half and four fifths as high as it is wide, and writes the
// number of every axis step (no number left out for lack of room), the x-axis
// numbers with room between them.
TEST_F(BundledEvaluation, GraphsFillTheColumnInEvenProportionsWithEveryAxisNumber) {
    R_TestTempDir dir;
    R_A_SetupFile settings(kContent + "/pelam2002.ini");
    R_A_CGIParameters params;
    int shown = 0;
    for (int sex = 0; sex < 2; ++sex) {
        // The last visit at 1, 3, 8 and 15 years: each graph's ranges in turn.
        for (int lastDay : {365, 1100, 2922, 5479}) {
            auto c = child(0, sex);
            c->setAnamnesticValue("MOTHER_HEIGHT", R_Number(165));
            c->setAnamnesticValue("FATHER_HEIGHT", R_Number(178));
            for (int step = 0; step <= 4; ++step) {
                int day = lastDay * step / 4;
                double age = day / 365.25;
                visit(*c, day, {{"HEIGHT", 50 + 60 * age / (age + 2) + 4 * age}, {"WEIGHT", 3.5 + 2.6 * age},
                                {"HEAD_CIRC", 35 + 14 * age / (age + 1)}});
            }
            pagetest::RecordingOutput sink;
            MeasuringHtml html(settings, sink, params);
            html.setGraphLocation(dir.path() + "/", "/_tmp/");
            const R_SuperText& text = *R_SuperText::of(kb[0]->getText(kb[0]->findText("GROWTH_GRAPHS")));
            text.Render(*kb[0], *c, R_Number(lastDay / 365.25), html, 0, &sink);
            for (const MeasuringHtml::Picture& p : html.pictures) {
                SCOPED_TRACE(std::to_string(sex) + " " + std::to_string(lastDay) + " " + p.caption);
                ++shown;
                EXPECT_GE(p.width, 840);
                EXPECT_LE(p.width, 900);
                EXPECT_GE(p.height * 2, p.width) << p.height;
                EXPECT_LE(p.height * 5, p.width * 4) << p.height;
                EXPECT_EQ(p.numbers, p.ticks);
                // Neighbouring x-axis numbers stand at least 4 pixels apart.
                std::vector<std::pair<int, int>> x = p.xNumbers;
                std::sort(x.begin(), x.end());
                for (size_t i = 1; i < x.size(); ++i) EXPECT_GE(x[i].first - x[i - 1].second, 4) << i;
            }
        }
    }
    EXPECT_EQ(shown, 2 * 4 * 4);
}
