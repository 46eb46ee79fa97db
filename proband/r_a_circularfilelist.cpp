// Ring of temporary file names (see r_a_circularfilelist.h).
#include "r_a_circularfilelist.h"

#include <cstdio>

#include "r_assert.h"

R_A_CircularFileList::R_A_CircularFileList(int max) {
    R_REQUIRE(max > 0, "max > 0");
    data_.resize(static_cast<size_t>(max));
}

R_A_CircularFileList::~R_A_CircularFileList() {
    for (int i = 0; i < getMax(); ++i)
        if (data_[i]) remove(i);
}

const std::string* R_A_CircularFileList::get(int i) const {
    R_REQUIRE(i >= 0 && i < getMax(), "i >= 0 && i < max");
    return data_[i] ? &*data_[i] : nullptr;
}

void R_A_CircularFileList::remove(int i) {
    R_REQUIRE(i >= 0 && i < getMax(), "i >= 0 && i < max");
    if (!data_[i]) return;
    std::string name = std::move(*data_[i]);
    data_[i].reset();
    auto found = counts_.find(name);
    if (found != counts_.end() && --found->second > 0) return;
    if (found != counts_.end()) counts_.erase(found);
    std::remove(name.c_str());
}

bool R_A_CircularFileList::contains(std::string_view fileName) const {
    return counts_.find(std::string(fileName)) != counts_.end();
}

void R_A_CircularFileList::add(std::string_view fileName) {
    // The new use counts first: when the slot to reuse names the same file,
    // the file stays.
    std::string name(fileName);
    ++counts_[name];
    if (data_[pos_]) remove(pos_);
    R_REQUIRE(!data_[pos_], "!data[pos]");
    data_[pos_] = std::move(name);
    pos_ = (pos_ + 1) % getMax();
}
