// Label placement: alignment, overlap by rectangle intersection and the fixed
// capacity of the list. Labels are 8 pixels per character and 10 high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_test_support.h"
#include "r_labelareas.h"

namespace {

struct Label {
    int x, y;
    const char* text;
    int halign, valign;
    bool accepted;
};

void place(int capacity, const std::vector<Label>& labels) {
    graphtest::RecordingOutput output;
    R_LabelAreas areas(capacity);
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE("label " + std::to_string(i));
        const Label& l = labels[i];
        EXPECT_EQ(areas.tryAdd(l.x, l.y, l.text, output, 0, l.halign, l.valign), l.accepted);
    }
}

}  // namespace

TEST(LabelAreas, AlignmentGivesTheLeftOrTopEdge) {
    EXPECT_EQ(R_LabelAreas::alignHorizontal(10, 7, 0), 10);
    EXPECT_EQ(R_LabelAreas::alignHorizontal(10, 7, 1), 3);
    EXPECT_EQ(R_LabelAreas::alignHorizontal(10, 7, 2), 7);
    EXPECT_EQ(R_LabelAreas::alignHorizontal(10, 7, 5), 10);
    EXPECT_EQ(R_LabelAreas::alignVertical(20, 10, 1), 10);
    EXPECT_EQ(R_LabelAreas::alignVertical(20, 10, 2), 15);
}

TEST(LabelAreas, OverlapIsTestedByRectangles) {
    struct Case {
        const char* id;
        int capacity;
        std::vector<Label> labels;
    } cases[] = {
        // "abcd" covers x 0..31, y 0..9.
        {"edge-shared-horizontally", 4, {{0, 0, "abcd", 0, 0, true}, {32, 0, "ab", 0, 0, true}}},
        {"edge-shared-vertically", 4, {{0, 0, "abcd", 0, 0, true}, {0, 10, "abcd", 0, 0, true}}},
        {"overlap-by-one-pixel", 4, {{0, 0, "abcd", 0, 0, true}, {31, 9, "ab", 0, 0, false}}},
        // A wide label laid over a narrow one has no corner inside it.
        {"wide-over-narrow", 4, {{20, 0, "a", 0, 0, true}, {0, -2, "abcdefgh", 0, 0, false}}},
        {"narrow-inside-wide", 4, {{0, 0, "abcdefgh", 0, 0, true}, {20, 2, "a", 0, 0, false}}},
        // A refused label is not stored: a third one over it only is accepted.
        {"refused-not-stored", 4,
         {{0, 0, "abcd", 0, 0, true}, {16, 5, "abcd", 0, 0, false}, {40, 5, "ab", 0, 0, true}}},
        // The third label is accepted but not stored, so the fourth may overlap it.
        {"full-list", 2,
         {{0, 0, "ab", 0, 0, true}, {0, 20, "ab", 0, 0, true}, {0, 40, "ab", 0, 0, true},
          {0, 40, "ab", 0, 0, true}}},
        {"centred-and-right-aligned", 4, {{16, 5, "abcd", 2, 2, true}, {0, 0, "a", 1, 0, true}}},
        {"centred-collides", 4, {{16, 5, "abcd", 2, 2, true}, {8, 0, "a", 0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        place(c.capacity, c.labels);
    }
}
