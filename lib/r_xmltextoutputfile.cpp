// R_XMLTextOutputFile (see r_xmltextoutputfile.h).
#include "r_xmltextoutputfile.h"

R_XMLTextOutputFile::R_XMLTextOutputFile(const std::string& filename, R_FileOutputStream::Mode mode) {
    // With no file name, out_ stays null, every put does nothing, and isOk and commit return
    // false.
    if (filename.empty()) return;
    out_ = std::make_unique<R_FileOutputStream>(filename, mode);
}

bool R_XMLTextOutputFile::commit() { return out_ && out_->commit(); }

void R_XMLTextOutputFile::putNewline() {
    if (!out_) return;
    // CR LF is written byte by byte, so line ends do not depend on the platform.
    out_->putByte('\r');
    out_->putByte('\n');
}

void R_XMLTextOutputFile::putIndent(int count) {
    // Writes one blank per indentation level.
    for (int i = 0; out_ && i < count; ++i) out_->putByte(' ');
}

void R_XMLTextOutputFile::putRaw(char c) {
    if (out_) out_->putByte(static_cast<unsigned char>(c));
}
