// R_A_FileSystem: the installed implementation (see r_a_filesystem.h).
#include "r_a_filesystem.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "r_assert.h"

namespace {
std::atomic<R_A_FileSystem*> installed{nullptr};
}

R_A_FileSystem& R_A_FileSystem::current() {
    R_A_FileSystem* fileSystem = installed.load(std::memory_order_acquire);
    R_REQUIRE(fileSystem != nullptr, "a file system is installed (R_A_FileSystem::install)");
    return *fileSystem;
}

R_A_FileSystem* R_A_FileSystem::install(R_A_FileSystem* fileSystem) {
    return installed.exchange(fileSystem, std::memory_order_acq_rel);
}

bool R_A_FileSystem::Stamp::recentlyChanged() const {
    using namespace std::chrono;
    // File times are taken from a coarse clock: two writes within one tick
    // can leave equal times. Whole seconds are compared, so 2 s at least.
    long long changed = std::max(modifiedNs, changedNs) / 1000000000LL;
    long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    return now - changed < 3;
}
