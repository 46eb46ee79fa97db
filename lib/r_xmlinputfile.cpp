// R_XMLInputFile (see r_xmlinputfile.h).
#include "r_xmlinputfile.h"

#include "r_assert.h"
#include "r_pathutil.h"

R_XMLInputFile::R_XMLInputFile(const std::string& filename) { open_ = readWholeFile(filename, data_); }

char R_XMLInputFile::getChar() {
    R_REQUIRE(canRead(), "canRead()");
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
    char c = data_[pos_++];
    if (c == '\n') ++line_;
    return c;
}
