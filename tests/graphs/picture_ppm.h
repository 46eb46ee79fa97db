// Test support: pictures decoded by an independent decoder arrive as binary
// PPM (P6, maxval 255); this reads them into width, height and RGB triples.
#pragma once

#include <cstdlib>
#include <ostream>
#include <string>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// A binary PPM (P6, maxval 255) as width, height and RGB triples.
struct Ppm {
    int width = 0, height = 0;
    std::string data;
    Rgb at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        auto u = [&](size_t k) { return static_cast<unsigned char>(data.at(i + k)); };
        return {u(0), u(1), u(2)};
    }
};

inline bool parsePpm(const std::string& bytes, Ppm& out) {
    size_t p = 0;
    auto token = [&]() {
        while (p < bytes.size()) {
            if (bytes[p] == '#') {
                while (p < bytes.size() && bytes[p] != '\n') ++p;
            } else if (bytes[p] == ' ' || bytes[p] == '\n' || bytes[p] == '\r' || bytes[p] == '\t') {
                ++p;
            } else {
                break;
            }
        }
        size_t start = p;
        while (p < bytes.size() && !(bytes[p] == ' ' || bytes[p] == '\n' || bytes[p] == '\r' || bytes[p] == '\t')) ++p;
        return bytes.substr(start, p - start);
    };
    if (token() != "P6") return false;
    out.width = std::atoi(token().c_str());
    out.height = std::atoi(token().c_str());
    if (token() != "255") return false;
    out.data = bytes.substr(p + 1);
    return out.data.size() == static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3;
}

