// R_XMLTextOutputFile: the XML writer into a file, one blank per indentation
// level and CR LF line ends on every platform. Files hold user data, so by
// default the text goes to a temporary file that commit() renames over the
// target: a failed or abandoned write leaves the previous file untouched.
#pragma once

#include <memory>
#include <string>

#include "r_fileoutputstream.h"
#include "r_xmltextoutput.h"

class R_XMLTextOutputFile : public R_XMLTextOutput {
public:
    // An empty name, or a file that cannot be created, gives a writer that
    // writes nothing and is not ok.
    explicit R_XMLTextOutputFile(const std::string& filename,
                                 R_FileOutputStream::Mode mode = R_FileOutputStream::Mode::Atomic);

    // True while a file is open and no write failed.
    bool isOk() const { return out_ && out_->isOk(); }
    // Finishes the file (in atomic mode: renames it over the target); false
    // on any failure, with the target as R_FileOutputStream::commit leaves
    // it. Without commit an atomic write is discarded.
    bool commit();

protected:
    void putNewline() override;
    void putIndent(int count) override;
    void putRaw(char c) override;

private:
    std::unique_ptr<R_FileOutputStream> out_;
};
