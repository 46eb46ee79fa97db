// R_FileStatistics (see r_filestatistics.h).
#include "r_filestatistics.h"

#include <algorithm>
#include <cstring>

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// An identifier takes at least its type code and its length in the stream.
constexpr long long kMinIdentifierBytes = 3;
// Room reserved up front at most; a source that cannot tell its size must not
// drive a huge allocation through a damaged count.
constexpr int32_t kReserveLimit = 4096;
constexpr int kXmlBufferSize = 8192;
// Element codes, in the order of the paths that the parse registers.
enum { kCodeVarId, kCodeRefName, kCodeTextId, kCodeFileName, kCodeCopyright };
}  // namespace

// Needs a completed load of either form, and an index within the variable count.
const R_String& R_FileStatistics::getVarIdString(int index) const {
    R_REQUIRE(index >= 0 && index < var_count.get(), "index >= 0 && index < var_count.get()");
    R_REQUIRE(loaded_ && index < static_cast<int>(var_.size()), "var && var->get(index)");
    return var_[static_cast<size_t>(index)];
}

// A linear search that ignores letter case; -1 when no identifier matches.
int R_FileStatistics::findVar(std::string_view identifier) const {
    for (size_t i = 0; i < var_.size(); ++i)
        if (r_text::equalsNoCase(var_[i].str(), identifier)) return static_cast<int>(i);
    return -1;
}

// At least two characters, each a letter or '_'; for example "A1" and "X" are both rejected.
bool R_FileStatistics::isValidIdentifier(std::string_view identifier) {
    if (identifier.size() < 2) return false;
    for (char c : identifier) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && c != '_') return false;
    }
    return true;
}

// Stored in upper case and rejected when already present in any letter case, so after "ht" is
// added as "HT", a later "Ht" fails.
bool R_FileStatistics::addVarId(std::string_view text) {
    std::string id(text);
    r_text::toUpper(id);
    if (!isValidIdentifier(id) || findVar(id) >= 0) return false;
    var_.emplace_back(id);
    var_count.set(static_cast<int32_t>(var_.size()));
    return true;
}

// Follows the ok-flag rule: it does nothing when ok is already false, and it sets ok to false on
// any failure.
void R_FileStatistics::ReadBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    R_Integer vars, refs, texts;
    vars.read(in, ok);
    refs.read(in, ok);
    texts.read(in, ok);
    filename_.read(in, ok);
    copyright_.read(in, ok);
    if (!ok) return;
    // Every reference and text record takes at least one byte after this one.
    if (vars.get() < 0 || refs.get() < 0 || texts.get() < 0 ||
        in.cannotHold(kMinIdentifierBytes * vars.get() + refs.get() + texts.get())) {
        ok = false;
        return;
    }
    // Reached only when the counts fit the remaining stream. For example, 1000 variables, 10
    // references and no texts need at least 3010 more bytes.
    ref_count = refs;
    text_count = texts;
    loaded_ = true;
    var_.clear();
    var_count.set(0);
    var_.reserve(static_cast<size_t>(std::min(vars.get(), kReserveLimit)));
    // The identifiers pass through addVarId, so a binary file with an invalid or duplicate
    // identifier fails to load.
    for (int i = 0; i < vars.get() && ok; ++i) {
        R_String id(in, ok);
        if (ok && !addVarId(id.str())) ok = false;
    }
}

void R_FileStatistics::WriteBinary(R_OutputStream& out) const {
    R_REQUIRE(loaded_, "var");
    out.putByte(kRecordCode);
    var_count.write(out);
    ref_count.write(out);
    text_count.write(out);
    filename_.write(out);
    copyright_.write(out);
    for (const R_String& id : var_) id.write(out);
}

// Counts only. References are counted by their name elements and texts by their id elements, while
// variable identifiers are stored.
bool R_FileStatistics::LoadXML(const char* xmlfilename, R_XMLErrorReporter* reporter) {
    R_REQUIRE(xmlfilename && std::strlen(xmlfilename) > 0, "xmlfilename && strlen((char*)xmlfilename) > 0");
    R_REQUIRE(!loaded_, "!var");
    R_XMLParser parser(kXmlBufferSize, reporter);
    // Set before the parse so that the object counts as loaded even when the parse fails.
    loaded_ = true;
    var_.reserve(2048);
    bool ok = parser.parseFile(
        xmlfilename, *this,
        {"j2002:var:id", "j2002:ref:name", "j2002:text:id", "j2002:info:filename", "j2002:info:copyright"});
    // Both file information elements must be present and non-empty, even when the parse itself
    // succeeded.
    if (filename_.empty() || copyright_.empty()) {
        parser.error("No file information defined");
        ok = false;
    }
    if (!ok) parser.error("Error while making file statistics");
    return ok;
}

const char* R_FileStatistics::process(int code, const std::string& text, const R_XMLParameters&) {
    switch (code) {
        case kCodeVarId: return addVarId(r_text::normalizedSpace(text)) ? nullptr : "variable code is wrong";
        case kCodeRefName: ref_count.add(1); return nullptr;
        case kCodeTextId: text_count.add(1); return nullptr;
        case kCodeFileName: return filename_.setTrimmed(text) ? nullptr : "file name load error";
        case kCodeCopyright: return copyright_.setTrimmed(text) ? nullptr : "copyright load error";
        default: return "unexpected code in statistics";
    }
}

// Writes only the file information. On the next load, the counts and variable identifiers are
// taken from the var, ref and text elements written by R_File.
void R_FileStatistics::WriteXML(R_XMLTextOutput& out) const {
    out.openTag("info");
    out.endOpenTag();
    out.putElement("filename", filename_.str());
    out.putElement("copyright", copyright_.str());
    out.closeTag("info");
}
