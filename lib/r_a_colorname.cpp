// Colour codes to components: the hexadecimal form and the name table.
#include "r_a_colorname.h"

#include <algorithm>
#include <cstring>

#include "r_assert.h"
#include "r_textutil.h"

namespace {
// A hexadecimal digit's value; any other character counts as 0.
unsigned hexValue(char c) { return unsigned(std::max(r_text::hexDigitValue(c), 0)); }

unsigned hexPair(const char* p) { return hexValue(p[0]) * 16 + hexValue(p[1]); }
}  // namespace

bool R_A_ColorName::lookup(const char* name, unsigned* r, unsigned* g, unsigned* b) {
    R_REQUIRE(name && r && g && b, "name && r && g && b");
    if (name[0] == '#') {
        const char* digits = name + 1;
        if (std::strlen(digits) < 6) return false;
        *r = hexPair(digits);
        *g = hexPair(digits + 2);
        *b = hexPair(digits + 4);
        return true;
    }
    for (const Row* row = _table; row->name; ++row) {
        if (r_text::equalsNoCase(row->name, name)) {
            *r = row->red;
            *g = row->green;
            *b = row->blue;
            return true;
        }
    }
    return false;
}
