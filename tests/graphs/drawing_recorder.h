// A recording output device for the drawing and block tests: every call is kept as one
// line of text ("RasterLine 1 2 3 4 0"); the metrics and text sizes are those
// of the raster pictures with their defaults (text 10 pixels high, 8 pixels a
// character), and each can be changed by a test.
#pragma once

#include <string_view>
#include <map>
#include <string>
#include <vector>

#include "r_outputinterface.h"

class DrawingRecorder : public R_OutputInterface {
public:
    // Each call is one line: its name, its numbers separated by spaces, then any text in double
    // quotes.
    std::vector<std::string> calls;
    // Values per metric kind; a kind absent from the map reads as 0.
    std::map<int, int> horizontal{{0, 512}, {1, 10}, {2, 8}, {3, 16}, {4, 3}, {5, 6}};
    std::map<int, int> vertical{{0, 8}, {1, 2}, {2, 6}, {3, 3}};
    int textHeight = 10;
    int charWidth = 8;
    std::string dateFormat = "%d.%m.%Y";
    // Returned by InvertedColumnCount without being recorded.
    int invertedColumns = 6;
    bool graphInSd = true;

    // The recorded calls that start with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        // A plain prefix match, so "Fill" picks up both FillRectangle and FillBand lines.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }

    void DocumentBegin() override { add("DocumentBegin"); }
    void DocumentEnd() override { add("DocumentEnd"); }
    void BlockBegin(int kind) override { add("BlockBegin", {kind}); }
    void BlockEnd() override { add("BlockEnd"); }
    void ParagraphBegin() override { add("ParagraphBegin"); }
    void ParagraphEnd() override { add("ParagraphEnd"); }
    void TextChar(int style, char c) override { add("TextChar", {style}, std::string(1, c)); }
    void FontSwitch(int code) override { add("FontSwitch", {code}); }
    void Anchor(const char* target, bool internal) override { add("Anchor", {internal ? 1 : 0}, target); }
    void NumericResult(const char* text) override { add("NumericResult", {}, text); }
    void Header(int level, const char* text) override { add("Header", {level}, text); }
    void HRule() override { add("HRule"); }
    void TableBegin(int rows, int columns, int mode) override { add("TableBegin", {rows, columns, mode}); }
    void TableEnd(int mode) override { add("TableEnd", {mode}); }
    void RowBegin(int row, int mode) override { add("RowBegin", {row, mode}); }
    void RowEnd(int row, int mode) override { add("RowEnd", {row, mode}); }
    void CellBegin(int row, int column, int mode) override { add("CellBegin", {row, column, mode}); }
    void CellEnd(int row, int column, int mode) override { add("CellEnd", {row, column, mode}); }
    void SeparatorCell(int row, int column, int mode) override { add("SeparatorCell", {row, column, mode}); }
    // The queries below are answered from the fields and leave no line in calls.
    int InvertedColumnCount() override { return invertedColumns; }
    void InvertedBetween() override { add("InvertedBetween"); }
    void CellData(int row, int column, const char* text) override { add("CellData", {row, column}, text); }
    void Image(const char* name) override { add("Image", {}, name); }
    bool GraphInSD() override { return graphInSd; }
    // count() first, because operator[] on a missing kind would insert it into the map.
    int HorizontalMetric(int kind) override { return horizontal.count(kind) ? horizontal[kind] : 0; }
    int VerticalMetric(int kind) override { return vertical.count(kind) ? vertical[kind] : 0; }
    void PictureBegin(int kind, const char* caption, int width, int height) override {
        add("PictureBegin", {kind, width, height}, caption);
    }
    void PictureEnd(int kind, const char* caption) override { add("PictureEnd", {kind}, caption); }
    const char* DateFormat() override { return dateFormat.c_str(); }
    void DrawText(int x, int y, int valign, int halign, int kind, const char* text) override {
        add("DrawText", {x, y, valign, halign, kind}, text);
    }
    // Every SD suffix is empty, whatever the argument.
    const char* SDAppend(int) override { return ""; }
    int TextHeight(int) override { return textHeight; }
    // The width ignores the font kind: charWidth times the byte count, with null taken as empty,
    // so "Hello" is 40.
    int TextWidth(int, const char* text) override { return charWidth * static_cast<int>(std::string_view(text ? text : "").size()); }
    // The last argument is ignored; FrameRectangle drops its last argument the same way.
    void FillRectangle(int x1, int y1, int x2, int y2, int kind, int) override {
        add("FillRectangle", {x1, y1, x2, y2, kind});
    }
    void FrameRectangle(int x1, int y1, int x2, int y2, int flag, int) override {
        add("FrameRectangle", {x1, y1, x2, y2, flag});
    }
    void RasterLine(int x1, int y1, int x2, int y2, int style) override {
        add("RasterLine", {x1, y1, x2, y2, style});
    }
    void RefLine(int x1, int y1, int x2, int y2, int other) override {
        add("RefLine", {x1, y1, x2, y2, other});
    }
    void FillBand(int x1, int t1, int b1, int x2, int t2, int b2, int kind) override {
        add("FillBand", {x1, t1, b1, x2, t2, b2, kind});
    }
    void SetClip(int x1, int y1, int x2, int y2) override { add("SetClip", {x1, y1, x2, y2}); }
    void ErrorBar(int x, int y1, int y2, int mode) override { add("ErrorBar", {x, y1, y2, mode}); }
    void DataLine(int x1, int y1, int x2, int y2, int which) override { add("DataLine", {x1, y1, x2, y2, which}); }
    void Arrow(int x1, int y1, int x2, int y2, int which) override { add("Arrow", {x1, y1, x2, y2, which}); }
    void Marker(int x, int y, int which, int small) override { add("Marker", {x, y, which, small}); }

private:
    void add(const char* name, std::vector<int> numbers = {}) {
        // For example "RasterLine 1 2 3 4 0"; a call without numbers is its bare name.
        std::string line = name;
        for (int n : numbers) line += " " + std::to_string(n);
        calls.push_back(line);
    }
    void add(const char* name, std::vector<int> numbers, std::string_view text) {
        add(name, std::move(numbers));
        // The text is appended as is, so a quote inside it is not escaped.
        calls.back() += " \"" + std::string(text) + "\"";
    }
    void add(const char* name, std::vector<int> numbers, const char* text) {
        // A null text is recorded as "".
        add(name, std::move(numbers), std::string_view(text ? text : ""));
    }
};
