// R_SetupFileList: what an installation made, one pair of texts per item in
// installation order, kept in "setup.ins" for the uninstaller. The source is
// the file on the medium for a copied file, "/" for a created directory, the
// program for a shortcut, empty for the list file itself; the target is the
// path that uninstalling removes.
// File form (tagged encoding): code 160, the count as an integer, then per
// pair the source and the target as strings.
#pragma once

#include <string>
#include <vector>

class R_OutputStream;

class R_SetupFileList {
public:
    static constexpr int kTypeCode = 160;
    // The list's file in the installation folder: its presence marks an
    // installed program.
    static constexpr const char* kFileName = "setup.ins";
    // The source text of a created directory.
    static constexpr const char* kDirectory = "/";

    void add(const std::string& source, const std::string& target);
    int getCount() const { return static_cast<int>(sources_.size()); }
    // Precondition "i >= 0 && i < count.get()".
    const std::string& getSource(int i) const;
    const std::string& getTarget(int i) const;

    // Writes the list atomically; false (file untouched) when it cannot be
    // written.
    bool write(const std::string& filename) const;
    // The bytes that write puts into the file (for a file written together
    // with others).
    std::string bytes() const;
    // Reads into an empty list (precondition "getCount() == 0"); true only
    // when the code is 160, every value was read and the count is above 0.
    // On false the list is left empty.
    bool read(const std::string& filename);

private:
    void writeTo(R_OutputStream& out) const;

    std::vector<std::string> sources_;
    std::vector<std::string> targets_;
};
