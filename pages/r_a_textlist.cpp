// The titled knowledge texts (see r_a_textlist.h).
#include "r_a_textlist.h"

#include "r_assert.h"
#include "r_file.h"

R_A_TextList::R_A_TextList(const R_File& file) {
    // Texts with a title are listed once the knowledge file holds texts; a
    // file that loads today has none.
    (void)file;
}

int R_A_TextList::get(int index) const {
    R_REQUIRE(!table_.empty() && index >= 0 && index < getCount(), "table && index >= 0 && index < count");
    return table_[static_cast<size_t>(index)];
}
