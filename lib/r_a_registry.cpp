// Settings store with its file fallback (see r_a_registry.h).
#include "r_a_registry.h"

#include <string>

#include "r_assert.h"
#include "r_textutil.h"

R_A_Registry::R_A_Registry(std::unique_ptr<R_A_KeyStore> store, std::string fallbackFile)
    : store_(std::move(store)), fallback_(std::move(fallbackFile)) {
    // usable_ is decided once, from openOrCreate; every later call checks useStore, which also
    // needs the key to still exist, so a key removed after construction sends reads and writes to
    // the fallback file.
    R_REQUIRE(store_ != nullptr, "store");
    usable_ = store_->openOrCreate();
}

bool R_A_Registry::getString(std::string_view name, std::string& value) const {
    // The store's answer is returned as it is, so an empty stored text counts as read here, while
    // the fallback path below turns an empty entry into false.
    if (useStore()) return store_->read(name, value);
    std::string text;
    if (!fallback_.get(kSection, name, text) || text.empty()) return false;
    value = text;
    return true;
}

bool R_A_Registry::getStringOrMachineWide(std::string_view name, std::string& value) const {
    if (getString(name, value)) return true;
    // When usable_ is true, getString has already asked the store, so a second read would give the
    // same answer; only a store that could not be opened with full access but exists is read here.
    if (usable_ || !store_->exists()) return false;
    std::string text;
    if (!store_->read(name, text) || text.empty()) return false;
    value = text;
    return true;
}

std::string R_A_Registry::getStringDefault(std::string_view name, std::string_view def) const {
    std::string value;
    if (!getString(name, value)) value = def;
    return value;
}

int R_A_Registry::getInt(std::string_view name, int def) const {
    std::string value;
    if (!getString(name, value)) return def;
    // A value that was read always gives the parsed number, never def.
    return r_text::parseLeadingInt(value);
}

bool R_A_Registry::setString(std::string_view name, std::string_view value) {
    if (useStore()) return store_->write(name, value);
    return fallback_.set(kSection, name, value);
}

bool R_A_Registry::deleteValue(std::string_view name) {
    if (useStore()) return store_->removeValue(name);
    return fallback_.erase(kSection, name);
}

// Integers share the text path: -5 is written as "-5", and getInt parses it back.
bool R_A_Registry::setInt(std::string_view name, int value) { return setString(name, std::to_string(value)); }

// restart takes a snapshot of the names; later calls step through that snapshot, so values added
// or removed meanwhile are not seen until the next restart.
bool R_A_Registry::enumValue(bool restart, std::string& name) {
    if (!usable_) return false;
    if (restart) {
        enumNames_.clear();
        enumIndex_ = 0;
        enumerating_ = store_->valueNames(enumNames_);
        if (!enumerating_) return false;
    }
    if (!enumerating_) return false;
    // Reaching the end closes the enumeration: further calls without restart keep returning false.
    if (enumIndex_ >= enumNames_.size()) {
        enumerating_ = false;
        enumNames_.clear();
        return false;
    }
    name = enumNames_[enumIndex_++];
    return true;
}

bool R_A_Registry::deleteKey() {
    if (!usable_) return false;
    // The open enumeration is dropped, and usable_ is cleared even when remove fails, so from here
    // on reads and writes go to the fallback file.
    enumerating_ = false;
    enumNames_.clear();
    usable_ = false;
    return store_->remove();
}

bool R_A_Registry::isKeyMissing() const { return !useStore(); }
