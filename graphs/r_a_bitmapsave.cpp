// The colour-code entry point shared by every picture writer.
#include "r_a_bitmapsave.h"

#include "r_a_colorname.h"
#include "r_assert.h"

bool R_A_BitmapSave::setColorByCode(int index, const char* code) {
    R_REQUIRE(code && index >= 0 && index < 16, "code && index >= 0 && index < 16");
    unsigned r = 0, g = 0, b = 0;
    if (!R_A_ColorName::lookup(code, &r, &g, &b)) return false;
    setColor(index, r, g, b);
    return true;
}
