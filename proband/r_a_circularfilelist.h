// R_A_CircularFileList: the names of the most recent temporary files, in a
// ring of max slots. A name that falls out of the ring has its file deleted,
// unless another slot still names the same file; destroying the list deletes
// every file still listed. Deletion failures are ignored. A name added again
// takes another slot, so a file in use stays as long as its latest use.
// Each listed file is recorded as it was when it was added: its stamp and
// the digest of its bytes. It counts as kept only while the file at its name
// is still that file (keeps): a file changed, replaced or turned into a link
// behind the list's back is never taken for the one registered.
// Invariant: 0 <= pos < max; pos is the slot that add fills next; every
// listed name has one record, made by add, dropped with its last slot.
// Not thread-safe: a caller shared by threads guards it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "r_a_filesystem.h"
#include "r_sha256.h"

class R_A_CircularFileList {
public:
    // precondition "max > 0"
    explicit R_A_CircularFileList(int max);
    ~R_A_CircularFileList();
    R_A_CircularFileList(const R_A_CircularFileList&) = delete;
    R_A_CircularFileList& operator=(const R_A_CircularFileList&) = delete;

    // Stores the name in the next slot, removing what that slot named, and
    // records the file now at the name (nothing is recorded for a link or
    // anything but a regular file, which is then never kept). A name added
    // again while its file is unchanged keeps its record.
    void add(std::string_view fileName);
    // Empties slot i and deletes its file when no other slot names it;
    // precondition "i >= 0 && i < max".
    void remove(int i);

    // True when some slot names the file.
    bool contains(std::string_view fileName) const;
    // True when the name is listed and the file at it is still the one
    // recorded: a regular file (not a link) with the recorded stamp, and,
    // while its stamp cannot yet tell every change (the file clock's
    // granularity), with the recorded bytes.
    bool keeps(std::string_view fileName) const;
    // True when the name is listed with a record of this size and digest
    // (of bytes read from its file).
    bool recorded(std::string_view fileName, long long size, const R_Sha256::Digest& digest) const;
    // The recorded size of a listed file; -1 when none is recorded.
    long long keptSize(std::string_view fileName) const;

    int getMax() const { return static_cast<int>(data_.size()); }
    // The name in slot i, or null when the slot is empty; precondition as remove.
    const std::string* get(int i) const;

private:
    // What is known of one listed file.
    struct Record {
        int slots = 0;                   // how many slots name it
        R_A_FileSystem::Stamp stamp;     // unknown: nothing recorded, never kept
        R_Sha256::Digest digest{};       // of its bytes when recorded
        mutable bool stampTells = false;  // the stamp alone tells any change since
    };
    // Records the file now at name, unless it is the one recorded.
    static void record(const std::string& name, Record& r);
    // The stamp of the regular file at name; unknown for a link.
    static R_A_FileSystem::Stamp stampOf(const std::string& name);
    const Record* recordOf(std::string_view fileName) const;

    std::vector<std::optional<std::string>> data_;
    std::unordered_map<std::string, Record> files_;
    int pos_ = 0;
};
