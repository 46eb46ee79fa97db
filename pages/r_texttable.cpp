// R_TextTable (see r_texttable.h).
#include "r_texttable.h"

#include <algorithm>

#include "r_assert.h"
#include "r_calcresults.h"
#include "r_file.h"
#include "r_inputstream.h"
#include "r_outputinterface.h"
#include "r_outputstream.h"
#include "r_proband.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Element codes, in the order of the paths that the parse registers.
enum Code { kColumn, kSelect, kCodeCount };
constexpr int kXmlBufferSize = 8192;
// Smallest binary column: its code byte and the flags (type and int32).
constexpr long long kMinColumnBytes = 6;
// Layout modes of the output's table operations.
constexpr int kNormalMode = 1;
constexpr int kInvertedMode = 0;

// The value of an equation for the proband; undefined when it cannot be evaluated.
void evaluate(R_CalcValue& out, const R_Equation& equation, const R_File& file, const R_Proband& proband,
              const R_Number& age) {
    R_CalcResults results(equation);
    if (results.evaluate(file, proband, age, -1, 0)) out.copy(results.values());
}

// Item i of a list value, when the list has one.
const R_CalcItem* itemOf(const R_CalcValue& v, int i) { return i >= 0 && i < v.getN() ? &v.getItem(i) : nullptr; }
}  // namespace

const R_TableColumn& R_TextTable::getColumn(int index) const {
    R_REQUIRE(index >= 0 && index < getColumnCount(), "index >= 0 && index < columns");
    return *columns[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------
// XML form.

void R_TextTable::readAttributes(const R_XMLParameters& attributes, const R_File&) {
    flags.set(0);
    if (attributes.isParam("mode", "inverted")) flags.setBits(kInverted);
}

void R_TextTable::writeAttributes(R_XMLTextOutput& out, const R_File&) const {
    out.putAttribute("mode", isInverted() ? "inverted" : "normal");
}

void R_TextTable::parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) {
    R_REQUIRE(!loaded, "!columns");
    loaded = true;
    STATS = &file;
    R_XMLParser parser(kXmlBufferSize, reporter);
    columns.reserve(32);
    bool ok = parser.parseString(text, *this, {"column", "select"});
    if (ok && columns.empty()) {
        parser.error("no table columns defined");
        ok = false;
    }
    STATS = nullptr;
    setOk(ok);
}

const char* R_TextTable::process(int code, const std::string&, const R_XMLParameters& params) {
    switch (code) {
        case kColumn: {
            R_REQUIRE(loaded && STATS, "columns && STATS");
            auto column = std::make_unique<R_TableColumn>();
            bool valid = column->LoadXML(params, *STATS);
            columns.push_back(std::move(column));
            return valid ? nullptr : "wrong table column definition";
        }
        case kSelect: {
            // A table has one row selector, and an equation loads only once.
            if (selectorGiven) return "wrong table row selector";
            selectorGiven = true;
            const char* method = params.getParam("method");
            return method && selector.LoadText(method, STATS->getStatistics()) ? nullptr : "wrong table row selector";
        }
        default: return "unexpected code in table data";
    }
}

void R_TextTable::writeBody(R_XMLTextOutput& out, const R_File& file) const {
    if (selector.IsOk()) {
        std::string method;
        selector.ExpandFirst(method, file.getStatistics());
        out.openTag("select");
        out.putAttribute("method", method);
        out.endStandaloneTag();
    }
    for (const auto& column : columns) {
        out.openTag("column");
        column->WriteXML(out, file);
        out.endStandaloneTag();
    }
}

// ---------------------------------------------------------------------------
// Binary form.

void R_TextTable::readBinary(R_InputStream& in, bool& ok) {
    R_REQUIRE(!loaded, "!columns");
    loaded = true;
    flags.read(in, ok);
    R_Integer count;
    count.read(in, ok);
    if (ok && (count.get() <= 0 || in.cannotHold(kMinColumnBytes * count.get()))) {
        in.fail();
        ok = false;
    }
    if (ok) {
        selector.ReadBinary(in, ok);
        columns.reserve(static_cast<size_t>(count.get()));
    }
    while (ok && getColumnCount() < count.get()) {
        auto column = std::make_unique<R_TableColumn>();
        column->readBinary(in, ok);
        if (ok) columns.push_back(std::move(column));
    }
    setOk(ok);
}

void R_TextTable::writeBinary(R_OutputStream& out) const {
    flags.write(out);
    R_Integer(getColumnCount()).write(out);
    if (columns.empty()) return;
    selector.WriteBinary(out);
    for (const auto& column : columns) column->writeBinary(out);
}

// ---------------------------------------------------------------------------
// Rendering.

// The selection: with a row selector, the records whose item has a defined
// non-zero y; without one, the records for which some computed column has an
// item with a defined y. Items past the proband's records are ignored.
void R_TextTable::compute(Rendering& r, const R_File& file, const R_Proband& proband, const R_Number& age) const {
    r.values.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c]->isComputed()) evaluate(r.values[c], *columns[c], file, proband, age);

    int n = proband.getRecordCount();
    std::vector<char> selected(static_cast<size_t>(std::max(n, 0)), 0);
    if (selector.IsOk()) {
        R_CalcValue s;
        evaluate(s, selector, file, proband, age);
        for (int i = 0; i < std::min(n, s.getN()); ++i)
            selected[static_cast<size_t>(i)] = s.getItem(i).y.isDefinedNonZero();
    } else {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!columns[c]->isComputed()) continue;
            for (int i = 0; i < std::min(n, r.values[c].getN()); ++i)
                if (r.values[c].getItem(i).y.isDefined()) selected[static_cast<size_t>(i)] = 1;
        }
    }
    for (int i = 0; i < n; ++i)
        if (selected[static_cast<size_t>(i)]) r.shown.push_back(i);
}

bool R_TextTable::render(const R_File& file, const R_Proband& proband, const R_Number& age,
                         R_OutputInterface& output) const {
    if (columns.empty()) return false;
    Rendering r;
    compute(r, file, proband, age);
    if (isInverted()) {
        writeInverted(output, r, file, proband);
    } else {
        writeNormal(output, r, file, proband);
    }
    return true;
}

// Values show the y cell and lists the item text of the y cell: y is the
// value every method computes (a list variable's own values are in y; its
// SD and percentile methods move them to x, and their y is the score).
void R_TextTable::writeCell(R_OutputInterface& out, const Rendering& r, const R_File& file,
                            const R_Proband& proband, int column, int record, int row, int col, int mode) const {
    const R_TableColumn& c = *columns[static_cast<size_t>(column)];
    std::string text;
    const R_CalcItem* item = itemOf(r.values[static_cast<size_t>(column)], record);
    switch (c.getKind()) {
        case R_TableColumn::kSeparatorKind: out.SeparatorCell(row, col, mode); return;
        case R_TableColumn::kDateKind: text = c.formatDate(proband.getRecordDate(record)); break;
        case R_TableColumn::kValuesKind:
            if (item) text = c.formatValue(item->y);
            break;
        case R_TableColumn::kListKind:
            if (item) text = c.formatList(item->y, file);
            break;
    }
    out.CellBegin(row, col, mode);
    out.CellData(row, col, text.c_str());
    out.CellEnd(row, col, mode);
}

void R_TextTable::writeHeaderCell(R_OutputInterface& out, int column, int row, int col, int mode) const {
    const R_TableColumn& c = *columns[static_cast<size_t>(column)];
    if (c.getKind() == R_TableColumn::kSeparatorKind) {
        out.SeparatorCell(row, col, mode);
        return;
    }
    out.CellBegin(row, col, mode);
    out.CellData(row, col, c.getHeader().c_str());
    out.CellEnd(row, col, mode);
}

void R_TextTable::writeEmptyCell(R_OutputInterface& out, int column, int row, int col, int mode) const {
    if (columns[static_cast<size_t>(column)]->getKind() == R_TableColumn::kSeparatorKind) {
        out.SeparatorCell(row, col, mode);
        return;
    }
    out.CellBegin(row, col, mode);
    out.CellData(row, col, "");
    out.CellEnd(row, col, mode);
}

void R_TextTable::writeNormal(R_OutputInterface& out, const Rendering& r, const R_File& file,
                              const R_Proband& proband) const {
    int count = getColumnCount();
    out.TableBegin(std::max(static_cast<int>(r.shown.size()), 1), count, kNormalMode);
    out.RowBegin(0, kNormalMode);
    for (int c = 0; c < count; ++c) writeHeaderCell(out, c, 0, c, kNormalMode);
    out.RowEnd(0, kNormalMode);
    if (r.shown.empty()) {
        out.RowBegin(1, kNormalMode);
        for (int c = 0; c < count; ++c) writeEmptyCell(out, c, 1, c, kNormalMode);
        out.RowEnd(1, kNormalMode);
    }
    // Rows are numbered by record, so unselected records leave gaps.
    for (int record : r.shown) {
        out.RowBegin(record + 1, kNormalMode);
        for (int c = 0; c < count; ++c) writeCell(out, r, file, proband, c, record, record + 1, c, kNormalMode);
        out.RowEnd(record + 1, kNormalMode);
    }
    out.TableEnd(kNormalMode);
}

// The shown records become columns, in chunks of the output's inverted column
// count; with none shown one table holds the header column and an empty one.
void R_TextTable::writeInverted(R_OutputInterface& out, const Rendering& r, const R_File& file,
                                const R_Proband& proband) const {
    int count = getColumnCount();
    int shown = static_cast<int>(r.shown.size());
    int chunk = std::max(out.InvertedColumnCount(), 1);
    for (int start = 0; start < shown || (start == 0 && shown == 0); start += chunk) {
        if (start > 0) out.InvertedBetween();
        int m = std::min(shown - start, chunk);
        out.TableBegin(count, std::max(m, 1) + 1, kInvertedMode);
        for (int c = 0; c < count; ++c) {
            out.RowBegin(c, kInvertedMode);
            writeHeaderCell(out, c, c, 0, kInvertedMode);
            for (int j = 0; j < m; ++j)
                writeCell(out, r, file, proband, c, r.shown[static_cast<size_t>(start + j)], c, j + 1, kInvertedMode);
            if (m == 0) writeEmptyCell(out, c, c, 1, kInvertedMode);
            out.RowEnd(c, kInvertedMode);
        }
        out.TableEnd(kInvertedMode);
    }
}
