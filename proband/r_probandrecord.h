// R_ProbandRecord: one measurement occasion of a proband: its date, the age at
// the measurement, one value per followed variable of the knowledge base (in
// the order of the knowledge base's followed list), a comment, and the values
// read for it that the knowledge base cannot evaluate, kept as stored.
// Invariant: the number of values is fixed at creation and greater than 0.
#pragma once

#include <vector>

#include "r_date.h"
#include "r_keptvalues.h"
#include "r_number.h"
#include "r_string.h"

class R_ProbandRecord {
public:
    // precondition "var_count > 0"; every value starts undefined.
    explicit R_ProbandRecord(int var_count);

    const R_Date& getDate() const { return date; }
    const R_Number& getAge() const { return age; }
    const R_String& getComment() const { return comment; }
    int getValueCount() const { return static_cast<int>(values.size()); }
    // precondition "index >= 0 && index < var_count"
    const R_Number& getValue(int index) const;
    // The values in order (getValueCount() of them).
    const R_Number* valueData() const { return values.data(); }
    void setValue(int index, const R_Number& value);

    void setDate(const R_Date& d) { date = d; }
    void setAge(const R_Number& a) { age = a; }
    void setComment(const R_String& c) { comment = c; }
    const R_KeptValues& getKept() const { return kept; }
    R_KeptValues& getKept() { return kept; }

    // Record order: by age when both ages are defined, else by day number when
    // both dates are defined; otherwise this record does not come before other.
    bool comesBefore(const R_ProbandRecord& other) const;

private:
    R_Date date;
    R_Number age;
    std::vector<R_Number> values;
    R_String comment;
    R_KeptValues kept;
};
