// R_BinaryObjectList: a titled list of files with checksums, the container of
// the update package ("u%d.dat") and of the clone list ("clone.bin").
// Binary form: code 154, marker 0x10203040, count, name, count objects (see
// r_binaryobject.h), marker 0x10203040.
// Invariant: getCount() is the number of objects held; the list owns them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "r_binaryobject.h"
#include "r_string.h"

class R_InputStream;
class R_OutputStream;

class R_BinaryObjectList {
public:
    static constexpr int kTypeCode = 154;
    static constexpr int32_t kMarker = 0x10203040;

    // Replaces the list by the file's content. False when the file is
    // missing, does not start with code 154, has a wrong marker at either end,
    // a negative count, is truncated, or holds an object whose checksum does
    // not match; objects read before the failure stay and the caller discards
    // the list.
    bool readFile(const std::string& filename);
    // Writes the list atomically: the previous file stays untouched unless
    // every byte was written. True on success.
    bool writeFile(const std::string& filename) const;

    // Tagged form of the whole list (what readFile and writeFile use).
    void read(R_InputStream& in, bool& ok);
    void write(R_OutputStream& out) const;

    // Loads the source file as a new object under the target name and appends
    // it; false (nothing appended) when the file is missing, empty or unreadable.
    bool addFile(const std::string& source, const std::string& target_fname);
    // Precondition "i >= 0 && i < count.get()"; false when the target cannot
    // be written.
    bool saveItem(int i, const std::string& target) const;
    const R_String& getItemName(int i) const;
    const R_BinaryObject& getItem(int i) const;

    void setName(std::string_view name) { name_.set(name); }
    const R_String& getName() const { return name_; }
    int getCount() const { return static_cast<int>(objects_.size()); }

private:
    std::vector<std::unique_ptr<R_BinaryObject>> objects_;
    R_String name_;
};
