// R_FileStatistics: the knowledge file's table of contents: the counts of
// variables, references and texts, the variable identifiers in file order and
// the file information. The XML form is filled by a pre-scan of the whole
// file, so objects can be allocated up front and variables named anywhere.
// Invariants: identifiers are upper case, at least 2 characters of A-Z and
// "_", unique without regard to case; the list exists only after a load.
// Binary form: record code 5, three counts, file name, copyright, identifiers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "r_integer.h"
#include "r_string.h"
#include "r_xmlrecipient.h"

class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_FileStatistics : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 5;

    int getVarCount() const { return var_count.get(); }
    int getRefCount() const { return ref_count.get(); }
    int getTextCount() const { return text_count.get(); }

    // Identifier of variable index; preconditions "index >= 0 && index <
    // var_count.get()" and "var && var->get(index)".
    const char* getVarId(int index) const { return getVarIdString(index).c_str(); }
    const R_String& getVarIdString(int index) const;
    // Index of the variable with this identifier (without regard to case), or -1.
    int findVar(std::string_view identifier) const;
    bool hasVar(std::string_view identifier) const { return findVar(identifier) >= 0; }

    const R_String& getFileName() const { return filename_; }
    const R_String& getCopyright() const { return copyright_; }

    // Reads the record (ok-flag rule). Negative counts, more identifiers than
    // the stream can hold and identifiers that break the rules clear ok.
    void ReadBinary(R_InputStream& in, bool& ok);
    // Writes the record; precondition "var" (a load has been done).
    void WriteBinary(R_OutputStream& out) const;

    // Pre-scans the knowledge file xmlfilename. Preconditions "xmlfilename &&
    // strlen((char*)xmlfilename) > 0" and "!var" (loads once).
    bool LoadXML(const char* xmlfilename, R_XMLErrorReporter* reporter);
    // Writes the info element with filename and copyright.
    void WriteXML(R_XMLTextOutput& out) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& parameters) override;

    // The identifier rules: only A-Z, a-z and "_", at least 2 characters.
    static bool isValidIdentifier(std::string_view identifier);

protected:
    // Upper-cases text and appends it as the next identifier when it is valid
    // and not yet listed; false (nothing stored) otherwise.
    bool addVarId(std::string_view text);

    R_Integer var_count;
    R_Integer ref_count;
    R_Integer text_count;

private:
    bool loaded_ = false;
    std::vector<R_String> var_;
    R_String filename_;
    R_String copyright_;
};
