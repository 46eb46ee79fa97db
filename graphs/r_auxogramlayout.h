// R_AuxogramLayout: the pixel geometry of an auxogram picture, from the data,
// the output's metrics and text sizes: the line area with one row per line,
// each line's name at the left beside its bars, the columns side by side
// sharing the rest of the picture's width, and whether the column headers and
// the scale texts fit into the columns.
// Invariant: fixed at construction; a layout that does not fit is not drawn.
#pragma once

class R_AuxogramData;
class R_File;
class R_OutputInterface;
class R_Proband;

class R_AuxogramLayout {
public:
    R_AuxogramLayout(const R_AuxogramData& data, R_OutputInterface& out, const R_File& file,
                     const R_Proband& proband);

    bool fits() const { return textsFit; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Vertical centre of a line; precondition "line >= 0 && line < AD.getLineCount()".
    int getLineCentre(int line) const;
    // Precondition "col >= 0 && col < AD.getColumnCount()".
    int getColumnLeft(int col) const;
    int getColumnRight(int col) const;
    // Where the line names end (they are right-aligned there, an indent left
    // of the first column).
    int getNameRight() const { return nameWidth; }
    // The frames of the columns span from the lower to the upper edge.
    int getLowerEdge() const { return lineAreaBottom + gap; }
    int getUpperEdge() const { return lineAreaTop - gap; }
    int getColumnScaleWidth() const { return scaleWidth; }

    // The scale text the columns must hold.
    static constexpr const char* kNarrowScale = "-1SD 0 1SD";

private:
    void checkColumn(int col) const;

    const R_AuxogramData& AD;
    int width = 0;
    int height = 0;
    int nameWidth = 0;
    int columnsLeft = 0;
    int lineAreaTop = 0;
    int lineAreaBottom = 0;
    int lineHeight = 0;
    int separator = 0;
    int scaleWidth = 0;
    int gap = 0;
    bool textsFit = false;
};
