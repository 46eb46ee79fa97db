// Test support: bytes written as hexadecimal text ("9A 02 40"), for golden
// byte comparisons of binary formats.
#pragma once

#include <sstream>
#include <string>

// "9A 02" -> the bytes 0x9A 0x02.
inline std::string unhex(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out += static_cast<char>(std::stoi(byte, nullptr, 16));
    return out;
}

// The bytes as upper-case pairs separated by blanks.
inline std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
