// R_A_StyleList (see r_a_stylelist.h).
#include "r_a_stylelist.h"

#include "r_a_setupreader.h"
#include "r_assert.h"
#include "r_textutil.h"

// Entries go to addEntry in file order, so the size limits stay tied to the style that follows
// them.
R_A_StyleList::R_A_StyleList(const std::string& filename) {
    R_A_SetupReader reader(filename);
    while (reader.readEntry()) addEntry(reader.getKey(), reader.getValue());
}

void R_A_StyleList::addEntry(std::string_view key, std::string_view value) {
    if (r_text::equalsNoCase(key, "min-size")) {
        pendingMin_.set(value);
        return;
    }
    if (r_text::equalsNoCase(key, "max-size")) {
        pendingMax_.set(value);
        return;
    }
    // The pending limits go to this style and are cleared, so each limit holds for the next style
    // only; limits after the last style are never used.
    styles_.push_back(Style{R_String(key), R_String(value), pendingMin_, pendingMax_});
    pendingMin_.clear();
    pendingMax_.clear();
}

const R_A_StyleList::Style& R_A_StyleList::style(int i) const {
    R_REQUIRE(i >= 0 && i < getCount(), "i >= 0 && i < count");
    return styles_[static_cast<size_t>(i)];
}

const R_String& R_A_StyleList::getName(int i) const { return style(i).name; }
const R_String& R_A_StyleList::getFile(int i) const { return style(i).file; }

int R_A_StyleList::getStyleForSize(int size) const {
    // Two styles are a large and a small one; their limits are not read.
    if (getCount() == 2) return size < 1000 ? 1 : 0;
    for (int i = 0; i < getCount(); ++i) {
        const Style& s = styles_[static_cast<size_t>(i)];
        // Limits are read as leading integers and are inclusive: min "800" and max "1199" admit
        // 1024 and 1199. The first style that fits wins.
        bool aboveMin = s.minSize.empty() || r_text::parseLeadingInt(s.minSize.str()) <= size;
        bool belowMax = s.maxSize.empty() || size <= r_text::parseLeadingInt(s.maxSize.str());
        if (aboveMin && belowMax) return i;
    }
    return 0;
}
