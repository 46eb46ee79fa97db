// R_LabelAreas: the rectangles already taken by the labels of one kind in one
// picture (the x-axis numbers, the y-axis numbers of a block, the labels of a
// block's reference lines), so that a new label is drawn only where it
// overlaps none of them. Capacity is fixed at construction: one rectangle per
// label that can come; a label accepted when the list is full is drawn but not
// remembered.
#pragma once

#include <vector>

class R_OutputInterface;

class R_LabelAreas {
public:
    explicit R_LabelAreas(int capacity);

    // Measures text in kind through output, aligns it at (x, y) and accepts it
    // when its rectangle overlaps no stored one (rectangles that only share an
    // edge do not overlap); an accepted label is stored while there is room.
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
    std::vector<Area> areas;
    int capacity;
};
