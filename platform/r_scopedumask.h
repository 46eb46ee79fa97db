// R_ScopedUmask: the process's file creation mask set for one scope.
#pragma once

#include <sys/stat.h>

// Sets the file creation mask while it lives and puts the previous one back
// when it goes. The mask belongs to the whole process: hold it briefly.
class R_ScopedUmask {
public:
    explicit R_ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~R_ScopedUmask() { ::umask(old_); }
    R_ScopedUmask(const R_ScopedUmask&) = delete;
    R_ScopedUmask& operator=(const R_ScopedUmask&) = delete;

private:
    mode_t old_;
};
