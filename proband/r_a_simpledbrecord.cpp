// R_A_SimpleDBRecord (see r_a_simpledbrecord.h): the record's texts and its
// binary and XML forms.
#include "r_a_simpledbrecord.h"

#include "r_a_database.h"
#include "r_assert.h"
#include "r_czechtext.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Enumerators, not constants: clang counts constants used only in constant
// expressions as unused.
enum : int { kName = R_A_Database::kNameText, kComment = R_A_Database::kCommentText };
// Each array's position is the code that process receives, so the order follows XmlCode (name,
// comment, proband). readXML is handed the content of a "p_record" element and so uses the bare
// child names, while a file holds the whole element and needs the "p_record:" prefix.
const char* const kRecordPaths[3] = {"p_name", "p_comment", "proband"};
const char* const kFilePaths[3] = {"p_record:p_name", "p_record:p_comment", "p_record:proband"};

// Shared by getText, getSearchText and setText. typ indexes texts and searchTexts directly, so it
// must lie below R_A_Database's text count.
void checkTyp(int typ) {
    R_REQUIRE(typ >= 0 && typ < R_A_Database::_textCount, "typ >= 0 && typ < R_A_Database::_textCount");
}

// A "proband" element without a proband in it: no text, at most two
// characters (the stored form of an empty element), or white space only (the
// writer puts the closing tag on a line of its own).
bool isEmptyProbandText(const std::string& text) {
    // For example, a text of a newline and two spaces is three characters long: the size test
    // passes over it, and the loop then finds only spaces and returns true. A text of two spaces
    // and "x" returns false at the "x".
    if (text.size() <= 2) return true;
    for (char c : text)
        if (!r_text::isNormSpace(c)) return false;
    return true;
}

void writeTextElement(R_XMLTextOutput& out, const char* name, const R_String& text) {
    out.putElement(name, text.str());
}
}  // namespace

const R_String& R_A_SimpleDBRecord::getText(int typ) const {
    checkTyp(typ);
    return texts[typ];
}

// Cache for searching. It is built lazily, and the mutable members let a const method fill it.
const std::string& R_A_SimpleDBRecord::getSearchText(int typ) const {
    checkTyp(typ);
    if (!searchTextsValid) {
        // All texts are lower-cased together, not just typ, so a search over every type after a
        // change pays for one rebuild. The returned reference is to the cached string, whose
        // content is replaced at the next rebuild.
        for (int i = 0; i < R_A_Database::_textCount; ++i) searchTexts[i] = r_czech::lowerCase(texts[i].str());
        searchTextsValid = true;
    }
    return searchTexts[typ];
}

void R_A_SimpleDBRecord::setText(int typ, const char* text) {
    checkTyp(typ);
    texts[typ].set(text);
    // Every writer of texts must drop the cache this way; readBinary and process do the same.
    searchTextsValid = false;
}

bool R_A_SimpleDBRecord::isEmpty() const {
    return texts[kName].empty() && texts[kComment].empty() && proband.getId().empty() &&
           !proband.getDOB().isDefined() && !proband.isSexDefined() && proband.getRecordCount() == 0;
}

// Follows the ok chain: nothing is read after an earlier failure, and a wrong type code fails
// before any text is touched. The field order must match writeBinary: code, name, comment,
// proband.
void R_A_SimpleDBRecord::readBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    texts[kName].read(in, ok);
    texts[kComment].read(in, ok);
    // The texts were replaced, so the lower-cased copies are stale.
    searchTextsValid = false;
    proband.readBinary(in, ok);
}

void R_A_SimpleDBRecord::writeBinary(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    texts[kName].write(out);
    texts[kComment].write(out);
    proband.writeBinary(out);
}

// The element names are the ones in kFilePaths, so a file written from this element reads back
// through loadXMLFile.
void R_A_SimpleDBRecord::writeXML(R_XMLTextOutput& out) const {
    out.openTag("p_record");
    out.endOpenTag();
    writeTextElement(out, "p_name", texts[kName]);
    writeTextElement(out, "p_comment", texts[kComment]);
    out.openTag("proband");
    out.endOpenTag();
    proband.writeXML(out);
    out.closeTag("proband");
    out.closeTag("p_record");
}

// Used by readXML and loadXMLFile. The codes span gives the parser the three paths in XmlCode
// order. Only the proband is cleared on failure; texts already set by process keep their new
// values.
bool R_A_SimpleDBRecord::parse(const char* const paths[3], bool fromFile, const std::string& source,
                               R_XMLErrorReporter* reporter, const char* failure) {
    R_XMLParser parser(8192, reporter);
    std::span<const char* const> codes(paths, 3);
    bool ok = fromFile ? parser.parseFile(source, *this, codes) : parser.parseString(source, *this, codes);
    // A parse that stopped inside the "proband" element leaves its read open.
    if (probandInPass) {
        proband.cancelRead();
        probandInPass = false;
    }
    if (!ok) {
        proband.clear();
        parser.error(failure);
    } else {
        // Unnamed values are reported only after a parse that succeeded; a failed one has already
        // cleared the proband.
        reportUnnamed(parser);
    }
    return ok;
}

void R_A_SimpleDBRecord::reportUnnamed(R_XMLParser& parser) const {
    int count = proband.getUnnamedCount();
    if (count == 0) return;
    // For example, a record named "A" whose proband lost three values gives a message starting
    // with: record "A": 3 stored values.
    parser.error("record \"" + texts[kName].str() + "\": " + std::to_string(count) +
                 " stored values without a variable name (\"val\" without \"var\") are left out and will not be "
                 "saved");
}

bool R_A_SimpleDBRecord::readXML(const char* textXML, R_XMLErrorReporter* reporter) {
    R_REQUIRE(textXML, "textXML");
    // sexRequired stays false here, so database records may hold probands whose sex is not yet
    // set.
    return parse(kRecordPaths, false, textXML, reporter, "Error while processing database record.");
}

bool R_A_SimpleDBRecord::loadXMLFile(const std::string& fileName, R_XMLErrorReporter* reporter) {
    if (fileName.empty()) return false;
    // Set only for the length of the parse and reset afterwards, so that later readXML calls,
    // which also reach process, accept a proband without sex.
    sexRequired = true;
    bool ok = parse(kFilePaths, true, fileName, reporter, "Error while loading external file record.");
    sexRequired = false;
    return ok;
}

R_XMLRecipient* R_A_SimpleDBRecord::contentReader(int code) {
    if (code != kProband) return nullptr;
    proband.startRead();
    // Tells process and parse that the proband is holding the element's content in this pass.
    probandInPass = true;
    return &proband;
}

const char* R_A_SimpleDBRecord::process(int code, const std::string& text, const R_XMLParameters&) {
    switch (code) {
        case kName:
            texts[kName].setTrimmed(text);
            searchTextsValid = false;
            return nullptr;
        case kComment:
            texts[kComment].setTrimmed(text);
            searchTextsValid = false;
            return nullptr;
        case kProband:
            if (probandInPass) {
                probandInPass = false;
                // Inner markup was read in the pass, as readXML would read it;
                // a text without any is read below, as it always was.
                if (text.find('<') != std::string::npos)
                    return proband.finishRead(!proband.readFailed(), sexRequired) ? nullptr : "wrong proband data";
                // The pass collected no markup, so its reading state is dropped and the text is
                // handled as plain content below.
                proband.cancelRead();
            }
            if (isEmptyProbandText(text)) {
                proband.clear();
                return nullptr;
            }
            if (!proband.readXML(text.c_str(), sexRequired)) return "wrong proband data";
            return nullptr;
        // Any error string is passed back to the parser as the reason the parse failed.
        default: return "unrecognized code in DB proband record";
    }
}
