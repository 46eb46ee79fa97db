// The main window, its menu and commands (see pelam_mainwindow.h).
#include "pelam_mainwindow.h"

#include <atomic>
#include <thread>
#include <utility>

#include "pelam_clone.h"
#include "pelam_databasedialogs.h"
#include "pelam_dialoghelpers.h"
#include "pelam_gtkdialogs.h"
#include "pelam_gtkhelpers.h"
#include "pelam_gtkimportview.h"
#include "pelam_guard.h"
#include "pelam_importwizard.h"
#include "pelam_manual.h"
#include "pelam_strings.h"
#include "pelam_updatecheck.h"
#include "r_instancechannel.h"
#include "r_pathutil.h"
#include "r_platformpaths.h"
#include "r_setupfilelist.h"

namespace {

// The installer lies in the program folder, as the manual does.
constexpr const char* kInstallerName = "setup";
// The icon file is looked for in the program folder; the window goes without an icon when it is
// absent.
constexpr const char* kIconName = "pelam2002.svg";
// Startup flag bits, tested with app_.HasStartupFlag: bit 2 goes to the browser view, bit 8 makes
// a tool window.
constexpr int kFlagOwnContextMenu = 2;
constexpr int kFlagToolWindow = 8;

// The icon of an item when the menu gets its pictures (startup flag 16).
const char* iconOf(int id) {
    switch (id) {
        case Pelam_MainMenu::kPrint: return "document-print";
        case Pelam_MainMenu::kStartPage: return "go-home";
        case Pelam_MainMenu::kExit: return "application-exit";
        case Pelam_MainMenu::kInternetData: return "network-receive";
        case Pelam_MainMenu::kBackup: return "document-save";
        case Pelam_MainMenu::kClone: return "edit-copy";
        default: return nullptr;
    }
}

// Without an icon, the item is a plain mnemonic item. With one, it holds a row of image and label,
// and the label's mnemonic points at the item so its underlined letter still activates it.
GtkWidget* newItem(const char* cp1250Text, const char* icon) {
    std::string label = mnemonicLabel(cp1250Text);
    if (!icon) return gtk_menu_item_new_with_mnemonic(label.c_str());
    GtkWidget* item = gtk_menu_item_new();
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* text = gtk_accel_label_new(nullptr);
    gtk_label_set_text_with_mnemonic(GTK_LABEL(text), label.c_str());
    gtk_label_set_mnemonic_widget(GTK_LABEL(text), item);
    gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
    gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(row), text, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), row);
    return item;
}

void onItemActivated(GtkMenuItem* item, gpointer data) {
    // SetupMainMenu stores each item's command id on it as "pelam-command". The command runs
    // inside pelam_guard::run with the window's log and a description of the action.
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "pelam-command"));
    auto* window = static_cast<Pelam_MainWindow*>(data);
    pelam_guard::run(&window->log(), "a menu command", [&] { window->OnMenuCommand(id); });
}

// Every close through the window manager goes to close(), which shows the run report and ends the
// window.
gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<Pelam_MainWindow*>(data);
    pelam_guard::run(&window->log(), "closing the window", [&] { window->close(); });
    return TRUE;  // the window ends in close(), in its own order
}

}  // namespace

// Each menu id maps to its access and member. OnMenuCommand runs Window commands without the
// request lock and Data commands under it. ChangesDatabase commands run under it too and then
// report a database change. An id not in this table does nothing.
const Pelam_MainWindow::Command Pelam_MainWindow::kCommands[] = {
    {Pelam_MainMenu::kStartPage, Access::Window, &Pelam_MainWindow::NavigateToPage},
    {Pelam_MainMenu::kPrint, Access::Window, &Pelam_MainWindow::PrintPage},
    {Pelam_MainMenu::kAbout, Access::Window, &Pelam_MainWindow::ShowAbout},
    {Pelam_MainMenu::kExit, Access::Window, &Pelam_MainWindow::quit},
    {Pelam_MainMenu::kImportTarn2, Access::Window, &Pelam_MainWindow::ImportTarn2},
    {Pelam_MainMenu::kInternetData, Access::Window, &Pelam_MainWindow::ShowInternetData},
    {Pelam_MainMenu::kUpdateSettings, Access::Window, &Pelam_MainWindow::ShowUpdateSettings},
    {Pelam_MainMenu::kInstall, Access::Window, &Pelam_MainWindow::OfferInstallation},
    {Pelam_MainMenu::kHelp, Access::Window, &Pelam_MainWindow::ShowHelp},
    {Pelam_MainMenu::kClone, Access::Window, &Pelam_MainWindow::CloneForParents},
    {Pelam_MainMenu::kChooseDatabase, Access::Data, &Pelam_MainWindow::ChooseDatabase},
    {Pelam_MainMenu::kTwoDatabases, Access::ChangesDatabase, &Pelam_MainWindow::WorkWithTwoDatabases},
    {Pelam_MainMenu::kBackup, Access::ChangesDatabase, &Pelam_MainWindow::BackupDatabase},
    {Pelam_MainMenu::kExport, Access::Data, &Pelam_MainWindow::ExportCsv},
    {Pelam_MainMenu::kStyle, Access::Data, &Pelam_MainWindow::ChooseStyle},
    {Pelam_MainMenu::kGraphs, Access::Data, &Pelam_MainWindow::ChooseGraphSettings},
};

Pelam_MainWindow::Pelam_MainWindow(Pelam_Application& app, Pelam_GtkUiHost& host)
    : app_(app),
      host_(host),
      commandLock_(app.GetRequestLock()),
      commandHost_(host, commandLock_),
      folders_(app.GetUserDatabasePath()),
      target_(std::make_shared<Target>(Target{this})) {
    // g_object_ref_sink gives the object a reference of its own, which the destructor drops with
    // g_object_unref after gtk_widget_destroy.
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_object_ref_sink(window_);
    // The texts' "window-title" string, when present, replaces the built-in caption.
    const char* caption = app_.GetTexts().getString(R_A_SetupFile::findStringKey("window-title"), nullptr);
    gtk_window_set_title(window_, toUtf8(caption ? caption : pelam_strings::kWindowCaption).c_str());
    gtk_window_set_default_size(window_, 1024, 720);
    std::string icon = app_.GetProgramDir() + kIconName;
    if (fileExists(icon)) gtk_window_set_icon_from_file(window_, icon.c_str(), nullptr);
    // With startup flag 8, the window gets a utility type hint and loses its close button.
    if (app_.HasStartupFlag(kFlagToolWindow)) {
        gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_deletable(window_, FALSE);
    }
    // Connected with this as data; the destructor removes every handler with that data before
    // destroying the window.
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    // The menu bar is packed first so that it stands above the browser; with kFlagNoMenu, menuBar_
    // is never created.
    if (!app_.HasStartupFlag(Pelam_Application::kFlagNoMenu)) SetupMainMenu(box);
    browser_ = std::make_unique<Pelam_BrowserView>(window_, app_.GetLog(), app_.HasStartupFlag(kFlagOwnContextMenu));
    // An exit asked for by the browser ends the window exactly as closing it does.
    browser_->setOnExit([this] { close(); });
    gtk_box_pack_start(GTK_BOX(box), browser_->widget(), TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    // The host is set last, so from here on message boxes stand over this window.
    host_.setMainWindow(window_);
}

Pelam_MainWindow::~Pelam_MainWindow() {
    // Callbacks still queued on the main loop, from the update thread or the manual's viewer,
    // share target_. Clearing its window first makes them do nothing.
    target_->window = nullptr;
    updateThread_.reset();
    // The host forgets the window before it is destroyed, so later boxes stand on their own.
    host_.setMainWindow(nullptr);
    browser_.reset();
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
}

// ---- Menu ----

// The installer's copy in an installation lies beside the installation's
// file list and would uninstall: an installed program offers no installation.
bool Pelam_MainWindow::installerPresent() const {
    // The program folder is joined directly to the file names, so it carries its trailing
    // separator.
    return fileExists(installerPath()) && !fileExists(app_.GetProgramDir() + R_SetupFileList::kFileName);
}

std::string Pelam_MainWindow::installerPath() const { return app_.GetProgramDir() + kInstallerName; }

Pelam_MainMenu::State Pelam_MainWindow::menuState() const {
    Pelam_MainMenu::State state;
    state.startupFlags = app_.GetStartupFlags();
    state.installed = IsInstalled(app_.GetSettings());
    state.installerPresent = installerPresent();
    // Writes are counted as reaching the machine only when the settings store is usable and its
    // key exists.
    state.storeWritesMachine = app_.GetSettings().isUsable() && !app_.GetSettings().isKeyMissing();
    return state;
}

// Items are walked in order. An item without a popup goes straight onto the bar and ends the
// current popup. Consecutive items with the same popup pointer share one submenu, created at its
// first kept item, so a popup whose items are all dropped gets no title.
void Pelam_MainWindow::SetupMainMenu(GtkWidget* box) {
    menuBar_ = gtk_menu_bar_new();
    Pelam_MainMenu::State state = menuState();
    bool pictures = app_.HasStartupFlag(Pelam_MainMenu::kFlagTrimMenu);
    const char* popupTitle = nullptr;
    GtkWidget* popup = nullptr;
    bool separatorDue = false;
    for (const Pelam_MainMenu::Item& entry : Pelam_MainMenu::items()) {
        bool keep = Pelam_MainMenu::keeps(entry.id, state);
        GtkWidget* item = keep ? newItem(entry.text, pictures ? iconOf(entry.id) : nullptr) : nullptr;
        if (item) {
            g_object_set_data(G_OBJECT(item), "pelam-command", GINT_TO_POINTER(entry.id));
            g_signal_connect(item, "activate", G_CALLBACK(onItemActivated), this);
        }
        if (!entry.popup) {
            popup = nullptr;
            popupTitle = nullptr;
            if (item) gtk_menu_shell_append(GTK_MENU_SHELL(menuBar_), item);
            continue;
        }
        if (!item) {
            // A dropped item passes its separator on only while a popup is already open. For
            // example, after A (separatorAfter), a dropped B and a kept C, exactly one separator
            // stands between A and C.
            separatorDue = separatorDue || (popup && entry.separatorAfter);
            continue;
        }
        // The popup titles are compared as pointers, so only entries sharing the same string
        // object share a submenu.
        if (!popup || popupTitle != entry.popup) {
            popup = gtk_menu_new();
            popupTitle = entry.popup;
            separatorDue = false;
            GtkWidget* title = gtk_menu_item_new_with_mnemonic(mnemonicLabel(entry.popup).c_str());
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), popup);
            gtk_menu_shell_append(GTK_MENU_SHELL(menuBar_), title);
        }
        // A separator stands between items only, never first or last.
        if (separatorDue) gtk_menu_shell_append(GTK_MENU_SHELL(popup), gtk_separator_menu_item_new());
        gtk_menu_shell_append(GTK_MENU_SHELL(popup), item);
        // A separator owed by the last item is never added, because a new popup clears
        // separatorDue.
        separatorDue = entry.separatorAfter;
    }
    gtk_box_pack_start(GTK_BOX(box), menuBar_, FALSE, FALSE, 0);
}

// ---- Start-up ----

void Pelam_MainWindow::attachServer() {
    // The browser learns the port of the program's own site.
    if (browser_) browser_->setOwnSite(app_.GetPort());
}

void Pelam_MainWindow::show() {
    // The window is maximized before it is shown, so it appears maximized at once.
    if (app_.HasStartupFlag(Pelam_Application::kFlagMaximized)) gtk_window_maximize(window_);
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_present(window_);
    if (browser_) gtk_widget_grab_focus(browser_->widget());
}

void Pelam_MainWindow::CompleteStartup() {
    // The installation is offered only on a first run, when the settings reach the machine and an
    // installer lies in the folder. A started installer calls quit(), which sets ended_, so the
    // rest of start-up is skipped.
    if (app_.IsFirstRun() && menuState().storeWritesMachine && installerPresent() && ShowInstallationOffer(window_))
        RunInstallation();
    if (ended_) return;
    app_.GetLog().showErrors(host_, true, pelam_strings::kStartupReport);
    NavigateToPage();
    StartUpdateThread();
}

// ---- Commands ----

void Pelam_MainWindow::OnMenuCommand(int id) {
    // Ids outside the menu's command range, and any command after the end, are ignored.
    if (id < Pelam_MainMenu::kFirstCommand || id > Pelam_MainMenu::kLastCommand || ended_) return;
    for (const Command& command : kCommands) {
        if (command.id != id) continue;
        if (command.access == Access::Window) {
            (this->*command.run)();
            return;
        }
        Pelam_CommandLock::Guard guard(commandLock_);
        (this->*command.run)();
        // The guard is still held here, so the change is noted under the request lock.
        if (command.access == Access::ChangesDatabase) app_.GetAdvisor().noteDatabaseChanged();
        return;
    }
}

void Pelam_MainWindow::NavigateToPage() {
    if (!browser_) return;
    std::string address = app_.NavigateToPage();
    // The first call admits the browser to the address; every later call only navigates.
    if (admitted_) {
        browser_->navigate(address);
        return;
    }
    admitted_ = true;
    browser_->admit(address);
}

void Pelam_MainWindow::OpenCommandLinePage(const std::string& file) {
    std::string address;
    {
        // Reads the knowledge base and replaces the TEMP proband, which the
        // pages use under the same lock.
        Pelam_CommandLock::Guard guard(commandLock_);
        address = app_.OpenCommandLinePage(R_InstanceChannel::absoluteArgument(file));
    }
    // The browser navigates after the guard's scope has ended, outside the lock.
    if (browser_) browser_->navigate(address);
}

bool Pelam_MainWindow::ShowSecondStart(const std::string& file) {
    // Returns false once the window has ended or has no browser. An empty file name only raises
    // the window.
    if (ended_ || !browser_) return false;
    if (!file.empty()) OpenCommandLinePage(file);
    gtk_window_present(window_);
    return true;
}

void Pelam_MainWindow::PrintPage() {
    if (!browser_) return;
    // A print template of the settings has no counterpart here: noted, unused.
    if (const char* print = app_.GetTexts().getString(R_A_SetupFile::findStringKey("ie-print-template"), nullptr))
        app_.GetLog().print(Pelam_Log::kInformation, "Using print template: %s.", print);
    browser_->print();
}

void Pelam_MainWindow::ShowAbout() {
    // Without a "version" in the texts, the dialog gets 0.
    int version = app_.GetTexts().getInt(R_A_SetupFile::findIntKey("version"), 0);
    ShowAboutDialog(window_, version, app_.GetHomePageUrl(), [this](const std::string& address) { openOutside(address); });
}

void Pelam_MainWindow::ShowInternetData() { ShowInternetDataDialog(window_); }

void Pelam_MainWindow::ImportTarn2() {
    // The wizard takes the request lock for each record it reads or adds,
    // not while its dialogs wait for the user.
    Pelam_GtkImportView view(window_);
    // The first lambda is how the wizard runs each piece of work under the request lock; the
    // second reports a database change. A positive result from run refreshes the page unless the
    // window has ended.
    Pelam_ImportWizard wizard({app_.GetProbandDatabase(), app_.GetKnowledgeFile(), app_.GetErrorReporter(), host_,
                               app_.GetLog(), Pelam_ImportWizard::toolSetting(app_.GetSettings()),
                               [this](const std::function<void()>& work) {
                                   Pelam_CommandLock::Guard guard(commandLock_);
                                   work();
                               },
                               [this] { app_.GetAdvisor().noteDatabaseChanged(); }});
    if (wizard.run(view) > 0 && !ended_) NavigateToPage();
}

void Pelam_MainWindow::OfferInstallation() {
    if (host_.messageBox(pelam_strings::kInstallQuestion, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::YesNo,
                         R_A_UiHost::Icon::Question, R_A_UiHost::Answer::No) == R_A_UiHost::Answer::Yes)
        RunInstallation();
}

void Pelam_MainWindow::RunInstallation() {
    std::string installer = installerPath();
    // argv needs non-const gchar pointers, hence installer.data(). The null envp makes the
    // installer inherit the environment, and the program folder is its working directory.
    gchar* argv[] = {installer.data(), nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(app_.GetProgramDir().c_str(), argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                       &error)) {
        // The program goes on: without its installer nothing would replace it.
        app_.GetLog().print(Pelam_Log::kError, "Can not start the installer %s (%s).", pathText(installer).c_str(),
                            error ? error->message : "?");
        g_clear_error(&error);
        return;
    }
    // quit() ends the window without the run report that close() shows.
    quit();
}

void Pelam_MainWindow::ShowHelp() {
    const std::string manual = app_.GetProgramDir() + Pelam_Manual::kFileName;
    if (!fileExists(manual)) {
        ShowError(host_, Pelam_Manual::missingText(manual));
        return;
    }
    // A program that fails to start says so later, from the main loop.
    std::shared_ptr<Target> target = target_;
    // The callback captures target, not this, so a failure reported after the window is gone is
    // dropped. It is also dropped once the window has ended.
    auto notStarted = [target, manual](const std::string& error) {
        Pelam_MainWindow* window = target->window;
        if (!window || window->ended_) return;
        window->app_.GetLog().print(Pelam_Log::kWarning, "Can not open %s (%s).", pathText(manual).c_str(),
                                    error.c_str());
        ShowError(window->host_, Pelam_Manual::noViewerText(manual));
    };
    // A false result means no viewer could be asked at all, so the error shows at once.
    if (!openPdfFile(manual, window_, notStarted)) ShowError(host_, Pelam_Manual::noViewerText(manual));
}

void Pelam_MainWindow::CloneForParents() {
    // Without a list that holds files there is nothing to clone.
    R_BinaryObjectList list;
    if (!Pelam_Clone::load(app_.GetProgramDir(), list)) return;
    std::string dir, name;
    // getModulePath gives the running program's folder and name, which together form the path the
    // clone dialog gets.
    if (!getModulePath(dir, name)) return;
    RunCloneDialog(window_, list, dir + name, app_.GetSettings(), host_, folders_);
}

// The database and settings commands run under the request lock (see
// OnMenuCommand), which their dialogs and boxes let go of while the user
// decides (commandHost_): pages load meanwhile, and never use the data at
// the same time as a command.

void Pelam_MainWindow::ChooseDatabase() {
    RunDatabaseChoiceDialog(window_, app_.GetUserDatabasePath(), app_.GetSettings(), commandHost_, folders_,
                            commandLock_);
}

void Pelam_MainWindow::WorkWithTwoDatabases() {
    Pelam_TwoDatabases databases({app_.GetProbandDatabase(), app_.GetSecurity(), app_.GetKnowledgeFile(),
                                  app_.GetErrorReporter(), app_.GetProbandDatabase().isBinary(), app_.GetSettings(),
                                  commandHost_});
    RunTwoDatabasesDialog(window_, databases, folders_, commandLock_);
    // finish() runs after the dialog closes, whatever the user did, and the page is always
    // reloaded.
    databases.finish();
    NavigateToPage();
}

void Pelam_MainWindow::BackupDatabase() {
    Pelam_Backup backup(app_.GetProbandDatabase(), app_.GetSettings(), commandHost_);
    if (RunBackupDialog(window_, backup, folders_, commandLock_)) NavigateToPage();
}

void Pelam_MainWindow::ExportCsv() {
    RunCsvExportDialog(window_, app_.GetProbandDatabase(), app_.GetKnowledgeFile(), app_.GetSettings(), commandHost_,
                       folders_, commandLock_);
}

void Pelam_MainWindow::ChooseStyle() {
    if (RunStyleDialog(window_, app_.GetStyleList(), app_.GetCurrentStyle(), app_.GetSettings(), commandHost_,
                       commandLock_))
        NavigateToPage();
}

void Pelam_MainWindow::ChooseGraphSettings() {
    if (!RunGraphSettingsDialog(window_, Pelam_GraphOverride::shown(app_.GetTexts()), app_.GetSettings(),
                                commandHost_, commandLock_))
        return;
    // Applied at once, to the open page too.
    app_.ApplyGraphOverride();
    RedrawPage();
}

void Pelam_MainWindow::RedrawPage() {
    if (!browser_) return;
    std::string shown = browser_->address();
    // The address to redraw comes from RedrawAddress only for the own site. For example, a shown
    // own-site page whose redraw address equals it is reloaded in place; a different redraw
    // address is navigated to; an empty one, or a foreign site, leads to the start page.
    std::string again = browser_->isOwnSite(shown) ? RedrawAddress(shown) : std::string();
    if (again.empty())
        NavigateToPage();
    else if (again == shown)
        browser_->reload();  // where the user scrolled to
    else
        browser_->navigate(again);
}

void Pelam_MainWindow::openOutside(const std::string& address) {
    Pelam_Log* log = &app_.GetLog();
    // Only the log and the address are captured, by value, so the callback holds no pointer to the
    // window.
    openInDefaultApplication(address, window_, [log, address](const std::string& error) {
        log->print(Pelam_Log::kWarning, "Can not open %s (%s).", address.c_str(), error.c_str());
    });
}

// ---- Updates ----

Pelam_UpdateThread::Setup Pelam_MainWindow::updateSetup() const {
    Pelam_UpdateThread::Setup setup;
    setup.programDir = app_.GetProgramDir();
    setup.baseUrl = Pelam_UpdateCheck::baseUrl(app_.GetHomePageUrl());
    setup.version = app_.GetTexts().getInt(R_A_SetupFile::findIntKey("version"), 0);
    // The temp folder is joined directly with "update", so it carries its trailing separator.
    setup.cacheDir = app_.GetTempDir() + "update";
    return setup;
}

void Pelam_MainWindow::StartUpdateThread() {
    // One update thread at most, and none after the end.
    if (updateThread_ || ended_) return;
    std::shared_ptr<Target> target = target_;
    updateThread_ = Pelam_UpdateThread::StartUpdateThread(
        app_.GetLog(), app_.GetSettings(), updateSetup(), Pelam_UpdateCheck::todayDayNumber(),
        [target](const std::string& description) {
            // The description travels with the call to the GTK thread.
            runOnGtkThread([target, description] {
                if (target->window) target->window->OnUpdateAvailable(description);
            });
        });
}

void Pelam_MainWindow::OnUpdateAvailable(const std::string& description) {
    if (ended_) return;
    host_.messageBox(pelam_strings::kUpdateAvailable, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok,
                     R_A_UiHost::Icon::Warning, R_A_UiHost::Answer::Ok);
    // The notice box runs a nested main loop in which the window can end, so ended_ is checked
    // again before asking.
    if (!ended_ && AskForUpdate(description)) RunUpdate();
}

bool Pelam_MainWindow::AskForUpdate(const std::string& description) {
    return host_.messageBox(Pelam_UpdateCheck::updateQuestion(description), pelam_strings::kProgramTitle,
                            R_A_UiHost::Buttons::YesNo, R_A_UiHost::Icon::Question,
                            R_A_UiHost::Answer::Yes) == R_A_UiHost::Answer::Yes;
}

void Pelam_MainWindow::RunUpdate() {
    Pelam_UpdateThread::Setup setup = updateSetup();
    std::string url = Pelam_UpdateCheck::packageUrl(setup.baseUrl, setup.version);
    std::string error;
    // On failure the error is logged and the program goes on; on success the window quits for the
    // updater.
    if (!Pelam_UpdateCheck::startUpdater(app_.GetSettings(), setup.programDir, url,
                                         Pelam_UpdateCheck::todayDayNumber(), error)) {
        app_.GetLog().print(Pelam_Log::kError, "Can not start the updater %s%s (%s).",
                            pathText(setup.programDir).c_str(), Pelam_UpdateCheck::kUpdaterName, error.c_str());
        return;
    }
    quit();
}

void Pelam_MainWindow::ShowUpdateSettings() {
    // A nonzero "update-allow" setting means updates are allowed; missing counts as 0.
    bool allow = app_.GetSettings().getInt("update-allow", 0) != 0;
    UpdateSettingsChoice choice =
        ShowUpdateSettingsDialog(window_, allow, [this](GtkWindow* dialog) { return CheckForUpdateNow(dialog); });
    // The setting is written only when the dialog asks to store it.
    if (choice.store) app_.GetSettings().setInt("update-allow", choice.allow ? 1 : 0);
    if (choice.runUpdate) RunUpdate();
}

bool Pelam_MainWindow::CheckForUpdateNow(GtkWindow*) {
    // The download runs on a thread while this one keeps drawing the windows.
    Pelam_UpdateThread::Setup setup = updateSetup();
    std::string url = Pelam_UpdateCheck::descriptionUrl(setup.baseUrl, setup.version);
    // The thread writes result and description before setting done; they are read only after join.
    std::atomic<bool> done{false};
    int result = Pelam_UpdateCheck::kNoConnection;
    std::string description;
    std::thread check([&] {
        R_Downloader downloader(setup.cacheDir);
        result = Pelam_UpdateCheck::CheckForUpdate(downloader, url, description);
        done = true;
        // The wakeup returns the blocking iteration below, so the loop sees done without waiting
        // for another event.
        g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    check.join();
    if (result == Pelam_UpdateCheck::kAvailable) return AskForUpdate(description);
    // kNotFound means no newer package. Every other result that is not kAvailable is reported as
    // no connection.
    host_.messageBox(result == Pelam_UpdateCheck::kNotFound ? pelam_strings::kNoUpdate
                                                            : pelam_strings::kUpdateNoConnection,
                     pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Information,
                     R_A_UiHost::Answer::Ok);
    return false;
}

// ---- End ----

void Pelam_MainWindow::close() {
    if (ended_) return;
    // The browser goes first; the run report then shows while the window is still visible.
    browser_.reset();
    app_.GetLog().showErrors(host_, true, pelam_strings::kRunReport);
    end();
}

void Pelam_MainWindow::quit() {
    if (ended_) return;
    end();
}

void Pelam_MainWindow::end() {
    ended_ = true;
    // The window is only hidden here; the destructor destroys it.
    gtk_widget_hide(GTK_WIDGET(window_));
    // onEnded_ is called only when it is set.
    if (onEnded_) onEnded_();
}
