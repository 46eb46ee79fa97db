// Byte sink into a file opened for binary writing.
// Direct mode creates or truncates the target at once. Atomic mode writes a
// temporary file in the target's folder and renames it over the target only in
// commit(), after everything was written, flushed and synced; until then, and
// whenever anything fails, the previous target stays exactly as it was. A
// target that is a symbolic link stays one: the file it leads to is replaced.
// Scratch mode is for a file that is thrown away later (the pictures of a
// page): written under a temporary name and renamed into place like an atomic
// write, but never synced, and the name itself is replaced: a link at the
// target is replaced by the new file, never written through. So the name
// shows either the file before or the new one whole, never one half written.
// Bytes are gathered in a buffer of kBufferSize bytes and handed to the file
// a block at a time; values are written into the buffer inline (see
// R_OutputStream::setWindow). The file operations go through the installed
// R_A_FileSystem.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "r_a_filesystem.h"
#include "r_outputstream.h"

class R_FileOutputStream final : public R_OutputStream {
public:
    enum class Mode { Direct, Atomic, Scratch };
    static constexpr size_t kBufferSize = 65536;

    // precondition "filename && strlen((char*)filename) > 0"; a file that
    // cannot be created gives a stream that drops every byte and is not ok.
    explicit R_FileOutputStream(const std::string& filename, Mode mode = Mode::Direct);
    ~R_FileOutputStream() override;
    R_FileOutputStream(const R_FileOutputStream&) = delete;
    R_FileOutputStream& operator=(const R_FileOutputStream&) = delete;

    bool isOk() const override;
    // Flushes and closes; in atomic mode renames the temporary file over the
    // target and syncs its folder, in scratch mode renames it over the name.
    // Returns false on any failure: in atomic and scratch mode the target is
    // untouched, unless only the folder's sync after the rename failed (the
    // new file is then in place but may not survive a crash).
    bool commit();
    // Atomic and scratch mode: commit() gives the written and closed temporary file to
    // check before renaming it; a false result discards it (target untouched).
    void setCommitCheck(std::function<bool(const std::string& writtenFile)> check) { check_ = std::move(check); }

    // Removes the temporary files that atomic writes of this target left
    // behind when they were killed before commit (regular files of this user
    // only). The caller must make sure that nobody is writing the target.
    // Returns how many were removed.
    static int removeStaleTemporaries(const std::string& filename);

private:
    // What does not fit the window: into the buffer, flushing it when full.
    void putBytes(const unsigned char* bytes, size_t n) override;
    // Bytes in the buffer, not yet handed to the file.
    size_t fill() const { return static_cast<size_t>(windowNext() - buffer_.get()); }
    // Lends the buffer's free space to the inline writers while bytes can go
    // there unchecked (a file and no error); else none.
    void openWindow();
    // Writes the buffer to the file; false (and the write error set) on failure.
    bool flush();
    void closeFile();
    void discard();

    R_A_FileSystem& fs_;
    std::string target_;
    std::string temp_;
    std::unique_ptr<R_A_FileSystem::File> file_;
    std::unique_ptr<unsigned char[]> buffer_;
    Mode mode_;
    bool writeError_ = false;
    bool committed_ = false;
    long long inFile_ = 0;          // bytes handed to the file
    long long writeBackStart_ = 0;  // the file's bytes before this are on their way to disk
    std::function<bool(const std::string&)> check_;
};
