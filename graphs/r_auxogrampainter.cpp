// R_AuxogramPainter (see r_auxogrampainter.h).
#include "r_auxogrampainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "r_assert.h"
#include "r_auxogramdata.h"
#include "r_auxogramlayout.h"
#include "r_labelareas.h"
#include "r_number.h"
#include "r_outputinterface.h"
#include "r_probability.h"

namespace {
// Text alignments of DrawText.
constexpr int kTop = 0, kBottom = 1, kMiddle = 2;
constexpr int kLeft = 0, kRight = 1, kCentre = 2;
// Text kinds, fill kinds and line styles of the output device.
constexpr int kColumnText = 0, kNameText = 1;
constexpr int kBackground = 0, kBarWithin = 2, kBarBeyond = 3;
constexpr int kFrame = 2;
constexpr int kTick = 0, kBarEnd = 1, kZeroLine = 2, kFineLine = 3;
// Scores beyond +-2 SD lie outside the normal range: their bars stand out.
constexpr double kNormalRange = 2.0;
// Pixels between a bar's end and its value.
constexpr int kValueGap = 3;

// The x of i SD in a column of middle m and half width h at scale k, as the
// fine lines are placed: i * h / k pixels from the middle (integer division).
int scaleX(int m, int h, int k, int i) { return i < 0 ? m - (-i) * h / k : m + i * h / k; }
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
    // The scale: its ends and 0 always, each whole SD between them where it
    // has room, with a tick at each.
    R_LabelAreas numbers(2 * scale + 1);
    numbers.tryAdd(middle, bottom, "0", OUT, kColumnText, kCentre, kBottom);
    numbers.tryAdd(left, bottom, lowText.c_str(), OUT, kColumnText, kLeft, kBottom);
    numbers.tryAdd(right, bottom, highText.c_str(), OUT, kColumnText, kRight, kBottom);
    OUT.DrawText(middle, bottom, kBottom, kCentre, kColumnText, "0");
    OUT.DrawText(left, bottom, kBottom, kLeft, kColumnText, lowText.c_str());
    OUT.DrawText(right, bottom, kBottom, kRight, kColumnText, highText.c_str());
    for (int x : {right, left, middle}) OUT.RasterLine(x, lower - 2, x, lower + 2, kTick);
    for (int i = 1; i < scale; ++i) {
        for (int sd : {i, -i}) {
            int x = scaleX(middle, half, scale, sd);
            OUT.RasterLine(x, lower, x, upper, kFineLine);
            OUT.RasterLine(x, lower - 2, x, lower + 2, kTick);
            std::string text = std::to_string(sd);
            if (numbers.tryAdd(x, bottom, text.c_str(), OUT, kColumnText, kCentre, kBottom))
                OUT.DrawText(x, bottom, kBottom, kCentre, kColumnText, text.c_str());
        }
    }
}

void R_AuxogramPainter::drawLine(const R_File& file, int line, int scale) {
    int centre = AL.getLineCentre(line);
    int halfBar = OUT.TextHeight(kNameText) / 2;
    OUT.DrawText(AL.getNameRight(), centre, kMiddle, kRight, kNameText, AD.getLineName(file, line).c_str());
    for (int c = 0; c < AD.getColumnCount(); ++c) {
        if (!AD.isDefined(line, c)) continue;
        int left = AL.getColumnLeft(c), right = AL.getColumnRight(c);
        int middle = (left + right) / 2, half = (right - left) / 2;
        double value = AD.getValue(line, c);
        // A score beyond the scale ends at its own column's edge, never in
        // the neighbouring visit's column.
        double reach = std::clamp(value / scale * half, -double(half), double(half));
        int d = static_cast<int>(reach);
        int kind = std::fabs(value) > kNormalRange ? kBarBeyond : kBarWithin;
        OUT.FillBand(middle, centre - halfBar, centre + halfBar, middle + d, centre - 1, centre + 1, kind);
        OUT.RasterLine(middle + d, centre - 1, middle + d, centre + 1, kBarEnd);
        drawValue(value, middle, middle + d, left, right, centre);
    }
}

void R_AuxogramPainter::drawValue(double value, int middle, int end, int left, int right, int centre) {
    // The score beyond its bar's end; where the column has no room for it
    // there, on the other side of the 0-SD line.
    std::string text = R_Probability::formatSd(R_Number(value));
    int w = OUT.TextWidth(kColumnText, text.c_str());
    bool up = value >= 0.0;
    if (up && end + kValueGap + w > right) up = false, end = middle;
    else if (!up && end - kValueGap - w < left) up = true, end = middle;
    if (up)
        OUT.DrawText(end + kValueGap, centre, kMiddle, kLeft, kColumnText, text.c_str());
    else
        OUT.DrawText(end - kValueGap, centre, kMiddle, kRight, kColumnText, text.c_str());
}
