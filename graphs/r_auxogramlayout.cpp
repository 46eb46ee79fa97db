// R_AuxogramLayout (see r_auxogramlayout.h).
#include "r_auxogramlayout.h"

#include <algorithm>
#include <string>

#include "r_assert.h"
#include "r_auxogramdata.h"
#include "r_outputinterface.h"

namespace {
// Metric kinds of the output device.
constexpr int kPictureWidth = 0;
constexpr int kIndent = 1;
constexpr int kAuxogramSpacerWidth = 5;
constexpr int kAuxogramSpacerHeight = 3;
// Text kinds: column texts and line names.
constexpr int kColumnText = 0;
constexpr int kNameText = 1;
}  // namespace

R_AuxogramLayout::R_AuxogramLayout(const R_AuxogramData& data, R_OutputInterface& out, const R_File& file,
                                   const R_Proband& proband)
    : AD(data) {
    int lines = AD.getLineCount();
    int columns = AD.getColumnCount();
    gap = out.VerticalMetric(kAuxogramSpacerHeight);
    lineAreaTop = out.TextHeight(kColumnText) + gap;
    lineHeight = out.TextHeight(kNameText);
    lineAreaBottom = lineAreaTop + lines * lineHeight + (lines + 1) * gap;
    height = lineAreaBottom + gap + out.TextHeight(kColumnText) + 2;

    for (int l = 0; l < lines; ++l)
        nameWidth = std::max(nameWidth, out.TextWidth(kNameText, AD.getLineName(file, l).c_str()));
    width = out.HorizontalMetric(kPictureWidth);
    // The columns take the whole width right of the names, each as wide as
    // they allow, with a separator after each.
    columnsLeft = nameWidth + out.HorizontalMetric(kIndent);
    separator = out.HorizontalMetric(kAuxogramSpacerWidth);
    scaleWidth = (width - columnsLeft - columns * separator) / columns;

    // A picture without room for its columns is never drawn.
    textsFit = scaleWidth > 0 && width > 0 && height > 0 && scaleWidth >= out.TextWidth(kColumnText, kNarrowScale);
    for (int c = 0; c < columns && textsFit; ++c) {
        std::string header = AD.getColumnHeader(file, proband, out, c);
        if (separator / 2 + scaleWidth < out.TextWidth(kColumnText, header.c_str())) textsFit = false;
    }
}

int R_AuxogramLayout::getLineCentre(int line) const {
    R_REQUIRE(line >= 0 && line < AD.getLineCount(), "line >= 0 && line < AD.getLineCount()");
    return lineAreaTop + (line + 1) * gap + line * lineHeight + lineHeight / 2;
}

void R_AuxogramLayout::checkColumn(int col) const {
    R_REQUIRE(col >= 0 && col < AD.getColumnCount(), "col >= 0 && col < AD.getColumnCount()");
}

int R_AuxogramLayout::getColumnLeft(int col) const {
    checkColumn(col);
    return columnsLeft + col * (scaleWidth + separator);
}

int R_AuxogramLayout::getColumnRight(int col) const { return getColumnLeft(col) + scaleWidth; }
