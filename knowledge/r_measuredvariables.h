// R_MeasuredVariables: the measured variables of one scope (anamnestic or
// followed) of a loaded knowledge file, in file order. Probands store one
// value per listed variable, in this order.
// Invariant: the indexes ascend; the list never changes after construction.
#pragma once

#include <string_view>
#include <vector>

#include "r_string.h"

class R_File;

class R_MeasuredVariables {
public:
    enum Scope { kAnamnesticScope = 0, kFollowedScope = 1 };

    // Lists every measured variable of file of that scope.
    R_MeasuredVariables(const R_File& file, int scope);

    int getCount() const { return static_cast<int>(indexes.size()); }
    // Both: precondition "order >= 0 && order < count".
    int getIndex(int order) const;
    // The variable's identifier from the file statistics.
    const R_String& getVariable(int order) const;
    // Position of the variable with this identifier (letter case ignored), or
    // -1 when the identifier is unknown or the variable is not listed.
    int findPosition(std::string_view identifier) const;
    int indexOf(std::string_view identifier) const;
    bool contains(std::string_view identifier) const { return findPosition(identifier) >= 0; }

private:
    const R_File& file;
    std::vector<int> indexes;
};
