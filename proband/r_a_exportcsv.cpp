// CSV export of proband data (see r_a_exportcsv.h).
#include "r_a_exportcsv.h"

#include <vector>

#include "r_a_database.h"
#include "r_assert.h"
#include "r_date.h"
#include "r_file.h"
#include "r_fileoutputstream.h"
#include "r_measuredvariables.h"
#include "r_number.h"
#include "r_proband.h"
#include "r_sex.h"

namespace {
const char* const kDefaults[R_A_ExportCSV::_nameTypeCount] = {
    "PROBAND_INDEX", "NAME", "SEX", "DOB", "COMMENT", "MEASURE_INDEX", "DATE", "MEASURE_COMMENT",
    "\r\n",          "\"",   ",",   "%m/%d/%Y", "",   "",              "."};

void put(R_OutputStream& out, std::string_view text) {
    for (char c : text) out.putByte(static_cast<unsigned char>(c));
}

// A spreadsheet passes over blanks and control characters (the no-break
// space too) at the start of a cell: one whose first other character is
// "=", "+", "-" or "@" it reads as a formula (" =1+1", "\v=1+1"). A cell that
// begins with a tab or a line end is taken as one too.
bool readAsFormula(std::string_view text) {
    if (!text.empty() && (text[0] == '\t' || text[0] == '\r')) return true;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 32 || c == 0x7F || c == 0xA0) continue;
        return std::string_view("=+-@").find(ch) != std::string_view::npos;
    }
    return false;
}
}  // namespace

R_A_ExportCSV::R_A_ExportCSV(const std::string& fileName) {
    for (int i = 0; i < _nameTypeCount; ++i) names_[static_cast<size_t>(i)] = kDefaults[i];
    if (!fileName.empty()) file_ = std::make_unique<R_FileOutputStream>(fileName, R_FileOutputStream::Mode::Atomic);
    ok_ = file_ && file_->isOk();
}

R_A_ExportCSV::~R_A_ExportCSV() = default;

void R_A_ExportCSV::setName(int which, std::string_view text) {
    R_REQUIRE(which >= 0 && which < _nameTypeCount, "which >= 0 && which < R_A_ExportCSV::_nameTypeCount");
    names_[static_cast<size_t>(which)] = text;
}

const std::string& R_A_ExportCSV::getName(int which) const {
    R_REQUIRE(which >= 0 && which < _nameTypeCount, "which >= 0 && which < R_A_ExportCSV::_nameTypeCount");
    return names_[static_cast<size_t>(which)];
}

void R_A_ExportCSV::setCzech() {
    setName(kSeparator, ";");
    setName(kDateFormat, "%d/%m/%Y");
    setName(kDecimalPoint, ",");
}

// A cell as it stands, quoted only when it holds the separator, the quote or
// a line end.
std::string R_A_ExportCSV::cell(std::string_view text) const {
    const std::string& separator = names_[kSeparator];
    const std::string& quote = names_[kQuote];
    bool needsQuote = text.find_first_of("\r\n") != std::string_view::npos ||
                      (!separator.empty() && text.find(separator) != std::string_view::npos) ||
                      (!quote.empty() && text.find(quote) != std::string_view::npos);
    return needsQuote ? textCell(text) : std::string(text);
}

// A text cell: always quoted, a quote inside doubled, control characters
// (tab, line ends) as spaces, and an apostrophe before a text that a
// spreadsheet would take for a formula.
std::string R_A_ExportCSV::textCell(std::string_view text) const {
    const std::string& quote = names_[kQuote];
    std::string out = quote;
    // A spreadsheet reads a cell that begins so as a formula ("=HYPERLINK(...)"
    // in a child's name would become a live link): an apostrophe keeps it text.
    if (readAsFormula(text)) out += '\'';
    for (size_t i = 0; i < text.size(); ++i) {
        if (!quote.empty() && text.compare(i, quote.size(), quote) == 0) {
            out += quote;
            out += quote;
            i += quote.size() - 1;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        out.push_back(c < 32 ? ' ' : static_cast<char>(c));
    }
    out += quote;
    return out;
}

std::string R_A_ExportCSV::numberCell(const R_Number& value) const {
    if (!value.isDefined()) return cell(names_[kUndefinedNumber]);
    std::string text = value.format();
    const std::string& point = names_[kDecimalPoint];
    if (!point.empty())
        for (char& c : text)
            if (c == '.') c = point[0];
    return cell(text);
}

bool R_A_ExportCSV::write(R_A_Database& database, const R_File& file) {
    if (!file_ || !ok_) return false;
    ok_ = write(database, file, *file_);
    return ok_;
}

bool R_A_ExportCSV::write(R_A_Database& database, const R_File& file, R_OutputStream& out) const {
    const std::string& separator = names_[kSeparator];
    const std::string& lineEnd = names_[kLineEnd];
    const R_MeasuredVariables& anamnestic = file.getAnamnesticVars();
    const R_MeasuredVariables& followed = file.getFollowedVars();
    const std::string empty = cell(names_[kEmptyCell]);

    // Joins cells with the separator: the first cell stands without one.
    std::vector<std::string> cells;
    auto flush = [&] {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) line += separator;
            line += cells[i];
        }
        line += lineEnd;
        put(out, line);
        cells.clear();
    };

    for (int t = kProbandIndexTitle; t <= kCommentTitle; ++t) cells.push_back(cell(names_[static_cast<size_t>(t)]));
    for (int i = 0; i < anamnestic.getCount(); ++i) cells.push_back(cell(anamnestic.getVariable(i).str()));
    for (int t = kMeasureIndexTitle; t <= kMeasureCommentTitle; ++t)
        cells.push_back(cell(names_[static_cast<size_t>(t)]));
    for (int i = 0; i < followed.getCount(); ++i) cells.push_back(cell(followed.getVariable(i).str()));
    flush();

    const std::string& dateFormat = names_[kDateFormat];
    for (int p = 0; p < database.getN() && out.isOk(); ++p) {
        if (!database.isSelected(p)) continue;
        const R_Proband* proband = database.getProband(p);
        if (!proband) continue;
        int rows = proband->getRecordCount() > 0 ? proband->getRecordCount() : 1;
        for (int j = 0; j < rows; ++j) {
            if (j == 0) {
                cells.push_back(std::to_string(p + 1));
                cells.push_back(textCell(database.getText(p, R_A_Database::kNameText).str()));
                // Only a known sex has a letter.
                int sex = proband->getSex();
                cells.push_back(sex == r_sex::kMale ? "M" : sex == r_sex::kFemale ? "F" : empty);
                cells.push_back(cell(proband->getDOB().format(dateFormat)));
                cells.push_back(textCell(database.getText(p, R_A_Database::kCommentText).str()));
                for (int i = 0; i < anamnestic.getCount(); ++i)
                    cells.push_back(i < proband->getAnamnesticCount() ? numberCell(proband->getAnamnesticValue(i))
                                                                     : numberCell(R_Number()));
            } else {
                cells.insert(cells.end(), static_cast<size_t>(5 + anamnestic.getCount()), empty);
            }
            if (j < proband->getRecordCount()) {
                cells.push_back(std::to_string(j + 1));
                cells.push_back(cell(proband->getRecordDate(j).format(dateFormat)));
                cells.push_back(textCell(proband->getRecordComment(j).str()));
                for (int v = 0; v < followed.getCount(); ++v) cells.push_back(numberCell(proband->getFollowedValue(j, v)));
            } else {
                cells.insert(cells.end(), static_cast<size_t>(3 + followed.getCount()), empty);
            }
            flush();
        }
    }
    return out.isOk();
}

bool R_A_ExportCSV::close() {
    if (!file_) return ok_;
    ok_ = ok_ && file_->isOk() && file_->commit();
    file_.reset();
    return ok_;
}
