// Test helper: file statistics that know a given list of variable identifiers.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "r_textutil.h"
#include "r_varlookup.h"

class TestStatistics : public R_FileStatistics {
public:
    TestStatistics(std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            ids_.emplace_back(id);
            r_text::toUpper(ids_.back());
        }
    }
    int findVar(std::string_view name) const override {
        for (size_t i = 0; i < ids_.size(); ++i)
            if (r_text::equalsNoCase(ids_[i], name)) return static_cast<int>(i);
        return -1;
    }
    const char* getVarId(int index) const override { return ids_[static_cast<size_t>(index)].c_str(); }
    int getVarCount() const override { return static_cast<int>(ids_.size()); }

private:
    std::vector<std::string> ids_;
};
