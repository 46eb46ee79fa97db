// Table and auxogram blocks rendered into pages by the HTML output with the
// bundled settings: the tables as a reader sees them (parsed from the HTML by
// the pages' checker), and the auxogram picture in the temporary folder,
// linked under the temporary route and decoded by netpbm's bmptopnm.
// The fixture texts are those of tests/data/pages/blocks_kb.xml.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "advisor_fixture.h"
#include "blocks_fixture.h"
#include "r_a_bitmapfont.h"
#include "r_a_cgiparameters.h"
#include "r_a_htmloutput.h"
#include "r_a_setupfile.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_supertext.h"
#include "r_supertextfactory.h"
#include "r_testclock.h"
#include "r_testtemp.h"

namespace {

const std::string kContent = PELAM_CONTENT_DIR;

// The standard output of a command.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    return out;
}

// A decoded picture: width, height and RGB bytes, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb;
    std::string at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        char text[16];
        std::snprintf(text, sizeof text, "%d,%d,%d", static_cast<unsigned char>(rgb[i]),
                      static_cast<unsigned char>(rgb[i + 1]), static_cast<unsigned char>(rgb[i + 2]));
        return text;
    }
};

// The picture file decoded by bmptopnm into a binary PPM.
Picture decode(const std::string& path) {
    Picture p;
    std::string ppm = run("bmptopnm '" + path + "' 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) return Picture();
    p.rgb = ppm.substr(static_cast<size_t>(in.tellg()));
    if (p.rgb.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3) return Picture();
    return p;
}

const char* const kWhite = "255,255,255";
const char* const kBlack = "0,0,0";
const char* const kRed = "255,0,0";
const char* const kBarBlue = "70,130,180";  // steelblue
const char* const kBarRed = "255,69,0";     // orangered

}  // namespace

class TextBlocksPage : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<R_A_SetupFile>(kContent + "/pelam2002.ini");
        // Pictures 512 pixels wide, whatever width the bundled settings give.
        params.parse("/htm?_page=child&_graph_width=512", "ctx");
        // A boy seen at 1 to 4 years: no weight at 2 years (when his height
        // is the median), a very light 3-year-old.
        child = blocktest::boy({61, 66, 77, 85}, {10, -1, 6, 16}, {1});
    }

    // The text rendered for the child into a whole page, written to a file
    // whose path is returned.
    std::string page(const char* id) {
        pagetest::RecordingOutput sink;
        {
            R_A_HTMLOutput html(*settings, sink, params);
            html.setGraphLocation(dir.path() + "/", "/_tmp/");
            const R_SuperText* text = R_SuperText::of(kb.getText(kb.findText(id)));
            EXPECT_NE(text, nullptr);
            if (text) text->Render(kb, *child, R_Number(5.0), html, 0, &sink);
        }
        html_ = sink.page;
        std::string path = dir.file(std::string(id) + ".htm");
        writeWholeFile(path, "<!DOCTYPE html><html><head><meta charset=\"windows-1250\"></head><body>" + sink.page +
                                 "</body></html>");
        return path;
    }

    r_test::FixedClock clock{1, 6, 2024};  // pagetest::today()
    R_TestTempDir dir;
    const R_File& kb = blocktest::kb();
    std::unique_ptr<R_A_SetupFile> settings;
    R_A_CGIParameters params;
    std::unique_ptr<R_Proband> child;
    std::string html_;
};

TEST_F(TextBlocksPage, TablesReadAsTheirCellsInBothLayouts) {
    std::string path = page("TABLES");
    std::string cells = run("python3 " + std::string(PELAM_PAGES_CHECKER) + " --cells " + path);
    // Weight SD at 1, 3 and 4 years: (10 - 5.7) / 0.85, (6 - 11.1) / 1.55,
    // (16 - 13.8) / 1.9. The inverted table shows only the records with a
    // weight, as its row selector says.
    EXPECT_EQ(cells,
              "table\n"
              "Date|Height||Weight SD|Weight P|Stage\n"
              "01.03.2001|61.0||5.06|>99.9|I\n"
              "01.03.2002|66.0||||\n"
              "01.03.2003|77.0||-3.29|<0.1|\n"
              "01.03.2004|85.0||1.16|88|\n"
              "table\n"
              "Date|01.03.2001|01.03.2003|01.03.2004\n"
              "|||\n"
              "Weight|10.0|6.0|16.0\n"
              "Weight less 3 SD|2.06|<-6.0|-1.84\n")
        << html_;
    // The cells pass the pages' output filter.
    EXPECT_NE(html_.find("<td>&lt;0.1</td>"), std::string::npos) << html_;
    EXPECT_NE(html_.find("<td>&lt;-6.0</td>"), std::string::npos) << html_;
}

TEST_F(TextBlocksPage, AuxogramIsAPictureOnTheTemporaryRoute) {
    page("AUXOGRAM");
    size_t src = html_.find("src=\"/_tmp/");
    ASSERT_NE(src, std::string::npos) << html_;
    size_t end = html_.find('"', src + 5);
    std::string name = html_.substr(src + 11, end - src - 11);
    ASSERT_EQ(name.size() > 4 ? name.substr(name.size() - 4) : "", ".bmp") << name;
    EXPECT_NE(html_.find("Height, weight and BMI"), std::string::npos);

    Picture p = decode(dir.file(name));
    // Three lines of text high with the bundled spacing of 6 round them,
    // between the dates above and the SD scale below, 512 wide.
    const R_A_BitmapFont& face = R_A_BitmapFont::face(R_A_BitmapFont::kRegular);
    const int text = face.height(), gap = 6, top = text + gap;
    ASSERT_EQ(p.width, 512);
    ASSERT_EQ(p.height, top + 3 * text + 4 * gap + gap + text + 2);
    // The names end left of the columns, the widest ("Body mass index") an
    // indent of 10 before the first one; four columns of equal width share
    // the rest, 6 apart, scale 5 SD (the highest score is 5.06).
    const int names = face.width("Body mass index"), first = names + 10;
    const int scale = (512 - first - 4 * 6) / 4, half = scale / 2;
    auto middle = [&](int c) { return first + c * (scale + 6) + half; };
    auto centre = [&](int line) { return top + (line + 1) * gap + line * text + text / 2; };
    int ink = 0;
    for (int x = 0; x < names; ++x)
        for (int y = centre(1) - text / 2; y < centre(1) + text / 2; ++y) ink += p.at(x, y) == kBlack;
    EXPECT_GT(ink, 30);  // "Weight" beside its bars
    // At 2 years the height is the median: its bar is the mark on the zero
    // line, with blank on both sides.
    int m1 = middle(1);
    EXPECT_TRUE(p.at(m1, centre(0)) == kBlack || p.at(m1, centre(0)) == kRed) << p.at(m1, centre(0));
    EXPECT_EQ(p.at(m1 - 1, centre(0)), kWhite);
    EXPECT_EQ(p.at(m1 + 1, centre(0)), kWhite);
    // At 4 years (85 - 82) / 3.6 = 0.83 SD: a bar in the colour of the normal
    // range ending in its black mark, then blank before its score.
    int m3 = middle(3), d = static_cast<int>(0.8333 / 5 * half);
    EXPECT_EQ(p.at(m3 + 3, centre(0)), kBarBlue);
    EXPECT_EQ(p.at(m3 + d, centre(0)), kBlack);
    EXPECT_EQ(p.at(m3 + d + 1, centre(0)), kWhite);
    // The weight at 1 year, 5.06 SD, beyond the normal range: in its colour.
    EXPECT_EQ(p.at(middle(0) + 3, centre(1)), kBarRed);
    // The column frame, black, and nothing drawn right of the last column.
    int right = first + 3 * (scale + 6) + scale;
    EXPECT_EQ(p.at(right - scale, top + gap), kBlack);
    EXPECT_EQ(p.at(right, top + gap), kBlack);
    for (int x = right + 1; x < 512; ++x) EXPECT_EQ(p.at(x, centre(1)), kWhite) << x;
}

TEST_F(TextBlocksPage, TextsWithEveryBlockKindRoundTripThroughBothFileForms) {
    // XML -> binary -> XML -> binary: both binary forms are the same bytes.
    ASSERT_TRUE(kb.WriteBinary(dir.file("first.dat")));
    R_File fromBinary(&R_SuperTextFactory::instance());
    ASSERT_TRUE(fromBinary.ReadBinary(dir.file("first.dat")));
    ASSERT_TRUE(fromBinary.WriteXML(dir.file("again.xml")));
    R_File fromXml(&R_SuperTextFactory::instance());
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(fromXml.LoadXML(dir.file("again.xml"), &reporter)) << reporter.getText();
    ASSERT_TRUE(fromXml.WriteBinary(dir.file("second.dat")));
    EXPECT_EQ(readWholeFile(dir.file("second.dat")), readWholeFile(dir.file("first.dat")));
    EXPECT_EQ(fromXml.getStatistics().getTextCount(), 3);
}
