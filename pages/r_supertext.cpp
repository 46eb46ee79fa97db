// R_SuperText (see r_supertext.h): the table of block kinds, the XML and
// binary forms and the render loop.
#include "r_supertext.h"

#include "r_a_output.h"
#include "r_assert.h"
#include "r_calcresults.h"
#include "r_file.h"
#include "r_inputstream.h"
#include "r_integer.h"
#include "r_outputinterface.h"
#include "r_outputstream.h"
#include "r_textauxogram.h"
#include "r_textgraph.h"
#include "r_textheader.h"
#include "r_texthrule.h"
#include "r_textimage.h"
#include "r_textinsert.h"
#include "r_textparagraph.h"
#include "r_texttable.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// The codes are positions in kPaths: 0 to 3 are the id and table-of-contents entries, and
// kFirstBlock (4, "p") up to 12 are block kinds; kCodeCount, 13, is the array size.
enum Code { kId, kTitle, kMeta, kIf, kFirstBlock, kCodeCount = 13 };
// process gives these paths their meaning by position, so reordering them changes which handler
// each element reaches.
const char* const kPaths[kCodeCount] = {"id",  "toc:title", "toc:meta", "toc:if", "p",      "hr",      "h1",
                                        "h2",  "img",       "table",    "graph",  "insert", "auxogram"};

// The block kinds: XML code, binary tag, maker. Tables, graphs and auxograms
// add their makers here.
struct BlockKind {
    // code is the block's position in kPaths (4 to 12).
    int code;
    // tag is the byte written before each block in the binary record.
    char tag;
    // make returns a new empty block of the kind.
    std::unique_ptr<R_Text> (*make)();
};
// Both lookups scan these nine rows and take the first match: code 6 ("h1") and tag '2' both make
// R_TextHeader(1), while code 7 ("h2") and tag '8' make R_TextHeader(2).
const BlockKind kBlockKinds[] = {
    {4, '1', [] { return std::unique_ptr<R_Text>(new R_TextParagraph); }},
    {5, '4', [] { return std::unique_ptr<R_Text>(new R_TextHRule); }},
    {6, '2', [] { return std::unique_ptr<R_Text>(new R_TextHeader(1)); }},
    {7, '8', [] { return std::unique_ptr<R_Text>(new R_TextHeader(2)); }},
    {8, '3', [] { return std::unique_ptr<R_Text>(new R_TextImage); }},
    {9, '5', [] { return std::unique_ptr<R_Text>(new R_TextTable); }},
    {10, '6', [] { return std::unique_ptr<R_Text>(new R_TextGraph); }},
    {11, '7', [] { return std::unique_ptr<R_Text>(new R_TextInsert); }},
    {12, '9', [] { return std::unique_ptr<R_Text>(new R_TextAuxogram); }},
};

// Smallest binary block: its tag and an empty condition (type and flag byte).
constexpr long long kMinBlockBytes = 3;
}  // namespace

// Chain is a list on the stack of the texts now rendering, from the innermost up to the page's
// text; each RenderIn links one node, so a node is valid only while its call runs.
struct R_SuperText::Chain {
    const R_SuperText* text;
    const Chain* up;
    // holds walks up from this node, so it finds t anywhere on the current insert path.
    bool holds(const R_SuperText* t) const {
        for (const Chain* c = this; c; c = c->up)
            if (c->text == t) return true;
        return false;
    }
};

R_SuperText::R_SuperText() = default;
R_SuperText::~R_SuperText() = default;

// The result is null when the knowledge text has another dynamic type.
const R_SuperText* R_SuperText::of(const R_KnowledgeText& text) { return dynamic_cast<const R_SuperText*>(&text); }

// Codes 0 to 3 and codes outside the table give null.
std::unique_ptr<R_Text> R_SuperText::createBlockForCode(int code) {
    for (const BlockKind& k : kBlockKinds)
        if (k.code == code) return k.make();
    return nullptr;
}

// An unmatched tag gives null, which ReadBinary treats as a failed read.
std::unique_ptr<R_Text> R_SuperText::createBlockForTag(int tag) {
    for (const BlockKind& k : kBlockKinds)
        if (k.tag == tag) return k.make();
    return nullptr;
}

// Setting loaded_ makes any second fill break the "!txt" precondition.
void R_SuperText::ensureEmpty() {
    R_REQUIRE(!loaded_, "!txt");
    loaded_ = true;
}

// ---------------------------------------------------------------------------
// XML form.

bool R_SuperText::LoadXML(const char* textXML, const R_File& file, R_XMLErrorReporter* reporter) {
    R_REQUIRE(textXML, "textXML");
    // ensureEmpty runs before anything is stored, so a second LoadXML stops on the precondition.
    ensureEmpty();
    // process and processBlock read file_ and reporter_ while the parser calls back; both are
    // cleared before return.
    file_ = &file;
    reporter_ = reporter;
    R_XMLParser parser(8192, reporter);
    blocks_.reserve(32);
    bool ok = parser.parseString(textXML, *this, kPaths);
    // A parse that succeeds still fails without blocks, which is checked first, or without an id.
    if (ok && blocks_.empty()) {
        parser.error("No text blocks defined.");
        ok = false;
    } else if (ok && id_.empty()) {
        parser.error("Text ID missing.");
        ok = false;
    }
    // The general message follows any specific one, whichever step failed.
    if (!ok) parser.error("Error while processing text.");
    file_ = nullptr;
    reporter_ = nullptr;
    return ok;
}

// Each case returns null on success or a message for the parser to report.
const char* R_SuperText::process(int code, const std::string& text, const R_XMLParameters& params) {
    switch (code) {
        case kId: return id_.setTrimmed(text) ? nullptr : "no id defined";
        case kTitle: return title_.setTrimmed(text) ? nullptr : "no title defined";
        case kMeta: return meta_.setTrimmed(text) ? nullptr : "no metainformation defined";
        case kIf:
            // A second toc:if is rejected, because condition_ is already loaded by the first.
            if (condition_.IsOk()) return "duplicate condition";
            return condition_.LoadText(text.c_str(), file_->getStatistics()) ? nullptr : "error loading condition";
        default:
            // Only codes 4 to 12 go to processBlock; all others are unrecognized.
            if (code >= kFirstBlock && code < kCodeCount) return processBlock(code, text, params);
            return "unrecognized code in text";
    }
}

const char* R_SuperText::processBlock(int code, const std::string& text, const R_XMLParameters& params) {
    std::unique_ptr<R_Text> block = createBlockForCode(code);
    if (!block) return "text block kind not supported";
    // number is the 1-based position the block takes, used only in the message.
    int number = static_cast<int>(blocks_.size()) + 1;
    // A condition that does not load would show the block always: the load
    // fails instead.
    const R_XMLAttributes::Attribute* condition =
        params.getAttributes().findNewest("if", params.getStack().getCount() - 1);
    // A block without an "if" attribute passes null here; the condition's result decides whether
    // the body is parsed.
    bool conditionOk = block->parseCondition(condition ? condition->value.c_str() : nullptr, *file_);
    block->readAttributes(params, *file_);
    if (conditionOk) block->parseBody(text, *file_, reporter_);
    bool ok = block->isOk();
    // The block is stored even when it failed, so the list owns every block made.
    blocks_.push_back(std::move(block));
    if (!conditionOk) {
        // message_ keeps the text alive after return; in text "growth" a third block with a bad
        // condition gives "condition of block 3 does not load (text growth)", and "without id"
        // when no id has been read yet.
        message_ = "condition of block " + std::to_string(number) + " does not load (text " +
                   (id_.empty() ? std::string("without id") : id_.str()) + ")";
        return message_.c_str();
    }
    return ok ? nullptr : "text block data error";
}

// Conditions are written as text by ExpandFirst into one reused buffer; title and meta are left
// out when empty, and the condition when none is loaded.
void R_SuperText::WriteXML(R_XMLTextOutput& out, const R_File& file) const {
    const R_FileStatistics& statistics = file.getStatistics();
    out.putElement("id", id_.str());
    out.openTag("toc");
    out.endOpenTag();
    std::string expanded;
    if (condition_.IsOk()) {
        condition_.ExpandFirst(expanded, statistics);
        out.putElement("if", expanded);
    }
    if (!title_.empty()) {
        out.putElement("title", title_.str());
    }
    if (!meta_.empty()) {
        out.putElement("meta", meta_.str());
    }
    out.closeTag("toc");
    for (const auto& b : blocks_) {
        out.openTag(b->elementName());
        if (b->hasCondition()) {
            b->condition().ExpandFirst(expanded, statistics);
            out.putAttribute("if", expanded);
        }
        b->writeAttributes(out, file);
        // An empty element is closed as a standalone tag with no body.
        if (b->isEmptyElement()) {
            out.endStandaloneTag();
            continue;
        }
        out.endOpenTag();
        b->writeBody(out, file);
        out.closeTag(b->elementName());
    }
}

// ---------------------------------------------------------------------------
// Binary form.

void R_SuperText::WriteBinary(R_OutputStream& out) const {
    // ReadBinary reads in this order: record code, title, meta, id, condition, block count, then
    // per block its tag, condition and body.
    out.putByte(kRecordCode);
    title_.write(out);
    meta_.write(out);
    id_.write(out);
    condition_.WriteBinary(out);
    R_Integer(static_cast<int32_t>(blocks_.size())).write(out);
    for (const auto& b : blocks_) {
        out.putByte(static_cast<unsigned char>(b->typeTag()));
        b->writeCondition(out);
        b->writeBinary(out);
    }
}

void R_SuperText::ReadBinary(R_InputStream& in, bool& ok) {
    // Returning at once when ok is already false lets callers chain reads and check ok once.
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    title_.read(in, ok);
    meta_.read(in, ok);
    id_.read(in, ok);
    if (ok) condition_.ReadBinary(in, ok);
    R_Integer count;
    count.read(in, ok);
    // A failed header returns before ensureEmpty, so the text is not marked loaded.
    if (!ok) return;
    ensureEmpty();
    // Each block needs at least 3 bytes, so a count of 1000 requires 3000 bytes left; the product
    // is a long long, which cannot overflow, and the check runs before reserve.
    if (count.get() <= 0 || in.cannotHold(kMinBlockBytes * count.get())) {
        ok = false;
        return;
    }
    blocks_.reserve(static_cast<size_t>(count.get()));
    for (int i = 0; i < count.get() && ok; ++i) {
        std::unique_ptr<R_Text> block = createBlockForTag(in.readByte());
        if (!block) {
            ok = false;
            break;
        }
        block->readCondition(in, ok);
        if (ok) block->readBinary(in, ok);
        // A block that read but is not ok is still stored, then ends the loop through ok.
        bool blockOk = block->isOk();
        blocks_.push_back(std::move(block));
        if (ok && !blockOk) ok = false;
    }
}

// ---------------------------------------------------------------------------
// Rendering.

bool R_SuperText::ConditionHolds(const R_File& file, const R_Proband& proband, const R_Number& age) const {
    // No condition means the text always shows.
    if (!condition_.IsOk()) return true;
    R_CalcResults results(condition_);
    // A condition that fails to evaluate hides the text, as a false one does.
    return results.evaluate(file, proband, age, -1, 0) && results.values().isTrue();
}

bool R_SuperText::Render(const R_File& file, const R_Proband& proband, const R_Number& age,
                         R_OutputInterface& output, int depth, R_A_Output* log) const {
    // The outermost call starts the chain with no node above.
    return RenderIn(file, proband, age, output, depth, nullptr, log);
}

bool R_SuperText::RenderIn(const R_File& file, const R_Proband& proband, const R_Number& age,
                           R_OutputInterface& output, int depth, const Chain* up, R_A_Output* log) const {
    // Beyond kMaxDepth nothing is written and false is returned.
    if (depth > kMaxDepth) return false;
    // Only the outermost call brackets the document; inserted texts add their blocks to the same
    // document.
    if (depth == 0) output.DocumentBegin();
    Chain here{this, up};
    for (const auto& b : blocks_) {
        // Failed blocks and blocks whose condition does not hold are skipped without a report.
        if (!b->isOk() || !b->conditionHolds(file, proband, age)) continue;
        if (b->blockType() != R_Text::kInsert) {
            output.BlockBegin(b->layoutKind());
            b->render(file, proband, age, output);
            output.BlockEnd();
            continue;
        }
        // blockType kInsert is taken to mean the object is an R_TextInsert.
        const auto& insert = static_cast<const R_TextInsert&>(*b);
        int index = file.findText(insert.ref().c_str());
        // An unknown id, or a text of another kind, drops the insert without a log entry.
        const R_SuperText* inserted = index >= 0 ? of(file.getText(index)) : nullptr;
        if (!inserted) continue;
        std::string problem;
        // The cycle test runs first: if A inserts B and B inserts A, rendering B has the chain {B,
        // A}, so holds(A) reports a cycle; at depth 5 an insert would reach 6 and is left out
        // instead.
        if (here.holds(inserted)) problem = " is already being shown; the insert is left out";
        else if (depth + 1 > kMaxDepth) problem = " lies too deep; the insert is left out";
        if (problem.empty()) {
            // The result is ignored: depth + 1 has been checked, so this call cannot fail.
            inserted->RenderIn(file, proband, age, output, depth + 1, &here, log);
        } else if (log) {
            std::string message = "text " + id_.str() + " inserts text " + insert.ref().str() + ", which" + problem;
            // Both cases are logged under kTooDeepRecurse.
            log->error(R_A_Output::kTooDeepRecurse, message.c_str());
        }
    }
    if (depth == 0) output.DocumentEnd();
    // True even when every block or insert was skipped.
    return true;
}
