// R_FieldTemplate: a growable table of slots whose count is kept by its owner.
// The table owns its slot storage only; elements that slots point to belong to
// the owner. Slots at or above the owner's count hold no defined value.
// Invariant: growth step = base size / 2, fixed at construction.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "r_assert.h"

template <typename T>
class R_FieldTemplate {
public:
    explicit R_FieldTemplate(int basesize) {
        R_REQUIRE(basesize > 0, "basesize > 0");
        step_ = basesize / 2;
        field_.resize(static_cast<size_t>(basesize), T{});
    }

    int capacity() const { return static_cast<int>(field_.size()); }

    // The slot's content; T{} (nothing) when index is outside the table.
    T get(int index) const {
        if (index < 0 || index >= capacity()) return T{};
        return field_[static_cast<size_t>(index)];
    }

    // Stores element, growing to index + step slots (at least index + 1) when
    // index is beyond the table. False when memory could not be had.
    bool set(int index, T element) {
        R_REQUIRE(index >= 0, "index >= 0");
        if (index >= capacity()) {
            int want = index + step_;
            if (want < index + 1) want = index + 1;
            if (!grow(want)) return false;
        }
        field_[static_cast<size_t>(index)] = element;
        return true;
    }

    // Enlarges the table to n slots keeping its contents; nothing when n does
    // not exceed the capacity.
    bool grow(int n) {
        if (n <= capacity()) return true;
        try {
            field_.resize(static_cast<size_t>(n), T{});
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

private:
    std::vector<T> field_;
    int step_ = 0;
};
