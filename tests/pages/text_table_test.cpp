// Table blocks of knowledge texts: column definitions and their rules, the
// table's XML and binary forms, and the cells written for a fixture child in
// the normal and the inverted layout (through a recording output device).
// Expected SD scores are worked out by hand from the straight reference lines
// of tests/data/pages/blocks_kb.xml.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_integer.h"
#include "r_number.h"
#include "r_proband.h"
#include "r_string.h"
#include "r_tablecolumn.h"
#include "r_texttable.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutputbuffer.h"
#include "blocks_fixture.h"
#include "drawing_recorder.h"

namespace {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// The recorded tables: per table its rows, per row the CellData texts, "|"
// for a separator cell.
std::vector<Table> tablesOf(const DrawingRecorder& out) {
    // A TableBegin opens a new table, a RowBegin a row in the last table, and cells go into the
    // last row. The calls must therefore come in that order.
    std::vector<Table> tables;
    for (const std::string& call : out.calls) {
        if (call.rfind("TableBegin", 0) == 0) tables.emplace_back();
        if (call.rfind("RowBegin", 0) == 0) tables.back().emplace_back();
        if (call.rfind("SeparatorCell", 0) == 0) tables.back().back().push_back("|");
        if (call.rfind("CellData", 0) == 0) {
            // Keeps the text after the first quote and drops the final character, the closing
            // quote, so a call ending in "61.0" with its quotes yields 61.0.
            size_t q = call.find('"');
            tables.back().back().push_back(call.substr(q + 1, call.size() - q - 2));
        }
    }
    return tables;
}

// The row numbers handed to RowBegin.
std::vector<int> rowNumbers(const DrawingRecorder& out) {
    std::vector<int> rows;
    for (const std::string& call : out.calls)
        if (call.rfind("RowBegin", 0) == 0) rows.push_back(std::stoi(call.substr(9)));
    return rows;
}

// One column of each type, plus an expression column. "Less 3" is the SD minus 3: 5.06 gives 2.06,
// 1.16 gives -1.84, and -3.29 gives -6.29, shown as "<-6.0".
const char* const kColumns =
    "<column type=\"date\" header=\"Date\" format=\"%D.%M.%Y\"/>"
    "<column type=\"values\" header=\"Height\" method=\"HEIGHT\" precision=\"0.1\"/>"
    "<column type=\"separator\"/>"
    "<column type=\"values\" header=\"Weight SD\" method=\"WEIGHT:SD\" precision=\"sd\"/>"
    "<column type=\"values\" header=\"Weight P\" method=\"WEIGHT:P\" precision=\"percentiles\"/>"
    "<column type=\"list\" header=\"Stage\" method=\"STAGE\" format=\"STAGE\"/>"
    "<column type=\"values\" header=\"Less 3\" method=\"WEIGHT:SD - 3\" precision=\"sd\"/>";

}  // namespace

class TextTable : public ::testing::Test {
protected:
    // A boy seen at 1 to 4 years: no weight at 2 years, a very light 3-year-old,
    // stage I at 1 year and II at 4 years.
    void SetUp() override { child_ = blocktest::boy({61, 66, 77, 85}, {10, -1, 6, 16}, {1, -1, -1, 2}); }

    // A table loaded from its element's attributes (mode) and content.
    std::unique_ptr<R_TextTable> table(const std::string& content, const char* mode = nullptr,
                                       R_A_ErrorReporter* reporter = nullptr) {
        auto t = std::make_unique<R_TextTable>();
        R_XMLParameters params;
        // The mode, if any, becomes an attribute of a synthetic table element. Attributes are read
        // before the body is parsed.
        params.pushElement(mode ? std::string("<table mode=\"") + mode + "\">" : std::string("<table>"));
        t->readAttributes(params, *file_);
        R_A_ErrorReporter own;
        // Without a caller's reporter the messages go to a local one and are dropped.
        t->parseBody(content, *file_, reporter ? reporter : &own);
        return t;
    }

    // Returns LoadXML's verdict for one column element carrying the given attributes.
    bool columnValid(const std::string& attributes) {
        R_XMLParameters params;
        params.pushElement("<column " + attributes + "/>");
        R_TableColumn c;
        return c.LoadXML(params, *file_);
    }

    std::vector<Table> rendered(const R_TextTable& t, const R_Proband& p, DrawingRecorder& out) {
        // Every table is rendered at age 5, and the tables are read back from the recorder.
        t.render(*file_, p, R_Number(5.0), out);
        return tablesOf(out);
    }

    const R_File* file_ = &blocktest::kb();
    std::unique_ptr<R_Proband> child_;
};

// The cases show these rules. A date needs a format of at most 31 characters and takes no method
// or precision. A values column takes no format and needs a precision below 10 and above 0, with a
// comma also read as a decimal point. A list needs a format and takes no precision. The type name
// is case-sensitive.
TEST_F(TextTable, ColumnAttributesMustSuitTheirType) {
    struct Case {
        const char* id;
        const char* attributes;
        bool valid;
    } cases[] = {
        {"date", "type=\"date\" format=\"%d.%m.%Y\"", true},
        {"date-no-format", "type=\"date\"", false},
        {"date-format-31", "type=\"date\" format=\"1234567890123456789012345678901\"", true},
        {"date-format-32", "type=\"date\" format=\"12345678901234567890123456789012\"", false},
        {"date-with-method", "type=\"date\" format=\"%Y\" method=\"HEIGHT\"", false},
        {"date-with-precision", "type=\"date\" format=\"%Y\" precision=\"sd\"", false},
        {"separator-anything", "type=\"separator\" method=\"HEIGHT\" precision=\"7\" format=\"x\"", true},
        {"values", "type=\"values\" method=\"HEIGHT\" precision=\"0.1\"", true},
        {"values-tiny-precision", "type=\"values\" method=\"HEIGHT\" precision=\"1e-6\"", true},
        {"values-comma", "type=\"values\" method=\"HEIGHT\" precision=\"0,5\"", true},
        {"values-precision-10", "type=\"values\" method=\"HEIGHT\" precision=\"10\"", false},
        {"values-precision-0", "type=\"values\" method=\"HEIGHT\" precision=\"0\"", false},
        {"values-no-precision", "type=\"values\" method=\"HEIGHT\"", false},
        {"values-sd", "type=\"values\" method=\"HEIGHT:SD\" precision=\"sd\"", true},
        {"values-percentiles", "type=\"values\" method=\"HEIGHT:P\" precision=\"percentiles\"", true},
        {"values-with-format", "type=\"values\" method=\"HEIGHT\" precision=\"1\" format=\"x\"", false},
        {"values-bad-method", "type=\"values\" method=\"SHOE\" precision=\"1\"", false},
        {"list", "type=\"list\" method=\"STAGE\" format=\"STAGE\"", true},
        {"list-with-precision", "type=\"list\" method=\"STAGE\" format=\"STAGE\" precision=\"1\"", false},
        {"list-no-format", "type=\"list\" method=\"STAGE\"", false},
        {"no-type", "method=\"HEIGHT\" precision=\"1\"", false},
        {"other-type", "type=\"Values\" method=\"HEIGHT\" precision=\"1\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(columnValid(c.attributes), c.valid);
    }
}

TEST_F(TextTable, TableLoadErrorsAreReported) {
    struct Case {
        const char* id;
        std::string content;
        const char* message;
    } cases[] = {
        {"no-column", "<select method=\"HEIGHT\"/>", "no table columns defined"},
        {"bad-column", "<column type=\"values\" method=\"HEIGHT\" precision=\"10\"/>", "wrong table column definition"},
        {"bad-selector", "<select method=\"HEIGHT )\"/><column type=\"separator\"/>", "wrong table row selector"},
        {"selector-without-method", "<select/><column type=\"separator\"/>", "wrong table row selector"},
        {"second-selector", "<select method=\"HEIGHT\"/><select method=\"WEIGHT\"/><column type=\"separator\"/>",
         "wrong table row selector"},
        {"second-after-bad", "<select method=\"HEIGHT )\"/><select method=\"WEIGHT\"/><column type=\"separator\"/>",
         "wrong table row selector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_A_ErrorReporter reporter;
        auto t = table(c.content, nullptr, &reporter);
        EXPECT_FALSE(t->isOk());
        EXPECT_NE(reporter.getText().find(c.message), std::string::npos) << reporter.getText();
    }
    R_A_ErrorReporter reporter;
    // After the failing cases, kColumns must load with no messages.
    EXPECT_TRUE(table(kColumns, nullptr, &reporter)->isOk()) << reporter.getText();
}

TEST_F(TextTable, NormalLayoutShowsOneRowPerRecord) {
    auto t = table(kColumns);
    ASSERT_TRUE(t->isOk());
    DrawingRecorder out;
    std::vector<Table> tables = rendered(*t, *child_, out);
    ASSERT_EQ(tables.size(), 1u);
    // The missing weight at 2 years empties every weight-based cell and the stage. Percentiles are
    // clamped to ">99.9" and "<0.1". SD scores have two decimals.
    Table expected = {
        {"Date", "Height", "|", "Weight SD", "Weight P", "Stage", "Less 3"},
        {"01.03.2001", "61.0", "|", "5.06", ">99.9", "I", "2.06"},
        {"01.03.2002", "66.0", "|", "", "", "", ""},
        {"01.03.2003", "77.0", "|", "-3.29", "<0.1", "", "<-6.0"},
        {"01.03.2004", "85.0", "|", "1.16", "88", "II", "-1.84"},
    };
    EXPECT_EQ(tables[0], expected);
    // Four records by seven columns; the last field is 1 in the normal layout and 0 in the
    // inverted one.
    EXPECT_EQ(out.calls.front(), "TableBegin 4 7 1");
    EXPECT_EQ(out.calls.back(), "TableEnd 1");
    // Row 0 is the header, and records 1 to 4 follow in order.
    EXPECT_EQ(rowNumbers(out), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(TextTable, InvertedLayoutShowsOneColumnPerRecord) {
    auto t = table(kColumns, "inverted");
    ASSERT_TRUE(t->isInverted());
    DrawingRecorder out;
    std::vector<Table> tables = rendered(*t, *child_, out);
    ASSERT_EQ(tables.size(), 1u);
    // Each column definition becomes a row, with its header in column 0 and one column per record.
    Table expected = {
        {"Date", "01.03.2001", "01.03.2002", "01.03.2003", "01.03.2004"},
        {"Height", "61.0", "66.0", "77.0", "85.0"},
        {"|", "|", "|", "|", "|"},
        {"Weight SD", "5.06", "", "-3.29", "1.16"},
        {"Weight P", ">99.9", "", "<0.1", "88"},
        {"Stage", "I", "", "", "II"},
        {"Less 3", "2.06", "", "<-6.0", "-1.84"},
    };
    EXPECT_EQ(tables[0], expected);
    // Seven rows by five columns: the header column plus four records.
    EXPECT_EQ(out.calls.front(), "TableBegin 7 5 0");
    // The header column is column 0 of every row.
    EXPECT_EQ(out.callsStartingWith("CellBegin 3 0 0").size(), 1u);
}

TEST_F(TextTable, RowSelectorChoosesTheRecordsInBothLayouts) {
    auto six = blocktest::boy({60, 68, 76, 84, 92, 100});
    // The six records are at ages 1 to 6, so the selector keeps the third and sixth. The columns
    // have no header attribute, which leaves the header cells empty.
    std::string content = "<select method=\"(HEIGHT:AGE = 3) OR (HEIGHT:AGE = 6)\"/>"
                          "<column type=\"date\" format=\"%Y\"/><column type=\"values\" method=\"HEIGHT\" precision=\"1\"/>";
    DrawingRecorder normal;
    EXPECT_EQ(rendered(*table(content), *six, normal)[0], (Table{{"", ""}, {"2003", "76"}, {"2006", "100"}}));
    // Rows are numbered by record: records 2 and 5 give rows 3 and 6.
    EXPECT_EQ(rowNumbers(normal), (std::vector<int>{0, 3, 6}));

    DrawingRecorder inverted;
    EXPECT_EQ(rendered(*table(content, "inverted"), *six, inverted)[0], (Table{{"", "2003", "2006"}, {"", "76", "100"}}));
}

TEST_F(TextTable, NothingSelectedStillWritesTheHeaderAndAnEmptyLine) {
    auto none = blocktest::boy({});
    DrawingRecorder normal;
    // With no records the table still counts one row: the header plus an empty line of seven
    // cells, the separator included.
    std::vector<Table> n = rendered(*table(kColumns), *none, normal);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].size(), 2u);
    EXPECT_EQ(n[0][1], (Row{"", "", "|", "", "", "", ""}));
    EXPECT_EQ(normal.calls.front(), "TableBegin 1 7 1");

    DrawingRecorder inverted;
    std::vector<Table> i = rendered(*table(kColumns, "inverted"), *none, inverted);
    ASSERT_EQ(i.size(), 1u);
    EXPECT_EQ(i[0][0], (Row{"Date", ""}));
    EXPECT_EQ(i[0][2], (Row{"|", "|"}));

    // A selector that cannot be evaluated selects nothing.
    DrawingRecorder failing;
    std::string content = "<select method=\"HEIGHT:SD:NOW\"/><column type=\"date\" format=\"%Y\"/>";
    // The result is an empty header cell and one empty row.
    EXPECT_EQ(rendered(*table(content), *child_, failing)[0], (Table{{""}, {""}}));
}

TEST_F(TextTable, InvertedLayoutComesInChunksOfTheOutputsColumnCount) {
    auto many = blocktest::boy({60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72});
    auto t = table("<column type=\"values\" header=\"H\" method=\"HEIGHT\" precision=\"1\"/>", "inverted");
    DrawingRecorder out;
    std::vector<Table> tables = rendered(*t, *many, out);
    // 13 records split into chunks of 6, 6 and 1. Each chunk has a header column, so seven columns
    // are the most, and two InvertedBetween calls come between the three tables.
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0][0], (Row{"H", "60", "61", "62", "63", "64", "65"}));
    EXPECT_EQ(tables[1][0], (Row{"H", "66", "67", "68", "69", "70", "71"}));
    EXPECT_EQ(tables[2][0], (Row{"H", "72"}));
    EXPECT_EQ(out.callsStartingWith("InvertedBetween").size(), 2u);
    EXPECT_EQ(out.callsStartingWith("TableBegin"),
              (std::vector<std::string>{"TableBegin 1 7 0", "TableBegin 1 7 0", "TableBegin 1 2 0"}));

    // A count below 1 from the settings does not loop: one record per table.
    DrawingRecorder one;
    // With 0 every table holds a single record, giving 13 tables for 13 records.
    one.invertedColumns = 0;
    EXPECT_EQ(rendered(*t, *many, one).size(), 13u);
}

TEST_F(TextTable, RoundTripsThroughBothForms) {
    // The round trip adds a selector so that its equation is stored too, and keeps the inverted
    // mode.
    std::string content = std::string("<select method=\"HEIGHT:SD GT -2\"/>") + kColumns;
    auto original = table(content, "inverted");
    ASSERT_TRUE(original->isOk());
    R_BufferOutputStream first;
    original->writeBinary(first);

    R_TextTable copy;
    R_BufferInputStream in(first.data().data(), first.data().size());
    bool ok = true;
    copy.readBinary(in, ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(copy.isOk());
    // A remaining count of 0 means readBinary took exactly the bytes writeBinary wrote.
    EXPECT_EQ(in.remaining(), 0);
    R_BufferOutputStream second;
    copy.writeBinary(second);
    EXPECT_EQ(second.data(), first.data());

    // XML written back loads as the same table.
    char body[4096];
    R_XMLTextOutputBuffer xml(body, sizeof body);
    copy.writeBody(xml, *file_);
    char attributes[64];
    R_XMLTextOutputBuffer attr(attributes, sizeof attributes);
    copy.writeAttributes(attr, *file_);
    // The attribute text starts with a space, so it can follow the element name directly.
    EXPECT_STREQ(attributes, " mode=\"inverted\"");
    auto reloaded = table(body, "inverted");
    ASSERT_TRUE(reloaded->isOk()) << body;
    R_BufferOutputStream third;
    reloaded->writeBinary(third);
    // The XML body and the mode attribute together must rebuild the same bytes, and the reloaded
    // table must draw the same cells.
    EXPECT_EQ(third.data(), first.data()) << body;
    DrawingRecorder a, b;
    EXPECT_EQ(rendered(*original, *child_, a), rendered(*reloaded, *child_, b));
}

TEST_F(TextTable, DamagedBinaryFormFailsCleanly) {
    auto original = table(kColumns);
    R_BufferOutputStream out;
    original->writeBinary(out);
    const std::string bytes = out.data();
    // Each cut-short stream, including the empty one, must clear both ok and isOk.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        R_TextTable t;
        R_BufferInputStream in(bytes.data(), n);
        bool ok = true;
        t.readBinary(in, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(t.isOk());
    }
    // Counts: 0, negative, and more columns than the stream holds.
    for (int count : {0, -1, 7000, 0x7fffffff}) {
        SCOPED_TRACE(count);
        R_BufferOutputStream damaged;
        // The stored form starts with two 5-byte integers, the flags and the column count. These
        // are rewritten here, and substr(10) keeps the selector and columns unchanged.
        R_Integer(0).write(damaged);
        R_Integer(count).write(damaged);
        damaged.writeBlock(bytes.substr(10));
        R_TextTable t;
        R_BufferInputStream in(damaged.data().data(), damaged.data().size());
        bool ok = true;
        t.readBinary(in, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(t.isOk());
    }
    // A column that does not start with its code.
    std::string wrongCode = bytes;
    // The first byte equal to the record code is taken as the first column's code and replaced by
    // 'A'.
    size_t at = bytes.find(static_cast<char>(R_TableColumn::kRecordCode));
    ASSERT_NE(at, std::string::npos);
    wrongCode[at] = 'A';
    R_TextTable t;
    R_BufferInputStream in(wrongCode.data(), wrongCode.size());
    bool ok = true;
    t.readBinary(in, ok);
    EXPECT_FALSE(ok);
}

TEST_F(TextTable, ColumnsWithoutEquationFromTheBinaryFormShowEmptyCells) {
    // A values column whose stored equation is not defined, precision 0.
    R_BufferOutputStream out;
    R_Integer(0).write(out);  // flags
    R_Integer(1).write(out);  // one column
    R_Equation().WriteBinary(out);  // no selector
    out.putByte(R_TableColumn::kRecordCode);
    R_Integer(R_TableColumn::kTypeValues).write(out);
    R_String("V").write(out);
    R_Equation().WriteBinary(out);
    R_Number(0.0).write(out);
    R_TextTable t;
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    t.readBinary(in, ok);
    ASSERT_TRUE(ok);
    DrawingRecorder rec;
    // The result is the header "V" and one empty row.
    EXPECT_EQ(rendered(t, *child_, rec)[0], (Table{{"V"}, {""}}));
}
