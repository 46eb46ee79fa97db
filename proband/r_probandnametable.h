// R_ProbandNameTable: the variable names that a stored proband lists before
// its values, read from the binary form so that the values can be matched to
// the loaded knowledge base's variables by name.
#pragma once

#include <vector>

#include "r_integer.h"
#include "r_string.h"

class R_InputStream;
class R_OutputStream;

class R_ProbandNameTable {
public:
    // Reads the count and the names (a count below 1 reads no names). A count
    // larger than the rest of the stream can hold fails the read instead of
    // allocating for it.
    void read(R_InputStream& in, bool& ok);

    int getSize() const { return size.get(); }
    // precondition "index >= 0 && index < size.get()"
    const R_String& getName(int index) const;

private:
    R_Integer size;
    std::vector<R_String> names;
};
