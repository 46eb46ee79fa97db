// Pelam_MainWindow: the program's main window, whose whole client area is the
// browser view, with its menu and commands and the navigation of the view to
// the pages of the program's own server.
// States: created (hidden; menu and view built) -> serving (attachServer:
// the server's port is known) -> shown -> ended (close: the view torn down
// and the run's problems shown; or quit: at once). The window reports the
// end through the callback set by setOnEnded; it is destroyed with the object.
// Commands that touch the database or the knowledge base hold the request
// lock (Pelam_CommandLock) except while they wait for the user; one that changes the database also makes the
// pages already shown stale (the advisor's noteDatabaseChanged).
// GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "pelam_application.h"
#include "pelam_chooserfolder.h"
#include "pelam_browserview.h"
#include "pelam_commandlock.h"
#include "pelam_commanduihost.h"
#include "pelam_gtkuihost.h"
#include "pelam_mainmenu.h"
#include "pelam_updatethread.h"

class Pelam_MainWindow {
public:
    // The window with its caption ("window-title", else the program's own),
    // its menu (none with startup flag 1) and the browser view; not shown yet.
    // app: started up to InitInstance; host: its boxes now stand over the window.
    Pelam_MainWindow(Pelam_Application& app, Pelam_GtkUiHost& host);
    ~Pelam_MainWindow();
    Pelam_MainWindow(const Pelam_MainWindow&) = delete;
    Pelam_MainWindow& operator=(const Pelam_MainWindow&) = delete;

    GtkWindow* window() const { return window_; }
    Pelam_Log& log() const { return app_.GetLog(); }
    GtkWidget* menuBar() const { return menuBar_; }
    // The view; none after the window's end.
    Pelam_BrowserView* browser() const { return browser_.get(); }
    // Called once when the window has ended (closed or quit).
    void setOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }
    bool ended() const { return ended_; }

    // After InitWindow: the view's own site is the server's.
    void attachServer();
    // Shows the window (maximised with startup flag 4) in front.
    void show();
    // Completion of start-up: the installation offer at the first run, the
    // problems of start-up in the log box, then the default page.
    void CompleteStartup();

    // The command of a menu item; an id outside the command range or without
    // a command does nothing.
    void OnMenuCommand(int id);
    // The default page; the first one carries the session key.
    void NavigateToPage();
    // The page of a proband file (the error page when it cannot be read).
    void OpenCommandLinePage(const std::string& file);
    // A second start: its file is shown (if any) and the window comes to the
    // front. False when the window has ended: the file was not taken.
    bool ShowSecondStart(const std::string& file);
    void PrintPage();
    // As the close box: the view is torn down, the run's problems shown in
    // the log box, and the window ends.
    void close();
    // "Konec programu": the window ends without the log box.
    void quit();

    // The automatic update check of start-up, when due (on its own thread).
    void StartUpdateThread();
    // The check found an update (message 1065, on the GTK thread): message 43,
    // then the question; Yes runs the update.
    void OnUpdateAvailable(const std::string& description);
    // Message 26 with the description: true for Yes.
    bool AskForUpdate(const std::string& description);
    // Starts the updater with the package's address and ends the window; when
    // the updater cannot start, the reason is logged and the program goes on.
    void RunUpdate();
    // True while the automatic check runs.
    bool updateCheckRunning() const { return updateThread_ && !updateThread_->finished(); }

private:
    enum class Access { Window, Data, ChangesDatabase };
    struct Command {
        int id;
        Access access;
        void (Pelam_MainWindow::*run)();
    };
    static const Command kCommands[];

    void SetupMainMenu(GtkWidget* box);
    Pelam_MainMenu::State menuState() const;
    bool installerPresent() const;
    std::string installerPath() const;
    void ShowAbout();
    void ShowInternetData();
    // The import of the predecessor program's probands; the start page
    // follows when any were added.
    void ImportTarn2();
    void OfferInstallation();
    void RunInstallation();
    void ShowHelp();
    void CloneForParents();
    void ChooseDatabase();
    void WorkWithTwoDatabases();
    void BackupDatabase();
    void ExportCsv();
    void ChooseStyle();
    void ChooseGraphSettings();
    // Shows the open page again as the server makes it now (RedrawAddress);
    // the default page where it cannot be shown again.
    void RedrawPage();
    void ShowUpdateSettings();
    // "Check now" of the update settings; true when the update is to run.
    bool CheckForUpdateNow(GtkWindow* dialog);
    Pelam_UpdateThread::Setup updateSetup() const;
    void openOutside(const std::string& address);
    void end();

    Pelam_Application& app_;
    Pelam_GtkUiHost& host_;
    Pelam_CommandLock commandLock_;
    Pelam_CommandUiHost commandHost_;  // boxes of commands, shown without the lock
    Pelam_ChooserFolder folders_;      // where the file choosers open
    GtkWindow* window_ = nullptr;
    GtkWidget* menuBar_ = nullptr;
    std::unique_ptr<Pelam_BrowserView> browser_;
    bool admitted_ = false;
    bool ended_ = false;
    std::function<void()> onEnded_;
    // What the update thread's hand-over reaches; cleared when the window goes.
    struct Target {
        Pelam_MainWindow* window;
    };
    std::shared_ptr<Target> target_;
    std::unique_ptr<Pelam_UpdateThread> updateThread_;
};
