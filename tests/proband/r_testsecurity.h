// R_TestSecurity: the record-id codec of the tests. A key's id is "@" and its
// number, then "." and the run's number unless that is 0, so that the ids of
// two runs differ; any other text is no id. Every key is allowed unless a
// test overrides isAllowed.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstring>

#include "r_a_security.h"

class R_TestSecurity : public R_A_Security {
public:
    explicit R_TestSecurity(unsigned run = 0) : run_(run) {}

    bool isAllowed(const char*) const override { return true; }

    int idToText(int index, char* buffer) const override {
        return run_ ? std::snprintf(buffer, kIdTextSize, "@%d.%u", index, run_)
                    : std::snprintf(buffer, kIdTextSize, "@%d", index);
    }

    // The number of an id this codec writes, else -1.
    int textToId(const char* text) const override {
        if (!text || text[0] != '@' || text[1] < '0' || text[1] > '9') return -1;
        int value = 0;
        auto parsed = std::from_chars(text + 1, text + std::strlen(text), value);
        if (parsed.ec != std::errc()) return -1;
        char own[kIdTextSize];
        idToText(value, own);
        return std::strcmp(own, text) == 0 ? value : -1;
    }

private:
    unsigned run_;
};
