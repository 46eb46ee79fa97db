// Temporary stand-in for the knowledge file's table of variable identifiers,
// used by the equation translator until the file statistics class is merged.
#pragma once

#include <string>
#include <string_view>

class R_FileStatistics {
public:
    virtual ~R_FileStatistics() = default;
    virtual int findVar(std::string_view name) const = 0;
    virtual const char* getVarId(int index) const = 0;
    virtual int getVarCount() const = 0;
};
