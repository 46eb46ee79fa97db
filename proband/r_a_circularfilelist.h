// R_A_CircularFileList: the names of the most recent temporary files, in a
// ring of max slots. A name that falls out of the ring has its file deleted,
// unless another slot still names the same file; destroying the list deletes
// every file still listed. Deletion failures are ignored. A name added again
// takes another slot, so a file in use stays as long as its latest use.
// Invariant: 0 <= pos < max; pos is the slot that add fills next.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class R_A_CircularFileList {
public:
    // precondition "max > 0"
    explicit R_A_CircularFileList(int max);
    ~R_A_CircularFileList();
    R_A_CircularFileList(const R_A_CircularFileList&) = delete;
    R_A_CircularFileList& operator=(const R_A_CircularFileList&) = delete;

    // Stores the name in the next slot, removing what that slot named.
    void add(std::string_view fileName);
    // Empties slot i and deletes its file when no other slot names it;
    // precondition "i >= 0 && i < max".
    void remove(int i);

    // True when some slot names the file.
    bool contains(std::string_view fileName) const;

    int getMax() const { return static_cast<int>(data_.size()); }
    // The name in slot i, or null when the slot is empty; precondition as remove.
    const std::string* get(int i) const;

private:
    std::vector<std::optional<std::string>> data_;
    // How many slots name each file.
    std::unordered_map<std::string, int> counts_;
    int pos_ = 0;
};
