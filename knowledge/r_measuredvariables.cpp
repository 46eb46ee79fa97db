// R_MeasuredVariables (see r_measuredvariables.h).
#include "r_measuredvariables.h"

#include <algorithm>

#include "r_assert.h"
#include "r_file.h"
#include "r_filestatistics.h"
#include "r_variable.h"

R_MeasuredVariables::R_MeasuredVariables(const R_File& f, int scope) : file(f) {
    int count = f.getStatistics().getVarCount();
    // Walks file indexes upward, so indexes ascend as findPosition's binary search needs; any
    // scope other than kAnamnesticScope selects followed variables.
    for (int i = 0; i < count; ++i) {
        const R_Variable& v = f.getVariable(i);
        bool inScope = scope == kAnamnesticScope ? v.isAnamnestic() : v.isFollowed();
        if (v.isMeasured() && inScope) indexes.push_back(i);
    }
}

int R_MeasuredVariables::getIndex(int order) const {
    R_REQUIRE(order >= 0 && order < getCount(), "order >= 0 && order < count");
    return indexes[static_cast<size_t>(order)];
}

const R_String& R_MeasuredVariables::getVariable(int order) const {
    return file.getStatistics().getVarIdString(getIndex(order));
}

int R_MeasuredVariables::findPosition(std::string_view identifier) const {
    int index = file.getStatistics().findVar(identifier);
    if (index < 0) return -1;
    // Example: indexes 1, 4, 7 and file index 4 give position 1; file index 5 gives -1.
    auto it = std::lower_bound(indexes.begin(), indexes.end(), index);
    if (it == indexes.end() || *it != index) return -1;
    return static_cast<int>(it - indexes.begin());
}

// Returns the file index, not the position; -1 also when the file knows the identifier but this
// scope does not list it.
int R_MeasuredVariables::indexOf(std::string_view identifier) const {
    int position = findPosition(identifier);
    return position < 0 ? -1 : indexes[static_cast<size_t>(position)];
}
