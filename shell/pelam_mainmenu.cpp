// The main window's menu as data (see pelam_mainmenu.h).
#include "pelam_mainmenu.h"

#include "pelam_databasestrings.h"
#include "pelam_strings.h"

const std::vector<Pelam_MainMenu::Item>& Pelam_MainMenu::items() {
    using namespace pelam_strings;
    // The list is built on the first call and kept for the run, so the returned reference stays
    // valid. kInstall has no popup and so stands on the menu bar itself.
    static const std::vector<Item> menu = {
        {kStartPage, kMenuProgram, kMenuStartPage, false},
        {kPrint, kMenuProgram, kMenuPrint, true},
        {kAbout, kMenuProgram, kMenuAbout, true},
        {kExit, kMenuProgram, kMenuExit, false},
        {kChooseDatabase, kMenuDatabase, kMenuChooseDatabase, true},
        {kTwoDatabases, kMenuDatabase, kMenuTwoDatabases, false},
        {kBackup, kMenuDatabase, kMenuBackup, true},
        {kImportTarn2, kMenuDatabase, kMenuImportTarn2, false},
        {kExport, kMenuDatabase, kMenuExport, false},
        {kInternetData, kMenuDatabase, kMenuInternetData, false},
        {kStyle, kMenuSettings, kMenuStyle, false},
        {kGraphs, kMenuSettings, kMenuGraphs, false},
        {kUpdateSettings, kMenuSettings, kMenuUpdate, false},
        {kInstall, nullptr, kMenuInstall, false},
        {kHelp, kMenuExtra, kMenuHelp, false},
        {kClone, kMenuExtra, kMenuClone, false},
    };
    return menu;
}

bool Pelam_MainMenu::keeps(int id, const State& state) {
    auto flag = [&state](int bit) { return (state.startupFlags & bit) != 0; };
    // Flag 16 removes nothing by itself; it only enables the other flags and the install checks.
    // For example, flags 272 (16|256) drop the print item, while 256 alone keeps it. Ids other
    // than the three below are always kept.
    bool trim = flag(kFlagTrimMenu);
    switch (id) {
        case kInstall:
            // Without the installer, the item goes whatever the flags are.
            if (!state.installerPresent) return false;
            return !(trim && (state.installed || !state.storeWritesMachine || flag(kFlagNoInstall)));
        case kInternetData: return !(trim && flag(kFlagNoInternetData));
        case kPrint: return !(trim && flag(kFlagNoPrint));
        default: return true;
    }
}
