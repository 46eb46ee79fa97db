// R_GraphLayout: the geometry of one graph picture: its size, the frame and
// plot area shared by all blocks, each block's place one under another, the
// mapping of values to pixels and the clipping of segments to a block's plot
// area. All coordinates are 32-bit signed pixels, y growing downwards.
// Invariant after setup: ok() tells whether the picture can be drawn (a plot
// area at least 50 pixels wide, every block and the picture with a height);
// nothing else may be asked of a layout that is not ok.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class R_GraphCalculator;
class R_GraphContainer;
class R_GraphRefLinesFormat;
class R_GraphReference;
class R_Number;
class R_OutputInterface;

class R_GraphLayout {
public:
    // The least width of the plot area.
    static constexpr int kMinPlotWidth = 50;
    // Pixel coordinates are kept within this bound, so that far-off values
    // stay representable and clipping arithmetic cannot overflow.
    static constexpr int kPixelLimit = 1 << 28;

    // Computes the layout (precondition "CALC.ok() && GR.ok()").
    void setup(const R_GraphContainer& container, const R_GraphReference& reference,
               const R_GraphCalculator& calculator, const R_GraphRefLinesFormat& format, R_OutputInterface& output);
    bool ok() const { return isOk; }

    int getPictureWidth() const { return pictureWidth; }
    int getPictureHeight() const { return pictureHeight; }
    int getFrameLeft() const { return frameLeft; }
    int getFrameRight() const { return frameRight; }
    int getPlotLeft() const { return plotLeft; }
    int getPlotRight() const { return plotRight; }
    // Half the width of the child's marks (HorizontalMetric 6), and the gap
    // between the end of a reference line and its label: a label beside the
    // plot area never touches a mark on its edge.
    int getMarkRadius() const { return markRadius; }
    int getLabelGap() const { return markRadius + 2; }
    // Per block: precondition "block >= 0 && block < GC.getCount()".
    int getBlockTop(int block) const;
    int getBlockBottom(int block) const;
    int getPlotTop(int block) const;
    int getPlotBottom(int block) const;

    int xToPixel(double x) const;
    int yToPixel(int block, double y) const;
    // pixels[i] = yToPixel(block, values[i]) for the n values, in one loop.
    void yToPixels(int block, const double* values, int* pixels, size_t n) const;
    // Within the x scale and the block's y scale (borders included); the
    // R_Number form is false when either is undefined.
    bool isInside(int block, double x, double y) const;
    bool isInside(int block, const R_Number& x, const R_Number& y) const;
    // Maps both ends to pixels and clips the segment to the block's plot area;
    // false when nothing of it is left, else the pixels of the visible part.
    bool clipLine(int block, double x0, double y0, double x1, double y1, int& px0, int& py0, int& px1,
                  int& py1) const;
    bool clipLine(int block, const R_Number& x0, const R_Number& y0, const R_Number& x1, const R_Number& y1,
                  int& px0, int& py0, int& px1, int& py1) const;
    // Clips a segment whose ends are already mapped to pixels to the block's
    // plot area, as clipLine does after mapping.
    bool clipMapped(int block, int& px0, int& py0, int& px1, int& py1) const;
    // Clips a pixel segment to the box left..right by top..bottom (inclusive).
    static bool clipPixels(int64_t left, int64_t right, int64_t top, int64_t bottom, int& x0, int& y0, int& x1,
                           int& y1);

private:
    struct BlockPlace {
        int top = 0, bottom = 0, plotTop = 0, plotBottom = 0;
        // The block's y scale, kept for the mapping of every value.
        double yMin = 0.0, ySpan = 0.0;
    };

    bool horizontal(R_OutputInterface& output);
    bool vertical(R_OutputInterface& output);
    int plotHeight(int block, int pixelsPerXStep, R_OutputInterface& output, bool& addLine) const;
    const BlockPlace& place(int block) const;
    static int yToPixel(const BlockPlace& place, double y);
    static int toPixel(double base, double value);
    // (value - min) / span, 0 for a scale without span.
    static double fraction(double value, double min, double span) {
        return span == 0.0 ? 0.0 : (value - min) / span;
    }

    // The x scale, kept for the mapping of every value.
    double xMin = 0.0, xSpan = 0.0;
    int frameLeft = 0, plotLeft = 0, plotRight = 0, frameRight = 0, pictureRight = 0;
    int pictureWidth = 0, pictureHeight = 0;
    int markRadius = 0;
    bool isOk = false;
    std::vector<BlockPlace> blocks;
    const R_GraphContainer* GC = nullptr;
    const R_GraphReference* GR = nullptr;
    const R_GraphCalculator* CALC = nullptr;
    const R_GraphRefLinesFormat* FORMAT = nullptr;
};
