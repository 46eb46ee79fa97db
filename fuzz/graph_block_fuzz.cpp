// Fuzzes graph blocks: the first byte chooses the XML form (even) or the
// binary form (odd) of the rest. A block that loads must write an XML form that
// loads again, and is computed and drawn for a fixture child through an output
// that checks every coordinate it is given against the picture.
#include "fuzz_support.h"

#include <vector>

#include "r_bufferinputstream.h"
#include "r_graphblockdata.h"
#include "r_graphcontainer.h"
#include "r_graphpainter.h"
#include "graph_output.h"
#include "r_xmltextoutputbuffer.h"

namespace {

// Measures like the raster output; aborts on a drawing outside the picture.
class CheckingOutput : public graphtest::RecordingOutput {
public:
    // Only the two inherited settings change here; each drawing call overridden below checks its
    // points and nothing else.
    CheckingOutput() { record = false, sdAppend = "SD"; }
    // A second begin before an end, or a zero or negative size, aborts; the size becomes the
    // bounds for point, so w = 640 admits x from 0 to 639.
    void PictureBegin(int, const char*, int w, int h) override {
        if (open || w <= 0 || h <= 0) std::abort();
        open = true, width = w, height = h;
    }
    void PictureEnd(int, const char*) override {
        if (!open) std::abort();
        open = false;
    }
    // Only the anchor is checked, not the extent of the text.
    void DrawText(int x, int y, int, int, int, const char* text) override { point(x, y), (void)text; }
    void FillRectangle(int x1, int y1, int x2, int y2, int, int) override { point(x1, y1), point(x2, y2); }
    void FrameRectangle(int x1, int y1, int x2, int y2, int, int) override { point(x1, y1), point(x2, y2); }
    void RasterLine(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    void RefLine(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    // Only the two x ends are checked; y is given as 0, which lies inside any picture that began.
    void FillBand(int x1, int, int, int x2, int, int, int) override { point(x1, 0), point(x2, 0); }
    void SetClip(int x1, int y1, int x2, int y2) override { point(x1, y1), point(x2, y2); }
    void ErrorBar(int x, int y1, int y2, int) override { point(x, y1), point(x, y2); }
    void DataLine(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    void Arrow(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    void Marker(int x, int y, int, int) override { point(x, y); }

private:
    // Bounds are half-open: with width 640 and height 480, (639, 479) passes and (640, 0) aborts,
    // as does any point while no picture is open.
    void point(int x, int y) const {
        if (!open || x < 0 || x >= width || y < 0 || y >= height) std::abort();
    }
    bool open = false;
    int width = 0, height = 0;
};

// Loaded on the first call and kept for the whole process; a fixture that does not load aborts, so
// no input is fuzzed over an empty base.
const R_File& graphKnowledgeBase() {
    static R_File* file = [] {
        auto* f = new R_File();
        R_A_ErrorReporter reporter;
        if (!f->LoadXML(fuzz::dataPath("graphs/graph_kb.xml"), &reporter)) std::abort();
        return f;
    }();
    return *file;
}

// Built once over the graph base; each entry adds its own record with one value, so age 1.5 gets
// two records, and the ages are not added in order.
const R_Proband& fixtureChild() {
    static R_Proband* child = [] {
        auto* p = new R_Proband(graphKnowledgeBase());
        p->setSex(0);
        p->setAnamnesticValue("MOTHER_HEIGHT", R_Number(80.0));
        p->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3500.0));
        const struct {
            double age;
            const char* var;
            double value;
        } visits[] = {{0.5, "HEIGHT", 68}, {1.5, "HEIGHT", 81}, {1.5, "WEIGHT", 11}, {3, "STAGE", 2},
                      {1.2, "PUBERTY", 2}, {9, "HEIGHT", 130}};
        for (const auto& v : visits) p->setFollowedValue(p->addRecord(R_Number(v.age), R_Date()), v.var, R_Number(v.value));
        return p;
    }();
    return *child;
}

// False when the equation's first source form does not translate again.
bool reloads(const R_Equation& equation, const R_File& kb) {
    std::string text;
    equation.ExpandFirst(text, kb.getStatistics());
    R_Equation again;
    return again.LoadText(text.c_str(), kb.getStatistics());
}

// Stops at the first equation that does not reload: the condition if there is one, each defined
// target, then each plot's method and, where present, its arrow.
bool equationsReload(const R_GraphBlockData& block, const R_File& kb) {
    if (block.isCondition() && !reloads(block.getCondition(), kb)) return false;
    for (int t = 0; t < R_graphBlockTargetCount; ++t)
        if (block.getTarget(t).isDefined() && !reloads(block.getTarget(t).getEquation(), kb)) return false;
    for (int p = 0; p < block.getPlotCount(); ++p) {
        const R_GraphPlotDefinition& plot = block.getPlot(p);
        if (!reloads(plot.getMethod(), kb) || (plot.hasArrow() && !reloads(plot.getArrow(), kb))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const R_File& kb = graphKnowledgeBase();
    // Bit 0 picks the form and is dropped before the variable is chosen, which stays in 1 to count
    // - 1: with byte 37 and 5 variables, 18 % 4 = 2 gives variable 3.
    int variable = 1 + data[0] / 2 % (kb.getStatistics().getVarCount() - 1);
    // Bit 0x20 gives 1 rather than 0 as the block's first argument, read back below through
    // getAnalysed.
    R_GraphBlockData block(data[0] & 0x20 ? 1 : 0, 10, variable);
    bool loaded;
    if (data[0] & 1) {
        R_BufferInputStream in(data + 1, size - 1);
        // readBinary reports a failure through this flag, so it must start true.
        loaded = true;
        block.readBinary(in, loaded);
    } else {
        std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        R_A_ErrorReporter reporter;
        loaded = block.loadXML(text.c_str(), kb, &reporter);
        if (loaded) {
            std::vector<char> buffer(1 << 20);
            R_XMLTextOutputBuffer out(buffer.data(), buffer.size());
            block.writeXML(out, kb);
            // Built with the block's own settings, so a failed reload comes from the written text
            // alone.
            R_GraphBlockData again(block.getAnalysed(), 10, variable);
            // A block without any element writes nothing, which is no XML text;
            // an equation whose own source form does not translate again is a
            // fault of the equations, found by their own targets.
            bool reloadable = out.isOk() && out.getLength() > 0 && equationsReload(block, kb);
            if (reloadable && !again.loadXML(buffer.data(), kb, &reporter)) std::abort();
        }
    }
    // From here both forms share one path; the problems that check reports are collected but not
    // inspected.
    if (!loaded) return 0;
    std::vector<std::string> problems;
    block.check(kb, "block", problems);
    // The container gets the address of the local block, which outlives it here; finish runs
    // before drawing.
    R_GraphContainer container(1);
    container.add(&block);
    container.finish();
    CheckingOutput output;
    // Drawn with an undefined number and the first graph-line format; any coordinate outside the
    // picture aborts in CheckingOutput.
    R_GraphPainter::drawGraph(container, kb, fixtureChild(), R_Number(), kb.getGraphLines().getFormat(0), output,
                              "graph");
    return 0;
}
