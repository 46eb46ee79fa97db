// A self-pipe that wakes a poll loop from another thread or a signal handler.
// Once woken it stays readable (nothing drains it), so a wake that comes
// before the loop starts waiting is never lost.
#pragma once

class R_WakePipe {
public:
    R_WakePipe();
    ~R_WakePipe();
    R_WakePipe(const R_WakePipe&) = delete;
    R_WakePipe& operator=(const R_WakePipe&) = delete;

    // False when the pipe could not be created; error() then holds errno.
    bool isOk() const { return readFd_ >= 0; }
    int error() const { return error_; }
    // The end to poll for readability.
    int readFd() const { return readFd_; }
    // Makes readFd() readable. Async-signal-safe: one write(2), errno kept.
    void wake() noexcept;
    // True once wake() has been called.
    bool isWoken() const;

    enum class Wait { Readable, Woken, Failed };
    // Blocks until fd is readable or the pipe is woken (the wake wins when
    // both are). Failed when poll fails (errno kept) or fd is broken (EBADF).
    Wait waitReadable(int fd) const;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    int error_ = 0;
};
