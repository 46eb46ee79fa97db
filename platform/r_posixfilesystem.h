// R_PosixFileSystem: the library's file operations on this machine (open,
// mkstemp, fsync, rename, link, chmod and the folder's fsync), installed at
// start-up.
#pragma once

#include "r_a_filesystem.h"

class R_PosixFileSystem final : public R_A_FileSystem {
public:
    std::unique_ptr<File> create(const std::string& path) override;
    std::unique_ptr<File> createTemporary(const std::string& prefix, std::string& path) override;
    Stamp stamp(const std::string& path) override;
    std::string linkedFile(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool link(const std::string& existing, const std::string& name) override;
    bool setMode(const std::string& path, unsigned mode) override;
    bool copyPermissions(const std::string& from, const std::string& to) override;
    bool syncFolder(const std::string& folder) override;
    std::vector<std::string> ownFilesIn(const std::string& folder, const std::string& prefix) override;
    // flock on the file, opened for reading (a lock file shared by several
    // users needs to be readable by them only).
    std::unique_ptr<Lock> lockExclusive(const std::string& path, bool wait, const std::string& guarded,
                                        LockRefusal* refusal) override;

    // True when the name path still leads to the file open as fd (a link at
    // the name is not followed): a lock taken on a file that its holder
    // removed meanwhile decides nothing.
    static bool namesOpenFile(const std::string& path, int fd);
};
