// R_A_TextList: the knowledge texts that the pages list ("for-each-text"):
// the positions, in text order, of every text of the knowledge base that has
// a title.
// Invariant: every entry is a valid text index of the knowledge file.
#pragma once

#include <vector>

class R_File;

class R_A_TextList {
public:
    explicit R_A_TextList(const R_File& file);

    int getCount() const { return static_cast<int>(table_.size()); }
    // precondition "table && index >= 0 && index < count"
    int get(int index) const;

private:
    std::vector<int> table_;
};
