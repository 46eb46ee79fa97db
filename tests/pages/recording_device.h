// Test double of the output device: records every operation as one line of
// text ("Header 0 abc"); running text characters are joined into one "Text"
// line per run so that expectations stay readable.
#pragma once

#include <string>
#include <vector>

#include "r_outputinterface.h"

namespace pagetest {

// Stands in for the output device in tests. Each operation either records one text line in calls
// or does nothing. Drawing calls (DrawText, the rectangles, lines, bands, clip, error bars,
// arrows, markers) record nothing, and the metric and setting queries return fixed values, so the
// same input always gives the same recording.
class RecordingDevice : public R_OutputInterface {
public:
    // One entry per recorded operation, in call order. TextChar may grow the last entry instead of
    // adding one. Tests read the entries directly, for example the first and last.
    std::vector<std::string> calls;

    // The recorded lines joined by " | ".
    std::string joined() const {
        std::string all;
        // A separator goes only between entries, so no calls gives an empty string and the entries
        // "A" and "B" give "A | B".
        for (const std::string& c : calls) all += (all.empty() ? "" : " | ") + c;
        return all;
    }

    void DocumentBegin() override { add("DocumentBegin"); }
    void DocumentEnd() override { add("DocumentEnd"); }
    void BlockBegin(int kind) override { add("BlockBegin " + std::to_string(kind)); }
    void BlockEnd() override { add("BlockEnd"); }
    void ParagraphBegin() override { add("ParagraphBegin"); }
    void ParagraphEnd() override { add("ParagraphEnd"); }
    // A run continues only while the style stays the same and nothing else was recorded in
    // between. TextChar(0,'a') then TextChar(0,'b') gives "Text0 ab", and a FontSwitch between
    // them starts a new "Text0 " line. The trailing space in head keeps style 1 from matching a
    // "Text10 " line.
    void TextChar(int style, char c) override {
        std::string head = "Text" + std::to_string(style) + " ";
        if (!calls.empty() && calls.back().rfind(head, 0) == 0) calls.back() += c;
        else add(head + c);
    }
    void FontSwitch(int code) override { add("Font " + std::to_string(code)); }
    // A null target is recorded as an empty name, and the flag picks "Link " or "External ".
    void Anchor(const char* target, bool internal) override {
        add(std::string(internal ? "Link " : "External ") + std::string(target ? target : ""));
    }
    void NumericResult(const char* text) override { add("Value " + std::string(text ? text : "")); }
    void Header(int level, const char* text) override {
        add("Header " + std::to_string(level) + " " + std::string(text ? text : ""));
    }
    void HRule() override { add("HRule"); }
    // The table, row and cell calls drop their numbers, so the recording shows only the structure.
    void TableBegin(int, int, int) override { add("TableBegin"); }
    void TableEnd(int) override { add("TableEnd"); }
    void RowBegin(int, int) override { add("RowBegin"); }
    void RowEnd(int, int) override { add("RowEnd"); }
    void CellBegin(int, int, int) override { add("CellBegin"); }
    void CellEnd(int, int, int) override { add("CellEnd"); }
    void SeparatorCell(int, int, int) override { add("SeparatorCell"); }
    int InvertedColumnCount() override { return 6; }
    void InvertedBetween() override { add("InvertedBetween"); }
    void CellData(int, int, const char* text) override { add("CellData " + std::string(text ? text : "")); }
    void Image(const char* name) override { add("Image " + std::string(name ? name : "")); }
    bool GraphInSD() override { return true; }
    // With both metrics 0 and fixed text sizes, any layout that depends on them is the same in
    // every run.
    int HorizontalMetric(int) override { return 0; }
    int VerticalMetric(int) override { return 0; }
    void PictureBegin(int, const char*, int, int) override { add("PictureBegin"); }
    void PictureEnd(int, const char*) override { add("PictureEnd"); }
    const char* DateFormat() override { return "%d.%m.%Y"; }
    void DrawText(int, int, int, int, int, const char*) override {}
    const char* SDAppend(int) override { return ""; }
    // Every text line counts as 10 units high.
    int TextHeight(int) override { return 10; }
    // Eight units per byte: "abc" measures 24, and a null text measures 0.
    int TextWidth(int, const char* text) override { return 8 * static_cast<int>(std::string(text ? text : "").size()); }
    void FillRectangle(int, int, int, int, int, int) override {}
    void FrameRectangle(int, int, int, int, int, int) override {}
    void RasterLine(int, int, int, int, int) override {}
    void RefLine(int, int, int, int, int) override {}
    void FillBand(int, int, int, int, int, int, int) override {}
    void SetClip(int, int, int, int) override {}
    void ErrorBar(int, int, int, int) override {}
    void DataLine(int, int, int, int, int) override {}
    void Arrow(int, int, int, int, int) override {}
    void Marker(int, int, int, int) override {}

private:
    // Takes the line by value and moves it into calls, so temporaries built by the callers are not
    // copied again.
    void add(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace pagetest
