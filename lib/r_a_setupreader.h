// R_A_SetupReader: reads the entries of a key = value settings file one by
// one. Blank lines and lines starting with ';' or '#' are skipped; a key or a
// value may be written in braces, and a braced value may span several lines.
// Keys are cut to 65 characters and values to 8192.
#pragma once

#include <cstdio>
#include <string>

class R_A_SetupReader {
public:
    static constexpr size_t kMaxKey = 65;
    static constexpr size_t kMaxValue = 8192;

    // An empty name, or a file that cannot be opened, reads no entries.
    explicit R_A_SetupReader(const std::string& filename);
    ~R_A_SetupReader();
    R_A_SetupReader(const R_A_SetupReader&) = delete;
    R_A_SetupReader& operator=(const R_A_SetupReader&) = delete;

    // Reads the next entry; false at the end of the file (an entry whose
    // braced value is still open after the file's last line break is lost).
    bool readEntry();
    const std::string& getKey() const { return key_; }
    const std::string& getValue() const { return value_; }
    // The value's leading decimal number (clamped to 32 bits); 0 when none.
    int getIntValue() const;

private:
    // Reads one line without its line feed; false at the end of the file.
    // ended tells whether the line was closed by a line feed.
    bool readLine(std::string& line, bool& ended);
    // Appends line[pos..] to the value; returns true when a braced value was
    // closed by an unescaped '}'.
    bool appendLine(const std::string& line, size_t pos, bool braced);

    std::FILE* file_ = nullptr;
    std::string key_;
    std::string value_;
};
