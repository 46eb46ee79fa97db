// R_A_ExportCSV: writes the selected probands of a proband database as one
// text file of comma- or semicolon-separated values for spreadsheets: a
// header row, then one row per measurement record, the proband's own columns
// (index, name, sex, date of birth, comment, anamnestic values) filled only
// on its first row. The separator, the date format and the decimal point are
// settings (texts by role), so one writer serves the English and the Czech
// conventions. Rows end with CR LF; a cell that holds the separator, the
// quote or a line end is quoted, a quote inside doubled, so every text reads
// back as written. The file is written through a temporary file renamed into
// place by close(), so a failed export leaves any earlier file as it was.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

class R_A_Database;
class R_File;
class R_FileOutputStream;
class R_OutputStream;

class R_A_ExportCSV {
public:
    // The roles of the texts (setName).
    enum Name {
        kProbandIndexTitle,
        kNameTitle,
        kSexTitle,
        kDobTitle,
        kCommentTitle,
        kMeasureIndexTitle,
        kDateTitle,
        kMeasureCommentTitle,
        kLineEnd,
        kQuote,
        kSeparator,
        kDateFormat,
        kEmptyCell,
        kUndefinedNumber,
        kDecimalPoint,
        _nameTypeCount
    };

    // Opens the file (through a temporary file); the texts get their defaults.
    explicit R_A_ExportCSV(const std::string& fileName);
    ~R_A_ExportCSV();
    R_A_ExportCSV(const R_A_ExportCSV&) = delete;
    R_A_ExportCSV& operator=(const R_A_ExportCSV&) = delete;

    // Replaces text which (precondition "which >= 0 && which <
    // R_A_ExportCSV::_nameTypeCount"); any length.
    void setName(int which, std::string_view text);
    const std::string& getName(int which) const;
    // The Czech conventions: separator ";", date format "%d/%m/%Y", decimal
    // point ","; the English ones are the defaults.
    void setCzech();

    // Writes the header and the rows of the selected records with the
    // knowledge base's variables. False when the file could not be opened or
    // a write failed.
    bool write(R_A_Database& database, const R_File& file);
    // The same into any byte sink; false when the sink failed.
    bool write(R_A_Database& database, const R_File& file, R_OutputStream& out) const;
    // Puts the written file in place and closes it; false (no file put in
    // place) when anything failed since opening. Does nothing the second time.
    bool close();

private:
    std::string textCell(std::string_view text) const;
    std::string cell(std::string_view text) const;
    std::string numberCell(const class R_Number& value) const;

    std::array<std::string, _nameTypeCount> names_;
    std::unique_ptr<R_FileOutputStream> file_;
    bool ok_ = true;
};
