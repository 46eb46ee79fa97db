// R_A_Registry: the persistent settings store of all four programs. It uses
// the machine-wide key store when that could be opened or created with full
// access at construction ("usable"), and otherwise the fallback file, section
// "data". Every value is a text; integers are kept as their decimal text.
// Invariant: while usable and the key exists, the fallback file is never read
// or written; enumeration and deletion work only on a usable store.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "r_a_keystore.h"
#include "r_a_profilefile.h"

class R_A_Registry {
public:
    // store: the machine-wide key of the product (precondition "store");
    // fallbackFile: the private-profile file used when the store is not usable.
    R_A_Registry(std::unique_ptr<R_A_KeyStore> store, std::string fallbackFile);

    bool isUsable() const { return usable_; }
    // When usable and the key exists: whether the value exists (the fallback
    // file is not consulted). Otherwise: the fallback entry, true only when it
    // is a non-empty text.
    bool getString(std::string_view name, std::string& value) const;
    // As getString; when that reads nothing, the machine-wide store's value
    // whenever the store can be read, also by a user who cannot write it. So
    // the facts of an installation for all users (where its program lies,
    // that it is installed) reach every user who has none of their own.
    bool getStringOrMachineWide(std::string_view name, std::string& value) const;
    // As getString; the default when nothing was read.
    std::string getStringDefault(std::string_view name, std::string_view def) const;
    // The value's leading decimal number, or def when nothing was read.
    int getInt(std::string_view name, int def) const;
    // Writes the value to the key when usable and the key exists, otherwise to
    // the fallback file. False when the write failed (callers may ignore it).
    bool setString(std::string_view name, std::string_view value);
    bool setInt(std::string_view name, int value);
    // Removes the value where setString would write it; true when it is gone
    // (also when there was none).
    bool deleteValue(std::string_view name);
    // The value names of a usable store one by one: restart begins anew; false
    // at the end, when no enumeration is open, or when the store is not usable.
    bool enumValue(bool restart, std::string& name);
    // Deletes the key of a usable store, which is no longer usable afterwards;
    // false when not usable or the deletion failed.
    bool deleteKey();
    // True when not usable or the key does not exist.
    bool isKeyMissing() const;
    const std::string& getFallbackFile() const { return fallback_.path(); }

private:
    bool useStore() const { return usable_ && store_->exists(); }

    static constexpr const char* kSection = "data";

    std::unique_ptr<R_A_KeyStore> store_;
    R_A_ProfileFile fallback_;
    bool usable_ = false;
    bool enumerating_ = false;
    size_t enumIndex_ = 0;
    std::vector<std::string> enumNames_;
};
