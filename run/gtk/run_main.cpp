// The launcher `run`: opens the file named on its command line in the
// installed main program. The arguments together are the file name (a
// desktop entry passes it as one); a relative one is taken from the current
// folder. Its boxes are message boxes where a
// display exists, else lines on standard error.
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pelam_gtkuihost.h"
#include "pelam_launcher.h"
#include "r_platformservices.h"
#include "r_processrunner.h"
#include "r_stderruihost.h"

namespace {

// Opens the display only when a box is to be shown, so that handing a file
// over costs no toolkit start.
class LauncherUiHost : public R_A_UiHost {
public:
    Answer messageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon,
                      Answer def) override {
        return host().messageBox(text, title, buttons, icon, def);
    }
    void showLogBox(std::string_view title, std::string_view text) override { host().showLogBox(title, text); }

private:
    R_A_UiHost& host() {
        if (!chosen_) chosen_ = gtk_init_check(nullptr, nullptr) ? std::unique_ptr<R_A_UiHost>(new Pelam_GtkUiHost)
                                                                 : std::unique_ptr<R_A_UiHost>(new R_StderrUiHost);
        return *chosen_;
    }
    std::unique_ptr<R_A_UiHost> chosen_;
};

}  // namespace

int main(int argc, char** argv) {
    R_PlatformServices::install();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // A relative name means the folder the launcher was started in.
    std::error_code ec;
    std::string currentDir = std::filesystem::current_path(ec).string();
    LauncherUiHost host;
    bool started = Pelam_Launcher::run(
        Pelam_Launcher::installedProgram(), commandLine, currentDir, host,
        [](const std::vector<std::string>& arguments) { return R_ProcessRunner::start(arguments); });
    return started ? 0 : 1;
}
