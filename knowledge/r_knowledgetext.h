// R_KnowledgeText: one explanatory text of the knowledge base as the
// knowledge file stores it. The file owns and loads its texts in both forms
// and finds them by id; what a text holds and how it renders belongs to page
// generation, which implements this interface and hands the file a factory
// (R_KnowledgeTextFactory) for it.
#pragma once

class R_File;
class R_InputStream;
class R_OutputStream;
class R_String;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_KnowledgeText {
public:
    virtual ~R_KnowledgeText() = default;

    // Loads the content of a "text" element (precondition "textXML"); every
    // failure goes to reporter. The file is the one being loaded: its
    // statistics and the variables loaded so far are in place.
    virtual bool LoadXML(const char* textXML, const R_File& file, R_XMLErrorReporter* reporter) = 0;
    // The text record (ok-flag rule).
    virtual void ReadBinary(R_InputStream& in, bool& ok) = 0;
    virtual void WriteBinary(R_OutputStream& out) const = 0;
    // The content of the "text" element.
    virtual void WriteXML(R_XMLTextOutput& out, const R_File& file) const = 0;

    // The identifier (compared exactly), the table-of-contents title and meta line.
    virtual const R_String& Id() const = 0;
    virtual const R_String& Title() const = 0;
    virtual const R_String& Meta() const = 0;
};
