// R_LabelAreas (see r_labelareas.h): placing labels without overlap.
#include "r_labelareas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "r_graphlayout.h"
#include "r_outputinterface.h"

R_LabelAreas::R_LabelAreas(int cap) : capacity(cap > 0 ? cap : 0) { areas.reserve(static_cast<size_t>(capacity)); }

int R_LabelAreas::alignHorizontal(int x, int width, int code) {
    if (code == 1) return x - width;
    if (code == 2) return x - width / 2;
    return x;
}

void R_LabelAreas::avoidSegment(int x0, int y0, int x1, int y1) { avoided.push_back({x0, y0, x1, y1, false}); }

void R_LabelAreas::avoidBox(int left, int top, int right, int bottom) {
    avoided.push_back({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom), true});
}

R_LabelAreas::Area R_LabelAreas::measure(int x, int y, const char* text, R_OutputInterface& output, int kind,
                                         int halign, int valign) const {
    const char* t = text ? text : "";
    int height = output.TextHeight(kind);
    int width = output.TextWidth(kind, t);
    int inkTop = 0, inkBottom = height;
    output.TextInkRows(kind, t, inkTop, inkBottom);
    // The label takes the rows its glyphs reach, not its whole box.
    return {alignHorizontal(x, width, halign), alignVertical(y, height, valign) + inkTop, width, inkBottom - inkTop};
}

bool R_LabelAreas::coversAvoided(const Area& a) const {
    if (a.width <= 0 || a.height <= 0) return false;
    // The label's pixels, inclusive; a segment drawn with a pen of 2 reaches
    // one pixel right of and below its points, so one more all round.
    int64_t left = int64_t{a.left} - 1, top = int64_t{a.top} - 1;
    int64_t right = int64_t{a.left} + a.width, bottom = int64_t{a.top} + a.height;
    for (const Avoided& o : avoided) {
        if (o.box) {
            if (o.x0 <= right && left <= o.x1 && o.y0 <= bottom && top <= o.y1) return true;
            continue;
        }
        int x0 = o.x0, y0 = o.y0, x1 = o.x1, y1 = o.y1;
        if (R_GraphLayout::clipPixels(left, right, top, bottom, x0, y0, x1, y1)) return true;
    }
    return false;
}

R_LabelAreas::Place R_LabelAreas::check(int x, int y, const char* text, R_OutputInterface& output, int kind,
                                        int halign, int valign) const {
    Area a = measure(x, y, text, output, kind, halign, valign);
    if (coversAvoided(a)) return Place::kOverAvoided;
    // Half-open rectangles intersect when they overlap on both axes; this
    // also catches a wide label laid over a narrow one, whose corners all lie
    // outside it. 64-bit sums keep far-off coordinates from wrapping.
    for (const Area& s : areas) {
        bool overX = int64_t{a.left} < int64_t{s.left} + s.width && int64_t{s.left} < int64_t{a.left} + a.width;
        bool overY = int64_t{a.top} < int64_t{s.top} + s.height && int64_t{s.top} < int64_t{a.top} + a.height;
        if (overX && overY) return Place::kOverLabel;
    }
    return Place::kFree;
}

bool R_LabelAreas::tryAdd(int x, int y, const char* text, R_OutputInterface& output, int kind, int halign,
                          int valign) {
    if (check(x, y, text, output, kind, halign, valign) != Place::kFree) return false;
    if (getCount() < capacity) areas.push_back(measure(x, y, text, output, kind, halign, valign));
    return true;
}
