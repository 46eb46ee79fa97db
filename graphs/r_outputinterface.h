// R_OutputInterface: the abstract output device of page generation. Text
// blocks, tables, graphs and auxograms never write HTML or pixels themselves:
// they call these 44 operations (document, block and paragraph brackets,
// characters and font switches, links, headers, rules, tables, images, graph
// metrics and colours, and the drawing primitives of a picture). The pages'
// HTML output implements it; tests use recording doubles.
// Coordinates are signed pixels of the picture. Texts are Windows-1250 bytes;
// an empty view stands for an absent text.
#pragma once

#include <string_view>

class R_OutputInterface {
public:
    virtual ~R_OutputInterface() = default;

    // Brackets.
    virtual void DocumentBegin() = 0;
    virtual void DocumentEnd() = 0;
    // kind: the block's layout kind (0 paragraph, 1 header, 2 subheader, 3
    // rule, 4 graph or auxogram, 5 table, 6 image).
    virtual void BlockBegin(int layoutKind) = 0;
    virtual void BlockEnd() = 0;
    virtual void ParagraphBegin() = 0;
    virtual void ParagraphEnd() = 0;

    // Running text: style 0 normal, 1 bold, 2 italic.
    virtual void TextChar(int style, char c) = 0;
    // 0 bold on, 1 normal on, 2 italics on, 3 bold off, 4 normal off, 5 italics off.
    virtual void FontSwitch(int code) = 0;
    // internal: a page of the program (a text id); otherwise an outside address.
    virtual void Anchor(std::string_view target, bool internal) = 0;
    virtual void NumericResult(std::string_view text) = 0;
    // level 0 header, 1 subheader.
    virtual void Header(int level, std::string_view text) = 0;
    virtual void HRule() = 0;

    // Tables: mode 1 normal, any other mode inverted (0).
    virtual void TableBegin(int rows, int columns, int mode) = 0;
    virtual void TableEnd(int mode) = 0;
    virtual void RowBegin(int row, int mode) = 0;
    virtual void RowEnd(int row, int mode) = 0;
    virtual void CellBegin(int row, int column, int mode) = 0;
    virtual void CellEnd(int row, int column, int mode) = 0;
    virtual void SeparatorCell(int row, int column, int mode) = 0;
    virtual int InvertedColumnCount() = 0;
    virtual void InvertedBetween() = 0;
    virtual void CellData(int row, int column, std::string_view text) = 0;
    // An image of the knowledge base, by name.
    virtual void Image(std::string_view name) = 0;

    // Graph settings and metrics.
    virtual bool GraphInSD() = 0;
    // 0 graph width, 1 x indent, 2 axis tick, 3 target width, 4 cell width,
    // 5 auxogram spacer width; others 0.
    virtual int HorizontalMetric(int kind) = 0;
    // 0 axis tick, 1 cell height, 2 y indent, 3 auxogram spacer height; others 0.
    virtual int VerticalMetric(int kind) = 0;

    // Pictures: kind 0 graph, 1 auxogram. Pictures do not nest.
    virtual void PictureBegin(int kind, std::string_view caption, int width, int height) = 0;
    virtual void PictureEnd(int kind, std::string_view caption) = 0;
    virtual const char* DateFormat() = 0;
    // valign 0 top, 1 bottom, 2 centre/baseline; halign 0 left, 1 right, 2 centre.
    virtual void DrawText(int x, int y, int valign, int halign, int kind, std::string_view text) = 0;
    virtual const char* SDAppend(int ignored) = 0;
    virtual int TextHeight(int kind) = 0;
    virtual int TextWidth(int kind, std::string_view text) = 0;
    virtual void FillRectangle(int x1, int y1, int x2, int y2, int fillKind, int ignored) = 0;
    virtual void FrameRectangle(int x1, int y1, int x2, int y2, int flag, int ignored) = 0;
    virtual void RasterLine(int x1, int y1, int x2, int y2, int style) = 0;
    virtual void RefLine(int x1, int y1, int x2, int y2, int other) = 0;
    // The band between two straight edges, from (x1, top1..bottom1) to
    // (x2, top2..bottom2).
    virtual void FillBand(int x1, int top1, int bottom1, int x2, int top2, int bottom2, int kind) = 0;
    virtual void SetClip(int x1, int y1, int x2, int y2) = 0;
    virtual void ErrorBar(int x, int y1, int y2, int mode) = 0;
    virtual void DataLine(int x1, int y1, int x2, int y2, int which) = 0;
    virtual void Arrow(int x1, int y1, int x2, int y2, int which) = 0;
    virtual void Marker(int x, int y, int which, bool small) = 0;
};
