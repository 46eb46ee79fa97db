// Pelam_MainMenu: the main window's menu as data, so that the window only
// draws it: the command ids, the items of each popup in menu order with their
// separators, and which items start-up removes by its flags and by the state
// of the installation. Menu commands whose dialogs are not built have no item.
#pragma once

#include <vector>

class Pelam_MainMenu {
public:
    // Command ids; a command outside kFirstCommand..kLastCommand does nothing.
    static constexpr int kFirstCommand = 40002;
    static constexpr int kImportTarn2 = 40002;
    static constexpr int kLastCommand = 40024;
    static constexpr int kExit = 40004;
    static constexpr int kAbout = 40005;
    static constexpr int kStartPage = 40006;
    static constexpr int kPrint = 40010;
    static constexpr int kInstall = 40018;
    static constexpr int kInternetData = 40020;
    static constexpr int kUpdateSettings = 40021;
    static constexpr int kHelp = 40023;
    static constexpr int kClone = 40024;
    static constexpr int kTwoDatabases = 40003;
    static constexpr int kChooseDatabase = 40009;
    static constexpr int kStyle = 40012;
    static constexpr int kExport = 40016;
    static constexpr int kGraphs = 40017;
    static constexpr int kBackup = 40022;

    // Startup flags that shape the menu.
    static constexpr int kFlagTrimMenu = 16;  // bitmaps, and the items that do not apply go
    static constexpr int kFlagNoInstall = 32;
    static constexpr int kFlagNoInternetData = 128;
    static constexpr int kFlagNoPrint = 256;

    struct Item {
        int id;
        const char* popup;  // the popup's title; none for an item of the menu bar itself
        const char* text;   // Windows-1250, "&" before the access key
        bool separatorAfter;
    };
    // Every item in menu order; the items of one popup stand together.
    static const std::vector<Item>& items();

    struct State {
        int startupFlags = 0;
        bool installed = false;           // the settings store's "is-installed"
        bool installerPresent = false;    // an installer (not an installation's own copy) lies in the program folder
        bool storeWritesMachine = false;  // the settings store writes the machine-wide key
    };
    // Whether start-up keeps the item. The installation item goes whenever
    // the installer is missing (it could do nothing), and with flag 16 also
    // when the program is installed, the store cannot write the machine-wide
    // key or flag 32 is set; flag 16 with 128 removes the internet item, with
    // 256 the print item.
    static bool keeps(int id, const State& state);
};
