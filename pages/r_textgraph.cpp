// R_TextGraph (see r_textgraph.h).
#include "r_textgraph.h"

#include "r_assert.h"
#include "r_calcresults.h"
#include "r_debuglog.h"
#include "r_file.h"
#include "r_graphcalculator.h"
#include "r_graphcontainer.h"
#include "r_graphlayout.h"
#include "r_graphpainter.h"
#include "r_graphreference.h"
#include "r_inputstream.h"
#include "r_integer.h"
#include "r_outputinterface.h"
#include "r_outputstream.h"
#include "r_picturekey.h"
#include "r_textutil.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Element codes, in the order of the paths that the parse registers.
enum Code { kBlock, kCaption, kCodeCount };
constexpr int kXmlBufferSize = 8192;
// Smallest binary block: three integers (5 bytes each) and its own data.
constexpr long long kMinBlockBytes = 16;
// Reference lines of the graph in SD or in percentiles (the file's formats).
constexpr int kPercentileLines = 0;
// Index of the reference-line format; render picks it by whether the output shows graphs in SD.
constexpr int kSdLines = 1;

void note(const R_String& caption, const std::string& what) {
    r_debug::note("graph \"" + caption.str() + "\": " + what);
}
}  // namespace

R_TextGraph::~R_TextGraph() = default;

const R_GraphBlockData& R_TextGraph::getBlock(int index) const {
    R_REQUIRE(index >= 0 && index < getBlockCount(), "index >= 0 && index < blocks");
    return *blocks[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------
// XML form.

void R_TextGraph::parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) {
    R_REQUIRE(!loaded, "!blocks");
    loaded = true;
    // The file and reporter are kept only while the parse runs, for processBlock, and are cleared
    // before setOk.
    STATS = &file;
    REPORTER = reporter;
    R_XMLParser parser(kXmlBufferSize, reporter);
    blocks.reserve(16);
    // Element names follow Code order: "block" arrives as kBlock and "caption" as kCaption.
    bool ok = parser.parseString(text, *this, {"block", "caption"});
    // Even a clean parse fails with no blocks or an empty caption.
    if (ok && blocks.empty()) {
        parser.error("no blocks defined");
        ok = false;
    }
    if (ok && caption.empty()) {
        parser.error("no caption defined");
        ok = false;
    }
    STATS = nullptr;
    REPORTER = nullptr;
    setOk(ok);
}

const char* R_TextGraph::process(int code, const std::string& text, const R_XMLParameters& params) {
    switch (code) {
        case kBlock: return processBlock(text, params);
        case kCaption: return caption.setTrimmed(text) ? nullptr : "graph caption undefined";
        default: return "unrecognized code in graph";
    }
}

const char* R_TextGraph::processBlock(const std::string& text, const R_XMLParameters& params) {
    R_REQUIRE(STATS, "STATS");
    const char* var = params.getParam("var");
    // The name is space-normalised before lookup; a missing attribute or unknown name gives -1,
    // and index 0 is rejected as well, so each block's index is 1 or more.
    int index = var ? STATS->getStatistics().findVar(r_text::normalizedSpace(var)) : -1;
    if (index <= 0) return "wrong block variable";
    // "analysed" equal to "sd" gives 1; any other value, or none, gives 0.
    int analysed = params.isParam("analysed", "sd") ? 1 : 0;
    const char* priorityText = params.getParam("priority");
    if (!priorityText) return "priority undefined";
    R_Integer priority;
    priority.setText(r_text::normalizedSpace(priorityText));
    // The priority must lie in 1..1000: "0" or "1001" is rejected before any block is built.
    if (priority.get() < kMinPriority || priority.get() > kMaxPriority)
        return "priority not in allowed interval (0,1000)";
    auto block = std::make_unique<R_GraphBlockData>(analysed, priority.get(), index);
    bool blockLoaded = block->loadXML(text.c_str(), *STATS, REPORTER);
    // A block that fails to load is still kept, and its error text is returned to the parser.
    blocks.push_back(std::move(block));
    return blockLoaded ? nullptr : "block load error";
}

void R_TextGraph::writeBody(R_XMLTextOutput& out, const R_File& file) const {
    out.putElement("caption", caption.str());
    const R_FileStatistics& statistics = file.getStatistics();
    for (const auto& block : blocks) {
        out.openTag("block");
        // A variable index beyond the file's variable count is written as an empty name.
        out.putAttribute("var", block->getVar() < statistics.getVarCount() ? statistics.getVarId(block->getVar()) : "");
        if (block->isAnalysedInSD()) out.putAttribute("analysed", "sd");
        out.putAttributeInteger("priority", R_Integer(block->getPriority()));
        out.endOpenTag();
        block->writeXML(out, file);
        out.closeTag("block");
    }
}

// ---------------------------------------------------------------------------
// Binary form.

void R_TextGraph::readBinary(R_InputStream& in, bool& ok) {
    R_REQUIRE(!loaded, "!blocks");
    loaded = true;
    caption.read(in, ok);
    R_Integer count;
    count.read(in, ok);
    // Each block takes at least 16 bytes, so a count of 100 needs 1600 bytes left; a shorter
    // stream fails before anything is reserved.
    if (ok && (count.get() <= 0 || in.cannotHold(kMinBlockBytes * count.get()))) {
        in.fail();
        ok = false;
    }
    if (ok) blocks.reserve(static_cast<size_t>(count.get()));
    while (ok && getBlockCount() < count.get()) {
        R_Integer var, analysed, priority;
        var.read(in, ok);
        analysed.read(in, ok);
        priority.read(in, ok);
        // Binary input must keep the same rules as the XML path: a variable of 1 or more, a flag
        // of 0 or 1 and a priority in 1..1000.
        if (ok && (var.get() <= 0 || (analysed.get() != 0 && analysed.get() != 1) ||
                   priority.get() < kMinPriority || priority.get() > kMaxPriority)) {
            in.fail();
            ok = false;
        }
        if (!ok) break;
        auto block = std::make_unique<R_GraphBlockData>(analysed.get(), priority.get(), var.get());
        block->readBinary(in, ok);
        // A block whose own data fails to read is still appended; ok is now false, so the loop
        // ends and the graph is not ok.
        blocks.push_back(std::move(block));
    }
    setOk(ok);
}

void R_TextGraph::writeBinary(R_OutputStream& out) const {
    caption.write(out);
    // Every block is written, with its three header integers in the order readBinary reads them.
    R_Integer(getBlockCount()).write(out);
    for (const auto& block : blocks) {
        R_Integer(block->getVar()).write(out);
        R_Integer(block->getAnalysed()).write(out);
        R_Integer(block->getPriority()).write(out);
        block->writeBinary(out);
    }
}

// ---------------------------------------------------------------------------
// Rendering.

bool R_TextGraph::render(const R_File& file, const R_Proband& proband, const R_Number& age,
                         R_OutputInterface& output) const {
    // With no blocks there is nothing to draw, and true is returned without asking for a picture.
    if (blocks.empty()) return true;
    // The same block, child, age and settings give the same picture: one
    // drawn before is shown again.
    if (output.ReusePicture(R_GraphPainter::kPictureKind, caption.c_str(), R_PictureKey::of(*this, file, proband, age))) return true;
    R_GraphContainer container(getBlockCount());
    int varCount = file.getStatistics().getVarCount();
    for (int i = 0; i < getBlockCount(); ++i) {
        const R_GraphBlockData& block = *blocks[static_cast<size_t>(i)];
        // A block naming a variable beyond the file's count is left out with a note rather than
        // failing the whole graph.
        if (block.getVar() >= varCount) {
            note(caption, "block " + std::to_string(i + 1) + " names no variable of the knowledge base; left out");
            continue;
        }
        // A block with a condition is shown only when the condition evaluates and is true; a
        // failed evaluation drops the block without a note.
        if (block.isCondition()) {
            R_CalcResults results(block.getCondition());
            if (!results.evaluate(file, proband, age, -1, 0) || !results.values().isTrue()) continue;
        }
        container.add(&block);
    }
    // Each later stage may refuse the data; each refusal is noted and still returns true.
    if (container.getCount() == 0) {
        note(caption, "no block is shown");
        return true;
    }
    if (!container.finish()) {
        note(caption, "the blocks cannot be ordered");
        return true;
    }
    // Order matters: values come from the container, the axis scales from both, and the layout
    // from all three plus the line format.
    R_GraphCalculator calculator(file, proband, age, container);
    if (!calculator.ok()) {
        note(caption, "the child's values cannot be computed");
        return true;
    }
    R_GraphReference reference(container, calculator, file, proband);
    if (!reference.ok()) {
        note(caption, "no scales for the axes");
        return true;
    }
    // The output chooses SD or percentile reference lines, and the file supplies the matching
    // format.
    const R_GraphRefLinesFormat& format = file.getGraphLines().getFormat(output.GraphInSD() ? kSdLines : kPercentileLines);
    R_GraphLayout layout;
    layout.setup(container, reference, calculator, format, output);
    if (!layout.ok()) {
        note(caption, "the picture cannot be laid out");
        return true;
    }
    R_GraphPainter(container, reference, calculator, layout, format, output).draw(caption.c_str());
    return true;
}
