// R_SortedFieldTemplate: a sorted array of owned elements. A new element goes
// before the first element that it sorts before, else at the end, so elements
// that compare equal keep their insertion order. The proband database keeps
// its records in one.
// Invariants: for positions i < j, element j never sorts before element i;
// the capacity starts at the base size and grows by half the base size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "r_assert.h"

// Before is a function object: before(a, b) is true when a sorts before b
// (a strict weak order).
template <typename T, typename Before>
class R_SortedFieldTemplate {
public:
    // precondition "basesize > 0"
    explicit R_SortedFieldTemplate(int basesize, Before before = Before{}) : before_(std::move(before)) {
        R_REQUIRE(basesize > 0, "basesize > 0");
        step_ = basesize / 2 > 0 ? basesize / 2 : 1;
        field_.reserve(static_cast<size_t>(basesize));
    }

    int getCount() const { return static_cast<int>(field_.size()); }
    int getCapacity() const { return static_cast<int>(field_.capacity()); }

    // Inserts the element in order and returns its position; -1 (the element
    // deleted) when the table cannot grow. The array is sorted, so the first
    // element that the new one sorts before is found by bisection.
    int insert(std::unique_ptr<T> element) {
        R_REQUIRE(element != nullptr, "element");
        if (field_.size() == field_.capacity()) {
            try {
                field_.reserve(field_.capacity() + static_cast<size_t>(step_));
            } catch (const std::bad_alloc&) {
                return -1;
            }
        }
        // Elements often come in order (a stored file is sorted): append them.
        if (field_.empty() || !before_(*element, *field_.back())) {
            field_.push_back(std::move(element));
            return getCount() - 1;
        }
        auto at = std::upper_bound(
            field_.begin(), field_.end(), element,
            [this](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return before_(*a, *b); });
        // The capacity suffices, so this insertion cannot throw.
        at = field_.insert(at, std::move(element));
        return static_cast<int>(at - field_.begin());
    }

    // Removes the element at index from the array and hands it to the caller.
    // precondition "field && index >= 0 && index < count"
    std::unique_ptr<T> takeOut(int index) {
        R_REQUIRE(index >= 0 && index < getCount(), "field && index >= 0 && index < count");
        std::unique_ptr<T> element = std::move(field_[static_cast<size_t>(index)]);
        field_.erase(field_.begin() + index);
        return element;
    }

    // Deletes the element at index; an index out of range does nothing.
    void remove(int index) {
        if (index < 0 || index >= getCount()) return;
        field_.erase(field_.begin() + index);
    }

    void removeAll() { field_.clear(); }

    // The element at index, or nullptr out of range.
    T* get(int index) const {
        if (index < 0 || index >= getCount()) return nullptr;
        return field_[static_cast<size_t>(index)].get();
    }

private:
    std::vector<std::unique_ptr<T>> field_;
    int step_ = 1;
    Before before_;
};
