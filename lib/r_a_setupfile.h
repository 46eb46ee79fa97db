// R_A_SetupFile: the program's settings read from a key = value file
// (pelam2002.ini): 26 integer and 83 text keys, each known by a fixed code.
// Keys are matched without regard to ASCII letter case; a key given twice
// keeps its last value; unknown keys and malformed lines are ignored.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "r_a_setup.h"

class R_A_SetupFile : public R_A_Setup {
public:
    // Reads the whole file; a missing or unreadable file (or an empty name)
    // leaves every key unset.
    explicit R_A_SetupFile(const std::string& filename = std::string());

    int getInt(int code, int def) const override;
    const char* getString(int code, const char* def) const override;
    // Preconditions as for getInt and getString.
    void setInt(int code, int value);
    void setString(int code, std::string_view text);
    // The integer key becomes unset again (precondition as for getInt).
    void unsetInt(int code);
    // A text key takes a copy of text; an integer key its leading decimal
    // number; an unknown key changes nothing.
    void set(std::string_view key, std::string_view text);

    // The code of a key, or -1.
    static int findIntKey(std::string_view key);
    static int findStringKey(std::string_view key);

private:
    std::array<std::optional<int>, _intCodeCount> ints_;
    std::array<std::optional<std::string>, _strCodeCount> strings_;
};
