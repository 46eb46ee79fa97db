// R_AuxogramPainter (see r_auxogrampainter.h).
#include "r_auxogrampainter.h"

#include <algorithm>
#include <string>

#include "r_assert.h"
#include "r_auxogramdata.h"
#include "r_auxogramlayout.h"
#include "r_outputinterface.h"

namespace {
// Text alignments of DrawText.
constexpr int kTop = 0, kBottom = 1, kMiddle = 2;
constexpr int kLeft = 0, kRight = 1, kCentre = 2;
// Text kinds, fill kinds and line styles of the output device.
constexpr int kColumnText = 0, kNameText = 1;
constexpr int kBackground = 0, kBarFill = 0;
constexpr int kFrame = 2;
constexpr int kTick = 0, kBarEnd = 1, kZeroLine = 2, kFineLine = 3;
}  // namespace

void R_AuxogramPainter::draw(const R_File& file, const R_Proband& proband, const char* caption) {
    R_REQUIRE(AL.fits(), "AL.fits()");
    int width = AL.getWidth(), height = AL.getHeight();
    int scale = AD.getSDScale();
    OUT.PictureBegin(kPictureKind, caption, width, height);
    OUT.FillRectangle(0, 0, width - 1, height - 1, kBackground, -1);
    for (int c = 0; c < AD.getColumnCount(); ++c) drawColumn(file, proband, c, scale);
    for (int l = 0; l < AD.getLineCount(); ++l) drawLine(file, l, scale);
    for (int c = 0; c < AD.getColumnCount(); ++c) {
        int middle = (AL.getColumnLeft(c) + AL.getColumnRight(c)) / 2;
        OUT.RasterLine(middle, AL.getLowerEdge(), middle, AL.getUpperEdge(), kZeroLine);
    }
    OUT.PictureEnd(kPictureKind, caption);
}

void R_AuxogramPainter::drawColumn(const R_File& file, const R_Proband& proband, int column, int scale) {
    int left = AL.getColumnLeft(column), right = AL.getColumnRight(column);
    int middle = (left + right) / 2, half = (right - left) / 2;
    int lower = AL.getLowerEdge(), upper = AL.getUpperEdge(), bottom = AL.getHeight() - 1;
    std::string header = AD.getColumnHeader(file, proband, OUT, column);
    std::string lowText = "-" + std::to_string(scale) + "SD";
    std::string highText = std::to_string(scale) + "SD";

    OUT.DrawText(middle, 0, kTop, kCentre, kColumnText, header.c_str());
    OUT.FrameRectangle(left, lower, right, upper, kFrame, -1);
    OUT.DrawText(middle, bottom, kBottom, kCentre, kColumnText, "0");
    OUT.DrawText(left, bottom, kBottom, kLeft, kColumnText, lowText.c_str());
    OUT.DrawText(right, bottom, kBottom, kRight, kColumnText, highText.c_str());
    for (int x : {right, left, middle}) OUT.RasterLine(x, lower - 2, x, lower + 2, kTick);
    for (int i = 1; i < scale; ++i) {
        int offset = i * half / scale;
        OUT.RasterLine(middle + offset, lower, middle + offset, upper, kFineLine);
        OUT.RasterLine(middle - offset, lower, middle - offset, upper, kFineLine);
    }
}

void R_AuxogramPainter::drawLine(const R_File& file, int line, int scale) {
    int centre = AL.getLineCentre(line);
    int halfBar = OUT.TextHeight(kNameText) / 2;
    OUT.DrawText(AL.getNameX(), centre, kMiddle, kLeft, kNameText, AD.getLineName(file, line).c_str());
    for (int c = 0; c < AD.getColumnCount(); ++c) {
        if (!AD.isDefined(line, c)) continue;
        int left = AL.getColumnLeft(c), right = AL.getColumnRight(c);
        int middle = (left + right) / 2, half = (right - left) / 2;
        // A score beyond the scale ends at its own column's edge, never in
        // the neighbouring visit's column.
        double reach = std::clamp(AD.getValue(line, c) / scale * half, -double(half), double(half));
        int d = static_cast<int>(reach);
        OUT.FillBand(middle, centre - halfBar, centre + halfBar, middle + d, centre - 1, centre + 1, kBarFill);
        OUT.RasterLine(middle + d, centre - 1, middle + d, centre + 1, kBarEnd);
    }
}
