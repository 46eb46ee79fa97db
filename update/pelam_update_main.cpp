// update: the updater. Started by the main program with the address of an
// update package as its command line; shows its dialog, and when the user
// starts the update, installs the package into the main program's folder.
// A command line that is no address ends it at once with exit code 0.
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>

#include "pelam_updatedialog.h"
#include "pelam_updater.h"
#include "r_a_registry.h"
#include "r_a_setupfile.h"
#include "r_downloader.h"
#include "r_instancechannel.h"
#include "r_pathutil.h"
#include "r_platformpaths.h"
#include "r_platformservices.h"

namespace {

// The main program's single-instance channel: named after the registry key
// of its settings file (beside it, with the extension "ini").
std::string mainProgramChannel(const R_A_Registry& store) {
    std::string exe = store.getStringDefault("exe", "");
    std::string key = "j2002";
    if (!exe.empty()) {
        setExtension(exe, "ini");
        R_A_SetupFile settings(exe);
        if (const char* k = settings.getString(R_A_SetupFile::findStringKey("registry-key"), nullptr)) key = k;
    }
    return R_InstanceChannel::defaultPath(key);
}

}  // namespace

int main(int argc, char** argv) {
    R_PlatformServices::install();
    // The whole command line is the address.
    std::string url;
    for (int i = 1; i < argc; ++i) url += (i > 1 ? " " : "") + std::string(argv[i]);
    if (!Pelam_Updater::isUrl(url)) return 0;
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "update: no display to show the update on\n");
        return 1;
    }
    R_A_Registry store(newMachineKeyStore("j2002"), getUpdaterFallbackFile());
    std::string dir, name;
    getModulePath(dir, name);

    Pelam_Updater::Setup setup;
    setup.url = url;
    setup.store = &store;
    setup.ownPath = dir + name;
    setup.cacheDir = R_Downloader::defaultCacheDir();
    setup.instanceSocket = mainProgramChannel(store);
    {
        Pelam_UpdateDialog dialog(setup);
        dialog.setOnEnded([] { gtk_main_quit(); });
        dialog.show();
        gtk_main();
    }
    return 0;
}
