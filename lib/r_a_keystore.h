// R_A_KeyStore: the machine-wide store of one product's settings (named text
// values under one key), as the settings store sees it. The platform layer
// supplies the real one; tests supply their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class R_A_KeyStore {
public:
    virtual ~R_A_KeyStore() = default;
    // Opens the key for reading and writing, creating it when missing; false
    // when that is not possible (the store is then not usable).
    virtual bool openOrCreate() = 0;
    // True while the key exists and can be opened.
    virtual bool exists() const = 0;
    // True when the value exists; value receives its text.
    virtual bool read(std::string_view name, std::string& value) const = 0;
    virtual bool write(std::string_view name, std::string_view value) = 0;
    // Removes the value; true when it is gone (also when there was none).
    virtual bool removeValue(std::string_view name) = 0;
    // The names of the key's values; false when the key does not open.
    virtual bool valueNames(std::vector<std::string>& names) const = 0;
    // Deletes the key with all its values.
    virtual bool remove() = 0;
};
