// R_TextAuxogram (see r_textauxogram.h).
#include "r_textauxogram.h"

#include "r_assert.h"
#include "r_auxogramdata.h"
#include "r_auxogramlayout.h"
#include "r_auxogrampainter.h"
#include "r_debuglog.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_inputstream.h"
#include "r_integer.h"
#include "r_outputinterface.h"
#include "r_outputstream.h"
#include "r_picturekey.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Element codes, in the order of the paths that the parse registers.
enum Code { kLine, kCaption, kCodeCount };
constexpr int kXmlBufferSize = 8192;
// Smallest binary line: code byte, index (type and int32), empty equation (2).
constexpr long long kMinLineBytes = 8;

// Prefixes each debug note with the caption, so a left-out line can be traced to its auxogram.
void note(const R_String& caption, const std::string& what) {
    r_debug::note("auxogram \"" + caption.str() + "\": " + what);
}
}  // namespace

// An auxogram starts ok; parseBody and readBinary then set the flag from their own outcome.
R_TextAuxogram::R_TextAuxogram() : R_Text(kAuxogram) { setOk(true); }
R_TextAuxogram::~R_TextAuxogram() = default;

const R_AuxogramLine& R_TextAuxogram::getLine(int index) const {
    R_REQUIRE(index >= 0 && index < getLineCount(), "index >= 0 && index < lines");
    return *lines[static_cast<size_t>(index)];
}

void R_TextAuxogram::parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) {
    // Enforces the one-time fill: a second parseBody or readBinary on the same block fails this
    // check.
    R_REQUIRE(!loaded, "!lines");
    loaded = true;
    // The file is kept only during the parse so that process can build lines against it; it is
    // reset before setOk.
    STATS = &file;
    R_XMLParser parser(kXmlBufferSize, reporter);
    lines.reserve(16);
    // Element names are listed in Code order, so "auxogramline" arrives as kLine and "caption" as
    // kCaption.
    bool ok = parser.parseString(text, *this, {"auxogramline", "caption"});
    // A parse that succeeds still fails without at least one line and a caption.
    if (ok && lines.empty()) {
        parser.error("no auxogram lines defined");
        ok = false;
    }
    if (ok && caption.empty()) {
        parser.error("no auxogram caption defined");
        ok = false;
    }
    STATS = nullptr;
    setOk(ok);
}

const char* R_TextAuxogram::process(int code, const std::string& text, const R_XMLParameters& params) {
    switch (code) {
        case kLine: {
            R_REQUIRE(STATS, "STATS");
            lines.push_back(std::make_unique<R_AuxogramLine>(params, *STATS));
            // A line that fails to load is still kept; writeBody, writeBinary and render skip
            // lines that are not ok.
            return lines.back()->ok() ? nullptr : "wrong auxogram line definition";
        }
        case kCaption: return caption.setTrimmed(text) ? nullptr : "auxogram caption undefined";
        default: return "unknown code in auxogram";
    }
}

void R_TextAuxogram::writeBody(R_XMLTextOutput& out, const R_File& file) const {
    out.putElement("caption", caption.str());
    for (const auto& line : lines) {
        if (!line->ok()) continue;
        out.openTag("auxogramline");
        line->writeXML(out, file);
        out.endStandaloneTag();
    }
}

void R_TextAuxogram::readBinary(R_InputStream& in, bool& ok) {
    R_REQUIRE(!loaded, "!lines");
    loaded = true;
    caption.read(in, ok);
    R_Integer count;
    count.read(in, ok);
    // The count is checked against the bytes left before reserving: a count of 1000 needs at least
    // 8000 bytes, or the read fails.
    if (ok && (count.get() <= 0 || in.cannotHold(kMinLineBytes * count.get()))) {
        in.fail();
        ok = false;
    }
    if (ok) lines.reserve(static_cast<size_t>(count.get()));
    // Stops at the first damaged line; that line is dropped and the block ends not ok.
    while (ok && getLineCount() < count.get()) {
        auto line = std::make_unique<R_AuxogramLine>(in, ok);
        if (ok) lines.push_back(std::move(line));
    }
    setOk(ok);
}

void R_TextAuxogram::writeBinary(R_OutputStream& out) const {
    caption.write(out);
    int count = 0;
    // Only ok lines are counted and written, so the count matches the lines that follow it.
    for (const auto& line : lines) count += line->ok() ? 1 : 0;
    R_Integer(count).write(out);
    for (const auto& line : lines)
        if (line->ok()) line->writeBinary(out);
}

bool R_TextAuxogram::render(const R_File& file, const R_Proband& proband, const R_Number& age,
                            R_OutputInterface& output) const {
    // The same block, child, age and settings give the same picture: one
    // drawn before is shown again.
    if (output.ReusePicture(R_AuxogramPainter::kPictureKind, caption.c_str(), R_PictureKey::of(*this, file, proband, age))) return true;
    R_AuxogramData data(getLineCount());
    int varCount = file.getStatistics().getVarCount();
    for (int i = 0; i < getLineCount(); ++i) {
        const R_AuxogramLine& line = *lines[static_cast<size_t>(i)];
        // Leaves out lines that did not load or whose variable index lies beyond the file's
        // variables; i + 1 numbers them from one in the note.
        if (!line.ok() || line.getVarIndex() >= varCount) {
            note(caption, "line " + std::to_string(i + 1) + " is not defined; left out");
            continue;
        }
        if (!data.addLine(line, file, proband, age))
            note(caption, "line " + std::to_string(i + 1) + " has no value within 6 SD; left out");
    }
    // Having nothing to draw is not an error: the block still counts as rendered.
    if (!data.collectColumns(proband)) {
        note(caption, "nothing to draw");
        return true;
    }
    R_AuxogramLayout layout(data, output, file, proband);
    if (!layout.fits()) {
        note(caption, "the columns are too narrow for their texts; not drawn");
        return true;
    }
    R_AuxogramPainter(layout, data, output).draw(file, proband, caption.c_str());
    // Every path returns true, so a skipped picture never makes the block count as unwritten.
    return true;
}
