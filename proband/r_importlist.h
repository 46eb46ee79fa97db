// R_ImportList: the candidates read from the predecessor program's export
// file ("EXPORT.XML"), from which the user picks those to add to the proband
// database, and the file's information text.
// Invariants: every candidate holds a stored proband of defined sex (see
// R_ImportFromTarn2); load() and clear() start from an empty list.
#pragma once

#include <string>
#include <vector>

#include "r_importproband.h"
#include "r_string.h"

class R_Date;
class R_File;
class R_Proband;
class R_XMLErrorReporter;

class R_ImportList {
public:
    // Empties the list and reads the file (precondition "filename", a
    // non-empty name); the reporter (may be nullptr) gets the parser's lines.
    // Returns the parse result; a damaged file keeps the candidates read
    // before the damage. A file that declares UTF-8, Windows-1250 or
    // ISO-8859-2 is read into Windows-1250 texts; one that declares a DOS code
    // page (R_A_CZConvert::isDosEncoding) or no encoding keeps its bytes, for
    // the caller to convert (inDosCodePage); any other encoding is refused.
    bool load(const R_File& file, const std::string& filename, R_XMLErrorReporter* reporter);
    // The texts of the last load are in a DOS code page still: the file
    // declared one, or none (the predecessor's export declares no other).
    bool inDosCodePage() const { return dosCodePage_; }

    int getCount() const { return static_cast<int>(items_.size()); }
    // How many "proband" elements of the last load became no candidate: they
    // did not read, had no sex or could not be stored.
    int getSkippedCount() const { return skipped_; }
    const R_String& getInfo() const { return info_; }

    // Every index: precondition "index >= 0 && index < count".
    // The candidate's text, which may be changed in place.
    R_String& getText(int index, int typ);
    const R_String& getText(int index, int typ) const;
    bool getProband(int index, R_Proband& proband) const;
    // The candidate's sex code (0 male, 1 female, 2 undefined, also when the
    // candidate cannot be read) and date of birth (undefined then).
    void getSexAndBirth(const R_File& file, int index, int& sex, R_Date& date) const;
    bool isSelected(int index) const;
    void setSelected(int index, bool flag);

    void clear();

    // For the reader: appends a candidate; counts one that was skipped; sets
    // the information text.
    void add(R_ImportProband candidate) { items_.push_back(std::move(candidate)); }
    void noteSkipped() { ++skipped_; }
    void setInfo(const R_String& text) { info_ = text; }

private:
    void checkIndex(int index) const;

    std::vector<R_ImportProband> items_;
    R_String info_;
    int skipped_ = 0;
    bool dosCodePage_ = true;
};
