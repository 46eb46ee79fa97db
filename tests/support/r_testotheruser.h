// Test support: file access with a normal user's rights. Root may open and
// write any file, so a test that shows a permission acts, as root, with the
// file-system identity of "nobody" in the calling thread (setfsuid), on
// files given to nobody first; a normal user acts as itself. The identity
// is given back when the object goes.
#pragma once

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace r_test {

class OtherUser {
public:
    OtherUser() : root_(::geteuid() == 0), nobody_(root_ ? ::getpwnam("nobody") : nullptr) {}
    ~OtherUser() { leave(); }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // True when acting means being another user (root acting as nobody).
    bool isOther() const { return root_; }

    // Makes folder (a test's own) reachable and gives it and the paths to
    // the acting user; empty when that worked, else why a test cannot act
    // here (as a normal user: nothing to do).
    std::string prepare(const std::string& folder, std::initializer_list<std::string> paths = {}) const {
        if (!root_) return std::string();
        if (!nobody_) return "as root this needs the user \"nobody\", and there is none";
        namespace fs = std::filesystem;
        // The thread keeps root's groups: the way in must be open to them too.
        fs::permissions(folder, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
        for (fs::path p = fs::path(folder).parent_path(); p != p.root_path(); p = p.parent_path())
            if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
                return p.string() + " is closed to other users";
        for (const std::string& path : paths)
            if (::lchown(path.c_str(), nobody_->pw_uid, nobody_->pw_gid) != 0)
                return "cannot give " + path + " to \"nobody\" here";
        return std::string();
    }

    // Takes the acting user's identity for file access; false when it
    // cannot (then nothing changed).
    bool enter() {
        if (!root_) return true;
        ::setfsuid(nobody_->pw_uid);
        if (::setfsuid(nobody_->pw_uid) != static_cast<int>(nobody_->pw_uid)) {
            ::setfsuid(0);
            return false;
        }
        entered_ = true;
        return true;
    }
    void leave() {
        if (entered_) ::setfsuid(0);
        entered_ = false;
    }

private:
    bool root_;
    const passwd* nobody_;
    bool entered_ = false;
};

}  // namespace r_test
