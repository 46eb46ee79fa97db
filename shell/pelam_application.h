// Pelam_Application: the main program's global objects and their start-up
// and shutdown. Start-up reads the settings file beside the program, fixes the
// folders and their URLs, opens the settings store, loads the knowledge base
// and the proband database, opens the local HTTP server and sets up the page
// advisor with its page sink and request parameters; every step logs a line.
// States: new -> instance ready (InitInstance) -> server ready (InitWindow)
// -> serving (Serve) -> ended (ExitInstance, also run by the destructor).
// Shutdown order: the server has stopped and joined its connection threads
// before ExitInstance saves the database, which is saved only when it loaded
// completely and the server ran, and the log goes last.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "pelam_advisor.h"
#include "pelam_connectionchannel.h"
#include "pelam_errorreporter.h"
#include "pelam_graphoverride.h"
#include "pelam_log.h"
#include "pelam_output.h"
#include "pelam_requesthandler.h"
#include "pelam_security.h"
#include "pelam_serverconnection.h"
#include "pelam_serverloop.h"
#include "pelam_serversocket.h"
#include "pelam_sessionkey.h"
#include "pelam_staticfiles.h"
#include "r_a_cgiparameters.h"
#include "r_a_registry.h"
#include "r_a_simpledb.h"
#include "r_a_simpledbrecord.h"
#include "r_a_setupfile.h"
#include "r_a_stylelist.h"
#include "r_a_uihost.h"
#include "r_file.h"

class Pelam_Application : public Pelam_RequestHandler {
public:
    // Startup flags (settings-file integer "startup-flags").
    static constexpr int kFlagNoMenu = 1;
    static constexpr int kFlagMaximized = 4;
    static constexpr int kFlagLogFile = 64;
    static constexpr int kFlagNeverFirstRun = 512;

    // The URLs under which the server's static routes serve the folders.
    static constexpr const char* kTempUrl = "/_tmp/";
    static constexpr const char* kKnowledgeBaseUrl = "/_kb/";
    static constexpr const char* kPageUrl = "/_pg/";
    // The name of a run's private temporary folder begins with this.
    static constexpr const char* kTempDirPrefix = "pelam2002-";

    // host: where boxes go; not owned, outlives the application.
    explicit Pelam_Application(R_A_UiHost& host);
    ~Pelam_Application() override;
    Pelam_Application(const Pelam_Application&) = delete;
    Pelam_Application& operator=(const Pelam_Application&) = delete;

    // The settings file of a program file: its folder plus its name with the
    // extension "ini".
    static std::string settingsFileFor(const std::string& programDir, const std::string& programName);
    // The program file that start-up uses; the running program's own file
    // unless a caller sets another (tests).
    void setProgramFile(const std::string& dir, const std::string& name);

    // Set when this run holds the single-instance lock: only then does
    // start-up remove what killed runs left behind.
    void setInstanceLockHeld(bool held) { instanceLockHeld_ = held; }
    // Set before InitWindow when the pages go to any browser (no window of
    // our own): the server then listens on a loopback address chosen at
    // random at each start, so that the session cookie, which a browser sends
    // to every port of its host, reaches no other server on 127.0.0.1.
    void setRandomAddress(bool random) { randomAddress_ = random; }

    // Log, folders and settings, graph override, knowledge base, proband
    // database. False, with the reason logged at level 1, on any failure.
    bool InitInstance();
    // True when the settings file exists and the folders are set.
    bool InitDirectoriesAndSetup();
    // Applies the settings store's "graphs" to the pages' graph settings at
    // once (the settings file's own choice for neither); callers after
    // start-up hold the request lock.
    void ApplyGraphOverride();
    // The session key, the listening socket and the page advisor; false with
    // the reason logged. A configured port that is taken gives way to a free
    // one, with a warning that names the setting.
    bool InitWindow();
    // Accepts and serves requests until Stop(); true when stopped, false when
    // the server failed and cannot serve any more.
    bool Serve();
    // Makes Serve() end. Async-signal-safe; does nothing before InitWindow.
    void Stop() noexcept;
    // Deletes the global objects in a safe order; idempotent.
    void ExitInstance();

    // Serves one page request through the advisor with the current style
    // sheet. Called by the server under the request lock.
    void handleRequest(R_A_Parameters& parameters, R_A_Output& sink) override;

    // The address of the default page, the first one opened: it carries the
    // session key. And the address that shows a proband file given on the
    // command line (the error page, naming the file, when it cannot be read).
    std::string NavigateToPage() const;
    std::string OpenCommandLinePage(const std::string& file);

    int GetCurrentStyle();
    std::string GetStyleSheetName();
    const char* GetHomePageUrl() const;
    bool IsFirstRun() const;
    bool HasStartupFlag(int bit) const { return (startupFlags_ & bit) != 0; }
    int GetStartupFlags() const { return startupFlags_; }
    // Whether ExitInstance shows the run's problems in the log box (the
    // windowed program shows them when its window ends instead).
    void setRunReportAtExit(bool show) { runReportAtExit_ = show; }
    // Reads the TEMP proband record from a file of one "p_record", replacing
    // the previous one; false when it could not be read.
    bool LoadTempProband(const std::string& fileName);
    R_A_SimpleDBRecord& GetTempProband() const;

    // Accessors of the global objects; each but GetLog, GetErrorReporter and
    // HasStartupFlag needs its object to exist.
    Pelam_Log& GetLog() const;
    Pelam_ErrorReporter* GetErrorReporter() const { return reporter_.get(); }
    Pelam_ServerSocket& GetServerSocket() const;
    const std::string& GetTempDir() const;
    const std::string& GetKnowledgeBaseDir() const;
    const std::string& GetUserDatabasePath() const;
    const std::string& GetProgramDir() const;
    R_A_SetupFile& GetTexts() const;
    R_A_Registry& GetSettings() const;
    R_A_StyleList& GetStyleList() const;
    R_File& GetKnowledgeFile() const;
    R_A_SimpleDB& GetProbandDatabase() const;
    Pelam_Advisor& GetAdvisor() const;
    R_A_CGIParameters& GetCgiParameters() const;
    Pelam_Output& GetPageOutput() const;
    Pelam_Security& GetSecurity() const;
    std::mutex& GetRequestLock() { return requestLock_; }
    // The port the server listens on.
    int GetPort() const;
    // "http://<address>:<port>", where the server listens.
    std::string GetServerBase() const;
    // The screen width that guesses the style (no screen: a common width).
    void setScreenWidth(int width) { screenWidth_ = width; }

private:
    bool InitKnowledgeBase();
    bool InitProbandDatabase();
    // Logs, in the user's words, why the database is read only (nothing
    // when it is not), and remembers the reason as loggedAccess_.
    void LogReadOnlyDatabase();
    // Removes the temporary files that killed writes of user data left.
    void RemoveLeftovers();
    bool OpenServerSocket();
    bool InitAdvisor();
    void SaveProbandDatabase();
    int settingInt(const char* key, int def) const;
    const char* settingText(const char* key, const char* def) const;

    R_A_UiHost& host_;
    bool instanceStarted_ = false;
    bool instanceLockHeld_ = false;
    bool served_ = false;
    bool randomAddress_ = false;
    bool ended_ = false;
    bool runReportAtExit_ = true;
    std::string programDir_;
    std::string programName_;
    std::string settingsFile_;
    int startupFlags_ = 0;
    bool firstRun_ = false;
    int screenWidth_ = 1024;

    std::string tempDir_;
    bool ownTempDir_ = false;  // created here, removed at exit
    std::string knowledgeBaseDir_;
    std::string pageDir_;
    std::string userDatabasePath_;
    std::string pageExtension_;

    std::unique_ptr<Pelam_Log> log_;
    std::unique_ptr<R_A_SetupFile> texts_;
    std::unique_ptr<R_A_Registry> settings_;
    std::unique_ptr<R_A_StyleList> styles_;
    std::unique_ptr<Pelam_GraphOverride> graphOverride_;
    std::unique_ptr<R_File> knowledge_;
    std::unique_ptr<Pelam_ErrorReporter> reporter_;
    std::unique_ptr<Pelam_Security> security_;
    std::unique_ptr<R_A_SimpleDB> database_;
    // The reason for a read-only database that the log gave last.
    R_A_Database::Access loggedAccess_ = R_A_Database::Access::Writable;
    std::unique_ptr<R_A_SimpleDBRecord> tempRecord_;

    std::mutex requestLock_;
    std::unique_ptr<Pelam_SessionKey> session_;
    std::unique_ptr<Pelam_ServerSocket> socket_;
    Pelam_ConnectionChannel channel_;
    std::unique_ptr<R_A_CGIParameters> parameters_;
    std::unique_ptr<Pelam_Output> output_;
    std::unique_ptr<Pelam_Advisor> advisor_;
    Pelam_StaticFiles files_;
    std::unique_ptr<Pelam_ServerConnection> connection_;
    std::unique_ptr<Pelam_ServerLoop> loop_;
    std::string defaultPage_;
    // What Stop() may touch from a signal handler: lock-free atomics only.
    std::atomic<Pelam_ServerLoop*> stopTarget_{nullptr};
    std::atomic<bool> stopRequested_{false};
};
