// The installed file list setup.ins (see r_setupfilelist.h).
#include "r_setupfilelist.h"

#include "r_assert.h"
#include "r_bufferoutputstream.h"
#include "r_fileinputstream.h"
#include "r_fileoutputstream.h"
#include "r_integer.h"
#include "r_string.h"

void R_SetupFileList::add(const std::string& source, const std::string& target) {
    // The two vectors grow together, so index i in both always belongs to the same pair; getCount
    // reads sources_ alone.
    sources_.push_back(source);
    targets_.push_back(target);
}

const std::string& R_SetupFileList::getSource(int i) const {
    R_REQUIRE(i >= 0 && i < getCount(), "i >= 0 && i < count.get()");
    return sources_[static_cast<size_t>(i)];
}

const std::string& R_SetupFileList::getTarget(int i) const {
    R_REQUIRE(i >= 0 && i < getCount(), "i >= 0 && i < count.get()");
    return targets_[static_cast<size_t>(i)];
}

void R_SetupFileList::writeTo(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    // The order is type byte, count, then source and target per pair, which is exactly what read
    // expects.
    R_Integer(getCount()).write(out);
    for (int i = 0; i < getCount(); ++i) {
        R_String(getSource(i)).write(out);
        R_String(getTarget(i)).write(out);
    }
}

bool R_SetupFileList::write(const std::string& filename) const {
    if (filename.empty()) return false;
    R_FileOutputStream out(filename, R_FileOutputStream::Mode::Atomic);
    // A text over 65535 bytes makes R_String::write call fail() on the stream before commit is
    // reached.
    writeTo(out);
    return out.commit();
}

std::string R_SetupFileList::bytes() const {
    R_BufferOutputStream out;
    writeTo(out);
    return out.data();
}

bool R_SetupFileList::read(const std::string& filename) {
    R_REQUIRE(getCount() == 0, "getCount() == 0");
    R_FileInputStream in(filename);
    // ok carries any failure forward: each later read returns at once, so a missing file or a
    // wrong code skips everything after it.
    bool ok = in.isOpen() && in.expectCode(kTypeCode);
    R_Integer count(in, ok);
    // A count of 0 or less fails, so a file holding no pairs is never accepted.
    ok = ok && count.get() > 0;
    // Pairs are read one by one, so a damaged count allocates nothing.
    for (int32_t i = 0; ok && i < count.get(); ++i) {
        R_String source(in, ok);
        R_String target(in, ok);
        // A pair is added only after both of its strings were read, so a half-read pair is never
        // kept.
        if (ok) add(source.str(), target.str());
    }
    if (!ok) {
        // Both vectors are cleared, so after a failure the list is empty again and meets read's
        // precondition for another try.
        sources_.clear();
        targets_.clear();
    }
    return ok;
}
