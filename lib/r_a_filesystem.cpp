// R_A_FileSystem: the installed implementation (see r_a_filesystem.h).
#include "r_a_filesystem.h"

#include <atomic>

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
