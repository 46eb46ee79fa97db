// R_BinaryObjectList (see r_binaryobjectlist.h).
#include "r_binaryobjectlist.h"

#include "r_assert.h"
#include "r_fileinputstream.h"
#include "r_fileoutputstream.h"
#include "r_inputstream.h"
#include "r_integer.h"
#include "r_outputstream.h"

void R_BinaryObjectList::read(R_InputStream& in, bool& ok) {
    // The list is cleared before ok is checked, so any failed read, even one that never starts,
    // leaves no objects from an earlier content.
    objects_.clear();
    name_.clear();
    if (!ok) return;
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    R_Integer marker(in, ok);
    R_Integer count(in, ok);
    name_.read(in, ok);
    // A negative count is refused here; a huge one is bounded by the loop below, which stops at
    // the first object that fails.
    if (!ok || marker.get() != kMarker || count.get() < 0) {
        ok = false;
        return;
    }
    // Objects are appended one by one, so a damaged count allocates nothing:
    // the loop ends at the first object that cannot be read.
    for (int32_t i = 0; i < count.get() && ok; ++i) {
        auto object = std::make_unique<R_BinaryObject>();
        object->read(in, ok);
        // The object is appended even when its own read failed, so the list may end with a partly
        // read object; the caller must drop the list when ok is false.
        objects_.push_back(std::move(object));
    }
    R_Integer closing(in, ok);
    // The closing marker is checked after all objects, so an object that read more or fewer bytes
    // than written shows up as a wrong marker.
    if (closing.get() != kMarker) ok = false;
}

void R_BinaryObjectList::write(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    R_Integer(kMarker).write(out);
    R_Integer(getCount()).write(out);
    name_.write(out);
    for (const auto& object : objects_) object->write(out);
    R_Integer(kMarker).write(out);
}

bool R_BinaryObjectList::readFile(const std::string& filename) {
    R_FileInputStream in(filename);
    // A file that cannot be opened starts with ok false, so read only empties the list and returns
    // false.
    bool ok = in.isOpen();
    read(in, ok);
    return ok;
}

bool R_BinaryObjectList::writeFile(const std::string& filename) const {
    if (filename.empty()) return false;
    // In Atomic mode the old file is kept unless commit succeeds.
    R_FileOutputStream out(filename, R_FileOutputStream::Mode::Atomic);
    write(out);
    return out.commit();
}

bool R_BinaryObjectList::addFile(const std::string& source, const std::string& target_fname) {
    auto object = std::make_unique<R_BinaryObject>();
    // On a failed load the new object is discarded and the list is unchanged.
    if (!object->loadFile(source, target_fname)) return false;
    objects_.push_back(std::move(object));
    return true;
}

const R_BinaryObject& R_BinaryObjectList::getItem(int i) const {
    // Aborts on a bad index, so saveItem and getItemName share this precondition.
    R_REQUIRE(i >= 0 && i < getCount(), "i >= 0 && i < count.get()");
    return *objects_[static_cast<size_t>(i)];
}

bool R_BinaryObjectList::saveItem(int i, const std::string& target) const {
    return getItem(i).saveToFile(target);
}

const R_String& R_BinaryObjectList::getItemName(int i) const { return getItem(i).getName(); }
