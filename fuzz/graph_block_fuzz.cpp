// Fuzzes graph blocks: the first byte chooses the XML form (even) or the
// binary form (odd) of the rest. A block that loads must write an XML form that
// loads again, and is computed and drawn for a fixture child through an output
// that checks every coordinate it is given against the picture.
#include "fuzz_support.h"

#include <cstring>
#include <vector>

#include "r_bufferinputstream.h"
#include "r_graphblockdata.h"
#include "r_graphcontainer.h"
#include "r_graphpainter.h"
#include "r_outputinterface.h"
#include "r_xmltextoutputbuffer.h"

namespace {

// Measures like the raster output; aborts on a drawing far outside the picture.
class CheckingOutput : public R_OutputInterface {
public:
    void DocumentBegin() override {}
    void DocumentEnd() override {}
    void BlockBegin(int) override {}
    void BlockEnd() override {}
    void ParagraphBegin() override {}
    void ParagraphEnd() override {}
    void TextChar(int, char) override {}
    void FontSwitch(int) override {}
    void Anchor(const char*, bool) override {}
    void NumericResult(const char*) override {}
    void Header(int, const char*) override {}
    void HRule() override {}
    void TableBegin(int, int, int) override {}
    void TableEnd(int) override {}
    void RowBegin(int, int) override {}
    void RowEnd(int, int) override {}
    void CellBegin(int, int, int) override {}
    void CellEnd(int, int, int) override {}
    void SeparatorCell(int, int, int) override {}
    int InvertedColumnCount() override { return 6; }
    void InvertedBetween() override {}
    void CellData(int, int, const char*) override {}
    void Image(const char*) override {}
    bool GraphInSD() override { return false; }
    int HorizontalMetric(int kind) override {
        static const int values[] = {512, 10, 8, 16, 3};
        return kind >= 0 && kind < 5 ? values[kind] : 0;
    }
    int VerticalMetric(int kind) override {
        static const int values[] = {8, 2, 6};
        return kind >= 0 && kind < 3 ? values[kind] : 0;
    }
    const char* DateFormat() override { return "%d.%m.%Y"; }
    const char* SDAppend(int) override { return "SD"; }
    int TextHeight(int) override { return 10; }
    int TextWidth(int, const char* text) override { return 8 * static_cast<int>(std::strlen(text ? text : "")); }
    void PictureBegin(int, const char*, int w, int h) override {
        if (open || w <= 0 || h <= 0) std::abort();
        open = true, width = w, height = h;
    }
    void PictureEnd(int, const char*) override {
        if (!open) std::abort();
        open = false;
    }
    void DrawText(int x, int y, int, int, int, const char* text) override { point(x, y), (void)text; }
    void FillRectangle(int x1, int y1, int x2, int y2, int, int) override { point(x1, y1), point(x2, y2); }
    void FrameRectangle(int x1, int y1, int x2, int y2, int, int) override { point(x1, y1), point(x2, y2); }
    void RasterLine(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    void RefLine(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    void FillBand(int x1, int, int, int x2, int, int, int) override { point(x1, 0), point(x2, 0); }
    void SetClip(int x1, int y1, int x2, int y2) override { point(x1, y1), point(x2, y2); }
    void ErrorBar(int x, int y1, int y2, int) override { point(x, y1), point(x, y2); }
    void DataLine(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    void Arrow(int x1, int y1, int x2, int y2, int) override { point(x1, y1), point(x2, y2); }
    void Marker(int x, int y, int, int) override { point(x, y); }

private:
    void point(int x, int y) const {
        if (!open || x < 0 || x >= width || y < 0 || y >= height) std::abort();
    }
    bool open = false;
    int width = 0, height = 0;
};

const R_File& graphKnowledgeBase() {
    static R_File* file = [] {
        auto* f = new R_File();
        R_A_ErrorReporter reporter;
        if (!f->LoadXML(fuzz::dataPath("graphs/graph_kb.xml"), &reporter)) std::abort();
        return f;
    }();
    return *file;
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const R_File& kb = graphKnowledgeBase();
    int variable = 1 + data[0] / 2 % (kb.getStatistics().getVarCount() - 1);
    R_GraphBlockData block(data[0] & 0x20 ? 1 : 0, 10, variable);
    bool loaded;
    if (data[0] & 1) {
        R_BufferInputStream in(data + 1, size - 1);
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
            R_GraphBlockData again(block.getAnalysed(), 10, variable);
            // A block without any element writes nothing, which is no XML text.
            if (out.isOk() && out.getLength() > 0 && !again.loadXML(buffer.data(), kb, &reporter)) std::abort();
        }
    }
    if (!loaded) return 0;
    std::vector<std::string> problems;
    block.check(kb, "block", problems);
    R_GraphContainer container(1);
    container.add(&block);
    container.finish();
    CheckingOutput output;
    R_GraphPainter::drawGraph(container, kb, fixtureChild(), R_Number(), kb.getGraphLines().getFormat(0), output,
                              "graph");
    return 0;
}
