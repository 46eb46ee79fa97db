// R_XMLInputFile: XML characters from a file, in the system's Windows-1250.
// The file is read whole in binary mode, and a CR directly before an LF is
// dropped (once, when it is read), so CR LF and LF files read alike on every
// platform and nothing follows the file's last byte; then the file is
// converted from the encoding it declares (r_xml::toWindows1250).
// Invariant: the line counter starts at 1 and grows after every LF handed out.
#pragma once

#include <string>
#include <string_view>

#include "r_xmlinput.h"

class R_XMLInputFile : public R_XMLInput {
public:
    // An empty name, or a file that cannot be opened or read, gives an input
    // that cannot be read at all; so does a file that cannot be converted
    // (encodingError). A file that declares an encoding that keepAsIs accepts
    // is read as its bytes stand (see r_xml::toWindows1250).
    explicit R_XMLInputFile(const std::string& filename,
                            bool (*keepAsIs)(std::string_view encoding) = nullptr);

    bool canRead() const override { return open_ && encodingError_.empty() && pos_ < data_.size(); }
    char getChar() override;
    int getLine() const override { return line_; }
    bool isOpen() const { return open_; }
    // The encoding the file declares (empty: none).
    const std::string& encoding() const { return encoding_; }
    // Why the file could not be converted (empty: it was), and the line of
    // the first byte that could not.
    const std::string& encodingError() const { return encodingError_; }
    int encodingErrorLine() const { return encodingErrorLine_; }
    // Hands over the characters not read yet, for a reader that takes them at
    // once (the line of the first is getLine(), each LF ending a line); the
    // input then has nothing more to read.
    std::string takeRest();

private:
    std::string data_;
    size_t pos_ = 0;
    int line_ = 1;
    bool open_ = false;
    std::string encoding_;
    std::string encodingError_;
    int encodingErrorLine_ = 0;
};
