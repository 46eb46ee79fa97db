// R_KeptValues: values of a proband that were read from a stored form but
// cannot take part in evaluation: their variable is not in the knowledge base,
// or they lie outside the variable's valid range. They are kept as stored,
// by variable name, and written back unchanged, so that a new knowledge base
// never costs a user data. Invariant: no two entries have the same name.
#pragma once

#include <string_view>
#include <vector>

#include "r_number.h"
#include "r_string.h"

class R_KeptValues {
public:
    struct Entry {
        R_String name;
        R_Number value;
    };

    // Keeps a defined value under the name, replacing one kept before.
    void keep(std::string_view name, const R_Number& value);
    // Forgets the value kept under the name (a valid value took its place).
    void drop(std::string_view name);
    // The value kept under the name, or nullptr.
    const R_Number* find(std::string_view name) const;

    const std::vector<Entry>& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};
