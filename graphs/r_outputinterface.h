// R_OutputInterface: the abstract output device of rendered texts and
// pictures. Texts (paragraphs, tables, links) and pictures (graphs and
// auxograms) are written only through these operations, so the page format
// and the picture format are decided by the implementation alone. It has no
// data; every operation but the destructor and ReusePicture is pure.
// Picture coordinates are 32-bit signed pixels, y growing downwards. Text
// alignment codes: horizontal 0 starts at x, 1 ends at x, 2 centred on x;
// vertical 0 top at y, 1 bottom at y, 2 centred on y.
#pragma once

#include <string_view>

class R_OutputInterface {
public:
    virtual ~R_OutputInterface() = default;

    virtual void DocumentBegin() = 0;
    virtual void DocumentEnd() = 0;
    virtual void BlockBegin(int layoutKind) = 0;
    virtual void BlockEnd() = 0;
    virtual void ParagraphBegin() = 0;
    virtual void ParagraphEnd() = 0;
    virtual void TextChar(int style, char c) = 0;
    virtual void FontSwitch(int code) = 0;
    virtual void Anchor(const char* target, bool internal) = 0;
    virtual void NumericResult(const char* text) = 0;
    virtual void Header(int level, const char* text) = 0;
    virtual void HRule() = 0;
    virtual void TableBegin(int rows, int columns, int mode) = 0;
    virtual void TableEnd(int mode) = 0;
    virtual void RowBegin(int row, int mode) = 0;
    virtual void RowEnd(int row, int mode) = 0;
    virtual void CellBegin(int row, int column, int mode) = 0;
    virtual void CellEnd(int row, int column, int mode) = 0;
    virtual void SeparatorCell(int row, int column, int mode) = 0;
    virtual int InvertedColumnCount() = 0;
    virtual void InvertedBetween() = 0;
    virtual void CellData(int row, int column, const char* text) = 0;
    virtual void Image(const char* name) = 0;
    virtual bool GraphInSD() = 0;
    // Graph geometry by kind: horizontal 0 picture width, 1 gap between frame
    // and plot, 2 axis tick, 3 target column, 4 divisor of the step height,
    // 5 auxogram column separator, 6 width of the child's marks; vertical 0
    // spacing and x tick, 1 multiplier of the step height, 2 gap under a
    // caption, 3 auxogram spacing.
    virtual int HorizontalMetric(int kind) = 0;
    virtual int VerticalMetric(int kind) = 0;
    virtual void PictureBegin(int kind, const char* caption, int width, int height) = 0;
    virtual void PictureEnd(int kind, const char* caption) = 0;
    // Called before a picture is drawn, with a key of everything on the
    // drawing side that determines its bytes (empty: none can be given).
    // True when the device showed a picture it made before for the same key
    // and its own settings; the caller then draws nothing. Otherwise the next
    // picture drawn is the one of this key. This device never reuses.
    virtual bool ReusePicture(int kind, const char* caption, std::string_view key) {
        (void)kind, (void)caption, (void)key;
        return false;
    }
    virtual const char* DateFormat() = 0;
    virtual void DrawText(int x, int y, int valign, int halign, int kind, const char* text) = 0;
    virtual const char* SDAppend(int ignored) = 0;
    virtual int TextHeight(int kind) = 0;
    virtual int TextWidth(int kind, const char* text) = 0;
    // The rows of the text's box (TextHeight high) that the text's glyphs
    // reach, with room around them: from top (included) to bottom (excluded).
    // Labels may lie closer than their boxes as long as these rows stay apart.
    // By default the whole box.
    virtual void TextInkRows(int kind, const char* text, int& top, int& bottom) {
        (void)text;
        top = 0;
        bottom = TextHeight(kind);
    }
    virtual void FillRectangle(int x1, int y1, int x2, int y2, int kind, int ignored) = 0;
    virtual void FrameRectangle(int x1, int y1, int x2, int y2, int flag, int ignored) = 0;
    virtual void RasterLine(int x1, int y1, int x2, int y2, int style) = 0;
    virtual void RefLine(int x1, int y1, int x2, int y2, int other) = 0;
    // A band between two vertical edges; kind 0 and 1 reference areas, 2 an
    // auxogram bar within +-2 SD, 3 one beyond.
    virtual void FillBand(int x1, int top1, int bottom1, int x2, int top2, int bottom2, int kind) = 0;
    virtual void SetClip(int x1, int y1, int x2, int y2) = 0;
    virtual void ErrorBar(int x, int y1, int y2, int mode) = 0;
    virtual void DataLine(int x1, int y1, int x2, int y2, int which) = 0;
    virtual void Arrow(int x1, int y1, int x2, int y2, int which) = 0;
    virtual void Marker(int x, int y, int which, int small) = 0;
};
