// A whole installation from a copy of the build's medium into a temporary
// prefix, with HOME and the XDG folders pointed into the temporary folder:
// the installed program runs headless and serves its start page, then the
// uninstallation leaves nothing behind but the user's database (not even the
// updater's downloads).
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "pelam_installer.h"
#include "pelam_launcher.h"
#include "pelam_uninstaller.h"
#include "program_process.h"
#include "r_a_registry.h"
#include "r_a_setupini.h"
#include "r_binaryobjectlist.h"
#include "r_filekeystore.h"
#include "r_processrunner.h"
#include "r_scopedumask.h"
#include "r_setupfilelist.h"
#include "test_client.h"

namespace {

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
        names.insert(fs::relative(entry.path(), dir).string());
    return names;
}

const char* const kHandlerLine = "\napplication/x-pelam2002-proband=pelam2002-run.desktop;\n";

// What the desktop's query for the applications of a child's record file
// says (its output is kept in the file report), asked as this user or
// through the command starting it as another one.
std::string handlersOfRecords(const std::string& report, const std::string& asUser = std::string()) {
    R_ProcessRunner::runAndWait(
        {"/bin/sh", "-c", "$1 gio mime application/x-pelam2002-proband > \"$0\" 2>&1", report, asUser});
    return readWholeFile(report);
}

}  // namespace

TEST(Installation, FromTheMediumRunsTheProgramAndUninstallsToNothingButTheDatabase) {
    TempInstallation inst;
    R_TestEnv home("HOME", inst.dir("home"));
    R_TestEnv data("XDG_DATA_HOME", inst.dir("home") + "/.local/share");
    R_TestEnv config("XDG_CONFIG_HOME", inst.dir("home") + "/.config");
    R_TestEnv cache("XDG_CACHE_HOME", inst.dir("home") + "/.cache");
    fs::create_directories(inst.dir("home/Desktop"));
    fs::create_directories(inst.dir("home/.config"));
    writeWholeFile(inst.dir("home/.config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    fs::copy(PELAM_MEDIUM, inst.dir("medium"), fs::copy_options::recursive);
    // Files that the medium holds for its owner only are installed for all.
    fs::permissions(inst.dir("medium") + "/advisor.dat", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(inst.dir("medium") + "/pelam2002", fs::perms::owner_all);

    Pelam_SetupPlaces places = Pelam_SetupPlaces::ofThisMachine();
    places.programDir = inst.dir("medium") + "/";
    places.programFile = places.programDir + "setup";
    if (!fs::exists(places.programFile)) writeWholeFile(places.programFile, "setup");
    places.commonApplications = inst.dir("usr-apps") + "/";
    EXPECT_EQ(places.userApplications, inst.dir("home") + "/.local/share/applications/");
    EXPECT_EQ(places.desktop, inst.dir("home") + "/Desktop/");
    EXPECT_EQ(places.downloadCache, inst.dir("home") + "/.cache/pelam2002/");

    R_A_SetupIni ini;
    ASSERT_TRUE(ini.load(places.programDir + "setup.ini"));
    R_A_Registry store(std::make_unique<R_FileKeyStore>(inst.dir("etc"), "j2002"),
                       inst.dir("docs") + "/jov2002_nastaveni.ini");
    const std::string prefix = inst.dir("prefix/opt/pelam2002");
    Pelam_InstallChoice choice{prefix, true, false, std::string()};
    Pelam_SetupOutcome installed =
        Pelam_Installer::install(ini, places, choice, store, [](int, int, const std::string&) {});
    ASSERT_TRUE(installed.ok()) << installed.report("");
    EXPECT_EQ(store.getStringDefault("exe", ""), prefix + "/pelam2002");
    for (const auto& entry : fs::directory_iterator(places.userApplications)) {
        if (entry.path().extension() != ".desktop") continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(R_ProcessRunner::runAndWait({"desktop-file-validate", entry.path().string()}).succeeded());
    }
    EXPECT_EQ(namesIn(places.desktop), std::set<std::string>{"Velbrana 2005.desktop"});
    // Every entry carries the program's icon, a file of the installation.
    for (const std::string& entry : {places.userApplications + "Velbrana 2005.desktop",
                                     places.desktop + "Velbrana 2005.desktop",
                                     places.userApplications + "pelam2002-run.desktop",
                                     Pelam_Installer::uninstallEntryIn(places.userApplications)}) {
        EXPECT_NE(readWholeFile(entry).find("\nIcon=" + prefix + "/pelam2002.svg\n"), std::string::npos) << entry;
    }
    EXPECT_TRUE(fs::exists(prefix + "/pelam2002.svg"));
    // The menu entry stands in a category and gathers the program's windows.
    const std::string menuEntry = readWholeFile(places.userApplications + "Velbrana 2005.desktop");
    EXPECT_NE(menuEntry.find("\nCategories=Science;MedicalSoftware;\n"), std::string::npos) << menuEntry;
    EXPECT_NE(menuEntry.find("\nStartupWMClass=pelam2002\n"), std::string::npos) << menuEntry;
    // The desktop names the launcher's entry among the handlers of a
    // child's record file.
    EXPECT_NE(readWholeFile(places.userApplications + "mimeinfo.cache").find(kHandlerLine), std::string::npos);
    EXPECT_NE(handlersOfRecords(inst.dir("gio-mime")).find("pelam2002-run.desktop"), std::string::npos)
        << readWholeFile(inst.dir("gio-mime"));
    // An installation for all users starts for anyone: every file readable by
    // all, the programs executable by all.
    const std::set<std::string> programs = {"pelam2002", "update", "run", "setup"};
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        fs::perms mode = entry.status().permissions();
        EXPECT_NE(mode & fs::perms::others_read, fs::perms::none);
        if (programs.count(entry.path().filename().string())) {
            EXPECT_NE(mode & fs::perms::others_exec, fs::perms::none);
        }
    }

    {
        ProgramRun run(inst, "installed", {"--headless"}, prefix + "/pelam2002");
        ASSERT_GT(run.waitForPort(), 0) << run.errors();
        std::string reply = get(run, "/htm?_page=start");
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
        EXPECT_EQ(run.terminate(), 0) << run.errors();
    }
    // The user's database (an unchanged one is not saved by the program).
    writeWholeFile(inst.dir("docs") + "/j2002probands.dat", "the children");
    // A download of the updater.
    fs::create_directories(places.downloadCache);
    writeWholeFile(places.downloadCache + "0123456789abcdef-u3.txt", "description");

    R_SetupFileList list;
    ASSERT_TRUE(list.read(prefix + "/setup.ins"));
    Pelam_SetupOutcome removed = Pelam_Uninstaller::uninstall(prefix + "/", list, prefix + "/setup", places, store);
    EXPECT_TRUE(removed.ok()) << removed.report("");
    EXPECT_EQ(namesIn(inst.dir("prefix")), std::set<std::string>{"opt"});
    // Only the desktop's own cache stays, and it no longer names the launcher.
    for (const std::string& name : namesIn(places.userApplications)) EXPECT_EQ(name, "mimeinfo.cache");
    EXPECT_EQ(readWholeFile(places.userApplications + "mimeinfo.cache").find("pelam2002"), std::string::npos);
    EXPECT_EQ(handlersOfRecords(inst.dir("gio-mime")).find("pelam2002-run.desktop"), std::string::npos);
    EXPECT_TRUE(namesIn(places.desktop).empty());
    EXPECT_EQ(namesIn(inst.dir("docs")), std::set<std::string>{"j2002probands.dat"});
    EXPECT_TRUE(namesIn(inst.dir("home") + "/.cache").empty());
    EXPECT_EQ(store.getStringDefault("is-installed", ""), "0");
}

// What work gives, computed in a child process that runs as user uid and
// group gid; "(failed)" when the child could not become that user.
template <class Work>
std::string asUser(uid_t uid, gid_t gid, Work work) {
    int fds[2];
    if (::pipe(fds) != 0) return "(failed)";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(1);
        std::string result = work();
        ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(failed)";
    return result;
}

// An installation made by root under a private file creation mask, in a
// folder owned by root, starts for another user: "nobody" runs the installed
// program headless, with folders of its own, and gets the start page; its
// desktop offers the program for a child's record file.
TEST(Installation, OneMadeByRootStartsForAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "installing as one user and starting as another needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "this machine has no user \"nobody\"";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    TempInstallation inst;
    // The other user reaches the temporary folder, but writes only in its own.
    fs::permissions(inst.root(), fs::perms::others_exec, fs::perm_options::add);
    for (fs::path p = inst.root(); p != p.root_path(); p = p.parent_path())
        if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
            GTEST_SKIP() << p << " is closed to other users: they cannot reach the temporary folder";
    for (const char* sub : {"home", "docs", "run", "tmp"}) {
        fs::create_directories(inst.dir(sub));
        if (::chown(inst.dir(sub).c_str(), uid, gid) != 0)
            GTEST_SKIP() << "cannot give a folder to \"nobody\" here";
        fs::permissions(inst.dir(sub), fs::perms::owner_all);
    }
    R_TestEnv home("HOME", inst.dir("home"));
    R_TestEnv data("XDG_DATA_HOME", inst.dir("home") + "/.local/share");
    R_TestEnv config("XDG_CONFIG_HOME", inst.dir("home") + "/.config");
    R_TestEnv cache("XDG_CACHE_HOME", inst.dir("home") + "/.cache");
    R_TestEnv dataDirs("XDG_DATA_DIRS", inst.dir("share"));
    // What root makes is private to root from here on.
    R_ScopedUmask privateMask(077);
    fs::copy(PELAM_MEDIUM, inst.dir("medium"), fs::copy_options::recursive);

    Pelam_SetupPlaces places = Pelam_SetupPlaces::ofThisMachine();
    places.programDir = inst.dir("medium") + "/";
    places.programFile = places.programDir + "setup";
    places.commonApplications = inst.dir("share/applications") + "/";
    R_A_SetupIni ini;
    ASSERT_TRUE(ini.load(places.programDir + "setup.ini"));
    R_A_Registry store(std::make_unique<R_FileKeyStore>(inst.dir("etc"), "j2002"),
                       inst.dir("docs") + "/jov2002_nastaveni.ini");
    const std::string prefix = inst.dir("prefix/opt/pelam2002");
    Pelam_InstallChoice choice{prefix, false, true, std::string()};
    Pelam_SetupOutcome installed =
        Pelam_Installer::install(ini, places, choice, store, [](int, int, const std::string&) {});
    ASSERT_TRUE(installed.ok()) << installed.report("");

    const std::vector<std::string> asNobody = {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                               "--clear-groups", "--"};
    std::string asNobodyCommand = "/usr/bin/setpriv";
    for (const std::string& arg : asNobody) asNobodyCommand += " " + arg;
    EXPECT_NE(handlersOfRecords(inst.dir("gio-mime"), asNobodyCommand).find("pelam2002-run.desktop"),
              std::string::npos)
        << readWholeFile(inst.dir("gio-mime"));

    // The launcher behind the desktop's handler finds the installed program
    // for the other user too, who has no settings of their own.
    {
        R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", inst.dir("etc"));
        R_TestEnv documents("PELAM_DOCUMENTS_DIR", inst.dir("docs"));
        EXPECT_EQ(asUser(uid, gid, [] { return Pelam_Launcher::installedProgram(); }), prefix + "/pelam2002");
    }

    std::vector<std::string> args = asNobody;
    args.insert(args.end(), {prefix + "/pelam2002", "--headless"});
    ProgramRun run(inst, "other-user", args, "/usr/bin/setpriv");
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    std::string reply = get(run, "/htm?_page=start");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(Installation, TheBuildsMediumListsOnlyFilesItHoldsAndCarriesTheCloneListForParents) {
    const std::string medium = std::string(PELAM_MEDIUM) + "/";
    R_A_SetupIni ini;
    ASSERT_TRUE(ini.load(medium + "setup.ini"));
    EXPECT_NE(ini.get("eula", "").find("\r\n"), std::string::npos);
    R_SetupFileList list;
    std::vector<std::string> failures;
    Pelam_Installer::listFiles(ini, medium, "/i/", list, failures);
    EXPECT_TRUE(failures.empty());
    std::set<std::string> targets;
    for (int i = 0; i < list.getCount(); ++i) {
        targets.insert(list.getTarget(i));
        if (list.getSource(i) != R_SetupFileList::kDirectory) {
            EXPECT_TRUE(fs::exists(list.getSource(i))) << list.getSource(i);
        }
    }
    for (const char* name : {"pelam2002", "pelam2002.ini", "advisor.dat", "style.ini", "clone.bin", "update", "run",
                             "pages", "pages/start.htm"})
        EXPECT_EQ(targets.count(std::string("/i/") + name), 1u) << name;

    R_BinaryObjectList clone;
    ASSERT_TRUE(clone.readFile(medium + "clone.bin"));
    ASSERT_GT(clone.getCount(), 2);
    EXPECT_EQ(clone.getItemName(0).str(), "pelam2002-rodice.ini");
    const std::vector<unsigned char>& bytes = clone.getItem(0).getData();
    std::string settings(bytes.begin(), bytes.end());
    EXPECT_NE(settings.find("page-directory=.\r\n"), std::string::npos);
    for (int i = 0; i < clone.getCount(); ++i) {
        const std::string& name = clone.getItemName(i).str();
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name, "pelam2002-rodice");
    }
}
