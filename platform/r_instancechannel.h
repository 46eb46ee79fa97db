// The single-instance channel: a Unix-domain socket named after the registry
// key and the user's id. The first start of the program listens on it; a
// second start connects, hands over its argument and ends.
// States: unclaimed -> First (holds the lock file beside the socket, listens;
// serve() delivers arguments until stop()) or Second (another instance holds
// the lock and listens; handOver() sends) or Failed. Only the holder of the
// lock is First, so two starts at once never both become First. The First
// instance removes its socket and lock files on destruction, then lets go
// of the lock.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "r_wakepipe.h"

struct sockaddr_un;

class R_InstanceChannel {
public:
    enum class Role { Unclaimed, First, Second, Failed };

    // The socket file: "<key>-<uid>.socket" in $XDG_RUNTIME_DIR, else in the
    // user's own folder (userFolder) of the temporary folder ($TMPDIR, else
    // /tmp). A "/" in the key becomes "_". Empty when that folder cannot be
    // had; claim() then fails, and a program without a channel still never
    // writes a database that another one has open (the database's own lock).
    static std::string defaultPath(const std::string& registryKey);
    // The folder "pelam2002-<uid>" in parent, made with mode 0700 when
    // missing, with a "/" at the end; empty when it cannot be made or is not
    // a folder of this user that only this user can use.
    static std::string userFolder(const std::string& parent);
    // A relative file argument made absolute against the current folder; an
    // empty or already absolute argument is returned as it is.
    static std::string absoluteArgument(const std::string& argument);
    // True while a program listens on the channel at socketPath (it has not
    // ended yet); the probe delivers nothing to it.
    static bool isHeld(const std::string& socketPath);

    explicit R_InstanceChannel(std::string socketPath);
    ~R_InstanceChannel();
    R_InstanceChannel(const R_InstanceChannel&) = delete;
    R_InstanceChannel& operator=(const R_InstanceChannel&) = delete;

    // Decides the role. The lock file "<socket>.lock" is taken or found held;
    // a start that finds it held waits (at most kTimeoutMs) until its holder
    // listens. A socket file left by a crash is replaced. A socket or lock
    // file that is not of its kind or belongs to another user is left alone
    // and gives Failed; error() then holds errno or EPERM.
    Role claim();
    Role role() const { return role_; }
    int error() const { return error_; }

    // Second: sends the argument, made absolute first (it may be empty: the
    // first only comes to the front), and waits until the first instance has
    // taken it (at most kAnswerTimeoutMs: the first may still be starting).
    // False when the first refused it, ended, or did not answer in time.
    // reply, when given, receives the text that the first answered with.
    bool handOver(const std::string& argument, std::string* reply = nullptr);

    // First: receives arguments and calls onArgument on this thread for each,
    // until stop(). onArgument tells whether the argument was taken; only
    // then is the second instance told so. Connections from other users, and
    // second instances that stopped waiting before their turn, are ignored.
    // With serveAnswering, onArgument answers with a text, which goes back to
    // the second instance (at most kMaxArgument bytes), or with nothing when
    // the argument was not taken.
    void serve(const std::function<bool(const std::string&)>& onArgument);
    void serveAnswering(const std::function<std::optional<std::string>(const std::string&)>& onArgument);
    // Ends serve() now or at its start. Async-signal-safe.
    void stop() noexcept { wake_.wake(); }

    // Longest argument accepted; longer ones are dropped.
    static constexpr size_t kMaxArgument = 4096;
    // A partner that says nothing this long is dropped; a start that finds
    // the lock held waits this long for its holder to listen.
    static constexpr int kTimeoutMs = 5000;
    // How long a second instance waits for the first to take its argument.
    static constexpr int kAnswerTimeoutMs = 60000;

private:
    std::string lockPath() const { return path_ + ".lock"; }
    Role fail(int error);
    Role becomeFirst(const sockaddr_un& addr);
    Role awaitFirst();
    void receiveOne(int client, const std::function<std::optional<std::string>(const std::string&)>& onArgument);

    std::string path_;
    Role role_ = Role::Unclaimed;
    int fd_ = -1;
    int lockFd_ = -1;  // held (flock) while First
    int error_ = 0;
    R_WakePipe wake_;
};
