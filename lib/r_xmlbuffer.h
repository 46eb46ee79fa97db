// normalizeSpaces: the white-space rule that every recipient of the XML
// reader applies to the texts it is handed.
#pragma once

#include <string>

// In place: every run of characters with codes 1 to 32 becomes one blank, a
// leading run disappears and a trailing blank is removed.
void normalizeSpaces(std::string& text);
