// R_CalcValue: the one value type of every calculation: undefined, a scalar,
// or a list of x/y items (one per measurement record of a proband).
// Invariants once normalised: a scalar value holds a defined, finite scalar; a
// list value holds at least one complete item and no incomplete item carries a
// y. Clearing keeps the item array (only the y cells are cleared) so a value
// can be refilled without allocation; resize is the only place items change.
#pragma once

#include <string_view>
#include <vector>

#include "r_assert.h"
#include "r_calcitem.h"
#include "r_number.h"

class R_CalcValue {
public:
    enum Kind { kUndefined = 0, kScalar = 1, kXY = 2 };

    R_CalcValue() = default;

    // Undefined; the scalar and every item's y undefined.
    void clear();
    // Scalar when number is defined (and finite), else undefined.
    void setValue(const R_Number& number);
    // Scalar of the number the text gives (R_Number::parse), else undefined.
    void setText(std::string_view text);
    void setDouble(double x);
    void setInt(int n) { setDouble(static_cast<double>(n)); }
    // Deep copy of other: a list copies all three cells of every item.
    void copy(const R_CalcValue& other);
    // n > 0: a list of n items with every cell undefined (items of the same
    // count are reused, so no stale x or age survives); n <= 0: undefined
    // without items.
    void resize(int n);

    bool isDefined() const { return kind_ != kUndefined; }
    bool isScalar() const { return kind_ == kScalar; }
    bool isXY() const { return kind_ == kXY; }
    int getKind() const { return kind_; }
    // Items of a list; 0 for any other value.
    int getN() const { return kind_ == kXY ? count() : 0; }
    // Items held, whatever the kind (a cleared list keeps them).
    int count() const { return static_cast<int>(items_.size()); }

    const R_Number& getScalar() const;  // precondition "isScalar()"
    // Item i of a list; preconditions "isXY()", "data", "index >= 0 && index < getN()".
    // Inline: the methods read items in their inner loops.
    R_CalcItem& getItem(int index) {
        R_REQUIRE(isXY(), "isXY()");
        R_REQUIRE(!items_.empty(), "data");
        R_REQUIRE(index >= 0 && index < getN(), "index >= 0 && index < getN()");
        return items_[static_cast<size_t>(index)];
    }
    const R_CalcItem& getItem(int index) const { return const_cast<R_CalcValue*>(this)->getItem(index); }
    // Item i without the kind test; precondition "index >= 0 && index < count".
    R_CalcItem& itemAt(int index) {
        R_REQUIRE(index >= 0 && index < count(), "index >= 0 && index < count");
        return items_[static_cast<size_t>(index)];
    }
    const R_CalcItem& itemAt(int index) const { return const_cast<R_CalcValue*>(this)->itemAt(index); }
    // The scalar cell for writing; the kind is left to the caller.
    R_Number& scalarCell() { return scalar_; }

    // Index of the only complete item; -1 when none, several or no items.
    int singleItemIndex() const;
    bool hasSingleItem() const { return isXY() && singleItemIndex() >= 0; }
    // The only complete item; preconditions "index >= 0 && index < count", "data".
    const R_CalcItem& getSingleItem() const;
    // A list with items keeps only item i (the others become missing); any
    // other value becomes undefined. An index outside the list leaves no item.
    void keepOnlyItem(int index);
    // Restores the invariants: a scalar that is undefined or not finite makes
    // the value undefined; incomplete items and items whose y is not finite
    // become missing, and a list without a complete item becomes undefined.
    void normalize();
    // A defined non-zero scalar, or a list whose single complete item has a
    // defined non-zero y.
    bool isTrue() const;

private:
    R_Number scalar_;
    std::vector<R_CalcItem> items_;
    int kind_ = kUndefined;
};
