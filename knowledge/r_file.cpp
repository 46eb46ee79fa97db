// R_File (see r_file.h): the binary and XML loads with their checks, the two
// writers and the lookups over variables and references.
#include "r_file.h"

#include <cstring>

#include "r_assert.h"
#include "r_bufferoutputstream.h"
#include "r_fileinputstream.h"
#include "r_fileoutputstream.h"
#include "r_interval.h"
#include "r_knowledgetextfactory.h"
#include "r_number.h"
#include "r_reference.h"
#include "r_variable.h"
#include "r_xmlparser.h"
#include "r_xmltextoutputfile.h"
#include "r_xyvar.h"

namespace {
// Each code is the index of its path in kPaths, both in the same order; process receives these
// codes.
enum Code { kVar, kRef, kText, kGraphLines, kCodeCount };
const char* const kPaths[kCodeCount] = {"j2002:var", "j2002:ref", "j2002:text", "j2002:graphlines"};

// Each of X, Y and A must be either -1 or an index below count.
bool xyWithin(const R_XYVar& xy, int count) {
    return xy.getX() >= -1 && xy.getX() < count && xy.getY() >= -1 && xy.getY() < count && xy.getA() >= -1 &&
           xy.getA() < count;
}
}  // namespace

namespace {
constexpr const char* kTextsRefused = "Texts are not supported by this version of the knowledge file loader.";
}

R_File::R_File(const R_KnowledgeTextFactory* factory) : textFactory(factory) {}
R_File::~R_File() = default;

// The vectors are sized from the statistics counts. The factory is used only when the text count
// is above zero, and both loads check for that case before calling allocate.
void R_File::allocate() {
    variables.clear();
    references.clear();
    for (int i = 0; i < statistics.getVarCount(); ++i) variables.push_back(std::make_unique<R_Variable>());
    for (int i = 0; i < statistics.getRefCount(); ++i) references.push_back(std::make_unique<R_Reference>());
    texts.clear();
    for (int i = 0; i < statistics.getTextCount(); ++i) texts.push_back(textFactory->createText());
}

bool R_File::checkLoaded(bool binary, const char*& problem) const {
    int ages = 0;
    for (const auto& v : variables)
        if (v->isAge()) ++ages;
    // The XML form defines exactly one age variable. In the binary form the
    // first of several counts; none leaves the age variable undefined,
    // which every evaluation needs.
    if (binary ? ages < 1 : ages != 1) {
        problem = "No age-coding variable defined.";
        return false;
    }
    return true;
}

// Runs only after a successful load. The measured-variable lists are built from the complete file,
// and var_age_index becomes the index of the first age variable, which checkLoaded has already
// ensured exists.
void R_File::finishLoad() {
    R_REQUIRE(is_ok, "is_ok");
    anamnestic_vars = std::make_unique<R_MeasuredVariables>(*this, R_MeasuredVariables::kAnamnesticScope);
    followed_vars = std::make_unique<R_MeasuredVariables>(*this, R_MeasuredVariables::kFollowedScope);
    var_age_index = -1;
    for (size_t i = 0; i < variables.size() && var_age_index < 0; ++i)
        if (variables[i]->isAge()) var_age_index = static_cast<int>(i);
}

// Reads the records in the order writeRecords writes them, passing one ok flag through every
// reader. The loops also test ok, because the vectors are sized only when the header records were
// read successfully.
bool R_File::ReadBinary(const std::string& filename) {
    R_REQUIRE(!filename.empty(), "filename");
    // Cleared first, so any failed load leaves isOk() false and finishLoad is never run.
    is_ok = false;
    R_FileInputStream in(filename);
    if (!in.expectCode(kRecordCode)) return false;
    bool ok = true;
    statistics.ReadBinary(in, ok);
    graphLines.ReadBinary(in, ok);
    // Without a text factory a file with texts cannot be loaded.
    if (ok && statistics.getTextCount() > 0 && !textFactory) ok = false;
    if (ok) allocate();
    for (int i = 0; i < statistics.getVarCount() && ok; ++i)
        variables[static_cast<size_t>(i)]->ReadBinary(i, in, ok);
    for (int i = 0; i < statistics.getRefCount() && ok; ++i)
        references[static_cast<size_t>(i)]->ReadBinary(in, ok);
    for (int i = 0; i < statistics.getTextCount() && ok; ++i) texts[static_cast<size_t>(i)]->ReadBinary(in, ok);
    // Indexes stored in the records must name variables of this file.
    int count = statistics.getVarCount();
    // Checked only after every record is read, because a variable can refer to a variable that
    // comes later in the file.
    for (const auto& v : variables) {
        if (!ok) break;
        if ((v->isCalculated() && !v->getMethods().refersWithin(count)) || !xyWithin(v->getXYRef(), count))
            ok = false;
    }
    for (const auto& r : references)
        if (ok && !xyWithin(r->getXYVar(), count)) ok = false;
    const char* problem = nullptr;
    if (ok && !checkLoaded(true, problem)) ok = false;
    is_ok = ok;
    if (is_ok) finishLoad();
    return is_ok;
}

// The file is parsed twice. The statistics parse counts the variables, references and texts so
// that allocate can size the vectors; the second parse fills those objects through process.
bool R_File::LoadXML(const std::string& filename, R_XMLErrorReporter* rep) {
    R_XMLParser parser(8192, rep);
    is_ok = true;
    loadedVars = loadedRefs = loadedTexts = 0;
    // Stored so that process can pass it on to each object it loads; it is cleared again before
    // returning.
    reporter = rep;
    if (!statistics.LoadXML(filename.c_str(), rep)) {
        is_ok = false;
        parser.error("Statistics not loaded");
    } else if (statistics.getTextCount() > 0 && !textFactory) {
        is_ok = false;
        parser.error(kTextsRefused);
    } else {
        allocate();
        if (!parser.parseFile(filename.c_str(), *this, kPaths)) {
            is_ok = false;
            parser.error("Data not loaded");
        } else {
            // A mismatch means the second parse found a different number of elements than the
            // statistics counted. For example, a var element without an id is loaded as a variable
            // but is not counted.
            if (loadedVars != statistics.getVarCount()) {
                is_ok = false;
                parser.error("Internal error (variables)");
            }
            if (loadedRefs != statistics.getRefCount()) {
                is_ok = false;
                parser.error("Internal error (reference)");
            }
            if (loadedTexts != statistics.getTextCount()) {
                is_ok = false;
                parser.error("Internal error (text)");
            }
        }
    }
    // The XML form needs exactly one age variable.
    const char* problem = nullptr;
    if (is_ok && !checkLoaded(false, problem)) {
        is_ok = false;
        parser.error(problem);
    }
    if (!is_ok) parser.error("Error while processing file.");
    reporter = nullptr;
    if (is_ok) finishLoad();
    return is_ok;
}

// Each element fills the next preallocated object, in file order. A non-null return is an error
// message.
const char* R_File::process(int code, const std::string& text, const R_XMLParameters&) {
    const char* content = text.c_str();
    switch (code) {
        case kVar:
            // Protects the vector index when the file holds more elements than the statistics
            // counted.
            if (loadedVars >= statistics.getVarCount()) return "too much variables";
            if (!variables[static_cast<size_t>(loadedVars++)]->LoadXML(content, statistics, reporter))
                return "error loading variable";
            return nullptr;
        case kRef:
            if (loadedRefs >= statistics.getRefCount()) return "too much references";
            if (!references[static_cast<size_t>(loadedRefs++)]->LoadXML(content, &statistics, reporter))
                return "error loading reference";
            return nullptr;
        case kText:
            if (loadedTexts >= statistics.getTextCount()) return "too much texts";
            if (!texts[static_cast<size_t>(loadedTexts++)]->LoadXML(content, *this, reporter))
                return "error loading text";
            return nullptr;
        case kGraphLines:
            // Only one graphlines element is accepted.
            if (graphLines.IsDefined()) return "duplicate line definition";
            if (!graphLines.LoadXML(content, reporter)) return "can not load line definitions";
            return nullptr;
        default: return "unrecognized code in file";
    }
}

// The file is written in atomic mode and replaced only through commit, which is skipped when any
// write failed.
bool R_File::WriteBinary(const std::string& filename) const {
    R_REQUIRE(is_ok, "is_ok");
    R_FileOutputStream out(filename, R_FileOutputStream::Mode::Atomic);
    out.putByte(kRecordCode);
    writeRecords(out);
    return out.isOk() && out.commit();
}

// The order must stay the same as in ReadBinary: statistics, graph lines, variables, references,
// then texts.
void R_File::writeRecords(R_OutputStream& out) const {
    statistics.WriteBinary(out);
    graphLines.WriteBinary(out);
    for (const auto& v : variables) v->WriteBinary(out);
    for (const auto& r : references) r->WriteBinary(out);
    for (const auto& t : texts) t->WriteBinary(out);
}

const R_Sha256::Digest& R_File::digest() const {
    R_REQUIRE(is_ok, "is_ok");
    // call_once computes the hash once even when several threads call digest at the same time. The
    // hash covers the same bytes that WriteBinary writes.
    std::call_once(digestOnce, [this] {
        R_BufferOutputStream out;
        out.putByte(kRecordCode);
        writeRecords(out);
        R_Sha256 sha;
        sha.add(out.data());
        digestValue = sha.finish();
    });
    return digestValue;
}

bool R_File::WriteXML(const std::string& filename) const {
    R_REQUIRE(is_ok && !filename.empty(), "is_ok && filename");
    R_XMLTextOutputFile out(filename);
    out.putSpecialTag('?', "xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"");
    out.putSpecialTag('!', "DOCTYPE j2002 SYSTEM \"j2002.dtd\"");
    {
        R_XMLTextOutput::Element j2002Element(out, "j2002");
        statistics.WriteXML(out);
        // A file that defined no graph lines had no graphlines element, and
        // gets none: an empty one would not load again.
        if (graphLines.IsDefined()) {
            R_XMLTextOutput::Element graphlinesElement(out, "graphlines");
            graphLines.WriteXML(out);
        }
        for (const auto& v : variables) {
            R_XMLTextOutput::Element varElement(out, "var");
            v->WriteXML(out, statistics);
        }
        for (const auto& r : references) {
            R_XMLTextOutput::Element refElement(out, "ref");
            r->WriteXML(out, statistics);
        }
        for (const auto& t : texts) {
            R_XMLTextOutput::Element textElement(out, "text");
            t->WriteXML(out, *this);
        }
    }
    return out.isOk() && out.commit();
}

const R_Variable& R_File::getVariable(int i) const {
    R_REQUIRE(i >= 0 && i < statistics.getVarCount(), "i >= 0 && i < statistics.getVarCount()");
    R_REQUIRE(i < static_cast<int>(variables.size()), "variables[i]");
    return *variables[static_cast<size_t>(i)];
}

// Both age accessors need a completed load, because finishLoad is what sets var_age_index.
const R_Variable& R_File::getAgeVariable() const { return getVariable(getAgeVariableIndex()); }

int R_File::getAgeVariableIndex() const {
    R_REQUIRE(var_age_index >= 0, "var_age_index >= 0");
    return var_age_index;
}

const R_KnowledgeText& R_File::getText(int i) const {
    R_REQUIRE(i >= 0 && i < statistics.getTextCount(), "i >= 0 && i < statistics.getTextCount()");
    R_REQUIRE(i < static_cast<int>(texts.size()), "texts[i]");
    return *texts[static_cast<size_t>(i)];
}

// The identifier must match exactly, letter case included; the first match wins.
int R_File::findText(const char* identifier) const {
    R_REQUIRE(identifier, "identifier");
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i]->Id().str() == identifier) return static_cast<int>(i);
    return -1;
}

const R_Reference& R_File::getReference(int i) const {
    R_REQUIRE(i >= 0 && i < statistics.getRefCount() && i < static_cast<int>(references.size()),
              "i >= 0 && i < statistics.getRefCount()");
    return *references[static_cast<size_t>(i)];
}

// References are tried in stored order, and the first one that matches is returned.
int R_File::findReference(int sex, const R_Number& age, const R_XYVar& xy) const {
    for (size_t i = 0; i < references.size(); ++i)
        if (references[i]->matches(sex, age, xy)) return static_cast<int>(i);
    return -1;
}

int R_File::findReferenceStrict(int sex, const R_Interval& ages, const R_XYVar& xy) const {
    for (size_t i = 0; i < references.size(); ++i)
        if (references[i]->matchesStrict(sex, ages, xy)) return static_cast<int>(i);
    return -1;
}

// The pointer is set only by finishLoad, so this needs a successful load.
const R_MeasuredVariables& R_File::getAnamnesticVars() const {
    R_REQUIRE(anamnestic_vars != nullptr, "anamnestic_vars");
    return *anamnestic_vars;
}

const R_MeasuredVariables& R_File::getFollowedVars() const {
    R_REQUIRE(followed_vars != nullptr, "followed_vars");
    return *followed_vars;
}
