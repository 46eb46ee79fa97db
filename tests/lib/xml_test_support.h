// Test helpers for the XML reader and writer: a recipient that records every
// event it receives, a reporter that keeps every message, temporary files.
#pragma once

#include "r_testtemp.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "r_xmlerrorreporter.h"
#include "r_xmlparameters.h"
#include "r_xmlrecipient.h"

// Records "path=text" per event; answers with failOn[path] when set.
class RecordingRecipient : public R_XMLRecipient {
public:
    explicit RecordingRecipient(std::vector<std::string> paths) {
        setCodeCount(static_cast<int>(paths.size()));
        for (size_t i = 0; i < paths.size(); ++i) setCode(static_cast<int>(i), paths[i]);
    }
    const char* process(int code, const std::string& text, const R_XMLParameters& params) override {
        events.push_back(getCode(code) + "=" + text);
        if (attribute.size()) {
            const char* v = params.getParam(attribute);
            attributeValues.push_back(v ? v : "(none)");
        }
        auto it = failOn.find(getCode(code));
        return it == failOn.end() ? nullptr : it->second.c_str();
    }

    std::vector<std::string> events;
    std::map<std::string, std::string> failOn;
    std::string attribute;  // when set, its value is recorded per event
    std::vector<std::string> attributeValues;
};

class CollectingReporter : public R_XMLErrorReporter {
public:
    void report(std::string_view message) override { messages.emplace_back(message); }
    std::vector<std::string> messages;
};

// A new temporary file holding bytes, in a folder of the test process that is
// removed when it ends.
inline std::string writeTempFile(const std::string& bytes) {
    static R_TestTempDir folder;
    static int count = 0;
    std::string name = folder.file("doc" + std::to_string(++count) + ".xml");
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
}
