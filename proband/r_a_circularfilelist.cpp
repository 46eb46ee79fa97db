// Ring of temporary file names (see r_a_circularfilelist.h).
#include "r_a_circularfilelist.h"

#include <cstdio>
#include <filesystem>

#include "r_assert.h"
#include "r_pathutil.h"

namespace {
// The digest of the file at name, read whole, and whether it was read with
// exactly size bytes.
bool digestOf(const std::string& name, long long size, R_Sha256::Digest& digest) {
    std::string bytes;
    if (!readWholeFile(name, bytes) || static_cast<long long>(bytes.size()) != size) return false;
    digest = R_Sha256::of(bytes);
    return true;
}
}  // namespace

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
    auto found = files_.find(name);
    if (found != files_.end() && --found->second.slots > 0) return;
    if (found != files_.end()) files_.erase(found);
    std::remove(name.c_str());
}

bool R_A_CircularFileList::contains(std::string_view fileName) const { return recordOf(fileName) != nullptr; }

void R_A_CircularFileList::add(std::string_view fileName) {
    // The new use counts first: when the slot to reuse names the same file,
    // the file stays.
    std::string name(fileName);
    Record& r = files_[name];
    ++r.slots;
    record(name, r);
    if (data_[pos_]) remove(pos_);
    R_REQUIRE(!data_[pos_], "!data[pos]");
    data_[pos_] = std::move(name);
    pos_ = (pos_ + 1) % getMax();
}

R_A_FileSystem::Stamp R_A_CircularFileList::stampOf(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::symlink_status(name, ec).type() != std::filesystem::file_type::regular)
        return R_A_FileSystem::Stamp();
    return R_A_FileSystem::current().stamp(name);
}

void R_A_CircularFileList::record(const std::string& name, Record& r) {
    R_A_FileSystem::Stamp now = stampOf(name);
    // Registered again: the record made when it was written stays, so that a
    // change since is still seen.
    if (r.stamp.known() && now == r.stamp) return;
    r.stamp = R_A_FileSystem::Stamp();
    r.stampTells = false;
    // A file that changed while it was read is not recorded: never kept.
    if (now.known() && digestOf(name, now.size, r.digest) && stampOf(name) == now) r.stamp = now;
}

const R_A_CircularFileList::Record* R_A_CircularFileList::recordOf(std::string_view fileName) const {
    auto found = files_.find(std::string(fileName));
    return found == files_.end() ? nullptr : &found->second;
}

bool R_A_CircularFileList::keeps(std::string_view fileName) const {
    const Record* r = recordOf(fileName);
    if (!r || !r->stamp.known()) return false;
    std::string name(fileName);
    R_A_FileSystem::Stamp now = stampOf(name);
    if (!(now == r->stamp)) return false;
    if (r->stampTells) return true;
    // Within the file clock's granularity a change may keep the stamp: the
    // bytes tell. Once the stamp is older than that, any later change gives
    // another stamp, and the stamp alone is compared from then on.
    R_A_FileSystem::Stamp before = now;
    R_Sha256::Digest digest;
    if (!digestOf(name, r->stamp.size, digest) || digest != r->digest) return false;
    if (!before.recentlyChanged() && stampOf(name) == before) r->stampTells = true;
    return true;
}

bool R_A_CircularFileList::recorded(std::string_view fileName, long long size,
                                    const R_Sha256::Digest& digest) const {
    const Record* r = recordOf(fileName);
    return r && r->stamp.known() && size == r->stamp.size && digest == r->digest;
}

long long R_A_CircularFileList::keptSize(std::string_view fileName) const {
    const Record* r = recordOf(fileName);
    return r && r->stamp.known() ? r->stamp.size : -1;
}
