// The installer's setup.ini (see r_a_setupini.h).
#include "r_a_setupini.h"

#include "r_a_colorname.h"
#include "r_a_setupreader.h"
#include "r_pathutil.h"
#include "r_textutil.h"

namespace {
// Every line feed becomes CR LF (a CR LF already there stays one pair).
std::string withCrLf(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A '\n' gets a '\r' only when one does not already precede it: "a\nb" becomes "a\r\nb",
        // while "a\r\nb" stays as it is.
        if (value[i] == '\n' && (i == 0 || value[i - 1] != '\r')) out.push_back('\r');
        out.push_back(value[i]);
    }
    return out;
}
}  // namespace

bool R_A_SetupIni::load(const std::string& filename) {
    R_A_SetupReader reader(filename);
    bool any = false;
    // Entries are appended, so a second load adds after the first, and the earlier entries still
    // win in find.
    while (reader.readEntry()) {
        add(reader.getKey(), withCrLf(reader.getValue()));
        any = true;
    }
    return any;
}

void R_A_SetupIni::add(std::string_view key, std::string_view value) {
    keys_.emplace_back(key);
    values_.emplace_back(value);
}

int R_A_SetupIni::find(std::string_view key) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (r_text::equalsNoCase(keys_[i], key)) return static_cast<int>(i);
    return -1;
}

std::string R_A_SetupIni::get(std::string_view key, std::string_view def) const {
    int i = find(key);
    return i < 0 ? std::string(def) : values_[static_cast<size_t>(i)];
}

bool R_A_SetupIni::has(std::string_view key) const { return find(key) >= 0; }

int R_A_SetupIni::getInt(std::string_view key, int def) const {
    int value = r_text::parseLeadingInt(get(key, ""));
    // A value of 0 cannot be read back: "0", "abc" and a missing key all give def.
    return value == 0 ? def : value;
}

unsigned R_A_SetupIni::getColour(std::string_view key, unsigned def) const {
    int i = find(key);
    if (i < 0) return def;
    unsigned r = 0, g = 0, b = 0;
    if (!R_A_ColorName::lookup(values_[static_cast<size_t>(i)].c_str(), &r, &g, &b)) return def;
    // Example: r 0x12, g 0x34, b 0x56 give 0x563412.
    return r + g * 256 + b * 65536;
}

void R_A_SetupIni::setBaseDir(std::string_view dir) {
    // Later calls are ignored, even with another folder.
    if (baseSet_) return;
    baseSet_ = true;
    baseDir_ = dir;
    addBackslash(baseDir_);
}

// A missing key gives the base directory alone.
std::string R_A_SetupIni::getPath(std::string_view key) const { return baseDir_ + get(key, ""); }
