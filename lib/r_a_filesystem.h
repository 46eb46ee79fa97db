// R_A_FileSystem: the file operations beyond the C and C++ standard libraries
// that the file writer and the staged files of an installation need (a
// private temporary file beside its target, syncing a file and its folder to
// the disk, renaming over a file, links, a second name for a file, a mode).
// The library makes no system calls of its own: a program installs the
// machine's implementation at start-up, and a test may install a fake.
// Invariant: exactly one implementation is current from install() until the
// next install(); installing happens before other threads use files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class R_A_FileSystem {
public:
    // A file open for writing; the destructor closes it when close() was not
    // called.
    class File {
    public:
        virtual ~File() = default;
        // Writes all n bytes (retrying short and interrupted writes); false
        // when a write fails.
        virtual bool write(const unsigned char* bytes, size_t n) = 0;
        // Starts the disk write of length bytes from offset without waiting
        // for it (a hint: nothing fails).
        virtual void startWriteBack(long long offset, long long length) = 0;
        // Waits until the file's bytes are on the disk; false on failure.
        virtual bool sync() = 0;
        // Closes the file; false when closing reported an error.
        virtual bool close() = 0;
    };

    // An exclusive lock on a lock file, held until the object is destroyed.
    // Releasing it removes the lock file, but only while its name still
    // leads to the locked file: one made by another holder after this one's
    // was removed stays.
    class Lock {
    public:
        virtual ~Lock() = default;
        // True while the lock file's name still leads to the file this lock
        // holds; false once someone removed or replaced it (another program
        // may then hold a lock of its own under that name).
        virtual bool isHeld() const = 0;
    };

    // Why lockExclusive took no lock.
    enum class LockRefusal {
        None,
        Held,          // another holder has it (without wait)
        NotPermitted,  // the lock file exists, but this user may not open it
        NotPlainFile,  // a link, a FIFO, a folder or a device has its name
        CannotCreate,  // there is none and none can be made (e.g. the folder is not writable)
        NotSupported,  // the file system takes no lock (e.g. a network share without locking)
    };

    // What tells one version of a file from another: its device, inode,
    // size and the times of its last change. A rename over the file gives
    // another inode and every write another change time, so equal stamps
    // mean equal bytes, except within the file clock's granularity of the
    // change: a file that changed recently is to be read again.
    struct Stamp {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = -1;  // -1: no regular file
        long long modifiedNs = 0;
        long long changedNs = 0;  // nanoseconds since 1970
        long long links = 0;      // how many names the file has (hard links)

        bool known() const { return size >= 0; }
        bool operator==(const Stamp&) const = default;
        // The file changed less than two whole seconds ago (or in the future).
        bool recentlyChanged() const;
    };

    virtual ~R_A_FileSystem() = default;

    // The stamp of the regular file at path (links followed); an unknown
    // stamp when there is none.
    virtual Stamp stamp(const std::string& path) = 0;

    // Creates or truncates path for writing; nullptr when it cannot.
    virtual std::unique_ptr<File> create(const std::string& path) = 0;
    // Creates a new file named prefix plus six characters, readable and
    // writable by this user only, and sets path to its name; nullptr when it
    // cannot.
    virtual std::unique_ptr<File> createTemporary(const std::string& prefix, std::string& path) = 0;
    // The file that path leads to: an absolute path with every symbolic
    // link on the way followed (one to a file not made yet too), so that
    // every name that leads to one file gives one path; path itself when it
    // cannot be resolved (a loop of links). A hard link is a name of its own.
    virtual std::string linkedFile(const std::string& path) = 0;
    // Renames from over to in one step; false when it did not happen.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // Removes a file; false when it did not happen.
    virtual bool remove(const std::string& path) = 0;
    // Gives the entry at existing (a link itself, never followed) the second
    // name name in the same folder tree; false when it did not happen: name
    // is taken (it is never replaced) or the file system has no such names.
    virtual bool link(const std::string& existing, const std::string& name) = 0;
    // Sets the permission bits of the file at path; false when it did not happen.
    virtual bool setMode(const std::string& path, unsigned mode) = 0;
    // Gives to the permissions of from, when from exists; false when from
    // exists and its permissions could not be read or given.
    virtual bool copyPermissions(const std::string& from, const std::string& to) = 0;
    // Waits until the folder's entries (a rename into it) are on the disk;
    // false when that failed (a file system that cannot sync a folder counts
    // as done).
    virtual bool syncFolder(const std::string& folder) = 0;
    // The names that start with prefix of the regular files in folder that
    // belong to this user.
    virtual std::vector<std::string> ownFilesIn(const std::string& folder, const std::string& prefix) = 0;

    // Takes an exclusive lock on the regular file at path. A missing one is
    // created empty, readable, and so lockable, by the group and the others
    // where they may write the file guarded (its folder while it does not
    // exist): whoever may write guarded can take the lock. Opening it never
    // follows a link and never blocks (a FIFO is refused, not waited on).
    // With wait, waits while another holder has the lock; without, gives
    // nullptr at once then. nullptr whenever no lock was taken, and refusal
    // (unless nullptr) says why. Two locks on one file exclude each other
    // also within one process.
    virtual std::unique_ptr<Lock> lockExclusive(const std::string& path, bool wait,
                                                const std::string& guarded, LockRefusal* refusal) = 0;

    // The installed implementation; precondition: one was installed.
    static R_A_FileSystem& current();
    // Makes fileSystem (not owned, kept alive by the caller) the current one;
    // returns the one it replaces (nullptr at first).
    static R_A_FileSystem* install(R_A_FileSystem* fileSystem);
};
