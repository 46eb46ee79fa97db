// R_ImportFromTarn2: the reader of the predecessor program's export file. It
// fills an R_ImportList from "import_list" elements: the information text and
// one candidate per "import_proband" whose "proband" reads and can be stored.
// The name, address, diagnosis and comment in force when "proband" closes go
// with the candidate; they are emptied when "import_proband" opens.
#pragma once

#include <string>

#include "r_proband.h"
#include "r_string.h"
#include "r_xmlrecipient.h"

class R_File;
class R_ImportList;
class R_XMLParser;

class R_ImportFromTarn2 : public R_XMLRecipient {
public:
    // The list is not owned and outlives the reader.
    R_ImportFromTarn2(const R_File& file, R_ImportList& list);
    ~R_ImportFromTarn2() override;

    // Registers the paths, parses the file into the list and frees the paths;
    // the parser's result.
    bool read(R_XMLParser& parser, const std::string& filename);

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

private:
    // Reads the proband's XML; a candidate with the working texts when it
    // reads and can be stored, else one more skipped.
    void addCandidate(const std::string& text);

    R_Proband proband_;
    R_ImportList& list_;
    R_String name_;
    R_String address_;
    R_String diagnosis_;
    R_String comment_;
    // The parser of the running read, for messages of the reader's own.
    R_XMLParser* parser_ = nullptr;
};
