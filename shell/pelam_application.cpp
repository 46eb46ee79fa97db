// Start-up and shutdown of the main program (see pelam_application.h). The
// log lines are the program's own texts; the folders' URLs are the server's
// static routes, since a page served over HTTP may not load file addresses.
#include "pelam_application.h"

#include <unistd.h>

#include <filesystem>

#include "pelam_backup.h"
#include "pelam_csvexport.h"
#include "pelam_strings.h"
#include "r_a_cgiparameters.h"
#include "r_a_filesystem.h"
#include "r_assert.h"
#include "r_fileoutputstream.h"
#include "r_debuglog.h"
#include "r_pathutil.h"
#include "r_platformpaths.h"
#include "r_setupfilelist.h"
#include "r_supertextfactory.h"

Pelam_Application::Pelam_Application(R_A_UiHost& host) : host_(host) {
    getModulePath(programDir_, programName_);
}

Pelam_Application::~Pelam_Application() { ExitInstance(); }

std::string Pelam_Application::settingsFileFor(const std::string& programDir,
                                               const std::string& programName) {
    std::string path = programDir + programName;
    setExtension(path, "ini");
    return path;
}

void Pelam_Application::setProgramFile(const std::string& dir, const std::string& name) {
    programDir_ = dir;
    programName_ = name;
}

int Pelam_Application::settingInt(const char* key, int def) const {
    return texts_->getInt(R_A_SetupFile::findIntKey(key), def);
}

const char* Pelam_Application::settingText(const char* key, const char* def) const {
    return texts_->getString(R_A_SetupFile::findStringKey(key), def);
}

// ---- Start-up ----

bool Pelam_Application::InitInstance() {
    R_REQUIRE(!instanceStarted_, "!hInst");
    instanceStarted_ = true;
    log_ = std::make_unique<Pelam_Log>(Pelam_Log::kDefaultCapacity);
    r_debug::setSink(log_.get());
    if (!InitDirectoriesAndSetup()) {
        log_->print(Pelam_Log::kCritical, "Can not initialize directories and setup.");
        return false;
    }
    ApplyGraphOverride();
    log_->print(Pelam_Log::kInformation, "Initializing knowledge base.");
    if (!InitKnowledgeBase()) {
        log_->print(Pelam_Log::kCritical, "Can not initialize knowledge base.");
        return false;
    }
    log_->print(Pelam_Log::kInformation, "Initializing proband database.");
    if (!InitProbandDatabase()) {
        log_->print(Pelam_Log::kCritical, "Can not initialize proband database.");
        return false;
    }
    log_->print(Pelam_Log::kInformation, "Instance initialization finished OK.");
    return true;
}

bool Pelam_Application::InitDirectoriesAndSetup() {
    addBackslash(programDir_);
    settingsFile_ = settingsFileFor(programDir_, programName_);
    if (programName_.empty() || !fileExists(settingsFile_)) return false;

    texts_ = std::make_unique<R_A_SetupFile>(settingsFile_);
    log_->setLevel(settingInt("log-level", Pelam_Log::kWarning));
    log_->print(Pelam_Log::kInformation, "Log started for instance #%lx.",
                static_cast<unsigned long>(::getpid()));
    log_->print(Pelam_Log::kInformation, "Using file %s.", pathText(settingsFile_).c_str());

    startupFlags_ = settingInt("startup-flags", 0);
    log_->print(Pelam_Log::kInformation, "Startup flags = %x.", static_cast<unsigned>(startupFlags_));
    if (HasStartupFlag(kFlagLogFile)) log_->setFile(Pelam_Log::fileBeside(settingsFile_));

    std::string key = settingText("registry-key", "j2002");
    log_->print(Pelam_Log::kInformation, "Using registry key %s.", key.c_str());
    settings_ = std::make_unique<R_A_Registry>(newMachineKeyStore(key), getUserFallbackFile());
    // Only an installation (its list of what setup made lies beside the
    // program) registers where the program is: a build tree or a medium run
    // by root must not become the program that the launcher starts for every
    // user.
    if (fileExists(programDir_ + R_SetupFileList::kFileName)) {
        settings_->setString("dir", programDir_);
        settings_->setString("exe", programDir_ + programName_);
    }

    // The temporary folder: as the settings give it, else a private folder of
    // this run (picture names are predictable, so a shared folder will not do).
    const char* tempSetting = settingText("temp-dir", nullptr);
    if (tempSetting) {
        tempDir_ = tempSetting;
    } else {
        // Runs that were killed left their folders; this one's instance lock
        // is held, and each folder names the process that made it.
        if (int removed = instanceLockHeld_ ? removeOrphanedTempDirs(kTempDirPrefix) : 0)
            log_->print(Pelam_Log::kInformation, "Removed %d temp directories of ended runs.", removed);
        tempDir_ = createPrivateTempDir(kTempDirPrefix);
        if (tempDir_.empty()) {
            log_->print(Pelam_Log::kCritical, "Can not create temp directory in %s.",
                        pathText(getSystemTempDir()).c_str());
            return false;
        }
        ownTempDir_ = true;
    }
    log_->print(Pelam_Log::kInformation, "Temp directory is %s.", pathText(tempDir_).c_str());
    log_->print(Pelam_Log::kInformation, "Temp URL is %s.", kTempUrl);

    knowledgeBaseDir_ = programDir_ + settingText("knowledge-base-dir", "");
    addBackslash(knowledgeBaseDir_);
    log_->print(Pelam_Log::kInformation, "Knowledge base directory is %s.", pathText(knowledgeBaseDir_).c_str());
    log_->print(Pelam_Log::kInformation, "Knowledge base URL is %s.", kKnowledgeBaseUrl);

    pageDir_ = programDir_ + settingText("page-directory", "");
    addBackslash(pageDir_);
    log_->print(Pelam_Log::kInformation, "Page directory is %s.", pathText(pageDir_).c_str());
    log_->print(Pelam_Log::kInformation, "Page URL is %s.", kPageUrl);

    files_.setTempFolder(tempDir_);
    files_.setKnowledgeBaseFolder(knowledgeBaseDir_);
    files_.setPageFolder(pageDir_);

    std::string database;
    if (settings_->getString("database", database) && !database.empty()) {
        userDatabasePath_ = database;
        log_->print(Pelam_Log::kInformation, "User database in registry %s.", pathText(userDatabasePath_).c_str());
    } else {
        log_->print(Pelam_Log::kInformation, "First run - trying to find user directory.");
        std::string userDir = getDocumentsDir();
        log_->print(Pelam_Log::kInformation, "User dir seems to be %s.", pathText(userDir).c_str());
        userDatabasePath_ = userDir + settingText("proband-data-file", "j2002probands.dat");
        settings_->setString("database", userDatabasePath_);
        log_->print(Pelam_Log::kInformation, "User database now %s.", pathText(userDatabasePath_).c_str());
        firstRun_ = true;
    }

    std::string styleList = programDir_ + settingText("ie-style-list", "style.ini");
    log_->print(Pelam_Log::kInformation, "Style list is %s.", pathText(styleList).c_str());
    styles_ = std::make_unique<R_A_StyleList>(styleList);
    if (styles_->getCount() == 0) log_->print(Pelam_Log::kWarning, "No styles found.");
    return true;
}

void Pelam_Application::ApplyGraphOverride() {
    R_REQUIRE(settings_, "pRegistry");
    // The settings file's own choice is remembered at the first call.
    if (!graphOverride_) graphOverride_ = std::make_unique<Pelam_GraphOverride>(*texts_);
    int graphs = settings_->getInt("graphs", -1);
    if (graphs < 0)
        log_->print(Pelam_Log::kInformation, "Registry graph override undefined.");
    else
        log_->print(Pelam_Log::kInformation, "Registry graph override is 0x%x.",
                    static_cast<unsigned>(graphs));
    switch (graphs < 0 ? Pelam_GraphOverride::kNeither : Pelam_GraphOverride::choiceOf(graphs)) {
        case Pelam_GraphOverride::kSd: log_->print(Pelam_Log::kInformation, "Override SD on."); break;
        case Pelam_GraphOverride::kPercentiles:
            log_->print(Pelam_Log::kInformation, "Override SD off.");
            break;
        case Pelam_GraphOverride::kNeither: break;
    }
    graphOverride_->apply(graphs);
}

bool Pelam_Application::InitKnowledgeBase() {
    knowledge_ = std::make_unique<R_File>(&R_SuperTextFactory::instance());
    reporter_ = std::make_unique<Pelam_ErrorReporter>(*log_);
    std::string path = knowledgeBaseDir_ + settingText("knowledge-file-name", "advisor.dat");
    log_->print(Pelam_Log::kInformation, "Knowledge base is %s.", pathText(path).c_str());
    bool loaded;
    if (settingInt("knowledge-file-binary", 0) == 0) {
        log_->print(Pelam_Log::kInformation, "Loading XML.");
        loaded = knowledge_->LoadXML(path, reporter_.get());
    } else {
        log_->print(Pelam_Log::kInformation, "Loading binary stream.");
        loaded = knowledge_->ReadBinary(path);
    }
    if (!loaded || !reporter_->isOk()) return false;
    log_->print(Pelam_Log::kInformation, "Knowledge base loaded.");
    return true;
}

bool Pelam_Application::InitProbandDatabase() {
    security_ = std::make_unique<Pelam_Security>();
    // An existing file is read, and saved again, in the form it holds; a new
    // one gets the form of the settings.
    R_A_SimpleDB::Form form = R_A_SimpleDB::detectForm(userDatabasePath_);
    bool binary = form == R_A_SimpleDB::Form::None ? settingInt("proband-file-binary", 1) != 0
                                                    : form == R_A_SimpleDB::Form::Binary;
    log_->print(Pelam_Log::kInformation, "Proband database format is %s.", binary ? "BINARY" : "XML");
    // The database loads its file at once; a damaged file is reported by it
    // and will not be saved over.
    database_ =
        std::make_unique<R_A_SimpleDB>(*security_, *knowledge_, userDatabasePath_, binary, reporter_.get());
    if (int kept = database_->getKeptCount())
        log_->print(Pelam_Log::kWarning,
                    "Kept aside %d stored values that the knowledge base does not know or that lie outside "
                    "their valid range; they are not evaluated and are saved unchanged.",
                    kept);
    log_->print(Pelam_Log::kInformation, "Proband database created OK");
    if (database_->isReadOnly()) {
        LogReadOnlyDatabase();
    } else {
        // A save that was killed left its temporary file beside the database;
        // nothing else writes it while this program holds the database's lock.
        RemoveLeftovers();
    }
    if (!database_->isLoadComplete()) {
        // Said at start-up in the user's words, as every page says it.
        log_->print(Pelam_Log::kError, pelam_strings::kDatabaseDamaged, pathText(userDatabasePath_).c_str());
        log_->print(Pelam_Log::kError, "%s", pelam_strings::kDatabaseNotSaved);
    }
    return true;
}

void Pelam_Application::LogReadOnlyDatabase() {
    using Access = R_A_Database::Access;
    loggedAccess_ = database_->access();
    const char* text = pelam_strings::kDatabaseReadOnly;
    std::string path = userDatabasePath_;
    switch (loggedAccess_) {
        case Access::Writable: return;
        case Access::OpenElsewhere: break;
        case Access::LockNotPermitted: text = pelam_strings::kDatabaseLockNotPermitted; break;
        case Access::LockNotPlainFile: text = pelam_strings::kDatabaseLockNotPlainFile; break;
        case Access::LockNotSupported: text = pelam_strings::kDatabaseLockNotSupported; break;
        case Access::NotSavable: text = pelam_strings::kDatabaseNotSavable; break;
        case Access::SecondName: text = pelam_strings::kDatabaseSecondName; break;
        case Access::Lost: text = pelam_strings::kDatabaseLost; break;
    }
    if (loggedAccess_ == Access::LockNotPermitted || loggedAccess_ == Access::LockNotPlainFile)
        path = R_A_SimpleDB::lockFileFor(userDatabasePath_);
    log_->print(Pelam_Log::kError, text, pathText(path).c_str());
}

void Pelam_Application::RemoveLeftovers() {
    // Each is a copy of patient data that a killed write left beside its
    // target: the database, the backup, the second database and the last
    // CSV export. This program holds the database's lock; the second
    // database's temporaries go only when no one has that one open.
    auto removeFor = [this](const std::string& target) {
        if (target.empty()) return;
        if (int removed = R_FileOutputStream::removeStaleTemporaries(target))
            log_->print(Pelam_Log::kWarning, "Removed %d temporary files of an unfinished save of %s.", removed,
                        pathText(target).c_str());
    };
    removeFor(userDatabasePath_);
    std::string folder;
    settings_->getString("backup-dir", folder);
    removeFor(Pelam_Backup::filePath(folder));
    std::string copy;
    if (settings_->getString("database-copy", copy) && !copy.empty()) {
        R_A_FileSystem& fs = R_A_FileSystem::current();
        if (auto lock =
                fs.lockExclusive(R_A_SimpleDB::lockFileFor(copy), false, fs.linkedFile(copy), nullptr))
            removeFor(copy);
    }
    std::string exported;
    if (settings_->getString(Pelam_CsvExport::kFileSetting, exported)) removeFor(exported);
}

bool Pelam_Application::InitWindow() {
    R_REQUIRE(instanceStarted_ && texts_, "hInst");
    R_REQUIRE(!socket_, "!hMainWindow");
    log_->print(Pelam_Log::kInformation, "Started initialization for window #%x.", 0u);
    std::string key = Pelam_SessionKey::generate();
    if (key.empty()) {
        log_->print(Pelam_Log::kCritical, "Can not create session key.");
        return false;
    }
    session_ = std::make_unique<Pelam_SessionKey>(std::move(key));
    if (!OpenServerSocket()) {
        log_->print(Pelam_Log::kCritical, "Can not create socket (%s).", socket_->errorText().c_str());
        return false;
    }
    log_->print(Pelam_Log::kInformation, "Socket at port %d created OK.", socket_->getPort());
    log_->print(Pelam_Log::kInformation, "Initializing advisor.");
    if (!InitAdvisor()) {
        log_->print(Pelam_Log::kCritical, "Can not initialize advisor.");
        return false;
    }
    log_->print(Pelam_Log::kInformation, "Window initialization finished OK.");
    return true;
}

bool Pelam_Application::OpenServerSocket() {
    int port = settingInt("port-number", 9999);
    uint32_t address = randomAddress_ ? Pelam_ServerSocket::randomLoopbackAddress() : R_TcpListener::kLoopback;
    socket_ = std::make_unique<Pelam_ServerSocket>(port, address);
    if (socket_->isOk()) return true;
    // A port taken by another program (or another user's instance) need not
    // stop this one: any free port serves, since the address is printed or
    // navigated to.
    if (!socket_->isPortInUse()) return false;
    std::string reason = socket_->errorText();
    socket_ = std::make_unique<Pelam_ServerSocket>(0, address);
    if (!socket_->isOk()) return false;
    log_->print(Pelam_Log::kWarning,
                "Port %d is taken: %s Serving on port %d; set \"port-number\" in the settings file %s.", port,
                reason.c_str(), socket_->getPort(), pathText(settingsFile_).c_str());
    return true;
}

bool Pelam_Application::InitAdvisor() {
    advisor_ = std::make_unique<Pelam_Advisor>(*knowledge_, *database_);
    log_->print(Pelam_Log::kInformation, "Object Advisor:: created.");
    const char* page = settingText("page-default", nullptr);
    if (!page) {
        log_->print(Pelam_Log::kCritical, "Can not initialize default page.");
        return false;
    }
    defaultPage_ = page;
    log_->print(Pelam_Log::kInformation, "Default page is %s.", page);
    advisor_->setDefaultPage(page);
    const char* dateFormat = settingText("date-format", "%d.%m.%Y");
    log_->print(Pelam_Log::kInformation, "Date format is %s.", dateFormat);
    advisor_->setDateFormat(dateFormat);
    pageExtension_ = settingText("page-extension", ".htm");
    log_->print(Pelam_Log::kInformation, "Page extension is [%s].", pageExtension_.c_str());
    advisor_->setStartValue(kKnowledgeBaseUrl);
    advisor_->setPageNaming(kPageUrl, pageDir_, pageExtension_);
    advisor_->setOptionPair(tempDir_, kTempUrl);

    parameters_ = std::make_unique<R_A_CGIParameters>();
    output_ = std::make_unique<Pelam_Output>(channel_, *log_);
    files_.setTempFileKeeper(output_.get());  // the pictures are served as the sink registered them
    log_->print(Pelam_Log::kInformation, "Output and parameter objects created.");
    connection_ = std::make_unique<Pelam_ServerConnection>(
        Pelam_ServerConnection::Services{requestLock_, *parameters_, *output_, channel_, *this, files_,
                                         *log_, *session_},
        socket_->getPort(), socket_->getAddress());
    loop_ = std::make_unique<Pelam_ServerLoop>(*socket_, *connection_);
    stopTarget_ = loop_.get();
    if (stopRequested_) loop_->stop();  // a stop asked for during start-up
    return true;
}

// ---- Running ----

bool Pelam_Application::Serve() {
    R_REQUIRE(loop_, "pServerSocket");
    served_ = true;
    return loop_->run();
}

void Pelam_Application::Stop() noexcept {
    stopRequested_ = true;
    if (Pelam_ServerLoop* loop = stopTarget_.load()) loop->stop();
}

void Pelam_Application::handleRequest(R_A_Parameters& parameters, R_A_Output& sink) {
    advisor_->setRequestValue(GetStyleSheetName());
    advisor_->handleRequest(parameters, sink, *texts_);
}

std::string Pelam_Application::NavigateToPage() const {
    R_REQUIRE(session_, "sessionKey");
    return session_->addTo(GetServerBase() + "/htm?_page=" + defaultPage_);
}

std::string Pelam_Application::OpenCommandLinePage(const std::string& file) {
    if (!file.empty() && fileExists(file) && LoadTempProband(file)) {
        // The proband's data as a link to the page that shows it.
        std::string link;
        if (Pelam_Advisor::writeCGI(tempRecord_->getProband(), tempRecord_->getText(0).str(),
                                    tempRecord_->getText(1).str(), settingText("temp-proband-page", "temp"),
                                    link))
            return GetServerBase() + link;
    }
    // The error page names the file it tried: the path travels as the TEMP
    // child's name, the text of a child that its page shows.
    R_A_CGIParameters error;
    error.setPage("/temp");
    error.setValue(R_A_Parameters::kPName, pathText(file));
    error.setValue(R_A_Parameters::kPage, settingText("temp-proband-error-page", "temperr"));
    std::string link(3 * file.size() + 256, '\0');  // percent-encoding at most triples the path
    error.buildLink(nullptr, link.data(), link.size());
    return GetServerBase() + link.c_str();
}

bool Pelam_Application::LoadTempProband(const std::string& fileName) {
    tempRecord_ = std::make_unique<R_A_SimpleDBRecord>(GetKnowledgeFile());
    log_->print(Pelam_Log::kInformation, "Loaded TEMP proband.");
    return tempRecord_->loadXMLFile(fileName, reporter_.get());
}

int Pelam_Application::GetCurrentStyle() {
    int style = GetSettings().getInt("style", -1);
    if (style >= 0) return style;
    style = GetStyleList().getStyleForSize(screenWidth_);
    log_->print(Pelam_Log::kInformation, "Style guessed by ScreenX: %d.", style);
    settings_->setInt("style", style);
    return style;
}

std::string Pelam_Application::GetStyleSheetName() {
    if (!styles_) return "default.css";
    int style = GetCurrentStyle();
    if (style < 0 || style >= styles_->getCount()) return "default.css";
    return styles_->getFile(style).str();
}

const char* Pelam_Application::GetHomePageUrl() const { return settingText("home-page-url", nullptr); }

bool Pelam_Application::IsFirstRun() const { return !HasStartupFlag(kFlagNeverFirstRun) && firstRun_; }

// ---- Shutdown ----

void Pelam_Application::SaveProbandDatabase() {
    if (!database_) return;
    // A database that did not load whole, or that another program has open,
    // is never written over its file. Nor
    // is one that nothing changed since it was last written (the server never
    // ran, or every change was saved): its copy would only cost time and
    // replace what another run may have saved meanwhile.
    if (served_ && database_->isWritable() && database_->isChanged()) database_->save();
    // Turned read only while running (its lock or file was lost): said in the
    // report at exit.
    if (database_->access() != loggedAccess_) LogReadOnlyDatabase();
    database_.reset();
}

void Pelam_Application::ExitInstance() {
    if (ended_) return;
    ended_ = true;
    // The server has stopped (Serve returned, its threads joined); nothing
    // uses the database any more when it is saved.
    stopTarget_ = nullptr;
    loop_.reset();
    connection_.reset();
    advisor_.reset();
    SaveProbandDatabase();
    tempRecord_.reset();
    if (served_ && runReportAtExit_) log_->showErrors(host_, true, pelam_strings::kRunReport);
    files_.setTempFileKeeper(nullptr);
    output_.reset();  // deletes the temporary files that pages listed
    parameters_.reset();
    socket_.reset();
    session_.reset();
    knowledge_.reset();
    reporter_.reset();
    security_.reset();
    if (ownTempDir_) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
    styles_.reset();
    graphOverride_.reset();
    settings_.reset();
    texts_.reset();
    r_debug::setSink(nullptr);
    log_.reset();  // writes the log file when asked to
}

// ---- Accessors ----

Pelam_Log& Pelam_Application::GetLog() const {
    R_REQUIRE(log_, "pLog");
    return *log_;
}
Pelam_ServerSocket& Pelam_Application::GetServerSocket() const {
    R_REQUIRE(socket_, "pServerSocket");
    return *socket_;
}
const std::string& Pelam_Application::GetTempDir() const {
    R_REQUIRE(!tempDir_.empty(), "tempDir");
    return tempDir_;
}
const std::string& Pelam_Application::GetKnowledgeBaseDir() const {
    R_REQUIRE(!knowledgeBaseDir_.empty(), "knowledgeBaseDir");
    return knowledgeBaseDir_;
}
const std::string& Pelam_Application::GetUserDatabasePath() const {
    R_REQUIRE(!userDatabasePath_.empty(), "userDatabasePath");
    return userDatabasePath_;
}
const std::string& Pelam_Application::GetProgramDir() const {
    R_REQUIRE(!programDir_.empty(), "programDir");
    return programDir_;
}
R_A_SetupFile& Pelam_Application::GetTexts() const {
    R_REQUIRE(texts_, "pSetup");
    return *texts_;
}
R_A_Registry& Pelam_Application::GetSettings() const {
    R_REQUIRE(settings_, "pRegistry");
    return *settings_;
}
R_A_StyleList& Pelam_Application::GetStyleList() const {
    R_REQUIRE(styles_, "pStyleList");
    return *styles_;
}
R_File& Pelam_Application::GetKnowledgeFile() const {
    R_REQUIRE(knowledge_, "pKnowledgeFile");
    return *knowledge_;
}
R_A_CGIParameters& Pelam_Application::GetCgiParameters() const {
    R_REQUIRE(parameters_, "pCgiParameters");
    return *parameters_;
}
R_A_SimpleDB& Pelam_Application::GetProbandDatabase() const {
    R_REQUIRE(database_, "pProbandDatabase");
    return *database_;
}
R_A_SimpleDBRecord& Pelam_Application::GetTempProband() const {
    R_REQUIRE(tempRecord_, "tempDBRec");
    return *tempRecord_;
}
Pelam_Advisor& Pelam_Application::GetAdvisor() const {
    R_REQUIRE(advisor_, "pAdvisor");
    return *advisor_;
}
Pelam_Output& Pelam_Application::GetPageOutput() const {
    R_REQUIRE(output_, "pPageOutput");
    return *output_;
}
Pelam_Security& Pelam_Application::GetSecurity() const {
    R_REQUIRE(security_, "pSecurity");
    return *security_;
}
int Pelam_Application::GetPort() const { return GetServerSocket().getPort(); }

std::string Pelam_Application::GetServerBase() const {
    return "http://" + GetServerSocket().getAddress() + ":" + std::to_string(GetPort());
}
