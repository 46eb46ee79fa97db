// setup: the installer and uninstaller. Run from the installation medium it
// installs (or says that the program is installed already); the copy it
// leaves in the installation, beside "setup.ins", uninstalls. Its look,
// texts and file list come from "setup.ini" beside the program. When it
// ends it starts the installed program if the user asked for that.
#include <gtk/gtk.h>

#include <cstdio>

#include "pelam_gtkuihost.h"
#include "pelam_installer.h"
#include "pelam_setupflow.h"
#include "pelam_setupwindow.h"
#include "r_a_registry.h"
#include "r_a_setupini.h"
#include "r_platformpaths.h"
#include "r_platformservices.h"
#include "r_processrunner.h"

int main(int argc, char** argv) {
    R_PlatformServices::install();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "setup: no display to show the installation on\n");
        return 1;
    }
    Pelam_SetupPlaces places = Pelam_SetupPlaces::ofThisMachine();
    // setup.ini is read from the program's own folder, where its items are.
    R_A_SetupIni ini;
    ini.load(places.programDir + Pelam_Installer::kIniFile);
    ini.setBaseDir(places.programDir);
    R_A_Registry store(newMachineKeyStore(Pelam_Installer::kRegistryKey), getUserFallbackFile());

    Pelam_SetupPages::RunChoice end;
    {
        Pelam_SetupWindow window(ini);
        window.show();
        Pelam_GtkUiHost host;
        host.setMainWindow(window.window());
        Pelam_SetupFlow flow(places, ini, store, getDocumentsDir(), window.window(), host);
        end = flow.run();
    }
    if (end.run && !end.command.empty()) R_ProcessRunner::start({end.command});
    return 0;
}
