// Process-level tests of the main program: the real executable started on
// port 0 in a temporary installation, reached over loopback by a plain client,
// stopped by signals; start-up failures, single instance, orderly shutdown.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <set>

#include "pelam_serverconnection.h"
#include "program_process.h"
#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_platformpaths.h"
#include "r_setupfilelist.h"
#include "test_client.h"
#include "r_testdata.h"
#include "r_testpagelink.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The bundled installation (content/ as the build leaves it) with its own
// settings, on a free port and a key of the tests.
void installBundled(const TempInstallation& inst) {
    for (const auto& entry : fs::directory_iterator(contentDir())) {
        fs::path target = fs::path(inst.root()) / entry.path().filename();
        fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    writeWholeFile(inst.file("pelam2002.ini"), readWholeFile(contentDir() + "/pelam2002.ini") +
                                                   "\r\nport-number=0\r\nregistry-key=j2002test\r\n");
}

// The pictures that a page links: count of them, each served under the
// temporary route as a BMP that decodes to a picture `width` pixels wide.
void expectPicturesServedAndDecoded(const ProgramRun& run, const TempInstallation& inst, const std::string& page,
                                    size_t count, int width) {
    std::vector<std::string> pictures;
    for (size_t at = page.find("src=\""); at != std::string::npos; at = page.find("src=\"", at + 1))
        pictures.push_back(page.substr(at + 5, page.find('"', at + 5) - at - 5));
    ASSERT_EQ(pictures.size(), count) << page;
    for (const std::string& url : pictures) {
        SCOPED_TRACE(url);
        ASSERT_EQ(url.rfind("/_tmp/", 0), 0u);
        std::string reply = get(run, url);
        ASSERT_TRUE(contains(reply, "HTTP/1.1 200 OK\r\nContent-Type: image/bmp")) << reply.substr(0, 200);
        std::string picture = inst.file("picture.bmp");
        writeWholeFile(picture, reply.substr(reply.find("\r\n\r\n") + 4));
        std::string decoded = inst.file("picture.ppm");
        ASSERT_EQ(std::system(("bmptopnm " + picture + " > " + decoded + " 2>/dev/null").c_str()), 0);
        std::string ppm = readWholeFile(decoded);
        EXPECT_EQ(ppm.rfind("P6\n" + std::to_string(width) + " ", 0), 0u) << ppm.substr(0, 20);
    }
}

// A listening socket on a free loopback port, held for the test's life.
class TakenPort {
public:
    TakenPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);  // every address, the program's random one too
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~TakenPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

TEST(ProgramStartup, EndsWithItsMessageWhenAStepFails) {
    struct Case {
        const char* id;
        bool settingsFile;
        std::vector<std::string> extraSettings;
        bool damagedKnowledgeBase;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        // Without a settings file the log threshold is 0; the line still
        // reaches standard error.
        {"no-settings-file", false, {}, false, {"<critical>Can not initialize directories and setup."}},
        {"no-default-page",
         true,
         {"page-default="},
         false,
         {"Nelze spustit program Velbrana 2005.", "<critical>Can not initialize default page.",
          "<critical>Can not initialize advisor."}},
        {"damaged-knowledge-base",
         true,
         {},
         true,
         {"Nelze spustit program Velbrana 2005.", "<critical>Can not initialize knowledge base."}},
        {"port-out-of-range",
         true,
         {"port-number=70000"},
         false,
         {"<critical>Can not create socket (Can not bind socket (WinSock error #10022).)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TempInstallation inst;
        std::vector<std::string> settings = baseSettings();
        if (!c.extraSettings.empty() && c.extraSettings[0] == "page-default=") {
            settings.erase(settings.begin() + 2);
        } else {
            settings.insert(settings.end(), c.extraSettings.begin(), c.extraSettings.end());
        }
        if (c.settingsFile) inst.writeSettings(settings);
        inst.copyKnowledgeBase();
        if (c.damagedKnowledgeBase) {
            std::string kb = readWholeFile(inst.file("advisor.xml"));
            writeWholeFile(inst.file("advisor.xml"), kb.substr(0, kb.size() / 2));
        }
        ProgramRun run(inst, "first");
        ASSERT_TRUE(run.started());
        EXPECT_EQ(run.waitForExit(), 1);
        std::string errors = run.errors();
        for (const std::string& m : c.messages) EXPECT_TRUE(contains(errors, m)) << errors;
        EXPECT_EQ(run.output(), "");
    }
}

TEST(Program, ServesOnTheBoundPortAndEndsInOrderOnASignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempInstallation inst;
        std::vector<std::string> settings = baseSettings();
        settings.push_back("log-level=4");
        inst.writeSettings(settings);
        inst.copyKnowledgeBase();
        writeWholeFile(inst.file("pages/look.css"), "body { color: red }");

        ProgramRun run(inst, "first");
        int port = run.waitForPort();
        ASSERT_GT(port, 0) << run.errors();
        EXPECT_EQ(run.waitForLine(0), run.base() + "/htm?_page=echo&_session=" + run.key());
        EXPECT_EQ(run.key().size(), 32u);
        EXPECT_TRUE(contains(run.errors(), "Socket at port " + std::to_string(port) + " created OK."));
        // The private temporary folder of this run exists while it runs.
        EXPECT_FALSE(fs::is_empty(inst.dir("tmp")));

        std::string reply = get(run, "/_pg/look.css");
        EXPECT_TRUE(contains(reply, "HTTP/1.1 200")) << reply;
        EXPECT_TRUE(contains(reply, "body { color: red }"));

        ASSERT_TRUE(run.running());
        std::optional<int> code = run.stopWith(signal);
        EXPECT_EQ(code, 0) << run.errors();
        EXPECT_TRUE(contains(run.errors(), "Window initialization finished OK.")) << run.errors();
        EXPECT_FALSE(contains(run.errors(), run.key())) << "the session key reached the log";
        EXPECT_TRUE(fs::is_empty(inst.dir("tmp"))) << "the private temporary folder is left behind";
        EXPECT_TRUE(fs::is_empty(inst.dir("run"))) << "the instance socket is left behind";
        EXPECT_EQ(get(run, "/_pg/look.css"), "");
    }
}

// Only an installed program (setup's list beside it) tells the settings store
// where it lies; a build tree or a medium leaves the store's "exe" alone, so
// that the launcher keeps starting the installed program.
TEST(Program, OnlyAnInstalledProgramRegistersItsPath) {
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "build tree");
        TempInstallation inst;
        installFixture(inst);
        if (installed) {
            R_SetupFileList list;
            list.add(std::string(), inst.file(R_SetupFileList::kFileName));
            ASSERT_TRUE(list.write(inst.file(R_SetupFileList::kFileName)));
        }
        ProgramRun run(inst, "first");
        ASSERT_GT(run.waitForPort(), 0) << run.errors();
        EXPECT_EQ(run.terminate(), 0) << run.errors();

        R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", inst.dir("etc"));
        R_TestEnv docs("PELAM_DOCUMENTS_DIR", inst.dir("docs"));
        R_A_Registry store(newMachineKeyStore("j2002test"), getUserFallbackFile());
        EXPECT_EQ(store.getStringDefault("exe", ""), installed ? inst.file("pelam2002") : "");
    }
}

TEST(Program, ServesOnALoopbackAddressOfItsOwnChosenAtEachStart) {
    TempInstallation one, two;
    installFixture(one);
    installFixture(two);
    ProgramRun first(one, "first"), second(two, "second");
    ASSERT_GT(first.waitForPort(), 0) << first.errors();
    ASSERT_GT(second.waitForPort(), 0) << second.errors();
    for (const ProgramRun* run : {&first, &second}) {
        SCOPED_TRACE(run->host());
        EXPECT_EQ(run->host().rfind("127.", 0), 0u);
        EXPECT_NE(run->host().rfind("127.0.", 0), 0u);
        // A request that names 127.0.0.1 is refused.
        std::string refused = fetch(*run, getRequest("/htm?_page=echo", run->port(), run->key(), "127.0.0.1"));
        EXPECT_EQ(refused.rfind("HTTP/1.1 403 Forbidden", 0), 0u) << refused;
        EXPECT_TRUE(contains(get(*run, "/htm?_page=echo"), "HTTP/1.1 200 OK"));
    }
    EXPECT_NE(first.host(), second.host());
    EXPECT_EQ(first.terminate(), 0) << first.errors();
    EXPECT_EQ(second.terminate(), 0) << second.errors();
}

TEST(Program, StartRemovesWhatKilledRunsLeftBehind) {
    TempInstallation inst;
    installFixture(inst);
    {
        ProgramRun killed(inst, "killed");
        ASSERT_GT(killed.waitForPort(), 0) << killed.errors();
    }  // killed with SIGKILL: its private temporary folder stays
    ASSERT_FALSE(fs::is_empty(inst.dir("tmp")));
    std::string stale = inst.dir("docs") + "/j2002probands.dat.tmp-Ab12Cd";
    writeWholeFile(stale, "part of a database");
    std::string unrelated = inst.dir("docs") + "/letter.txt.tmp-Ab12Cd";
    writeWholeFile(unrelated, "not ours");
    // The backup, the second database and the last CSV export leave copies of
    // patient data the same way.
    fs::create_directory(inst.root() + "/backup");
    {
        R_A_Registry settings(std::make_unique<R_FileKeyStore>(inst.dir("etc"), "j2002test"),
                              inst.dir("docs") + "/fallback.ini");
        settings.setString("backup-dir", inst.root() + "/backup");
        settings.setString("database-copy", inst.dir("docs") + "/copy.dat");
        settings.setString("export-file", inst.dir("docs") + "/export.csv");
    }
    std::vector<std::string> leftovers = {stale, inst.root() + "/backup/JOV2005.DAT.tmp-Xy34Zw",
                                          inst.dir("docs") + "/copy.dat.tmp-Xy34Zw",
                                          inst.dir("docs") + "/export.csv.tmp-Xy34Zw"};
    for (const std::string& file : leftovers) writeWholeFile(file, "patient data");

    ProgramRun run(inst, "next");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    for (const std::string& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_TRUE(contains(run.errors(), "<warning>Removed 1 temporary files of an unfinished save of ")) << run.errors();
    size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(inst.dir("tmp"))) {
        (void)entry;
        ++folders;
    }
    EXPECT_EQ(folders, 1u) << "only this run's own folder";
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(Program, TakenPortGivesWayToAFreeOneWithAWarningNamingTheSetting) {
    TakenPort taken;
    TempInstallation inst;
    installFixture(inst);
    std::vector<std::string> settings = baseSettings();
    settings.push_back("port-number=" + std::to_string(taken.port()));
    inst.writeSettings(settings);
    ProgramRun run(inst, "first");
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();
    EXPECT_NE(port, taken.port());
    EXPECT_TRUE(contains(run.errors(), "<warning>Port " + std::to_string(taken.port()) +
                                           " is taken: Can not bind socket (WinSock error #10048). Serving on port " +
                                           std::to_string(port) + "; set \"port-number\" in the settings file " +
                                           inst.file("pelam2002.ini")))
        << run.errors();
    EXPECT_TRUE(contains(get(run, "/htm?_page=echo"), "HTTP/1.1 200 OK"));
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(Program, FirstAddressAdmitsTheBrowserAndOthersAreRefused) {
    TempInstallation inst;
    installFixture(inst);
    writeWholeFile(inst.file("pages/look.css"), "body { color: red }");
    ProgramRun run(inst, "first");
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();
    // The first address trades the key for the cookie and leads to the page.
    std::string first = run.waitForLine(0);
    std::string reply = fetch(run, getRequest(first.substr(first.find("/htm")), port, "", run.host()));
    EXPECT_TRUE(contains(reply, "HTTP/1.1 303 See Other\r\nLocation: /htm?_page=echo\r\n")) << reply;
    EXPECT_TRUE(contains(reply, "Set-Cookie: pelam_session=" + run.key() + "; HttpOnly; SameSite=Strict; Path=/"));
    // Another user's request, without the cookie, gets nothing on any route.
    for (const char* path : {"/htm?_page=echo", "/_pg/look.css", "/_kb/advisor.xml", "/_tmp/x.bmp"}) {
        SCOPED_TRACE(path);
        std::string refused = fetch(run, getRequest(path, port, "", run.host()));
        EXPECT_EQ(refused.rfind("HTTP/1.1 403 Forbidden", 0), 0u) << refused;
    }
    EXPECT_TRUE(contains(get(run, "/_pg/look.css"), "body { color: red }"));
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(Program, SecondStartHandsItsArgumentToTheFirstAndEnds) {
    TempInstallation inst;
    installFixture(inst);
    ProgramRun first(inst, "first");
    int port = first.waitForPort();
    ASSERT_GT(port, 0) << first.errors();

    // A relative argument reaches the first instance as an absolute path; a
    // file that cannot be read shows the error page, which names that path.
    ProgramRun second(inst, "second", {"missing-child.xml"});
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    EXPECT_EQ(second.output(), "");
    const std::string tried = inst.root() + "/missing-child.xml";  // the program runs in the root
    std::string errorPage = first.waitForLine(1);
    ASSERT_EQ(errorPage.rfind(first.base() + "/temp?", 0), 0u) << errorPage;
    errorPage.erase(0, first.base().size());
    EXPECT_NE(errorPage.find("_page=temperr&"), std::string::npos) << errorPage;
    EXPECT_TRUE(contains(get(first, errorPage), "temp-error-page " + tried)) << errorPage;
    EXPECT_TRUE(first.running());
    EXPECT_EQ(first.terminate(), 0);
}

TEST(Program, SecondStartWithoutAFileOnlyBringsTheFirstToTheFrontAndSaysWhereItRuns) {
    TempInstallation inst;
    installFixture(inst);
    ProgramRun first(inst, "first");
    int port = first.waitForPort();
    ASSERT_GT(port, 0) << first.errors();
    const std::string start = first.waitForLine(0);
    ProgramRun second(inst, "second");
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    EXPECT_EQ(second.output(), start + "\n");
    EXPECT_EQ(first.waitForLine(1), start) << "the start page, not the error page";
    EXPECT_EQ(first.terminate(), 0);
}

TEST(Program, APageThatDoesNotExistGetsNotFoundWithALinkToTheStart) {
    TempInstallation inst;
    installFixture(inst);
    ProgramRun run(inst, "first");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    std::string reply = get(run, "/htm?_page=nosuchpage");
    EXPECT_EQ(reply.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << reply;
    EXPECT_TRUE(contains(reply, "Content-Type: text/html; charset=windows-1250")) << reply;
    EXPECT_TRUE(contains(reply, "<h1>Str\xE1nka nenalezena</h1>")) << reply;
    EXPECT_TRUE(contains(reply, "<a href=\"/htm\">")) << reply;
    EXPECT_TRUE(contains(get(run, "/htm?_page=echo"), "HTTP/1.1 200 OK")) << "the next page is served";
    EXPECT_EQ(run.terminate(), 0);
}

namespace {

std::string post(const ProgramRun& run, const std::string& path, const std::string& body) {
    return fetch(run, postRequest(path, body, run.port(), run.key(), run.host()));
}

// The text between "<name>=[" and "]" in a fixture page.
std::string field(const std::string& page, const std::string& name) {
    size_t at = page.find(name + "=[");
    if (at == std::string::npos) return std::string();
    at += name.size() + 2;
    return page.substr(at, page.find(']', at) - at);
}

// The parents' copy of the program beside it, "parents" (another settings
// key, so another single-instance channel), which finds the same database.
void installParentsCopy(const TempInstallation& inst) {
    fs::copy_file(inst.file("pelam2002"), inst.file("parents"));
    std::vector<std::string> settings = baseSettings();
    settings.back() = "registry-key=j2002parents";
    std::string text;
    for (const std::string& line : settings) text += line + "\r\n";
    writeWholeFile(inst.file("parents.ini"), text);
}

// The page after the page command "new" for a child, guarded by the order
// that the previous page carried.
std::string postNewChild(const ProgramRun& run, const std::string& name, const std::string& sex) {
    std::string order = field(get(run, "/htm?_page=echo"), "order");
    return post(run, "/htm",
                "_cmd=new&_order=" + order + "&_p_sex=" + sex + "&_p_name=" + name + "&_page=echo");
}

// A child entered through the page command "new", guarded by the order that
// the previous page carried.
void addChild(const ProgramRun& run, const std::string& name, const std::string& sex) {
    std::string reply = postNewChild(run, name, sex);
    ASSERT_TRUE(contains(reply, "name=[" + name + "]")) << reply;
}

}  // namespace

TEST(Program, AStartThatFailsAfterLoadingTheDatabaseDoesNotWriteIt) {
    // Nothing can have changed the children before the server runs; a write
    // would only put this run's copy over what another run saved meanwhile.
    TempInstallation inst;
    installFixture(inst);
    std::string database = inst.dir("docs") + "/j2002probands.dat";
    {
        ProgramRun run(inst, "first");
        int port = run.waitForPort();
        ASSERT_GT(port, 0) << run.errors();
        addChild(run, "Anna", "F");
        EXPECT_EQ(run.terminate(), 0) << run.errors();
    }
    // Without a default page the advisor cannot be set up.
    std::vector<std::string> settings = baseSettings();
    settings.erase(settings.begin() + 2);
    inst.writeSettings(settings);
    ASSERT_TRUE(fs::exists(database));
    struct stat before;
    ASSERT_EQ(::stat(database.c_str(), &before), 0);
    ProgramRun failing(inst, "failing");
    EXPECT_EQ(failing.waitForExit(), 1);
    struct stat after;
    ASSERT_EQ(::stat(database.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << failing.errors();
}

TEST(Program, ARunThatOnlyShowsPagesDoesNotWriteTheDatabaseAtExit) {
    TempInstallation inst;
    installFixture(inst);
    std::string database = inst.dir("docs") + "/j2002probands.dat";
    {
        ProgramRun run(inst, "first");
        ASSERT_GT(run.waitForPort(), 0) << run.errors();
        addChild(run, "Anna", "F");
        EXPECT_EQ(run.terminate(), 0) << run.errors();
    }
    struct stat before;
    ASSERT_EQ(::stat(database.c_str(), &before), 0);
    ProgramRun run(inst, "viewing");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    EXPECT_EQ(field(get(run, "/htm?_page=echo&_srch=Anna"), "count"), "1");
    EXPECT_EQ(run.terminate(), 0) << run.errors();
    struct stat after;
    ASSERT_EQ(::stat(database.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

TEST(Program, ValuesTheKnowledgeBaseCannotTakeAreCountedAndSavedUnchanged) {
    TempInstallation inst;
    installFixture(inst);
    std::vector<std::string> settings = baseSettings();
    settings.push_back("proband-file-binary=0");
    inst.writeSettings(settings);
    std::string database = inst.dir("docs") + "/j2002probands.dat";
    writeWholeFile(database,
                   "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
                   "<!DOCTYPE p_database SYSTEM \"proband.dtd\">\n<p_database><p_record><p_name>Bert</p_name>"
                   "<p_comment></p_comment><proband><info sex=\"male\"/><data><val var=\"NO_SUCH_VARIABLE\">9.5</val>"
                   "</data></proband></p_record></p_database>\n");
    ProgramRun run(inst, "first");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    EXPECT_TRUE(contains(run.errors(), "<warning>Kept aside 1 stored values that the knowledge base does not know"))
        << run.errors();
    addChild(run, "Anna", "F");
    EXPECT_EQ(run.terminate(), 0) << run.errors();
    // The file is indented; the value's element is compared without blanks.
    std::string saved;
    for (char c : readWholeFile(database))
        if (c != ' ' && c != '\r' && c != '\n') saved += c;
    EXPECT_TRUE(contains(saved, "<p_name>Anna</p_name>")) << saved;
    EXPECT_TRUE(contains(saved, "<valvar=\"NO_SUCH_VARIABLE\">9.5</val>")) << saved;
}

TEST(Program, DatabaseFileIsReadAndSavedInTheFormItHolds) {
    // An XML database under the settings' binary form (a file chosen by the
    // user, or written by another installation).
    TempInstallation inst;
    installFixture(inst);
    std::vector<std::string> settings = baseSettings();
    settings.push_back("proband-file-binary=1");
    inst.writeSettings(settings);
    std::string database = inst.dir("docs") + "/j2002probands.dat";
    writeWholeFile(database,
                   "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n"
                   "<!DOCTYPE p_database SYSTEM \"proband.dtd\">\n<p_database><p_record><p_name>Bert</p_name>"
                   "<p_comment></p_comment><proband><info sex=\"male\"/></proband></p_record></p_database>\n");
    ProgramRun run(inst, "first");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    EXPECT_FALSE(contains(run.errors(), "did not load completely")) << run.errors();
    addChild(run, "Anna", "F");
    EXPECT_EQ(run.terminate(), 0) << run.errors();
    std::string saved = readWholeFile(database);
    EXPECT_TRUE(contains(saved, "<!DOCTYPE p_database")) << saved;
    EXPECT_TRUE(contains(saved, "Bert")) << saved;
    EXPECT_TRUE(contains(saved, "Anna")) << saved;
}

TEST(Program, GetAndPostReachTheAdvisorWithTheirQuery) {
    TempInstallation inst;
    installFixture(inst);
    ProgramRun run(inst, "first");
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();

    std::string reply = get(run, "/htm?_page=echo&_srch=Anna");
    EXPECT_TRUE(contains(reply, "HTTP/1.1 200 OK\r\nContent-type: text/html")) << reply;
    EXPECT_EQ(field(reply, "srch"), "Anna");
    EXPECT_EQ(field(post(run, "/htm", "_page=echo&_srch=Bert"), "srch"), "Bert");
    // Without "_page" the default page of the settings is shown.
    EXPECT_EQ(field(get(run, "/htm?_srch=Cyril"), "srch"), "Cyril");
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(Program, SigtermSavesTheDatabaseAndARestartShowsTheSameChildren) {
    TempInstallation inst;
    installFixture(inst);
    {
        ProgramRun run(inst, "first");
        int port = run.waitForPort();
        ASSERT_GT(port, 0) << run.errors();
        addChild(run, "Bert", "M");
        addChild(run, "Anna", "F");
        EXPECT_EQ(run.terminate(), 0) << run.errors();
    }
    EXPECT_TRUE(fs::exists(inst.dir("docs") + "/j2002probands.dat"));
    ProgramRun again(inst, "again");
    int port = again.waitForPort();
    ASSERT_GT(port, 0) << again.errors();
    std::string page = get(again, "/htm?_page=echo");
    EXPECT_EQ(field(page, "count"), "2");
    size_t anna = page.find("name=[Anna]");
    size_t bert = page.find("name=[Bert]");
    EXPECT_NE(anna, std::string::npos) << page;
    EXPECT_NE(bert, std::string::npos) << page;
    EXPECT_LT(anna, bert);
    EXPECT_EQ(again.terminate(), 0) << again.errors();
}

// The parents' copy (another settings key, so another single-instance
// channel) finds the same database as the installed program. The second
// program shows it read only and accepts no change; every change the first
// acknowledged is in the file after both have ended.
TEST(Program, ASecondProgramOnTheSameDatabaseIsReadOnlyAndLosesNothingOfTheFirst) {
    TempInstallation inst;
    installFixture(inst);
    installParentsCopy(inst);
    std::string database = inst.dir("docs") + "/j2002probands.dat";
    ProgramRun first(inst, "first");
    ASSERT_GT(first.waitForPort(), 0) << first.errors();
    addChild(first, "Anna", "F");

    ProgramRun second(inst, "second", {}, inst.file("parents"));
    ASSERT_GT(second.waitForPort(), 0) << second.errors();
    std::string page = get(second, "/htm?_page=echo");
    EXPECT_EQ(field(page, "readonly"), database) << page;
    EXPECT_EQ(field(page, "count"), "1") << page;
    std::string reply =
        post(second, "/htm", "_cmd=new&_order=" + field(page, "order") + "&_p_sex=F&_p_name=Eva&_page=echo");
    EXPECT_EQ(field(reply, "count"), "1") << reply;
    EXPECT_EQ(field(get(first, "/htm?_page=echo"), "readonly"), "");
    addChild(first, "Bert", "M");
    EXPECT_EQ(second.terminate(), 0) << second.errors();
    EXPECT_TRUE(contains(second.errors(), "otev\xC5\x99" "en\xC3\xBD jin\xC3\xBD program")) << second.errors();
    EXPECT_EQ(first.terminate(), 0) << first.errors();

    ProgramRun again(inst, "again");
    ASSERT_GT(again.waitForPort(), 0) << again.errors();
    page = get(again, "/htm?_page=echo");
    EXPECT_EQ(field(page, "count"), "2") << page;
    EXPECT_TRUE(contains(page, "name=[Anna]") && contains(page, "name=[Bert]")) << page;
    EXPECT_EQ(field(page, "readonly"), "") << page;
    EXPECT_EQ(again.terminate(), 0) << again.errors();
}

// A lock file removed while the program runs (a clean-up tool, a sync
// client) lets the next program in as the writer: from then on the first
// accepts no change and saves nothing, and at its end it leaves the new
// writer's lock file, so that a third program finds it. Every change that
// one of them acknowledged is in the file after all have ended.
TEST(Program, ARemovedLockFileNeverGivesTwoWriters) {
    TempInstallation inst;
    installFixture(inst);
    installParentsCopy(inst);
    std::string database = inst.dir("docs") + "/j2002probands.dat";
    ProgramRun first(inst, "first");
    ASSERT_GT(first.waitForPort(), 0) << first.errors();
    addChild(first, "Anna", "F");
    ASSERT_TRUE(fs::remove(database + ".lock"));

    ProgramRun second(inst, "second", {}, inst.file("parents"));
    ASSERT_GT(second.waitForPort(), 0) << second.errors();
    EXPECT_EQ(field(get(second, "/htm?_page=echo"), "readonly"), "");
    std::string refused = postNewChild(first, "Bert", "M");
    EXPECT_EQ(field(refused, "readonly"), database) << refused;
    EXPECT_EQ(field(refused, "count"), "1") << refused;
    addChild(second, "Cyril", "M");
    EXPECT_EQ(first.terminate(), 0) << first.errors();
    EXPECT_TRUE(contains(first.errors(),
                         "z\xC3\xA1mkov\xC3\xBD soubor datab\xC3\xA1ze d\xC4\x9Bt\xC3\xAD smaz\xC3\xA1n"))
        << first.errors();
    EXPECT_TRUE(fs::exists(database + ".lock"));

    ProgramRun third(inst, "third");
    ASSERT_GT(third.waitForPort(), 0) << third.errors();
    EXPECT_EQ(field(get(third, "/htm?_page=echo"), "readonly"), database);
    EXPECT_EQ(third.terminate(), 0) << third.errors();
    addChild(second, "Dana", "F");
    EXPECT_EQ(second.terminate(), 0) << second.errors();

    ProgramRun again(inst, "again");
    ASSERT_GT(again.waitForPort(), 0) << again.errors();
    std::string page = get(again, "/htm?_page=echo");
    EXPECT_EQ(field(page, "count"), "3") << page;
    for (const char* name : {"Anna", "Cyril", "Dana"})
        EXPECT_TRUE(contains(page, std::string("name=[") + name + "]")) << page;
    EXPECT_EQ(again.terminate(), 0) << again.errors();
}

// A FIFO at the lock file's name neither holds up the start nor passes for
// another program: the program serves the database read only and says what
// stands in the way.
TEST(Program, AFifoAtTheLockFilesNameIsNamedAtStartAndNothingIsAccepted) {
    TempInstallation inst;
    installFixture(inst);
    std::string database = inst.dir("docs") + "/j2002probands.dat";
    ASSERT_EQ(::mkfifo((database + ".lock").c_str(), 0600), 0);
    ProgramRun run(inst, "first");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    EXPECT_TRUE(contains(run.errors(),
                         "n\xC4\x9B"
                         "co jin\xC3\xA9ho ne\xC5\xBE oby\xC4\x8D"
                         "ejn\xC3\xBD soubor"))
        << run.errors();
    EXPECT_FALSE(contains(run.errors(), "jin\xC3\xBD program;")) << run.errors();
    std::string refused = postNewChild(run, "Anna", "F");
    EXPECT_EQ(field(refused, "readonly"), database) << refused;
    EXPECT_EQ(field(refused, "count"), "0") << refused;
    EXPECT_EQ(run.terminate(), 0) << run.errors();
    EXPECT_FALSE(fs::exists(database));
}

TEST(Program, ProbandFileOfASecondStartIsShownThroughTheTempPage) {
    TempInstallation inst;
    installFixture(inst);
    writeWholeFile(inst.file("cyril.xml"),
                   "<p_record><p_name>Cyril</p_name><p_comment>z disku</p_comment>"
                   "<proband><info sex=\"male\" dob=\"1.2.2020\"/><data/></proband></p_record>");
    ProgramRun first(inst, "first");
    int port = first.waitForPort();
    ASSERT_GT(port, 0) << first.errors();

    ProgramRun second(inst, "second", {"cyril.xml"});
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    std::string url = first.waitForLine(1);
    std::string prefix = first.base() + "/temp?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    EXPECT_TRUE(contains(url, "Cyril")) << url;
    EXPECT_TRUE(contains(get(first, url.substr(prefix.size() - 6)), "temp-page"));
    EXPECT_EQ(first.terminate(), 0) << first.errors();
}

// A child's file is read in the encoding it declares: the page of a UTF-8
// file shows the child's Czech name (it showed "Ĺ ĹĄastnĂˇ RĹŻĹľena"); a file
// in an encoding that cannot be read gets the error page, and the run's
// report says why.
TEST(Program, ChildFileIsShownInTheEncodingItDeclaresOrRefusedWithTheReason) {
    TempInstallation inst;
    installBundled(inst);
    const std::string child =
        "<p_record><p_name>\xC5\xA0\xC5\xA5" "astn\xC3\xA1 R\xC5\xAF\xC5\xBE" "ena</p_name><p_comment/>"
        "<proband><info sex=\"female\" dob=\"1.2.2020\"/><data/></proband></p_record>\n";
    writeWholeFile(inst.file("utf8.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + child);
    writeWholeFile(inst.file("ebcdic.xml"), "<?xml version=\"1.0\" encoding=\"EBCDIC-CZ\"?>\n" + child);
    ProgramRun first(inst, "first");
    ASSERT_GT(first.waitForPort(), 0) << first.errors();

    ProgramRun second(inst, "second", {"utf8.xml"});
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    std::string url = first.waitForLine(1);
    ASSERT_EQ(url.rfind(first.base() + "/temp?", 0), 0u) << url;
    std::string page = get(first, url.substr(first.base().size()));
    EXPECT_TRUE(contains(page, "D\xEDt\xEC ze souboru: \x8A\x9D" "astn\xE1 R\xF9\x9E" "ena")) << page;

    ProgramRun third(inst, "third", {"ebcdic.xml"});
    EXPECT_EQ(third.waitForExit(), 0) << third.errors();
    url = first.waitForLine(2);
    ASSERT_EQ(url.rfind(first.base() + "/temp?", 0), 0u) << url;
    EXPECT_NE(url.find("_page=temperr&"), std::string::npos) << url;
    page = get(first, url.substr(first.base().size()));
    EXPECT_TRUE(contains(page, "Soubor nelze otev\xF8\xEDt")) << page;
    EXPECT_TRUE(contains(page, "Soubor: <code>" + inst.file("ebcdic.xml") + "</code>")) << page;
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_TRUE(contains(first.errors(), "XML Error (encoding \"EBCDIC-CZ\" cannot be read (files in UTF-8, "
                                         "Windows-1250 or ISO-8859-2 can)).")) << first.errors();
}

// The bundled pages show the file of a second start as they show a child
// of the database, graphs and auxogram included, and its link adds it to the
// database over the server as a browser follows it.
TEST(Program, BundledFileOfASecondStartIsEvaluatedAndAddedToTheDatabase) {
    TempInstallation inst;
    installBundled(inst);
    writeWholeFile(inst.file("eva.xml"),
                   "<p_record><p_name>Eva</p_name><p_comment>z disku</p_comment><proband>"
                   "<info sex=\"female\" dob=\"12.5.2021\"/><data><val var=\"MOTHER_HEIGHT\">160</val>"
                   "<record date=\"14.5.2022\"><val var=\"HEIGHT\">72.5</val><val var=\"WEIGHT\">8.1</val>"
                   "<val var=\"HEAD_CIRC\">44</val></record>"
                   "<record date=\"15.5.2023\"><val var=\"HEIGHT\">80.5</val><val var=\"WEIGHT\">9.6</val></record>"
                   "</data></proband></p_record>");
    ProgramRun first(inst, "first");
    ASSERT_GT(first.waitForPort(), 0) << first.errors();
    ProgramRun second(inst, "second", {"eva.xml"});
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    std::string url = first.waitForLine(1);
    ASSERT_EQ(url.rfind(first.base() + "/temp?", 0), 0u) << url;
    std::string page = get(first, url.substr(first.base().size()));
    EXPECT_TRUE(contains(page, "<h1>D\xEDt\xEC ze souboru: Eva</h1>")) << page;
    EXPECT_TRUE(contains(page, "<h2>Hodnocen\xED r\xF9stu</h2>")) << page;
    expectPicturesServedAndDecoded(first, inst, page, 5, 880);

    const std::string add = linkOf(page, "/temp?_cmd=new&amp;");
    ASSERT_FALSE(add.empty()) << page;
    page = get(first, add);
    EXPECT_TRUE(contains(page, "<h1>Eva</h1>")) << page;
    EXPECT_TRUE(contains(page, "<td class=\"number\">80.5</td>")) << page;
    EXPECT_TRUE(contains(get(first, "/htm?_page=start"), ">Eva</a>"));
    EXPECT_EQ(first.terminate(), 0) << first.errors();
}

TEST(Program, BundledInstallationServesItsStartPageAndStyleSheet) {
    TempInstallation inst;
    installBundled(inst);
    ProgramRun run(inst, "first");
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();
    EXPECT_EQ(run.waitForLine(0), run.base() + "/htm?_page=start&_session=" + run.key());

    std::string start = get(run, "/htm?_page=start");
    EXPECT_TRUE(contains(start, "HTTP/1.1 200 OK")) << start;
    EXPECT_TRUE(contains(start, "<h1>D\xECti</h1>")) << start;
    EXPECT_TRUE(contains(start, "/_pg/pelam.css")) << start;
    std::string css = get(run, "/_pg/pelam.css");
    EXPECT_TRUE(contains(css, "HTTP/1.1 200")) << css;
    EXPECT_TRUE(contains(css, "text/css")) << css;
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

namespace {

// An attribute's value within a tag; empty when absent.
std::string attribute(const std::string& tag, const std::string& name) {
    size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return {};
    at += name.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
}

// The query of each form of the bundled pages with every field at its
// longest: each character of a text field as a browser sends one that the
// page's code page lacks (a character reference, percent-encoded), a field
// named by a variable once for every variable there may be. The command is
// left out, so that the request only shows the start page.
std::vector<std::string> longestFormQueries(std::vector<std::string>& unbounded) {
    const std::string character = "%26%2365535%3B";
    const int variables = 40;  // more than the knowledge base holds
    std::vector<std::string> queries;
    for (const auto& entry : fs::recursive_directory_iterator(contentDir() + "/pages")) {
        if (entry.path().extension() != ".htm") continue;
        std::string text = readWholeFile(entry.path().string());
        for (size_t form = text.find("<form"); form != std::string::npos; form = text.find("<form", form + 1)) {
            size_t end = text.find("</form>", form);
            std::string query = "_page=start";
            std::set<std::string> named;  // a field in two branches of a template counts once
            for (size_t at = text.find("<", form); at < end; at = text.find("<", at + 1)) {
                std::string tag = text.substr(at, text.find('>', at) - at);
                if (tag.rfind("<input", 0) != 0 && tag.rfind("<select", 0) != 0) continue;
                std::string name = attribute(tag, "name");
                if (name.empty() || name == "_page" || name == "_cmd" || !named.insert(name).second) continue;
                std::string type = attribute(tag, "type");
                std::string value(20, '9');
                if (type == "text") {
                    std::string longest = attribute(tag, "maxlength");
                    if (longest.empty()) unbounded.push_back(entry.path().filename().string() + " " + name);
                    value.clear();
                    for (int i = 0; i < std::atoi(longest.c_str()); ++i) value += character;
                }
                bool perVariable = name.find('$') != std::string::npos;
                for (int i = 0; i < (perVariable ? variables : 1); ++i)
                    query += "&" + (perVariable ? "V" + std::to_string(i) + std::string(18, 'x') : name) + "=" + value;
            }
            queries.push_back(query);
        }
    }
    return queries;
}

// A browser's request for the query, with a Referer as long as itself.
std::string browserRequest(const ProgramRun& run, const std::string& query) {
    std::string base = run.base();
    return "GET /htm?" + query + " HTTP/1.1\r\nHost: " + base.substr(7) +
           "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) "
           "Version/17.0 Safari/605.1.15\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,"
           "*/*;q=0.8\r\nAccept-Language: cs-CZ,cs;q=0.9\r\nAccept-Encoding: gzip, deflate\r\nReferer: " +
           base + "/htm?" + query + "\r\nCookie: pelam_session=" + run.key() +
           "\r\nUpgrade-Insecure-Requests: 1\r\nConnection: close\r\n\r\n";
}

}  // namespace

TEST(Program, EveryFormAtItsLongestIsServedAndALongerRequestKeepsNothing) {
    TempInstallation inst;
    installBundled(inst);
    ProgramRun run(inst, "first");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    std::vector<std::string> unbounded;
    std::vector<std::string> queries = longestFormQueries(unbounded);
    EXPECT_GE(queries.size(), 5u);
    EXPECT_EQ(unbounded, std::vector<std::string>{}) << "a text field without a longest length";
    for (const std::string& query : queries) {
        std::string request = browserRequest(run, query);
        SCOPED_TRACE(request.size());
        EXPECT_LE(request.size(), Pelam_ServerConnection::kRequestLimit);
        EXPECT_TRUE(contains(fetch(run, request), "HTTP/1.1 200 OK"));
    }
    // A new child whose comment is longer than any form allows: refused with
    // a page that says so, and the child is not added.
    std::string query = "_page=child&_cmd=new&_p_name=Zdenek&_p_sex=M&_p_dob=1.1.2020&_p_cmt=" +
                        std::string(Pelam_ServerConnection::kRequestLimit, 'a');
    std::string reply = fetch(run, browserRequest(run, query));
    EXPECT_EQ(reply.rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u) << reply.substr(0, 200);
    EXPECT_TRUE(contains(reply, "nebylo ulo\x9E" "eno nic"));
    EXPECT_FALSE(contains(get(run, "/htm?_page=start"), "Zdenek"));
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(Program, DamagedDatabaseIsNamedAtStartAndOnThePagesAndIsNotOverwrittenAtExit) {
    const struct {
        const char* id;
        std::string bytes;
        const char* binarySetting;
    } cases[] = {
        {"binary-not-a-database", "garbage, not a proband database", "proband-file-binary=1"},
        {"binary-truncated", std::string("\x51\x02\x05\x00\x00\x00\x50\x01", 8), "proband-file-binary=1"},
        {"xml-broken",
         "<?xml version='1.0' encoding=\"Windows-1250\"?>\n<p_database><p_record><p_name>Anna</p_name>",
         "proband-file-binary=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TempInstallation inst;
        std::vector<std::string> settings = baseSettings();
        settings.push_back(c.binarySetting);
        inst.writeSettings(settings);
        inst.copyKnowledgeBase();
        inst.copyPages();
        std::string database = inst.dir("docs") + "/j2002probands.dat";
        writeWholeFile(database, c.bytes);

        ProgramRun run(inst, "first");
        ASSERT_GT(run.waitForPort(), 0) << run.errors();
        std::string page = get(run, "/htm?_page=echo");
        EXPECT_EQ(field(page, "damaged"), database) << page;
        // A change is refused: nothing is accepted that could not be saved.
        std::string count = field(page, "count");
        std::string reply = post(run, "/htm",
                                 "_cmd=new&_order=" + field(page, "order") + "&_p_sex=F&_p_name=Eva&_page=echo");
        EXPECT_EQ(field(reply, "count"), count) << reply;
        EXPECT_EQ(run.terminate(), 0);
        EXPECT_EQ(readWholeFile(database), c.bytes);
        EXPECT_TRUE(contains(run.errors(), "did not load completely")) << run.errors();
        // Under the start-up report's title.
        EXPECT_TRUE(contains(run.errors(), "P\xC5\x99i spu\xC5\xA1t\xC4\x9Bn\xC3\xAD programu Velbrana 2005 "
                                           "do\xC5\xA1lo k n\xC3\xA1sleduj\xC3\xAD"
                                           "c\xC3\xADmu:\n"))
            << run.errors();
        // Standard error says it in the user's words, with the file, as the pages do.
        EXPECT_TRUE(contains(run.errors(), "Soubor datab\xC3\xA1ze d\xC4\x9Bt\xC3\xAD se nepoda\xC5\x99ilo "
                                           "na\xC4\x8D\xC3\xADst cel\xC3\xBD"))
            << run.errors();
        EXPECT_TRUE(contains(run.errors(), database)) << run.errors();
        EXPECT_TRUE(contains(run.errors(), "Zm\xC4\x9Bny nelze ulo\xC5\xBEit")) << run.errors();
    }
}

TEST(Program, ALinkOfAnEarlierRunOpensNoChild) {
    TempInstallation inst;
    installFixture(inst);
    std::string earlier;
    {
        ProgramRun run(inst, "first");
        ASSERT_GT(run.waitForPort(), 0) << run.errors();
        addChild(run, "Anna", "F");
        earlier = field(get(run, "/htm?_page=echo"), "id");
        ASSERT_FALSE(earlier.empty());
        EXPECT_EQ(field(get(run, "/htm?_page=echo&_p_id=" + earlier), "selected"), "Anna");
        EXPECT_EQ(run.terminate(), 0) << run.errors();
    }
    ProgramRun again(inst, "again");
    ASSERT_GT(again.waitForPort(), 0) << again.errors();
    std::string page = get(again, "/htm?_page=echo&_p_id=" + earlier);
    EXPECT_EQ(field(page, "gone"), "yes") << page;
    EXPECT_EQ(field(page, "selected"), "") << page;
    EXPECT_NE(field(page, "id"), earlier) << "each run its own ids";
    EXPECT_EQ(again.terminate(), 0) << again.errors();
}

TEST(Program, PicturesOfKnowledgeTextsAreServedUnderTheTemporaryRoute) {
    // The texts of the block fixture (two graphs and two auxograms among
    // them) for a child handed over in the address.
    TempInstallation inst;
    inst.writeSettings(baseSettings());
    fs::copy_file(testDataPath("pages/blocks_kb.xml"), inst.file("advisor.xml"));
    inst.copyPages();
    ProgramRun run(inst, "first");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    std::string page = get(run, "/temp?_page=texts&_p_name=A&_p_sex=M&_p_dob=1.1.2000"
                                "&_DATE=1.3.2001&HEIGHT=61&WEIGHT=10&_DATE=1.3.2002&HEIGHT=66"
                                "&_DATE=1.3.2003&HEIGHT=77&WEIGHT=13");
    ASSERT_TRUE(contains(page, "HTTP/1.1 200 OK")) << page;
    expectPicturesServedAndDecoded(run, inst, page, 4, 512);
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(Program, BundledChildPageLinksGrowthGraphsAndAuxogramThatDecode) {
    TempInstallation inst;
    installBundled(inst);
    ProgramRun run(inst, "first");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    // The order that a page carries for its form, as the browser sends it back.
    auto order = [](const std::string& page) {
        size_t at = page.find("name=\"_order\" value=\"");
        return at == std::string::npos ? std::string() : page.substr(at + 21, page.find('"', at + 21) - at - 21);
    };
    // A girl measured at half a year, 2 and 5.5 years, with both parents' heights.
    std::string page = get(run, "/htm?_page=new");
    page = get(run, "/htm?_page=child&_cmd=new&_order=" + order(page) +
                        "&_p_name=Eva&_p_sex=F&_p_dob=1.1.2019&MOTHER_HEIGHT=165&FATHER_HEIGHT=181"
                        "&_m_date=1.7.2019&HEIGHT=65.5&WEIGHT=7.2&HEAD_CIRC=42");
    ASSERT_TRUE(contains(page, "<h1>Eva</h1>")) << page;
    size_t idAt = page.find("name=\"_p_id\" value=\"");
    ASSERT_NE(idAt, std::string::npos) << page;
    std::string id = page.substr(idAt + 20, page.find('"', idAt + 20) - idAt - 20);
    page = get(run, "/htm?_page=child&_cmd=new&_p_id=" + id + "&_order=" + order(page) +
                        "&_m_date=1.1.2021&HEIGHT=85&WEIGHT=11.5&HEAD_CIRC=47");
    page = get(run, "/htm?_page=child&_cmd=new&_p_id=" + id + "&_order=" + order(page) +
                        "&_m_date=1.7.2024&HEIGHT=114&WEIGHT=20");
    page = get(run, "/htm?_page=child&_p_id=" + id);
    ASSERT_TRUE(contains(page, "HTTP/1.1 200 OK")) << page;
    // Height, weight, BMI and head circumference graphs and the auxogram.
    expectPicturesServedAndDecoded(run, inst, page, 5, 880);  // the bundled graph width
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}
