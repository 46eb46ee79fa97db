// R_Integer (see r_integer.h).
#include "r_integer.h"

#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"

bool R_Integer::setText(std::string_view text) {
    // No text is refused: whatever parseLeadingInt gives is stored.
    value_ = r_text::parseLeadingInt(text);
    return true;
}

std::string R_Integer::format() const { return std::to_string(value_); }

void R_Integer::read(R_InputStream& in, bool& ok) {
    // A load that has already failed reads nothing more and leaves the value as it was.
    if (!ok) return;
    if (!in.expectCode(kTypeCode)) {
        // A wrong type code or a short int32 clears ok and leaves 0, so a failed load never keeps
        // part of a value.
        ok = false;
        value_ = 0;
        return;
    }
    value_ = in.readInt32();
    if (!in.isOk()) {
        ok = false;
        value_ = 0;
    }
}

void R_Integer::write(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    out.writeInt32(value_);
}
