// R_LabelAreas (see r_labelareas.h): placing labels without overlap.
#include "r_labelareas.h"

#include <cstddef>
#include <cstdint>

#include "r_outputinterface.h"

R_LabelAreas::R_LabelAreas(int cap) : capacity(cap > 0 ? cap : 0) { areas.reserve(static_cast<size_t>(capacity)); }

int R_LabelAreas::alignHorizontal(int x, int width, int code) {
    if (code == 1) return x - width;
    if (code == 2) return x - width / 2;
    return x;
}

bool R_LabelAreas::tryAdd(int x, int y, const char* text, R_OutputInterface& output, int kind, int halign,
                          int valign) {
    int height = output.TextHeight(kind);
    int width = output.TextWidth(kind, text ? text : "");
    int left = alignHorizontal(x, width, halign);
    int top = alignVertical(y, height, valign);
    // Half-open rectangles intersect when they overlap on both axes; this
    // also catches a wide label laid over a narrow one, whose corners all lie
    // outside it. 64-bit sums keep far-off coordinates from wrapping.
    for (const Area& a : areas) {
        bool overX = int64_t{left} < int64_t{a.left} + a.width && int64_t{a.left} < int64_t{left} + width;
        bool overY = int64_t{top} < int64_t{a.top} + a.height && int64_t{a.top} < int64_t{top} + height;
        if (overX && overY) return false;
    }
    if (getCount() < capacity) areas.push_back({left, top, width, height});
    return true;
}
