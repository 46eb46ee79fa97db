// Pelam_CommandUiHost: the user-interface host as a command sees it: every
// message box and the log box are shown with the request lock let go, so
// pages load while the user reads and decides. The command's data work,
// before and after, stays under the lock.
#pragma once

#include "pelam_commandlock.h"
#include "r_a_uihost.h"

class Pelam_CommandUiHost : public R_A_UiHost {
public:
    // Neither is owned; both outlive this host.
    Pelam_CommandUiHost(R_A_UiHost& host, Pelam_CommandLock& lock) : host_(host), lock_(lock) {}

    Answer messageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon,
                      Answer def) override;
    void showLogBox(std::string_view title, std::string_view text) override;

private:
    R_A_UiHost& host_;
    Pelam_CommandLock& lock_;
};
