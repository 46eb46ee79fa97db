// R_A_StyleList: the page styles of the style list file ("style.ini"): each
// entry "name = style sheet file" is one style, and "min-size" / "max-size"
// entries before it limit the screen widths it suits. The shell shows the
// names in the style dialog, gives the chosen file to the pages and picks a
// default style for the screen width with getStyleForSize.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "r_string.h"

class R_A_StyleList {
public:
    R_A_StyleList() = default;
    // Loads the styles from the file; a missing or unreadable file gives an
    // empty list.
    explicit R_A_StyleList(const std::string& filename);

    // One key = value entry of the file, in file order: "min-size" and
    // "max-size" (any letter case) set the limits of the next style, any
    // other key appends a style named by the key with the value as its file.
    void addEntry(std::string_view key, std::string_view value);

    int getCount() const { return static_cast<int>(styles_.size()); }
    // Precondition "i >= 0 && i < count".
    const R_String& getName(int i) const;
    const R_String& getFile(int i) const;
    // The style for a screen size pixels wide: with exactly two styles the
    // second below 1000 pixels and the first otherwise; else the first whose
    // limits admit the size; 0 when none does.
    int getStyleForSize(int size) const;

private:
    struct Style {
        R_String name;
        R_String file;
        R_String minSize;  // empty: no lower limit
        R_String maxSize;  // empty: no upper limit
    };
    const Style& style(int i) const;

    std::vector<Style> styles_;
    R_String pendingMin_;
    R_String pendingMax_;
};
