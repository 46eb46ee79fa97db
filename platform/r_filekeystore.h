// R_FileKeyStore: the machine-wide settings of one product, kept as a
// name=value file "settings.ini" in a folder named after the product key
// (normally /etc/<key>/). It stands where a registry key would: usable when
// the file can be created and written, readable by every user (mode 0644).
#pragma once

#include <string>

#include "r_a_keystore.h"
#include "r_a_profilefile.h"

class R_FileKeyStore : public R_A_KeyStore {
public:
    static constexpr const char* kFileName = "settings.ini";

    // baseDir: the machine-wide settings folder; productKey: a single folder
    // name (a key that is empty, "." or "..", or holds a separator, gives a
    // store that never opens).
    R_FileKeyStore(const std::string& baseDir, const std::string& productKey);

    bool openOrCreate() override;
    bool exists() const override;
    bool read(std::string_view name, std::string& value) const override;
    bool write(std::string_view name, std::string_view value) override;
    bool removeValue(std::string_view name) override;
    bool valueNames(std::vector<std::string>& names) const override;
    bool remove() override;


private:
    bool valid_ = false;
    std::string folder_;
    R_A_ProfileFile file_;
};
