// The name table of a stored proband and the record order of measurements.
#include <gtest/gtest.h>

#include <string>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_probandnametable.h"
#include "r_probandrecord.h"

namespace {
// Builds a name table in its binary form: the count `count`, then `stored` names "V0", "V1" and so
// on. When the two differ, the table is damaged. For example, nameTable(3, 2) claims three names
// but holds only two.
std::string nameTable(int count, int stored) {
    R_BufferOutputStream out;
    R_Integer(count).write(out);
    for (int i = 0; i < stored; ++i) R_String("V" + std::to_string(i)).write(out);
    return out.data();
}
}  // namespace

// A negative count reads as an empty table and succeeds. A count beyond the data fails and keeps
// nothing. A table missing only its last name fails but keeps the two names it read.
TEST(ProbandNameTable, ReadsTheStoredNames) {
    const struct {
        const char* id;
        std::string bytes;
        bool ok;
        int size;
    } cases[] = {
        {"two", nameTable(2, 2), true, 2},
        {"none", nameTable(0, 0), true, 0},
        {"negative-count-reads-none", nameTable(-3, 0), true, 0},
        {"count-beyond-the-data", nameTable(0x7fffffff, 2), false, 0},
        {"one-missing", nameTable(3, 2), false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_BufferInputStream in(c.bytes.data(), c.bytes.size());
        bool ok = true;
        R_ProbandNameTable table;
        table.read(in, ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(table.getSize(), c.size);
        // Name 1 is checked only where at least two names were read.
        if (c.size > 1) {
            EXPECT_EQ(table.getName(1).str(), "V1");
        }
    }
}

// Ages 2 and 3 put a first even though b's date, 2004, is earlier. Once b's age is undefined, the
// dates decide: 2004 comes before 2005. With b's date also undefined, no order is left, and a
// record never comes before itself.
TEST(ProbandRecord, OrderIsByAgeThenByDate) {
    R_ProbandRecord a(1), b(1);
    a.setAge(R_Number(2.0));
    b.setAge(R_Number(3.0));
    a.setDate(R_Date(1, 1, 2005));
    b.setDate(R_Date(1, 1, 2004));
    EXPECT_TRUE(a.comesBefore(b));  // ages decide when both are defined
    EXPECT_FALSE(b.comesBefore(a));
    b.setAge(R_Number());
    EXPECT_TRUE(b.comesBefore(a));  // else the dates
    b.setDate(R_Date());
    EXPECT_FALSE(b.comesBefore(a));  // else neither comes first
    EXPECT_FALSE(a.comesBefore(b));
    EXPECT_FALSE(a.comesBefore(a));
}
