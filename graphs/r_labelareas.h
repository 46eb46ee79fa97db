// R_LabelAreas: the rectangles already taken by the labels of one kind in one
// picture (the x-axis numbers, the y-axis numbers of a block, the labels of a
// block's reference lines), so that a new label is drawn only where it
// overlaps none of them; and the areas that no label of the list may cover at
// all (the child's lines and marks, under the labels of reference lines).
// Capacity is fixed at construction: one rectangle per label that can come; a
// label accepted when the list is full is drawn but not remembered.
#pragma once

#include <vector>

class R_OutputInterface;

class R_LabelAreas {
public:
    explicit R_LabelAreas(int capacity);

    // What a label would lie over: nothing, an earlier label, or an area to
    // avoid (when it lies over both, the area to avoid).
    enum class Place { kFree, kOverLabel, kOverAvoided };

    // Marks the pixels of a segment (a line drawn with a pen up to 2 pixels
    // wide) or of a box (both corners included) that no label may cover.
    void avoidSegment(int x0, int y0, int x1, int y1);
    void avoidBox(int left, int top, int right, int bottom);

    // Measures text in kind through output and aligns it at (x, y); its
    // rectangle is its width by the rows of its box that its glyphs reach
    // (TextInkRows). Rectangles that only share an edge do not overlap.
    Place check(int x, int y, const char* text, R_OutputInterface& output, int kind, int halign, int valign) const;
    // Accepts the label when check finds its place free; an accepted label is
    // stored while there is room.
    bool tryAdd(int x, int y, const char* text, R_OutputInterface& output, int kind, int halign, int valign);

    // The left (top) edge of a text of width (height) aligned at x (y): code 1
    // ends at x, code 2 centres on x (integer division), any other starts at x.
    static int alignHorizontal(int x, int width, int code);
    static int alignVertical(int y, int height, int code) { return alignHorizontal(y, height, code); }

    int getCount() const { return static_cast<int>(areas.size()); }

private:
    struct Area {
        int left, top, width, height;
    };
    struct Avoided {
        int x0, y0, x1, y1;
        bool box;
    };
    Area measure(int x, int y, const char* text, R_OutputInterface& output, int kind, int halign, int valign) const;
    bool coversAvoided(const Area& a) const;

    std::vector<Area> areas;
    std::vector<Avoided> avoided;
    int capacity;
};
