// The digest of the settings (see r_a_setup.h).
#include "r_a_setup.h"

#include <string_view>

R_Sha256::Digest R_A_Setup::digest() const {
    R_Sha256 sha;
    // An unset integer gives each default back, a set one the same value twice.
    for (int code = 0; code < _intCodeCount; ++code) {
        sha.addInt(getInt(code, 0));
        sha.addInt(getInt(code, 1));
    }
    for (int code = 0; code < _strCodeCount; ++code) {
        const char* value = getString(code, nullptr);
        sha.addInt(value ? 1 : 0);
        sha.addText(value ? std::string_view(value) : std::string_view());
    }
    return sha.finish();
}
