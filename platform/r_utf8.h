// Conversion of Windows-1250 texts to UTF-8 for the edges that speak UTF-8
// (the terminal, the windowing toolkit). Bytes the code page leaves
// undefined map to the control characters of the same number.
#pragma once

#include <string>
#include <string_view>

std::string cp1250ToUtf8(std::string_view text);
