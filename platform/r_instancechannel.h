// The single-instance channel: a Unix-domain socket named after the registry
// key and the user's id. The first start of the program listens on it; a
// second start connects, hands over its argument and ends.
// States: unclaimed -> First (listening; serve() delivers arguments until
// stop()) or Second (another instance listens; handOver() sends) or Failed.
// The First instance removes its socket file on destruction.
#pragma once

#include <functional>
#include <string>

#include "r_wakepipe.h"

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

    // Decides the role. A socket file without a listener (left by a crash) is
    // replaced. A file that is not a socket or belongs to another user is
    // left alone and gives Failed; error() then holds errno or EPERM.
    Role claim();
    Role role() const { return role_; }
    int error() const { return error_; }

    // Second: sends the argument, made absolute first (it may be empty: the
    // first only comes to the front), and waits until the first instance
    // confirms it; false when the argument could not be delivered. reply,
    // when given, receives the text that the first answered with.
    bool handOver(const std::string& argument, std::string* reply = nullptr);

    // First: receives arguments and calls onArgument on this thread for each,
    // until stop(). Connections from other users are ignored. With
    // serveAnswering, the text that onArgument returns goes back to the
    // second instance (at most kMaxArgument bytes).
    void serve(const std::function<void(const std::string&)>& onArgument);
    void serveAnswering(const std::function<std::string(const std::string&)>& onArgument);
    // Ends serve() now or at its start. Async-signal-safe.
    void stop() noexcept { wake_.wake(); }

    // Longest argument accepted; longer ones are dropped.
    static constexpr size_t kMaxArgument = 4096;

private:
    Role fail(int error);
    void receiveOne(int client, const std::function<std::string(const std::string&)>& onArgument);

    std::string path_;
    Role role_ = Role::Unclaimed;
    int fd_ = -1;
    int error_ = 0;
    R_WakePipe wake_;
};
