// One candidate of an import (see r_importproband.h).
#include "r_importproband.h"

#include "r_assert.h"
#include "r_bufferoutputstream.h"
#include "r_proband.h"

void R_ImportProband::checkType(int typ) {
    R_REQUIRE(typ >= 0 && typ < _textCount, "(int)typ >= 0 && (int)typ < (int)R_ImportProband::_textCount");
}

void R_ImportProband::setText(int typ, const R_String& text) {
    checkType(typ);
    texts_[typ] = text;
}

const R_String& R_ImportProband::getText(int typ) const {
    checkType(typ);
    return texts_[typ];
}

R_String& R_ImportProband::getText(int typ) {
    checkType(typ);
    return texts_[typ];
}

bool R_ImportProband::storeProband(const R_Proband& proband) {
    form_.clear();
    if (!proband.isSexDefined()) return false;
    // The size first, then the form written by the bounded writer, which
    // also refuses a proband whose value arrays are missing.
    R_BufferOutputStream sizing;
    proband.writeBinary(sizing);
    if (!sizing.isOk()) return false;
    std::string bytes(sizing.getLength(), '\0');
    size_t written = 0;
    if (!proband.writeBinaryBuffer(bytes.data(), written, bytes.size())) return false;
    bytes.resize(written);
    form_ = std::move(bytes);
    return !form_.empty();
}

bool R_ImportProband::readProband(R_Proband& proband) const {
    if (form_.empty()) {
        proband.clear();
        return false;
    }
    return proband.readBinaryBuffer(form_.data(), form_.size());
}
