// R_A_VectorCanvas: the drawing surface of a vector (metafile) picture. It
// owns the R_A_WMFCreator of the picture's file. Of the drawing operations
// only the text alignment reaches the file, as one SETTEXTALIGN record per
// call; the style selections, shapes, text, clip and palette calls that the
// output device makes are accepted and write nothing, and text measures are 0.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "r_a_wmfcreator.h"

class R_A_Setup;
class R_OutputStream;

class R_A_VectorCanvas {
public:
    static constexpr int _setTextAlign = 0x012E;
    static constexpr int _fontHeightCode = 23;  // integer setting "vector-big-font-height"
    static constexpr int _fontHeightDefault = 16;

    // Starts the metafile fileName of width x height pixels.
    R_A_VectorCanvas(const std::string& fileName, int width, int height);
    // The same into out, which must outlive the canvas.
    R_A_VectorCanvas(R_OutputStream& out, int width, int height);
    // Completes the file (see close).
    ~R_A_VectorCanvas() = default;

    // False when the file could not be created or written.
    bool isOk() const { return creator_->isOk(); }
    // Completes the file: the final headers and the end record. False when
    // that failed; later calls return the same.
    bool close() { return creator_->close(); }

    // Keeps the font height of the settings (kept for the picture, not used).
    void setFont(const R_A_Setup& settings);
    int fontHeight() const { return fontHeight_; }
    // Writes SETTEXTALIGN for vertical 0 top, 1 bottom, 2 baseline and
    // horizontal 0 left, 1 right, 2 centre; other codes count as 0.
    void setTextAlign(int vertical, int horizontal);
    // The alignment flags SETTEXTALIGN carries for the two codes.
    static int textAlignFlags(int vertical, int horizontal);

    // Accepted, without effect on the file.
    void selectFillStyle(int /*kind*/) {}
    void selectFrameStyle(int /*flag*/) {}
    void selectLineStyle(int /*style*/) {}
    void selectRefLineStyle(int /*otherFlag*/) {}
    void selectDataStyle(int /*which*/, int /*arrow*/) {}
    void selectErrorBarStyle(int /*mode*/) {}
    void selectMarkerStyle(int /*which*/, int /*part*/) {}
    void selectFont(int /*textKind*/) {}
    void drawText(int /*x*/, int /*y*/, std::string_view /*text*/) {}
    void rectangle(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
    void line(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
    void polygon(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, int /*x3*/, int /*y3*/, int /*x4*/, int /*y4*/) {}
    void circle(int /*x*/, int /*y*/, int /*radius*/) {}
    void setClip(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
    void setColorByCode(int /*index*/, const char* /*code*/) {}
    int textHeight(int /*textKind*/) const { return 0; }
    int textWidth(int /*textKind*/, std::string_view /*text*/) const { return 0; }

    const R_A_WMFCreator& creator() const { return *creator_; }

private:
    std::unique_ptr<R_A_WMFCreator> creator_;
    int fontHeight_ = _fontHeightDefault;
};
