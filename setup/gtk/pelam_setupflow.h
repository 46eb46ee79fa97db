// Pelam_SetupFlow: the installer's road from start to end over its window:
// the uninstallation (run from an installation), the already-installed
// dialog, or the installation wizard (folder, database, licence, copying,
// finish). It returns the program to start when the installer ends.
// GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "pelam_setuppages.h"
#include "pelam_setupplaces.h"

class R_A_Registry;
class R_A_SetupIni;
class R_A_UiHost;

class Pelam_SetupFlow {
public:
    Pelam_SetupFlow(const Pelam_SetupPlaces& places, const R_A_SetupIni& ini, R_A_Registry& store,
                    const std::string& documentsDir, GtkWindow* parent, R_A_UiHost& host);

    // Runs the road the program's folder calls for.
    Pelam_SetupPages::RunChoice run();

private:
    Pelam_SetupPages::RunChoice install();

    const Pelam_SetupPlaces& places_;
    const R_A_SetupIni& ini_;
    R_A_Registry& store_;
    std::string documentsDir_;
    R_A_UiHost& host_;
    Pelam_SetupPages pages_;
};
