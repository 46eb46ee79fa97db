// Output devices of the graph tests and benchmarks, with the default graph
// geometry. RecordingOutput records every picture operation as a line of
// text, measuring text simply (8 pixels per character, 10 high); CanvasOutput
// also draws each one on the raster canvas with the raster rules of the HTML
// output (palette entries, dash patterns, pens, band fill, error bars, arrows
// and markers, text in the regular face and its measures), so that a graph can
// be saved through the real BMP writer and read back by a decoder.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "r_a_bitmapcanvas.h"
#include "r_a_bitmapfont.h"
#include "r_a_bitmapsavebmp.h"
#include "r_bufferoutputstream.h"
#include "r_outputinterface.h"

namespace graphtest {

// Implements every output callback. The document and table callbacks ignore their arguments, and
// the picture callbacks go through log, so a test can inspect ops after a graph is drawn.
class RecordingOutput : public R_OutputInterface {
public:
    // Values by kind returned by HorizontalMetric; the layout tests set kind 0 to the picture
    // width, 4 to the cell width and 6 to the mark width, and kinds outside 0..6 read as 0.
    int horizontal[7] = {512, 10, 8, 16, 3, 6, 0};
    // Returned by VerticalMetric for kinds 0..2, and 0 for any other kind; the layout tests use
    // kind 1 as the SD step height multiplier.
    int vertical[3] = {8, 2, 6};
    int textHeight = 10;
    // TextWidth multiplies this by the byte count, so "Mother" is 48 pixels wide at the default of
    // 8.
    int charWidth = 8;
    // When false, log drops every operation and leaves ops as it was.
    bool record = true;
    // SDAppend hands this out for every argument; its pointer stays valid only while the string is
    // unchanged.
    std::string sdAppend;
    std::vector<std::string> ops;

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
    // Fixed answers: six inverted columns, graphs not in SD, and a day.month.year date format.
    int InvertedColumnCount() override { return 6; }
    void InvertedBetween() override {}
    void CellData(int, int, const char*) override {}
    void Image(const char*) override {}
    bool GraphInSD() override { return false; }
    int HorizontalMetric(int kind) override { return kind >= 0 && kind < 7 ? horizontal[kind] : 0; }
    int VerticalMetric(int kind) override { return kind >= 0 && kind < 3 ? vertical[kind] : 0; }
    const char* DateFormat() override { return "%d.%m.%Y"; }
    const char* SDAppend(int) override { return sdAppend.c_str(); }
    int TextHeight(int) override { return textHeight; }
    // A null text measures as empty, giving width 0.
    int TextWidth(int, const char* text) override {
        return charWidth * static_cast<int>(std::string_view(text ? text : "").size());
    }

    void PictureBegin(int kind, const char* caption, int w, int h) override {
        // Recorded, for example, as "PictureBegin 0 512 300 |Caption".
        log("PictureBegin", {kind, w, h}, caption);
    }
    void PictureEnd(int kind, const char* caption) override { log("PictureEnd", {kind}, caption); }
    void DrawText(int x, int y, int va, int ha, int kind, const char* text) override {
        log("DrawText", {x, y, va, ha, kind}, text);
    }
    void FillRectangle(int x1, int y1, int x2, int y2, int kind, int a) override {
        log("FillRectangle", {x1, y1, x2, y2, kind, a});
    }
    void FrameRectangle(int x1, int y1, int x2, int y2, int flag, int a) override {
        log("FrameRectangle", {x1, y1, x2, y2, flag, a});
    }
    void RasterLine(int x1, int y1, int x2, int y2, int style) override {
        log("RasterLine", {x1, y1, x2, y2, style});
    }
    void RefLine(int x1, int y1, int x2, int y2, int other) override { log("RefLine", {x1, y1, x2, y2, other}); }
    void FillBand(int x1, int t1, int b1, int x2, int t2, int b2, int kind) override {
        log("FillBand", {x1, t1, b1, x2, t2, b2, kind});
    }
    void SetClip(int x1, int y1, int x2, int y2) override { log("SetClip", {x1, y1, x2, y2}); }
    void ErrorBar(int x, int y1, int y2, int mode) override { log("ErrorBar", {x, y1, y2, mode}); }
    void DataLine(int x1, int y1, int x2, int y2, int which) override { log("DataLine", {x1, y1, x2, y2, which}); }
    void Arrow(int x1, int y1, int x2, int y2, int which) override { log("Arrow", {x1, y1, x2, y2, which}); }
    void Marker(int x, int y, int which, int small) override { log("Marker", {x, y, which, small}); }

    // The operations whose name is name, each as "a b c ..." (text after "|").
    std::vector<std::string> named(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& op : ops)
            if (op.compare(0, name.size() + 1, name + " ") == 0) out.push_back(op.substr(name.size() + 1));
        return out;
    }

private:
    void log(const char* name, std::initializer_list<int> args, const char* text = nullptr) {
        if (!record) return;
        std::string s = name;
        for (int a : args) s += " " + std::to_string(a);
        // Null text adds no "|" at all, so an empty string and no text stay distinguishable in
        // ops.
        if (text) s += std::string(" |") + text;
        ops.push_back(s);
    }
};

// Each override first records through RecordingOutput and then draws on canvas, so every drawing
// call needs PictureBegin to have created the canvas first.
class CanvasOutput : public RecordingOutput {
public:
    // Distinct colours for the palette entries the graph uses.
    static constexpr unsigned kPalette[16][3] = {
        {255, 255, 255},  // 0 background
        {0, 0, 0},        // 1 axis
        {0, 160, 0},      // 2 reference line
        {0, 0, 160},      // 3 emphasised reference line
        {0, 255, 255},    // 4 fine grid
        {255, 0, 255},    // 5 main grid
        {128, 128, 0},    // 6 unused
        {220, 220, 220},  // 7 reference area
        {255, 0, 0},      // 8 primary data
        {128, 0, 0},      // 9 secondary data
        {0, 0, 255},      // 10 target
        {64, 64, 64},     // 11 unused
        {96, 96, 96},     // 12 unused
        {250, 250, 240},  // 13 block background
        {240, 240, 250},  // 14 SD block background
        {20, 20, 20},     // 15 captions
    };

    // Null until PictureBegin; each PictureBegin replaces it with a fresh canvas of the picture's
    // size.
    std::unique_ptr<R_A_BitmapCanvas> canvas;
    // Text is measured with this face instead of charWidth and textHeight, so label widths, and
    // with them layouts, differ from those of the plain recorder.
    const R_A_BitmapFont& face = R_A_BitmapFont::face(R_A_BitmapFont::kRegular);

    int TextHeight(int) override { return face.height(); }
    int TextWidth(int, const char* text) override { return face.width(text ? text : ""); }

    // Saves the picture as a BMP file into out; false when there is none.
    bool saveBmp(R_BufferOutputStream& out) const {
        R_A_BitmapSaveBMP saver;
        // Loads all 16 palette entries into the saver first; with no canvas, the && stops before
        // save and false is returned.
        for (int i = 0; i < 16; ++i) saver.setColor(i, kPalette[i][0], kPalette[i][1], kPalette[i][2]);
        return canvas && canvas->save(out, saver);
    }
    std::string bmp() const {
        R_BufferOutputStream out;
        // Returns the file bytes, or an empty string when no picture was begun.
        return saveBmp(out) ? out.data() : std::string();
    }

    void PictureBegin(int kind, const char* caption, int w, int h) override {
        RecordingOutput::PictureBegin(kind, caption, w, h);
        canvas = std::make_unique<R_A_BitmapCanvas>(w, h);
        // Resets the clip box to the whole picture, so a SetClip from an earlier picture does not
        // carry over.
        clipLeft = 0, clipRight = w - 1, clipTop = 0, clipBottom = h - 1;
    }
    void DrawText(int x, int y, int va, int ha, int kind, const char* text) override {
        RecordingOutput::DrawText(x, y, va, ha, kind, text);
        int w = TextWidth(kind, text), h = TextHeight(kind);
        // An ha of 1 puts the text's right end at x and 2 centres it: text 24 pixels wide at x 100
        // starts at 88. A va of 1 or 2 likewise anchors the bottom or middle at y, and any other
        // value anchors the left or top.
        int sx = ha == 1 ? x - w : ha == 2 ? x - w / 2 : x;
        int sy = va == 1 ? y - h : va == 2 ? y - h / 2 : y;
        // Text kinds 0-1 use the axis colour, 2-3 the captions colour, 4 and 6 the reference line,
        // 5 and 7 the emphasised reference line, and 8 the target; any other kind uses the
        // background.
        int colour = kind <= 1 ? 1 : kind <= 3 ? 15 : kind == 4 || kind == 6 ? 2 : kind == 5 || kind == 7 ? 3 : kind == 8 ? 10 : 0;
        canvas->text(sx, sy, colour, face, 0, text);
    }
    void FillRectangle(int x1, int y1, int x2, int y2, int kind, int a) override {
        RecordingOutput::FillRectangle(x1, y1, x2, y2, kind, a);
        // Kind 0 fills with the background, kinds 1, 3 and 4 with the block background, and kind 2
        // with the SD block background; other kinds are only recorded.
        int colour = kind == 0 ? 0 : kind == 1 || kind == 3 || kind == 4 ? 13 : kind == 2 ? 14 : -1;
        if (colour >= 0) canvas->fillRect(x1, y1, x2, y2, colour);
    }
    void FrameRectangle(int x1, int y1, int x2, int y2, int flag, int a) override {
        RecordingOutput::FrameRectangle(x1, y1, x2, y2, flag, a);
        // Flag 0 is only recorded; otherwise the four sides are drawn in the axis colour, each
        // starting where the previous one ended.
        if (flag == 0) return;
        canvas->line(x1, y1, x2, y1, 1, 0xFFFF, 1);
        canvas->line(x2, y1, x2, y2, 1, 0xFFFF, 1);
        canvas->line(x2, y2, x1, y2, 1, 0xFFFF, 1);
        canvas->line(x1, y2, x1, y1, 1, 0xFFFF, 1);
    }
    void RasterLine(int x1, int y1, int x2, int y2, int style) override {
        RecordingOutput::RasterLine(x1, y1, x2, y2, style);
        // Styles 0 and 1 draw solid lines in the axis colour, style 2 uses the main grid colour
        // and style 3 the fine grid colour, each with its own dash pattern; other styles are only
        // recorded.
        if (style == 0 || style == 1) canvas->line(x1, y1, x2, y2, 1, 0xFFFF, 1);
        if (style == 2) canvas->line(x1, y1, x2, y2, 5, 0x7777, 1);
        if (style == 3) canvas->line(x1, y1, x2, y2, 4, 0xCCCC, 1);
    }
    void RefLine(int x1, int y1, int x2, int y2, int other) override {
        RecordingOutput::RefLine(x1, y1, x2, y2, other);
        canvas->line(x1, y1, x2, y2, other ? 3 : 2, 0xFFFF, 1);
    }
    void FillBand(int x1, int t1, int b1, int x2, int t2, int b2, int kind) override {
        RecordingOutput::FillBand(x1, t1, b1, x2, t2, b2, kind);
        // Swapping whole ends lets the loop run left to right. Columns from x1 up to but not
        // including x2 are filled, so equal x values draw nothing and never divide by zero.
        if (x1 > x2) std::swap(x1, x2), std::swap(t1, t2), std::swap(b1, b2);
        for (int x = x1; x < x2; ++x) {
            double t = double(x - x1) / double(x2 - x1);
            // Top and bottom are interpolated and rounded, then held within the clip rows: from t1
            // 10 to t2 20 over 10 columns, the top is 15 at x1 + 5.
            int top = std::clamp(int(std::floor(t1 + (t2 - t1) * t + 0.5)), clipTop, clipBottom);
            int bottom = std::clamp(int(std::floor(b1 + (b2 - b1) * t + 0.5)), clipTop, clipBottom);
            if (x >= clipLeft && x <= clipRight) canvas->line(x, top, x, bottom, 7, 0xFFFF, 1);
        }
    }
    void SetClip(int x1, int y1, int x2, int y2) override {
        RecordingOutput::SetClip(x1, y1, x2, y2);
        // Either corner order gives the same box. Only FillBand reads it, so lines, text and
        // markers are not clipped here.
        clipLeft = std::min(x1, x2), clipRight = std::max(x1, x2);
        clipTop = std::min(y1, y2), clipBottom = std::max(y1, y2);
    }
    void ErrorBar(int x, int y1, int y2, int mode) override {
        RecordingOutput::ErrorBar(x, y1, y2, mode);
        // The whisker half-width comes from metric kind 3: 16 * 3 / 8 = 6 by default.
        int w = HorizontalMetric(3) * 3 / 8;
        canvas->line(x - w, y1, x + w, y1, 10, 0xFFFF, 1);
        canvas->line(x - w, y2, x + w, y2, 10, 0xFFFF, 1);
        if (mode == 1) {
            // Mode 1 stretches the stem w beyond y2, on y2's side: y1 50, y2 60 and w 6 give
            // 50..66, while y1 60, y2 50 give 44..60.
            int lo = y1 < y2 ? y1 : y2 - w, hi = y1 > y2 ? y1 : y2 + w;
            canvas->line(x, hi, x, lo, 10, 0xFFFF, 1);
        } else {
            canvas->line(x, y1, x, y2, 10, 0xFFFF, 1);
        }
    }
    void DataLine(int x1, int y1, int x2, int y2, int which) override {
        RecordingOutput::DataLine(x1, y1, x2, y2, which);
        // A nonzero which selects the secondary data colour and zero the primary; data lines use
        // pen 2, where every other line uses 1.
        canvas->line(x1, y1, x2, y2, which ? 9 : 8, 0xFFFF, 2);
    }
    void Arrow(int x1, int y1, int x2, int y2, int which) override {
        RecordingOutput::Arrow(x1, y1, x2, y2, which);
        int colour = which ? 9 : 8;
        // theta points from the tip back towards the tail, and delta is 30 degrees in radians. The
        // two 10-pixel head strokes therefore leave the tip 30 degrees either side of the shaft,
        // with their ends truncated to whole pixels.
        double theta = std::atan2(y1 - y2, x1 - x2), delta = std::atan(1.0) * 30 / 45;
        canvas->line(x1, y1, x2, y2, colour, 0xFFFF, 1);
        for (double a : {theta + delta, theta - delta})
            canvas->line(x2, y2, x2 + int(10 * std::cos(a)), y2 + int(10 * std::sin(a)), colour, 0xFFFF, 1);
    }
    void Marker(int x, int y, int which, int small) override {
        RecordingOutput::Marker(x, y, which, small);
        // The radius is 2 for small markers and 4 otherwise. Only the larger marker gets a
        // background circle of radius 2 inside, before the cross and the outline are drawn in the
        // data colour.
        int r = (small ? 5 : 8) / 2, colour = which ? 9 : 8;
        for (int k = 2; k <= r - 2; ++k) canvas->circle(x, y, k, 0);
        canvas->line(x - r, y, x + r, y, colour, 0xFFFF, 1);
        canvas->line(x, y - r, x, y + r, colour, 0xFFFF, 1);
        canvas->circle(x, y, r, colour);
    }

private:
    // The clip box in picture pixels, inclusive on all sides; it covers the whole picture after
    // PictureBegin.
    int clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;
};

}  // namespace graphtest
