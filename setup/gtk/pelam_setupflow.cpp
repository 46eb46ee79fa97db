// The installer's road (see pelam_setupflow.h).
#include "pelam_setupflow.h"

#include "pelam_setupstrings.h"
#include "pelam_setupwizard.h"
#include "pelam_uninstaller.h"
#include "r_a_setupini.h"
#include "r_a_uihost.h"
#include "r_setupfilelist.h"

Pelam_SetupFlow::Pelam_SetupFlow(const Pelam_SetupPlaces& places, const R_A_SetupIni& ini, R_A_Registry& store,
                                 const std::string& documentsDir, GtkWindow* parent, R_A_UiHost& host)
    : places_(places), ini_(ini), store_(store), documentsDir_(documentsDir), host_(host), pages_(parent, host) {}

// chooseRoad picks the road from the program's folder and also fills list, which only the
// uninstall road uses. An empty RunChoice means that nothing is started after the installer ends.
Pelam_SetupPages::RunChoice Pelam_SetupFlow::run() {
    R_SetupFileList list;
    switch (Pelam_SetupWizard::chooseRoad(places_, list)) {
        case Pelam_SetupWizard::Road::Uninstall: {
            if (!pages_.uninstallQuestion()) return {};
            Pelam_SetupOutcome outcome =
                Pelam_Uninstaller::uninstall(places_.programDir, list, places_.programFile, places_, store_);
            // A failed uninstall is reported as a warning but does not stop the closing page,
            // which is shown either way.
            if (!outcome.ok())
                host_.messageBox(outcome.report(pelam_setup::kUninstallFailed), pelam_setup::kUninstallTitle,
                                 R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Warning, R_A_UiHost::Answer::Ok);
            pages_.uninstalledPage();
            return {};
        }
        case Pelam_SetupWizard::Road::AlreadyInstalled: return pages_.alreadyInstalledPage(store_);
        case Pelam_SetupWizard::Road::Install: return install();
    }
    return {};
}

// Any page that is cancelled or returns false ends the wizard with an empty RunChoice, so the
// later pages never run. The database page appears only when its box was ticked on the folder
// page.
Pelam_SetupPages::RunChoice Pelam_SetupFlow::install() {
    Pelam_SetupPages::FolderChoice folder = pages_.folderPage(ini_, places_);
    if (folder.cancelled) return {};
    if (folder.changeDatabase && !pages_.databasePage(ini_, documentsDir_, folder.choice.databasePath)) return {};
    if (!pages_.licencePage(ini_)) return {};
    if (!pages_.copyingPage(ini_, places_, folder.choice, store_)) return {};
    std::string installDir = folder.choice.installDir;
    // Adds the separator so that shortcut-target joins as a path: "/opt/app" plus "bin/x" gives
    // "/opt/app/bin/x", and a folder already ending in '/' gets no second one.
    if (!installDir.empty() && installDir.back() != '/') installDir += '/';
    return pages_.finishPage(store_, installDir + ini_.get("shortcut-target", ""),
                             Pelam_SetupWizard::updateAddressSet(ini_, places_.programDir));
}
