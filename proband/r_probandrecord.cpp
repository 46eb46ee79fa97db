// R_ProbandRecord (see r_probandrecord.h).
#include "r_probandrecord.h"

#include "r_assert.h"

// Checked before the resize, so a zero or negative count never produces a record without values.
R_ProbandRecord::R_ProbandRecord(int var_count) {
    R_REQUIRE(var_count > 0, "var_count > 0");
    values.resize(static_cast<size_t>(var_count));
}

const R_Number& R_ProbandRecord::getValue(int index) const {
    R_REQUIRE(index >= 0 && index < getValueCount(), "index >= 0 && index < var_count");
    return values[static_cast<size_t>(index)];
}

void R_ProbandRecord::setValue(int index, const R_Number& value) {
    R_REQUIRE(index >= 0 && index < getValueCount(), "index >= 0 && index < var_count");
    values[static_cast<size_t>(index)] = value;
}

// Ages decide whenever both exist, even if the dates disagree, and one missing age falls back to
// the dates. With neither pair complete, neither record comes before the other, so the two count
// as equal.
bool R_ProbandRecord::comesBefore(const R_ProbandRecord& other) const {
    if (age.isDefined() && other.age.isDefined()) return age.get() < other.age.get();
    if (date.isDefined() && other.date.isDefined()) return date.dayNumber() < other.date.dayNumber();
    return false;
}
