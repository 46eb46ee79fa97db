// The vector canvas: text alignment records and the font height setting.
#include "r_a_vectorcanvas.h"

#include "r_a_setup.h"

namespace {
// SETTEXTALIGN flags: left 0, right 2, centre 6; top 0, bottom 8, baseline 24.
constexpr int kHorizontalFlags[3] = {0, 2, 6};
// Indexed by the alignment code. Vertical 2 (baseline) gives 24 and horizontal 2 (centre) gives 6.
constexpr int kVerticalFlags[3] = {0, 8, 24};
}  // namespace

// The creator writes its opening records as it is constructed, so these records come before any
// SETTEXTALIGN.
R_A_VectorCanvas::R_A_VectorCanvas(const std::string& fileName, int width, int height)
    : creator_(std::make_unique<R_A_WMFCreator>(fileName, width, height)) {}

R_A_VectorCanvas::R_A_VectorCanvas(R_OutputStream& out, int width, int height)
    : creator_(std::make_unique<R_A_WMFCreator>(out, width, height)) {}

// Reads integer setting 23, falling back to 16. The value is only stored and never reaches the
// file.
void R_A_VectorCanvas::setFont(const R_A_Setup& settings) {
    fontHeight_ = settings.getInt(_fontHeightCode, _fontHeightDefault);
}

int R_A_VectorCanvas::textAlignFlags(int vertical, int horizontal) {
    // Codes outside 0 to 2 fall back to flag 0 (top or left). For example, vertical 1 and
    // horizontal 2 give 8 | 6 = 14.
    int v = (vertical >= 0 && vertical < 3) ? kVerticalFlags[vertical] : 0;
    int h = (horizontal >= 0 && horizontal < 3) ? kHorizontalFlags[horizontal] : 0;
    return v | h;
}

void R_A_VectorCanvas::setTextAlign(int vertical, int horizontal) {
    creator_->writeRecord(_setTextAlign, textAlignFlags(vertical, horizontal));
}
