// The titled knowledge texts (see r_a_textlist.h).
#include "r_a_textlist.h"

#include "r_assert.h"
#include "r_file.h"
#include "r_string.h"

// A file that is not loaded leaves the list empty, so getCount is 0 and get must not be called.
R_A_TextList::R_A_TextList(const R_File& file) {
    if (!file.isOk()) return;
    // Untitled texts are skipped, so entry i need not be text i: with texts 0 to 3 and only text 1
    // untitled, the table is {0, 2, 3} and get(1) gives 2.
    for (int i = 0; i < file.getStatistics().getTextCount(); ++i)
        if (!file.getText(i).Title().empty()) table_.push_back(i);
}

int R_A_TextList::get(int index) const {
    R_REQUIRE(!table_.empty() && index >= 0 && index < getCount(), "table && index >= 0 && index < count");
    return table_[static_cast<size_t>(index)];
}
