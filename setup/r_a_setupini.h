// R_A_SetupIni: the installer's key = value file "setup.ini" on the medium:
// its look, texts and the list of files to copy. Entries keep file order;
// keys are found without regard to ASCII letter case, the first matching
// entry wins. Every line feed of a value is stored as CR LF. File values
// resolve against the base directory, which is set once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class R_A_SetupIni {
public:
    // Reads every entry of the file (the settings-file line syntax); a missing
    // or unreadable file leaves no entry. False when nothing was read.
    bool load(const std::string& filename);

    // The value of key, or def when the key is missing.
    std::string get(std::string_view key, std::string_view def) const;
    bool has(std::string_view key) const;
    // The value's leading decimal number; def when that is 0 or there is none.
    int getInt(std::string_view key, int def) const;
    // The value read as a colour name or "#rrggbb", as red + green * 256 +
    // blue * 65536; def when the key is missing or the colour not found.
    unsigned getColour(std::string_view key, unsigned def) const;
    // Only the first call counts; a trailing separator is added.
    void setBaseDir(std::string_view dir);
    const std::string& getBaseDir() const { return baseDir_; }
    // The base directory followed by the key's value.
    std::string getPath(std::string_view key) const;
    bool isLoaded() const { return !keys_.empty(); }
    // Adds an entry after those read (for tests and defaults set in code).
    void add(std::string_view key, std::string_view value);

private:
    // The index of the first entry of key, or -1.
    int find(std::string_view key) const;

    std::vector<std::string> keys_;
    std::vector<std::string> values_;
    std::string baseDir_;
    bool baseSet_ = false;
};
