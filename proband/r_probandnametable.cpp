// R_ProbandNameTable (see r_probandnametable.h).
#include "r_probandnametable.h"

#include "r_assert.h"
#include "r_inputstream.h"

void R_ProbandNameTable::read(R_InputStream& in, bool& ok) {
    names.clear();
    size.set(0);
    R_Integer count;
    count.read(in, ok);
    if (!ok || count.get() < 1) return;
    // Each stored name takes at least three bytes.
    if (in.cannotHold(3LL * count.get())) {
        in.fail();
        ok = false;
        return;
    }
    // Names are appended as they are read, so a source that cannot tell its
    // length never drives an allocation beyond what it delivers.
    for (int i = 0; i < count.get() && ok; ++i) {
        R_String name;
        name.read(in, ok);
        if (ok) names.push_back(std::move(name));
    }
    size.set(static_cast<int32_t>(names.size()));
}

const R_String& R_ProbandNameTable::getName(int index) const {
    R_REQUIRE(index >= 0 && index < size.get(), "index >= 0 && index < size.get()");
    R_REQUIRE(!names.empty(), "names");
    return names[static_cast<size_t>(index)];
}
