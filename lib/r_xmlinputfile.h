// R_XMLInputFile: XML characters from a file. The file is read whole in binary
// mode, and a CR directly before an LF is dropped (once, when it is read), so
// CR LF and LF files read alike on every platform and nothing follows the
// file's last byte.
// Invariant: the line counter starts at 1 and grows after every LF handed out.
#pragma once

#include <string>

#include "r_xmlinput.h"

class R_XMLInputFile : public R_XMLInput {
public:
    // An empty name, or a file that cannot be opened or read, gives an input
    // that cannot be read at all.
    explicit R_XMLInputFile(const std::string& filename);

    bool canRead() const override { return open_ && pos_ < data_.size(); }
    char getChar() override;
    int getLine() const override { return line_; }
    bool isOpen() const { return open_; }
    // Hands over the characters not read yet, for a reader that takes them at
    // once (the line of the first is getLine(), each LF ending a line); the
    // input then has nothing more to read.
    std::string takeRest();

private:
    std::string data_;
    size_t pos_ = 0;
    int line_ = 1;
    bool open_ = false;
};
