// R_XMLRecipient (see r_xmlrecipient.h).
#include "r_xmlrecipient.h"

#include "r_assert.h"

// The default hands no element's content to a second recipient, so the reader raises its own
// events inside every element.
R_XMLRecipient* R_XMLRecipient::contentReader(int) { return nullptr; }

void R_XMLRecipient::setCodeCount(int count) {
    // A second table is refused while one exists: freeCodes must come first, which CodeScope's
    // destructor guarantees.
    R_REQUIRE(!hasTable_, "!data");
    R_REQUIRE(count > 0, "count > 0");
    // Every entry starts empty, so setCode can tell a first fill from a second one at the same
    // index.
    data_.assign(static_cast<size_t>(count), std::nullopt);
    hasTable_ = true;
}

void R_XMLRecipient::setCode(int index, std::string_view text) {
    // getCodeCount is data_.size(), which is 0 before setCodeCount, so this range check fails too
    // when no table exists.
    R_REQUIRE(index >= 0 && index < getCodeCount(), "index >= 0 && index < data_count");
    R_REQUIRE(hasTable_ && !data_[static_cast<size_t>(index)], "data && !data[index]");
    data_[static_cast<size_t>(index)] = std::string(text);
}

const std::string& R_XMLRecipient::getCode(int index) const {
    R_REQUIRE(hasTable_, "data");
    R_REQUIRE(index >= 0 && index < getCodeCount(), "index >= 0 && index < data_count");
    R_REQUIRE(data_[static_cast<size_t>(index)].has_value(), "data[index]");
    return *data_[static_cast<size_t>(index)];
}

// The scan skips empty entries, and the first match wins, so a path registered twice answers with
// its lower code.
int R_XMLRecipient::findCode(std::string_view path) const {
    for (size_t i = 0; i < data_.size(); ++i)
        if (data_[i] && *data_[i] == path) return static_cast<int>(i);
    return -1;
}

int R_XMLRecipient::findCode(char prefix, std::string_view path) const {
    for (size_t i = 0; i < data_.size(); ++i) {
        const std::optional<std::string>& code = data_[i];
        // The size test comes first, so the entry is non-empty and [0] and substr(1) are valid;
        // e.g. prefix '<' with path "a:b" matches the entry "<a:b" (size 4 = 3 + 1).
        if (code && code->size() == path.size() + 1 && (*code)[0] == prefix &&
            std::string_view(*code).substr(1) == path)
            return static_cast<int>(i);
    }
    return -1;
}

void R_XMLRecipient::freeCodes() {
    R_REQUIRE(hasTable_, "data");
    data_.clear();
    // Capacity is released as well; afterwards getCodeCount is 0 and setCodeCount may run again.
    data_.shrink_to_fit();
    hasTable_ = false;
}

R_XMLRecipient::CodeScope::CodeScope(R_XMLRecipient& recipient, std::span<const char* const> paths)
    : recipient_(recipient) {
    // Paths are registered in span order, so each path's code is its position in paths; an empty
    // span fails "count > 0".
    recipient_.setCodeCount(static_cast<int>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) recipient_.setCode(static_cast<int>(i), paths[i]);
}
