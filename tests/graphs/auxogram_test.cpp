// The auxogram: its lines in both stored forms, the data it keeps for a
// child (lines within 6 SD, columns of the records with values, the SD
// scale), the layout geometry and fit, and the drawing calls, recorded
// through a recording output device. Expected SD scores are computed here
// from the straight reference lines of tests/data/graphs/auxogram_kb.xml.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "r_a_errorreporter.h"
#include "r_auxogramdata.h"
#include "r_auxogramlayout.h"
#include "r_auxogramline.h"
#include "r_auxogrampainter.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_date.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutputbuffer.h"
#include "drawing_recorder.h"
#include "r_testdata.h"

namespace {

// Height reference for boys: median 50 + 8a, SD 2 + 0.4a at age a.
double heightSd(double age, double h) { return (h - (50 + 8 * age)) / (2 + 0.4 * age); }

// The numbers of a recorded call after its name.
std::vector<int> numbersOf(const std::string& call) {
    std::istringstream in(call);
    std::string name;
    in >> name;
    std::vector<int> n;
    int v;
    while (in >> v) n.push_back(v);
    return n;
}

}  // namespace

class Auxogram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        file_ = new R_File();
        std::string path = testDataPath("graphs/auxogram_kb.xml");
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(file_->LoadXML(path, &reporter)) << reporter.getText();
    }
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }

    // A boy seen at 1, 2, 3 and 4 years; the visit at 2 years has no weight
    // and his height is then exactly the median; the visit at 3 years has no
    // date.
    void SetUp() override {
        child_ = std::make_unique<R_Proband>(*file_);
        child_->setSex(0);
        const double heights[] = {61, 66, 77, 85};
        const double weights[] = {10, -1, 13, 16};
        const R_Date dates[] = {R_Date(1, 3, 2001), R_Date(1, 3, 2002), R_Date(), R_Date(1, 3, 2004)};
        for (int i = 0; i < 4; ++i) {
            int r = child_->addRecord(R_Number(1.0 + i), dates[i]);
            ASSERT_EQ(r, i);
            child_->setFollowedValue(r, "HEIGHT", R_Number(heights[i]));
            if (weights[i] > 0) child_->setFollowedValue(r, "WEIGHT", R_Number(weights[i]));
        }
    }

    // A line made from the attributes of an auxogramline element.
    static std::unique_ptr<R_AuxogramLine> line(const std::string& var, const std::string& method) {
        R_XMLParameters params;
        std::string tag = "<auxogramline";
        if (!var.empty()) tag += " var=\"" + var + "\"";
        if (!method.empty()) tag += " method=\"" + method + "\"";
        params.pushElement(tag + "/>");
        return std::make_unique<R_AuxogramLine>(params, *file_);
    }

    // Data of the child with one line per (variable, method) pair.
    std::unique_ptr<R_AuxogramData> data(const std::vector<std::pair<std::string, std::string>>& lines,
                                         const R_Proband* proband = nullptr) {
        auto d = std::make_unique<R_AuxogramData>(static_cast<int>(lines.size()));
        for (const auto& [var, method] : lines) d->addLine(*line(var, method), *file_, proband ? *proband : *child_, R_Number(5.0));
        return d;
    }

    static R_File* file_;
    std::unique_ptr<R_Proband> child_;
};

R_File* Auxogram::file_ = nullptr;

TEST_F(Auxogram, LineIsOkOnlyWithAKnownVariableAndALoadedMethod) {
    struct Case {
        const char* id;
        const char* var;
        const char* method;
        bool ok;
    } cases[] = {
        {"both", "HEIGHT", "HEIGHT:SD", true},
        {"case-blind-id", "height", "HEIGHT:SD", true},
        {"no-var", "", "HEIGHT:SD", false},
        {"unknown-var", "SHOE", "HEIGHT:SD", false},
        {"no-method", "HEIGHT", "", false},
        {"bad-method", "HEIGHT", "HEIGHT:SD )", false},
        {"method-of-unknown-var", "HEIGHT", "SHOE:SD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto l = line(c.var, c.method);
        EXPECT_EQ(l->ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(l->getVarIndex(), 1);
        }
    }
}

TEST_F(Auxogram, LineWritesItsVariableIdentifierAndMethod) {
    char buffer[256];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    line("weight", "WEIGHT:SD")->writeXML(out, *file_);
    EXPECT_STREQ(buffer, " var=\"WEIGHT\" method=\"WEIGHT:SD\"");
}

TEST_F(Auxogram, LineRoundTripsThroughTheBinaryForm) {
    auto original = line("BMI", "BMI:SD");
    R_BufferOutputStream out;
    original->writeBinary(out);
    ASSERT_EQ(static_cast<unsigned char>(out.data()[0]), R_AuxogramLine::kRecordCode);

    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_AuxogramLine copy(in, ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy.getVarIndex(), 3);
    std::string method;
    copy.getEquation().ExpandFirst(method, file_->getStatistics());
    EXPECT_EQ(method, "BMI:SD");
    EXPECT_EQ(in.remaining(), 0);
}

TEST_F(Auxogram, DamagedBinaryLineClearsTheFlagAndStaysEmpty) {
    R_BufferOutputStream out;
    line("BMI", "BMI:SD")->writeBinary(out);
    std::string bytes = out.data();
    std::string wrongCode = bytes;
    wrongCode[0] = 'B';
    for (size_t n = 0; n <= bytes.size(); ++n) {
        const std::string& damaged = n < bytes.size() ? bytes.substr(0, n) : wrongCode;
        SCOPED_TRACE(n);
        R_BufferInputStream in(damaged.data(), damaged.size());
        bool ok = true;
        R_AuxogramLine l(in, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(l.ok());
    }
}

TEST_F(Auxogram, KeepsALineWithSomeValueWithin6Sd) {
    struct Case {
        const char* id;
        const char* var;
        const char* method;
        bool kept;
    } cases[] = {
        {"sd-list", "HEIGHT", "HEIGHT:SD", true},
        {"list-beyond-6", "HEIGHT", "HEIGHT:SD + 10", false},
        {"only-item-at-7", "HEIGHT", "HEIGHT:SD:LAST_DEFINED * 0 + 7", false},
        {"one-item-of-several-within", "HEIGHT", "HEIGHT:SD + (HEIGHT:SD:X > 1) * 10", true},
        {"scalar-within", "HEIGHT", "2", true},
        {"scalar-at-limit", "HEIGHT", "0 - 6", true},
        {"scalar-beyond", "HEIGHT", "6.5", false},
        {"undefined", "HEIGHT", "1 / 0", false},
        {"raw-centimetres", "HEIGHT", "HEIGHT", false},
        {"line-not-ok", "SHOE", "HEIGHT:SD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_AuxogramData d(1);
        EXPECT_EQ(d.addLine(*line(c.var, c.method), *file_, *child_, R_Number(5.0)), c.kept);
        EXPECT_EQ(d.getLineCount(), c.kept ? 1 : 0);
    }
}

TEST_F(Auxogram, ColumnsAreTheRecordsWithAValueHeadedByDateOrAge) {
    // No weight at the second visit: columns are records 0, 2 and 3.
    auto d = data({{"WEIGHT", "WEIGHT:SD"}});
    ASSERT_TRUE(d->collectColumns(*child_));
    ASSERT_TRUE(d->hasColumns());
    ASSERT_EQ(d->getColumnCount(), 3);
    DrawingRecorder out;
    EXPECT_EQ(d->getColumnHeader(*file_, *child_, out, 0), "1.3.2001");
    EXPECT_EQ(d->getColumnHeader(*file_, *child_, out, 1), "3.00");  // no date: the age
    out.dateFormat = "%D.%M.%Y";
    EXPECT_EQ(d->getColumnHeader(*file_, *child_, out, 2), "01.03.2004");
    EXPECT_EQ(d->getLineName(*file_, 0), "Weight");
}

TEST_F(Auxogram, CellsHoldTheSdScoreOfTheColumnsRecord) {
    auto d = data({{"WEIGHT", "WEIGHT:SD"}, {"HEIGHT", "HEIGHT:SD"}});
    ASSERT_TRUE(d->collectColumns(*child_));
    ASSERT_EQ(d->getColumnCount(), 4);  // height at every visit
    EXPECT_FALSE(d->isDefined(0, 1));   // no weight at 2 years
    ASSERT_TRUE(d->isDefined(1, 1));
    EXPECT_NEAR(d->getValue(1, 1), 0.0, 1e-12);
    EXPECT_NEAR(d->getValue(1, 3), heightSd(4, 85), 1e-9);
    EXPECT_NEAR(d->getValue(0, 0), (10 - (3 + 2.7)) / (0.5 + 0.35), 1e-9);
}

TEST_F(Auxogram, ScalarLinesGiveOneColumnWithoutHeader) {
    auto d = data({{"HEIGHT", "1.5"}, {"WEIGHT", "0 - 0.5"}});
    ASSERT_TRUE(d->collectColumns(*child_));
    EXPECT_FALSE(d->hasColumns());
    EXPECT_EQ(d->getColumnCount(), 1);
    DrawingRecorder out;
    EXPECT_EQ(d->getColumnHeader(*file_, *child_, out, 0), "");
    EXPECT_DOUBLE_EQ(d->getValue(0, 0), 1.5);
    EXPECT_DOUBLE_EQ(d->getValue(1, 0), -0.5);
}

TEST_F(Auxogram, NothingToDrawWithoutLinesRecordsOrValues) {
    R_Proband empty(*file_);
    empty.setSex(0);
    EXPECT_FALSE(data({})->collectColumns(*child_));
    EXPECT_FALSE(data({{"HEIGHT", "HEIGHT:SD"}})->collectColumns(empty));
    EXPECT_FALSE(data({{"HEIGHT", "2"}})->collectColumns(empty));
}

TEST_F(Auxogram, ColumnsLookOnlyAtItemsTheValuesHave) {
    // Values of a child with two visits, columns asked for a child with four:
    // records past the lists' items have no value and no column.
    R_Proband shorter(*file_);
    shorter.setSex(0);
    for (int i = 0; i < 2; ++i) {
        shorter.addRecord(R_Number(1.0 + i), R_Date());
        shorter.setFollowedValue(i, "HEIGHT", R_Number(70.0 + i));
    }
    auto d = data({{"HEIGHT", "HEIGHT:SD"}}, &shorter);
    ASSERT_TRUE(d->collectColumns(*child_));
    EXPECT_EQ(d->getColumnCount(), 2);
}

TEST_F(Auxogram, SdScaleCoversTheLargestScoreInWholeUnitsFrom1To5) {
    struct Case {
        const char* id;
        std::vector<const char*> values;
        int scale;
    } cases[] = {
        {"mixed", {"0.4", "0 - 2.2"}, 3},    {"within-half", {"0.5", "0 - 0.5"}, 1},
        {"zero", {"0"}, 1},                  {"whole", {"3"}, 3},
        {"capped", {"5.8"}, 5},              {"negative-only", {"0 - 4.1", "0 - 1"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::pair<std::string, std::string>> lines;
        for (const char* v : c.values) lines.push_back({"HEIGHT", v});
        auto d = data(lines);
        ASSERT_TRUE(d->collectColumns(*child_));
        EXPECT_EQ(d->getSDScale(), c.scale);
    }
}

TEST_F(Auxogram, LayoutPlacesLinesAndColumnsByTheMetrics) {
    auto d = data({{"HEIGHT", "HEIGHT:SD"}, {"WEIGHT", "WEIGHT:SD"}, {"BMI", "BMI:SD"}});
    ASSERT_TRUE(d->collectColumns(*child_));
    ASSERT_EQ(d->getColumnCount(), 4);
    DrawingRecorder out;
    R_AuxogramLayout layout(*d, out, *file_, *child_);
    // Gap 3, texts 10 high: line area 13 .. 13 + 3 * 10 + 4 * 3 = 55.
    EXPECT_EQ(layout.getHeight(), 55 + 3 + 10 + 2);
    EXPECT_EQ(layout.getWidth(), 512);
    EXPECT_EQ(layout.getLineCentre(0), 13 + 3 + 5);
    EXPECT_EQ(layout.getLineCentre(2), 13 + 9 + 20 + 5);
    EXPECT_EQ(layout.getUpperEdge(), 10);
    EXPECT_EQ(layout.getLowerEdge(), 58);
    // "Body mass index" (120 wide) ends where the names end; the columns
    // start an indent of 10 right of it and share 512 - 130 = 382.
    EXPECT_EQ(layout.getNameRight(), 120);
    int scale = (382 - 4 * 6) / 4;
    EXPECT_EQ(layout.getColumnScaleWidth(), scale);
    EXPECT_EQ(layout.getColumnLeft(0), 130);
    EXPECT_EQ(layout.getColumnLeft(2), 130 + 2 * (scale + 6));
    EXPECT_EQ(layout.getColumnRight(2), 130 + 2 * (scale + 6) + scale);
    EXPECT_TRUE(layout.fits());
}

TEST_F(Auxogram, LayoutFitsOnlyWhenScaleAndHeadersFitTheColumns) {
    struct Case {
        const char* id;
        int width;
        int separator;
        const char* dateFormat;
        bool fits;
        int scaleWidth;
    } cases[] = {
        // Columns share width - 48 ("Height") - 10, less 4 separators; the
        // columns take all of it however wide the picture.
        {"roomy", 1000, 6, "%d.%m.%Y", true, (1000 - 58 - 24) / 4},
        {"just", 4 * 80 + 24 + 58, 6, "%d.%m.%Y", true, 80},
        {"one-short", 4 * 80 + 24 + 58 - 1, 6, "%d.%m.%Y", false, 79},
        // Headers may also use half the separator: 90 pixels for 80 of scale.
        {"header-in-the-gap", 4 * 80 + 80 + 58, 20, "%D.%M.%Y.", true, 80},
        {"header-too-wide", 4 * 80 + 80 + 58, 20, "%D.%M.%Y..", false, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto d = data({{"HEIGHT", "HEIGHT:SD"}});
        ASSERT_TRUE(d->collectColumns(*child_));
        ASSERT_EQ(d->getColumnCount(), 4);
        DrawingRecorder out;
        out.horizontal[0] = c.width;
        out.horizontal[5] = c.separator;
        out.dateFormat = c.dateFormat;
        R_AuxogramLayout layout(*d, out, *file_, *child_);
        EXPECT_EQ(layout.fits(), c.fits);
        EXPECT_EQ(layout.getColumnScaleWidth(), c.scaleWidth);
    }
}

TEST_F(Auxogram, PainterDrawsScaleBarsAndZeroLines) {
    auto d = data({{"HEIGHT", "0.4"}, {"WEIGHT", "0 - 2.2"}});
    ASSERT_TRUE(d->collectColumns(*child_));
    DrawingRecorder out;
    R_AuxogramLayout layout(*d, out, *file_, *child_);
    ASSERT_TRUE(layout.fits());
    R_AuxogramPainter(layout, *d, out).draw(*file_, *child_, "Auxogram");

    int w = layout.getWidth(), h = layout.getHeight();
    int left = layout.getColumnLeft(0), right = layout.getColumnRight(0);
    int m = (left + right) / 2, half = (right - left) / 2;
    int lower = layout.getLowerEdge(), upper = layout.getUpperEdge();
    ASSERT_GE(out.calls.size(), 3u);
    EXPECT_EQ(out.calls.front(), "PictureBegin 1 " + std::to_string(w) + " " + std::to_string(h) + " \"Auxogram\"");
    EXPECT_EQ(out.calls[1], "FillRectangle 0 0 " + std::to_string(w - 1) + " " + std::to_string(h - 1) + " 0");
    EXPECT_EQ(out.calls.back(), "PictureEnd 1 \"Auxogram\"");

    // Scale 3: its ends and 0, each whole SD between them (the one column is
    // wide), and a fine line and a tick at each whole SD.
    auto has = [&](const std::string& call) { return std::count(out.calls.begin(), out.calls.end(), call) == 1; };
    auto text = [](int x, int y, int va, int ha, int kind, const std::string& t) {
        return "DrawText " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(va) + " " +
               std::to_string(ha) + " " + std::to_string(kind) + " \"" + t + "\"";
    };
    EXPECT_TRUE(has(text(left, h - 1, 1, 0, 0, "-3SD")));
    EXPECT_TRUE(has(text(right, h - 1, 1, 1, 0, "3SD")));
    EXPECT_TRUE(has(text(m, h - 1, 1, 2, 0, "0")));
    for (int i : {1, 2}) {
        for (int sd : {i, -i}) {
            int x = sd > 0 ? m + i * half / 3 : m - i * half / 3;
            SCOPED_TRACE(sd);
            EXPECT_TRUE(has(text(x, h - 1, 1, 2, 0, std::to_string(sd))));
            EXPECT_TRUE(has("RasterLine " + std::to_string(x) + " " + std::to_string(lower) + " " + std::to_string(x) +
                            " " + std::to_string(upper) + " 3"));
            EXPECT_TRUE(has("RasterLine " + std::to_string(x) + " " + std::to_string(lower - 2) + " " +
                            std::to_string(x) + " " + std::to_string(lower + 2) + " 0"));
        }
    }
    EXPECT_EQ(out.callsStartingWith("RasterLine").size(), 3u + 4u + 4u + 2u + 1u);

    // Bars from the middle to the score, 10 high at the middle and 2 at the
    // end: 0.4 SD within the normal range (kind 2), -2.2 SD beyond it (kind 3).
    std::vector<std::string> bands = out.callsStartingWith("FillBand");
    ASSERT_EQ(bands.size(), 2u);
    int c0 = layout.getLineCentre(0), c1 = layout.getLineCentre(1);
    int d0 = static_cast<int>(0.4 / 3 * half), d1 = static_cast<int>(-2.2 / 3 * half);
    EXPECT_EQ(numbersOf(bands[0]), (std::vector<int>{m, c0 - 5, c0 + 5, m + d0, c0 - 1, c0 + 1, 2}));
    EXPECT_EQ(numbersOf(bands[1]), (std::vector<int>{m, c1 - 5, c1 + 5, m + d1, c1 - 1, c1 + 1, 3}));
    // Each score beyond its bar's end, 3 pixels away; each name right-aligned
    // beside the bars.
    EXPECT_TRUE(has(text(m + d0 + 3, c0, 2, 0, 0, "0.40")));
    EXPECT_TRUE(has(text(m + d1 - 3, c1, 2, 1, 0, "-2.20")));
    EXPECT_TRUE(has(text(layout.getNameRight(), c1, 2, 1, 1, "Weight")));
    EXPECT_LT(layout.getNameRight(), left);

    // The 0-SD line is drawn over the bars, just before the picture ends.
    EXPECT_EQ(out.calls[out.calls.size() - 2], "RasterLine " + std::to_string(m) + " " + std::to_string(lower) + " " +
                                                   std::to_string(m) + " " + std::to_string(upper) + " 2");
}

// A score whose text has no room beyond its bar's end in the column is
// written on the other side of the 0-SD line; whole SDs whose numbers would
// overlap the scale's ends are left unnumbered.
TEST_F(Auxogram, ScoresAndScaleNumbersStayWithinTheirColumn) {
    auto d = data({{"HEIGHT", "2.9"}, {"WEIGHT", "0 - 2.9"}});
    ASSERT_TRUE(d->collectColumns(*child_));
    DrawingRecorder out;
    out.horizontal[0] = 58 + 100 + 6;  // one column 100 wide
    R_AuxogramLayout layout(*d, out, *file_, *child_);
    ASSERT_TRUE(layout.fits());
    R_AuxogramPainter(layout, *d, out).draw(*file_, *child_, "A");
    int left = layout.getColumnLeft(0), right = layout.getColumnRight(0), m = (left + right) / 2;
    int c0 = layout.getLineCentre(0), c1 = layout.getLineCentre(1);
    auto has = [&](const std::string& call) { return std::count(out.calls.begin(), out.calls.end(), call) == 1; };
    EXPECT_TRUE(has("DrawText " + std::to_string(m - 3) + " " + std::to_string(c0) + " 2 1 0 \"2.90\""));
    EXPECT_TRUE(has("DrawText " + std::to_string(m + 3) + " " + std::to_string(c1) + " 2 0 0 \"-2.90\""));
    // Scale 3 over 50 pixels a side, the column from 58 to 158: "-3SD" takes
    // 58..90 and "3SD" 134..158; "-2" (67..83) and "2" (133..149) overlap
    // them, and so does "-1" (84..100); only "1" (120..128) has room.
    std::vector<std::string> numbers;
    for (const std::string& call : out.callsStartingWith("DrawText"))
        if (numbersOf(call)[1] == layout.getHeight() - 1) numbers.push_back(call.substr(call.find('"')));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"\"-3SD\"", "\"0\"", "\"1\"", "\"3SD\""}));
}

// Scores beyond the scale, beyond +-6 SD among them, end at the edge of their
// own visit's column on either side; scores within the scale are not clamped.
TEST_F(Auxogram, BarsBeyondTheScaleStayInTheirOwnColumn) {
    // Height SD scores 1.25, 0, 0.9375 and 0.8333 at the four visits, times
    // 8, -8 and 3: up to +-10 SD; the scale is then 5.
    const double factors[] = {8, -8, 3};
    auto d = data({{"HEIGHT", "HEIGHT:SD * 8"}, {"WEIGHT", "HEIGHT:SD * -8"}, {"BMI", "HEIGHT:SD * 3"}});
    ASSERT_EQ(d->getLineCount(), 3);
    ASSERT_TRUE(d->collectColumns(*child_));
    ASSERT_EQ(d->getColumnCount(), 4);
    ASSERT_EQ(d->getSDScale(), 5);
    DrawingRecorder out;
    R_AuxogramLayout layout(*d, out, *file_, *child_);
    ASSERT_TRUE(layout.fits());
    R_AuxogramPainter(layout, *d, out).draw(*file_, *child_, "A");
    std::vector<std::string> bands = out.callsStartingWith("FillBand");
    ASSERT_EQ(bands.size(), 12u);
    for (int line = 0; line < 3; ++line) {
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(std::to_string(line) + " " + std::to_string(c));
            int end = numbersOf(bands[static_cast<size_t>(line * 4 + c)])[3];
            int left = layout.getColumnLeft(c), right = layout.getColumnRight(c);
            int middle = (left + right) / 2, half = (right - left) / 2;
            double score = factors[line] * heightSd(1.0 + c, std::vector<double>{61, 66, 77, 85}[c]);
            int expected = score > 5 ? middle + half : score < -5 ? middle - half : middle + int(score / 5 * half);
            EXPECT_EQ(end, expected);
            EXPECT_GE(end, left);
            EXPECT_LE(end, right);
        }
    }
}

TEST_F(Auxogram, ChildAtTheMedianIsDrawnOnTheZeroLine) {
    auto d = data({{"HEIGHT", "HEIGHT:SD"}});
    ASSERT_TRUE(d->collectColumns(*child_));
    DrawingRecorder out;
    R_AuxogramLayout layout(*d, out, *file_, *child_);
    R_AuxogramPainter(layout, *d, out).draw(*file_, *child_, "A");
    int m = (layout.getColumnLeft(1) + layout.getColumnRight(1)) / 2;
    int c = layout.getLineCentre(0);
    std::vector<std::string> ends = out.callsStartingWith("RasterLine " + std::to_string(m) + " " + std::to_string(c - 1));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(numbersOf(ends[0]), (std::vector<int>{m, c - 1, m, c + 1, 1}));
}
