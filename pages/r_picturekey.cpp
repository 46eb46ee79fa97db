// The drawing side's key of a picture (see r_picturekey.h).
#include "r_picturekey.h"

#include "r_bufferoutputstream.h"
#include "r_evaluationcache.h"
#include "r_file.h"
#include "r_number.h"
#include "r_sha256.h"
#include "r_text.h"

std::string R_PictureKey::of(const R_Text& block, const R_File& file, const R_Proband& proband,
                             const R_Number& age) {
    // An empty key is returned because without a loaded file there is no base digest to build on.
    if (!file.isOk()) return std::string();
    R_Sha256 sha;
    sha.addInt(block.blockType());
    const R_Sha256::Digest& base = file.digest();
    sha.add(base.data(), base.size());
    // The block is hashed in its stored binary form, so any change to its stored condition,
    // attributes or body changes the key.
    R_BufferOutputStream stored;
    block.writeBinary(stored);
    sha.addText(stored.data());
    R_Sha256::Digest child = R_EvaluationCache::digestOf(proband);
    sha.add(child.data(), child.size());
    // The flag is hashed before the value, so an undefined age (flag 0, value 0.0) never matches a
    // defined age of 0.0.
    sha.addInt(age.isDefined() ? 1 : 0);
    sha.addDouble(age.isDefined() ? age.get() : 0.0);
    return R_Sha256::bytes(sha.finish());
}
