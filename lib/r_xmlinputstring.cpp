// R_XMLInputString (see r_xmlinputstring.h).
#include "r_xmlinputstring.h"

// Returns NUL without advancing once the end or a NUL is reached.
char R_XMLInputString::getChar() {
    if (!canRead()) return '\0';
    return text_[pos_++];
}
