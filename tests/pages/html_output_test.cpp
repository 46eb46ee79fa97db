// The HTML output device: every operation into a recording page sink with
// the built-in fragments and their placeholders, fragments overridden by the
// settings, running text with caret superscripts and the output filter, the
// graph metrics with the request's graph width, and picture names.
#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <set>
#include <string>

#include "advisor_fixture.h"
#include "r_a_bitmapcanvas.h"
#include "r_a_bitmapfont.h"
#include "r_a_htmloutput.h"
#include "r_testfaultyfilesystem.h"

namespace {
using pagetest::RecordingOutput;

class HtmlOutput : public ::testing::Test {
protected:
    // A fresh sink, parameters of the query and the device over them.
    R_A_HTMLOutput& device(const std::string& query = "", const std::string& graphs = "/tmp/pictures/") {
        // Prefixing "/htm?" gives every device the page /htm, which internal anchors then use.
        params.parse("/htm?" + query, "ctx");
        out = RecordingOutput();
        html = std::make_unique<R_A_HTMLOutput>(settings, out, params);
        // Paths go under the first prefix and URLs under the second, and the two share the part
        // after them.
        html->setGraphLocation(graphs, "/_tmp/");
        html->setImageUrlBase("/_kb/");
        return *html;
    }

    R_A_SetupFile settings;
    R_A_CGIParameters params;
    RecordingOutput out;
    std::unique_ptr<R_A_HTMLOutput> html;
};
}  // namespace

TEST_F(HtmlOutput, FragmentCodesAreThoseOfTheSettingsFile) {
    // Each fragment's key must resolve in the settings file to the same code that the device uses.
    for (int i = 0; i < R_A_HTMLOutput::kFragmentCount; ++i) {
        const auto& f = R_A_HTMLOutput::kFragments[i];
        EXPECT_EQ(R_A_SetupFile::findStringKey(f.key), f.code) << f.key;
    }
}

// An empty expected page means the default fragment is empty. Text is HTML-escaped, including '&',
// both quote kinds, '<' and '>'. Internal anchors are built from the request's link with _t_id and
// '&' written as &amp;, an empty cell gives &nbsp;, and header level 2 writes nothing.
TEST_F(HtmlOutput, EveryOperationWritesItsFragment) {
    using Op = std::function<void(R_A_HTMLOutput&)>;
    struct Case {
        const char* id;
        Op op;
        std::string page;
    } cases[] = {
        {"document-begin", [](auto& h) { h.DocumentBegin(); }, ""},
        {"document-end", [](auto& h) { h.DocumentEnd(); }, ""},
        {"block-begin", [](auto& h) { h.BlockBegin(4); }, ""},
        {"block-end", [](auto& h) { h.BlockEnd(); }, ""},
        {"paragraph-begin", [](auto& h) { h.ParagraphBegin(); }, "<p>"},
        {"paragraph-end", [](auto& h) { h.ParagraphEnd(); }, "</p>"},
        {"text-char", [](auto& h) { h.TextChar(1, 'x'); }, "x"},
        {"bold-on", [](auto& h) { h.FontSwitch(0); }, "<b>"},
        {"normal-on", [](auto& h) { h.FontSwitch(1); }, ""},
        {"italics-on", [](auto& h) { h.FontSwitch(2); }, "<i>"},
        {"bold-off", [](auto& h) { h.FontSwitch(3); }, "</b>"},
        {"normal-off", [](auto& h) { h.FontSwitch(4); }, ""},
        {"italics-off", [](auto& h) { h.FontSwitch(5); }, "</i>"},
        {"font-unknown", [](auto& h) { h.FontSwitch(6); }, ""},
        {"anchor-internal", [](auto& h) { h.Anchor("T1", true); }, "<a href=\"/htm?_t_id=T1&amp;\">(*)</a>"},
        {"anchor-external", [](auto& h) { h.Anchor("http://x/?a=1&b=2", false); },
         "<a href=\"http://x/?a=1&amp;b=2\">[*]</a>"},
        {"numeric-result", [](auto& h) { h.NumericResult("<0.1"); }, "<font color=red>&lt;0.1</font>"},
        {"header", [](auto& h) { h.Header(0, "A & B"); }, "<h1>A &amp; B</h1>"},
        {"subheader", [](auto& h) { h.Header(1, "\"q\" 'a'"); }, "<h2>&quot;q&quot; &#39;a&#39;</h2>"},
        {"header-level-2", [](auto& h) { h.Header(2, "x"); }, ""},
        {"hrule", [](auto& h) { h.HRule(); }, "<hr />"},
        {"table-begin", [](auto& h) { h.TableBegin(2, 3, 1); }, "<center><table border=\"1\">"},
        {"table-begin-inverted", [](auto& h) { h.TableBegin(2, 3, 0); }, "<table border=\"1\">"},
        {"table-end", [](auto& h) { h.TableEnd(1); }, "</table></center>"},
        {"table-end-inverted", [](auto& h) { h.TableEnd(0); }, "</table>"},
        {"header-row-begin", [](auto& h) { h.RowBegin(0, 1); }, "<tr>"},
        {"row-begin", [](auto& h) { h.RowBegin(1, 1); }, "<tr>"},
        {"header-row-end", [](auto& h) { h.RowEnd(0, 1); }, "</tr>"},
        {"row-end", [](auto& h) { h.RowEnd(1, 0); }, "</tr>"},
        {"header-cell-begin", [](auto& h) { h.CellBegin(0, 2, 1); }, "<th>"},
        {"inverted-header-column-begin", [](auto& h) { h.CellBegin(1, 0, 0); }, "<td bgcolor=gray>"},
        {"cell-begin", [](auto& h) { h.CellBegin(1, 1, 1); }, "<td>"},
        {"header-cell-end", [](auto& h) { h.CellEnd(0, 2, 1); }, "</th>"},
        {"inverted-header-column-end", [](auto& h) { h.CellEnd(3, 0, 0); }, "</td>"},
        {"cell-end", [](auto& h) { h.CellEnd(1, 1, 0); }, "</td>"},
        {"separator-inverted", [](auto& h) { h.SeparatorCell(0, 1, 0); }, "<td height=2></td>"},
        {"separator-header", [](auto& h) { h.SeparatorCell(0, 1, 1); }, "<th>&nbsp;</th>"},
        {"separator", [](auto& h) { h.SeparatorCell(2, 1, 1); }, "<td>&nbsp;</td>"},
        {"inverted-between", [](auto& h) { h.InvertedBetween(); }, "<p>&nbsp;</p>"},
        {"cell-data", [](auto& h) { h.CellData(1, 1, "12.5 <b>"); }, "12.5 &lt;b&gt;"},
        {"cell-data-empty", [](auto& h) { h.CellData(1, 1, ""); }, "&nbsp;"},
        {"image", [](auto& h) { h.Image("growth\"x"); },
         "<center><img src=\"/_kb/growth&quot;x\"></img></center>"},
        {"picture-unknown-format-writes-nothing",
         [](auto& h) {
             h.PictureBegin(0, "c", 10, 10);
             h.Marker(1, 1, 0, false);
             h.PictureEnd(0, "c");
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Set before each device is built, so every case sees the same setting.
        settings.setString(2, "none");
        c.op(device());
        EXPECT_EQ(out.page, c.page);
        // None of the operations may report an error.
        EXPECT_TRUE(out.errors.empty());
    }
}

TEST_F(HtmlOutput, ValueOperationsReadTheirSettings) {
    R_A_HTMLOutput& h = device();
    EXPECT_EQ(h.InvertedColumnCount(), 6);
    EXPECT_TRUE(h.GraphInSD());
    EXPECT_STREQ(h.DateFormat(), "%d.%m.%Y");
    EXPECT_STREQ(h.SDAppend(0), "");
    // Text in the regular face, captions (kind 3) in bold.
    using F = R_A_BitmapFont;
    EXPECT_EQ(h.TextHeight(0), F::face(F::kRegular).height());
    EXPECT_EQ(h.TextWidth(0, "abc"), F::face(F::kRegular).width("abc"));
    EXPECT_EQ(h.TextWidth(3, "abc"), F::face(F::kBold).width("abc"));
    EXPECT_GT(h.TextWidth(3, "abc"), h.TextWidth(0, "abc"));
    // Default horizontal metrics. Index 0 is the graph width (see the next test), and index 1
    // follows graph-x-indent.
    const int horizontal[] = {512, 10, 8, 16, 3, 6, 8, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(h.HorizontalMetric(k), horizontal[k]) << k;
    const int vertical[] = {8, 2, 6, 3, 0};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(h.VerticalMetric(k), vertical[k]) << k;

    // Changed settings only show on the device built afterwards, which is why device() is called
    // again.
    settings.set("graph-in-sd", "0");
    settings.set("table-inverted-column-count", "4");
    settings.set("graph-bitmap-text-double", "1");
    settings.set("graph-x-indent", "33");
    settings.set("date-format", "%Y-%m-%d");
    R_A_HTMLOutput& changed = device();
    EXPECT_FALSE(changed.GraphInSD());
    EXPECT_EQ(changed.InvertedColumnCount(), 4);
    // Big text: the large faces.
    EXPECT_EQ(changed.TextHeight(0), F::face(F::kLargeRegular).height());
    EXPECT_EQ(changed.TextWidth(3, "abc"), F::face(F::kLargeBold).width("abc"));
    EXPECT_EQ(changed.HorizontalMetric(1), 33);
    EXPECT_STREQ(changed.DateFormat(), "%Y-%m-%d");
}

TEST_F(HtmlOutput, GraphWidthFromTheRequestOnlyWithinItsRange) {
    struct Case {
        const char* query;
        int width;
    } cases[] = {{"", 512},         {"_graph_width=150", 512}, {"_graph_width=199", 512},
                 {"_graph_width=200", 200}, {"_graph_width=1000", 1000}, {"_graph_width=1001", 512},
                 {"_graph_width=abc", 512}, {"_graph_width=640", 640}};
    for (const auto& c : cases) EXPECT_EQ(device(c.query).HorizontalMetric(0), c.width) << c.query;
}

TEST_F(HtmlOutput, FragmentsFromTheSettingsReplaceTheDefaults) {
    settings.set("html-paragraph-begin", "<p class=\"x\">");
    // Traced output: @1 takes the escaped value "v&lt;", @2 gives nothing, @3 leaves 3, "@@" gives
    // one '@' and a trailing lone '@' is dropped.
    settings.set("html-numeric-result", "@1-@2-@3 @@ end@");
    R_A_HTMLOutput& h = device();
    h.ParagraphBegin();
    h.TextChar(0, 'a');
    h.ParagraphEnd();
    h.ParagraphBegin();
    h.NumericResult("v<");
    // The paragraph end keeps its default fragment because only the begin fragment was overridden.
    EXPECT_EQ(out.page, "<p class=\"x\">a</p><p class=\"x\">v&lt;--3 @ end");
}

TEST_F(HtmlOutput, CaretBeforeADigitIsASuperscriptInRunningTextOnly) {
    struct Case {
        const char* text;
        // A caret is held until the next character. Before a digit it opens <sup> around that
        // digit, a second caret writes one caret, and any other character writes the caret back
        // before itself (which is then escaped).
        const char* page;
    } cases[] = {
        {"E=mc^2", "E=mc<sup>2</sup>"},
        {"a^^b", "a^b"},
        {"a^b", "a^b"},
        {"^<", "^&lt;"},
        {"x^", "x^</p>"},  // a caret left pending is written before the next fragment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        R_A_HTMLOutput& h = device();
        for (const char* p = c.text; *p; ++p) h.TextChar(0, *p);
        // Only the "x^" case ends a paragraph, to show a pending caret written before the
        // fragment.
        if (std::string(c.text) == "x^") h.ParagraphEnd();
        EXPECT_EQ(out.page, c.page);
    }
}

TEST_F(HtmlOutput, NoCaretSurvivesIntoAnotherDocumentOrALink) {
    R_A_HTMLOutput& h = device("_p_id=@0");
    h.DocumentBegin();
    h.TextChar(0, '^');
    h.DocumentEnd();
    h.DocumentBegin();
    h.TextChar(0, '2');
    h.Anchor("T", true);
    // DocumentEnd writes the pending caret, so the '2' in the next document stays plain; an anchor
    // then follows the text directly.
    EXPECT_EQ(out.page, "^2<a href=\"/htm?_p_id=@0&amp;_t_id=T&amp;\">(*)</a>");
    // A second object starts clean whatever the first left.
    R_A_HTMLOutput& first = device();
    first.TextChar(0, '^');
    RecordingOutput other;
    // A separate device on its own sink shares no caret state with the first one.
    R_A_HTMLOutput second(settings, other, params);
    second.TextChar(0, '2');
    EXPECT_EQ(other.page, "2");
}

TEST_F(HtmlOutput, PictureFormatIsReadWithoutLetterCase) {
    settings.set("graph-extension", "BMP");
    // The extension is lowercased. With bmp, text is measured in the regular face; with wmf, the
    // measured width is 0.
    EXPECT_EQ(device().pictureFormat(), "bmp");
    EXPECT_EQ(html->TextWidth(0, "ab"), R_A_BitmapFont::face(R_A_BitmapFont::kRegular).width("ab"));
    settings.set("graph-extension", "wmf");
    EXPECT_EQ(device().TextWidth(0, "ab"), 0);
}

TEST_F(HtmlOutput, PictureNamesAreUniqueAcrossObjectsAndDocuments) {
    std::set<std::string> paths;
    for (int object = 0; object < 10; ++object) {
        R_A_HTMLOutput& h = device();
        for (int i = 0; i < 1000; ++i) {
            // Names stay distinct even though DocumentEnd restarts the counter, and across ten
            // devices; 10,000 distinct paths are expected.
            if (i == 500) h.DocumentEnd();  // the counter restarts, names stay unique
            std::string path, url;
            h.MakePictureName(path, url);
            // 14 and 6 are the lengths of the two prefixes set by device().
            EXPECT_EQ(path.substr(0, 14), "/tmp/pictures/");
            EXPECT_EQ(url.substr(0, 6), "/_tmp/");
            EXPECT_EQ(path.substr(14), url.substr(6));
            EXPECT_EQ(path.substr(path.size() - 4), ".bmp");
            paths.insert(path);
        }
    }
    EXPECT_EQ(paths.size(), 10000u);
}

TEST_F(HtmlOutput, ClipRectangleIsNormalised) {
    R_A_HTMLOutput& h = device();
    // Corners are swapped so that left ≤ right and top ≤ bottom.
    h.SetClip(30, 40, 10, 5);
    EXPECT_EQ(h.clip().left, 10);
    EXPECT_EQ(h.clip().right, 30);
    EXPECT_EQ(h.clip().top, 5);
    EXPECT_EQ(h.clip().bottom, 40);
    // PictureBegin resets the clip to the whole picture, whose last pixel is at width - 1 and
    // height - 1.
    h.PictureBegin(0, "c", 100, 50);
    EXPECT_EQ(h.clip().right, 99);
    EXPECT_EQ(h.clip().bottom, 49);
}

TEST_F(HtmlOutput, RasterPictureIsSavedRegisteredAndShown) {
    R_TestTempDir dir;
    // The extension case varies, but the PCX one is still recognised, per its header byte.
    for (const char* format : {"bmp", "PCX"}) {
        SCOPED_TRACE(format);
        settings.set("graph-extension", format);
        R_A_HTMLOutput& h = device("", dir.path() + "/");
        h.PictureBegin(0, "Vyska <cm>", 40, 30);
        ASSERT_NE(h.bitmap(), nullptr);
        h.FillRectangle(0, 0, 39, 29, 2, 0);
        EXPECT_EQ(h.bitmap()->pixel(39, 29), 14);
        // PictureEnd releases the canvas, writes the file, registers it as a temporary file and
        // writes the caption escaped in italics with the image.
        h.PictureEnd(0, "Vyska <cm>");
        EXPECT_EQ(h.bitmap(), nullptr);
        ASSERT_EQ(out.tempFiles.size(), 1u);
        const std::string& file = out.tempFiles[0];
        std::string name = file.substr(dir.path().size() + 1);
        EXPECT_EQ(out.page, "<center><p><i>Vyska &lt;cm&gt;</i><br><img src=\"/_tmp/" + name + "\"></img></p></center>");
        std::string bytes = readWholeFile(file);
        ASSERT_FALSE(bytes.empty());
        // BMP files start with 'B' and PCX files with 0x0A.
        EXPECT_EQ(bytes[0], std::string(format) == "bmp" ? 'B' : '\x0A');
        EXPECT_TRUE(out.errors.empty());
    }
}

TEST_F(HtmlOutput, PictureThatCannotBeSavedIsLoggedAndNotShown) {
    // The folder cannot be written, so the picture yields one kPictureNotSaved error and neither a
    // page fragment nor a temporary file.
    R_A_HTMLOutput& h = device("", "/nonexistent-folder/pictures/");
    h.PictureBegin(0, "c", 10, 10);
    h.PictureEnd(0, "c");
    EXPECT_EQ(out.page, "");
    EXPECT_TRUE(out.tempFiles.empty());
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0].first, R_A_Output::kPictureNotSaved);
    settings.set("graph-extension", "wmf");
    // device() resets the sink, so a count of one here is the metafile's own single error; no
    // image tag is written either.
    R_A_HTMLOutput& w = device("", "/nonexistent-folder/pictures/");
    w.PictureBegin(0, "c", 10, 10);
    w.Marker(5, 5, 0, false);
    w.PictureEnd(0, "c");
    EXPECT_EQ(out.page, "");
    EXPECT_EQ(out.errors.size(), 1u);
}

TEST_F(HtmlOutput, MetafileIsShownAtItsBeginAndRegisteredEvenWhenLeftOpen) {
    R_TestTempDir dir;
    settings.set("graph-extension", "wmf");
    R_A_HTMLOutput& h = device("", dir.path() + "/");
    // For a metafile the image tag is written at PictureBegin, but the file is registered only at
    // the end.
    h.PictureBegin(1, "A", 100, 80);
    ASSERT_NE(h.vector(), nullptr);
    EXPECT_EQ(out.page.rfind("<center><p><i>A</i><br><img src=\"/_tmp/", 0), 0u) << out.page;
    h.DrawText(10, 10, 0, 2, 0, "x");
    h.PictureEnd(1, "A");
    ASSERT_EQ(out.tempFiles.size(), 1u);
    EXPECT_GT(readWholeFile(out.tempFiles[0]).size(), 18u);

    RecordingOutput sink;
    {
        R_A_HTMLOutput left(settings, sink, params);
        left.setGraphLocation(dir.path() + "/", "/_tmp/");
        left.PictureBegin(1, "B", 50, 50);
    }
    ASSERT_EQ(sink.tempFiles.size(), 1u);
    EXPECT_GT(readWholeFile(sink.tempFiles[0]).size(), 18u);
}

// A metafile that could not be written whole is removed, not registered:
// its name would otherwise show the broken file on later pages.
TEST_F(HtmlOutput, MetafileNotCompletedIsNeitherKeptNorRegistered) {
    R_TestTempDir dir;
    settings.set("graph-extension", "wmf");
    r_test::FaultyFileSystem files;
    // Writes to .wmf files fail once the given limit is passed, and fifty lines of text push the
    // metafile past it.
    files.failWritesAfter(20, ".wmf");
    R_A_HTMLOutput& h = device("", dir.path() + "/");
    h.PictureBegin(1, "A", 100, 80);
    ASSERT_NE(h.vector(), nullptr);
    for (int i = 0; i < 50; ++i) h.DrawText(10, i, 0, 2, 0, "some text to fill the metafile");
    h.PictureEnd(1, "A");
    EXPECT_TRUE(out.tempFiles.empty());
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0].first, R_A_Output::kPictureNotSaved);
    // The partly written file is removed as well as left unregistered.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(HtmlOutput, RasterShapesFollowTheirGeometry) {
    R_A_HTMLOutput& h = device();
    h.PictureBegin(0, "", 60, 60);
    const R_A_BitmapCanvas& c = *h.bitmap();
    // A band with both ends at one x draws nothing.
    h.FillBand(20, 10, 30, 20, 15, 40, 0);
    for (int y = 0; y < 60; ++y) EXPECT_EQ(c.pixel(20, y), 0) << y;
    // A band from x 0 to 4 fills columns 0 to 3 between its edges, in entry 7
    // (a canvas line leaves out its end point).
    h.FillBand(4, 0, 8, 0, 0, 4, 1);
    EXPECT_EQ(c.pixel(0, 0), 7);
    EXPECT_EQ(c.pixel(0, 3), 7);
    EXPECT_EQ(c.pixel(0, 4), 0);
    EXPECT_EQ(c.pixel(3, 6), 7);
    EXPECT_EQ(c.pixel(3, 7), 0);
    EXPECT_EQ(c.pixel(4, 0), 0);
    // An error bar with both ends equal: a stroke 2w long centred on y2 (w = 6),
    // drawn from y2 + w towards y2 - w.
    h.ErrorBar(40, 30, 30, 1);
    // With w = 6 the stroke covers y 36 down to 25; y2 - w = 24 is the left-out end point, and 37
    // lies outside.
    EXPECT_EQ(c.pixel(40, 36), 10);
    EXPECT_EQ(c.pixel(40, 25), 10);
    EXPECT_EQ(c.pixel(40, 24), 0);
    EXPECT_EQ(c.pixel(40, 37), 0);
    // The tick lies at x 34, that is x - w.
    EXPECT_EQ(c.pixel(34, 30), 10);  // the tick
    // A frame with the flag 0 draws nothing; with 1 its sides in entry 1.
    h.FrameRectangle(50, 50, 55, 55, 0, 0);
    EXPECT_EQ(c.pixel(50, 50), 0);
    h.FrameRectangle(50, 50, 55, 55, 1, 0);
    EXPECT_EQ(c.pixel(50, 50), 1);
    EXPECT_EQ(c.pixel(55, 53), 1);
    // Text centred on x: its first pixel column starts half its width left.
    h.DrawText(30, 0, 0, 2, 8, "I");
    bool any = false;
    for (int x = 26; x < 34; ++x)
        for (int y = 0; y < 10; ++y) any = any || c.pixel(x, y) == 10;
    EXPECT_TRUE(any);
    h.PictureEnd(0, "");
}
