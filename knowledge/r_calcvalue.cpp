// R_CalcValue (see r_calcvalue.h).
#include "r_calcvalue.h"

#include <cmath>

#include "r_assert.h"

namespace {
// Infinities and NaN count as unusable, so setValue turns them into an undefined value.
bool isUsable(const R_Number& n) { return n.isDefined() && std::isfinite(n.get()); }
}  // namespace

// Only the y cells are cleared. The items, with their x and age cells, stay for refilling.
void R_CalcValue::clear() {
    kind_ = kUndefined;
    scalar_.setUndefined();
    for (R_CalcItem& item : items_) item.clearY();
}

void R_CalcValue::setValue(const R_Number& number) {
    // The value is cleared first, so a rejected number leaves it undefined instead of keeping its
    // former kind.
    clear();
    if (!isUsable(number)) return;
    scalar_ = number;
    kind_ = kScalar;
}

void R_CalcValue::setText(std::string_view text) {
    R_Number n;
    n.parse(text);
    setValue(n);
}

void R_CalcValue::setDouble(double x) { setValue(R_Number(x)); }

void R_CalcValue::copy(const R_CalcValue& other) {
    // Copying onto itself returns early. Otherwise clear would wipe the source's y cells before
    // they are copied.
    if (&other == this) return;
    if (other.isXY()) {
        clear();
        items_ = other.items_;
        kind_ = kXY;
    } else if (other.isScalar()) {
        setValue(other.scalar_);
    } else {
        clear();
    }
}

// If n is 3 and three items are held, they are reset in place with no allocation. A different
// count reassigns the array.
void R_CalcValue::resize(int n) {
    clear();
    if (n <= 0) {
        items_.clear();
        items_.shrink_to_fit();
        return;
    }
    if (count() == n) {
        for (R_CalcItem& item : items_) item.reset();
    } else {
        items_.assign(static_cast<size_t>(n), R_CalcItem());
    }
    kind_ = kXY;
}

const R_Number& R_CalcValue::getScalar() const {
    R_REQUIRE(isScalar(), "isScalar()");
    return scalar_;
}

// Items that are complete, missing and complete give -1. Items that are missing and then complete
// give 1.
int R_CalcValue::singleItemIndex() const {
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (!items_[static_cast<size_t>(i)].isComplete()) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

const R_CalcItem& R_CalcValue::getSingleItem() const {
    int index = singleItemIndex();
    R_REQUIRE(index >= 0 && index < count(), "index >= 0 && index < count");
    R_REQUIRE(!items_.empty(), "data");
    return items_[static_cast<size_t>(index)];
}

// The kind stays a list even when index matches no item. The caller's normalize then makes a list
// with no complete item undefined.
void R_CalcValue::keepOnlyItem(int index) {
    if (!isXY() || items_.empty()) {
        clear();
        return;
    }
    for (int i = 0; i < count(); ++i)
        if (i != index) items_[static_cast<size_t>(i)].clearY();
}

// A list item whose y is defined but not finite loses its y. Any other kind is cleared, which also
// removes stale y cells.
void R_CalcValue::normalize() {
    if (kind_ == kScalar) {
        if (!isUsable(scalar_)) clear();
        return;
    }
    if (kind_ == kXY) {
        bool any = false;
        for (R_CalcItem& item : items_) {
            if (item.isComplete() && std::isfinite(item.y.get())) {
                any = true;
            } else {
                item.clearY();
            }
        }
        if (!any) clear();
        return;
    }
    clear();
}

// A list with two complete items is never true, even when both of their y cells are non-zero.
bool R_CalcValue::isTrue() const {
    if (kind_ == kScalar) return scalar_.isDefinedNonZero();
    if (kind_ != kXY) return false;
    int index = singleItemIndex();
    return index >= 0 && items_[static_cast<size_t>(index)].y.isDefinedNonZero();
}
