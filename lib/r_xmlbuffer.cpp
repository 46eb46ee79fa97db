// normalizeSpaces (see r_xmlbuffer.h).
#include "r_xmlbuffer.h"

#include "r_textutil.h"

void normalizeSpaces(std::string& text) { r_text::normalizeSpace(text); }
