// R_A_SimpleDBRecord: one record of the proband database: a name, a comment,
// a selected flag and one proband over the database's knowledge base, with
// the record's binary form (code 80) and XML form ("p_name", "p_comment",
// "proband"). A proband without sex is stored whole in both forms.
#pragma once

#include <string>

#include "r_proband.h"
#include "r_string.h"
#include "r_xmlrecipient.h"

class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLParser;
class R_XMLTextOutput;

class R_A_SimpleDBRecord : public R_XMLRecipient {
public:
    static constexpr int kTypeCode = 80;
    // The codes of process: the elements "p_name", "p_comment" and "proband".
    enum XmlCode { kName, kComment, kProband };

    explicit R_A_SimpleDBRecord(const R_File& file) : proband(file) {}

    // precondition "typ >= 0 && typ < R_A_Database::_textCount"
    const R_String& getText(int typ) const;
    // Stores the text as given; same precondition.
    void setText(int typ, const char* text);
    // Text typ with every letter lower-cased (r_czech::lowerCase), made on
    // the first search after the text changed and kept for the next ones.
    const std::string& getSearchText(int typ) const;
    R_Proband& getProband() { return proband; }
    const R_Proband& getProband() const { return proband; }

    // The record's id for this run, given by its database when the record is
    // first put into it (-1 until then); never stored in a file.
    int getKey() const { return key; }
    void setKey(int k) { key = k; }

    bool isSelected() const { return selected; }
    void select() { selected = true; }
    void deselect() { selected = false; }

    // True when the record holds nothing: no texts and a cleared proband.
    bool isEmpty() const;

    // Binary form; readBinary follows the ok-flag rule (on failure the record
    // keeps what was read before).
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;

    // The "p_record" element with its three children.
    void writeXML(R_XMLTextOutput& out) const;
    // Reads the content of a "p_record" element (precondition "textXML").
    // On failure the proband is cleared and "Error while processing database
    // record." is reported.
    bool readXML(const char* textXML, R_XMLErrorReporter* reporter);
    // Reads a file holding one "p_record" element; its proband must have a
    // sex ("wrong proband data" otherwise). On failure the proband is cleared
    // and "Error while loading external file record." is reported.
    bool loadXMLFile(const std::string& fileName, R_XMLErrorReporter* reporter);

    // Says through the parser (R_XMLParser::error, which does not fail the
    // parse) how many values of the proband's last XML read had no variable
    // name and were left out; nothing when there were none.
    void reportUnnamed(R_XMLParser& parser) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;
    // The "proband" element's content is read into the proband in the
    // reader's own pass (R_Proband::startRead), not parsed a second time.
    R_XMLRecipient* contentReader(int code) override;

private:
    bool parse(const char* const paths[3], bool fromFile, const std::string& source,
               R_XMLErrorReporter* reporter, const char* failure);

    R_String texts[2];
    mutable std::string searchTexts[2];
    mutable bool searchTextsValid = false;
    R_Proband proband;
    bool selected = false;
    int key = -1;
    // The proband's content is being read in the reader's pass (contentReader).
    bool probandInPass = false;
    // Whether process refuses a proband without sex: only for a proband file
    // (the database keeps children whose sex is not known yet).
    bool sexRequired = false;
};
