// R_A_ColorName: turns a colour code of the settings files into red, green and
// blue (0 to 255 each). A code is "#" and six hexadecimal digits, or one of
// the X11 colour names (the generated table in r_a_colorname_table.cpp).
#pragma once

class R_A_ColorName {
public:
    struct Row {
        unsigned red, green, blue;
        const char* name;
    };

    // Reads name into *r, *g, *b; precondition "name && r && g && b".
    // "#rrggbb" (characters after the sixth digit ignored, a character that is
    // not a hexadecimal digit counts as 0) fails only when fewer than six
    // characters follow '#'. Any other text is looked up in the table, ASCII
    // letters without regard to case. On failure r, g and b are left unchanged.
    static bool lookup(const char* name, unsigned* r, unsigned* g, unsigned* b);

    // The table, ending with a row whose name is null; _count rows before it.
    static const Row _table[];
    static const int _count;
};
