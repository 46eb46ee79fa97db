// Test support for the process-level tests of the main program: a temporary
// installation (a copy of the program, its settings file, the knowledge base,
// page templates, private settings-store, documents, runtime and temporary
// folders) and a running program in it whose output goes to files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "r_testtemp.h"
#include "test_client.h"
#include "r_testdata.h"

extern char** environ;

namespace fs = std::filesystem;

// Paths set by the build.
inline std::string programFile() { return PELAM_PROGRAM; }
inline std::string contentDir() { return PELAM_CONTENT; }

class TempInstallation {
public:
    TempInstallation() {
        for (const char* sub : {"etc", "docs", "run", "tmp", "pages"}) fs::create_directory(dir(sub));
        fs::copy_file(programFile(), file("pelam2002"));
        fs::permissions(file("pelam2002"), fs::perms::owner_all);
    }

    std::string dir(const std::string& sub) const { return temp_.file(sub); }
    std::string file(const std::string& name) const { return temp_.file(name); }
    const std::string& root() const { return temp_.path(); }

    // The settings file: the given lines (without line ends).
    void writeSettings(const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        writeWholeFile(file("pelam2002.ini"), text);
    }
    // The bundled knowledge base (XML) as "advisor.xml" beside the program.
    void copyKnowledgeBase() const { fs::copy_file(contentDir() + "/advisor.xml", file("advisor.xml")); }
    // The page templates of the fixture (tests/data/shell/pages).
    void copyPages() const {
        fs::copy(testDataPath("shell/pages"), dir("pages"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // The program opens its window on the test's display; without this it
    // runs headless even where a display exists.
    void keepDisplay() { keepDisplay_ = true; }

    // The environment of the program: the private folders of this installation.
    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const char* name :
                 {"PELAM_MACHINE_SETTINGS_DIR=", "PELAM_DOCUMENTS_DIR=", "XDG_RUNTIME_DIR=", "TMPDIR="})
                replaced = replaced || entry.rfind(name, 0) == 0;
            for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY="})
                replaced = replaced || (!keepDisplay_ && entry.rfind(name, 0) == 0);
            if (!replaced) env.push_back(entry);
        }
        env.push_back("PELAM_MACHINE_SETTINGS_DIR=" + dir("etc"));
        env.push_back("PELAM_DOCUMENTS_DIR=" + dir("docs"));
        env.push_back("XDG_RUNTIME_DIR=" + dir("run"));
        env.push_back("TMPDIR=" + dir("tmp"));
        return env;
    }

private:
    R_TestTempDir temp_;
    bool keepDisplay_ = false;
};

// One run of the program in an installation (or of the program file given,
// in the installation's environment); standard output and error go to files
// named after the run. The destructor kills a program still running.
class ProgramRun {
public:
    ProgramRun(const TempInstallation& inst, const std::string& name,
               const std::vector<std::string>& args = {}, const std::string& program = std::string())
        : out_(inst.file(name + ".out")), err_(inst.file(name + ".err")) {
        std::vector<std::string> argStrings{program.empty() ? inst.file("pelam2002") : program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<std::string> env = inst.environment();
        std::vector<char*> argv, envp;
        for (std::string& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, inst.root().c_str());
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    bool running() const { return pid_ > 0 && !status_; }
    std::string output() const { return readWholeFile(out_); }
    std::string errors() const { return readWholeFile(err_); }

    // The exit code once the program has ended by itself, within the time;
    // nullopt when it still runs or ended by a signal.
    std::optional<int> waitForExit(std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (running()) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                status_ = status;
                break;
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

    // The n-th line (from 0) of standard output once it is complete; empty
    // when the program ends or the time passes first.
    std::string waitForLine(size_t n, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::string out = output();
            size_t start = 0;
            for (size_t i = 0;; ++i) {
                size_t eol = out.find('\n', start);
                if (eol == std::string::npos) break;
                if (i == n) return out.substr(start, eol - start);
                start = eol + 1;
            }
            if (!running() || std::chrono::steady_clock::now() > end) return std::string();
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // True once the file exists (the program made it); false when the
    // program ends or the time passes first.
    bool waitForFile(const std::string& path, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!fs::exists(path)) {
            if (!running() || std::chrono::steady_clock::now() > end) return false;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The port of the first address line, which the program prints once it
    // serves (http://127.x.y.z:port/...); 0 when none came. The address and
    // the session key of that line are kept for host() and key().
    int waitForPort() {
        std::string line = waitForLine(0);
        const std::string prefix = "http://127.";
        size_t colon = line.find(':', prefix.size());
        if (line.rfind(prefix, 0) != 0 || colon == std::string::npos) return 0;
        host_ = line.substr(7, colon - 7);
        size_t key = line.find("_session=");
        if (key != std::string::npos) key_ = line.substr(key + 9, line.find('&', key) - key - 9);
        port_ = std::atoi(line.c_str() + colon + 1);
        return port_;
    }
    // The port, address and session key found by waitForPort().
    int port() const { return port_; }
    const std::string& host() const { return host_; }
    const std::string& key() const { return key_; }
    // "http://<host>:<port>"
    std::string base() const { return "http://" + host_ + ":" + std::to_string(port_); }

    // The signal (SIGTERM by default) and the exit code of the orderly end.
    std::optional<int> stopWith(int signal) {
        if (running()) ::kill(pid_, signal);
        return waitForExit();
    }
    std::optional<int> terminate() { return stopWith(SIGTERM); }

private:
    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    int port_ = 0;
    std::string host_;
    std::string key_;
};

// The settings of the test installations: port 0, the page fixture, the
// knowledge base as XML and a settings key of the tests.
inline std::vector<std::string> baseSettings() {
    return {"log-level=3",
            "port-number=0",
            "page-default=echo",
            "page-directory=pages",
            "knowledge-file-name=advisor.xml",
            "registry-key=j2002test"};
}

// The settings above, the bundled knowledge base and the page fixture.
inline void installFixture(const TempInstallation& inst) {
    inst.writeSettings(baseSettings());
    inst.copyKnowledgeBase();
    inst.copyPages();
}

// A request to a running program with its session cookie.
inline std::string fetch(const ProgramRun& run, const std::string& request) {
    TestClient client(run.port(), nullptr, 10, run.host().c_str());
    if (!client.connected() || !client.send(request)) return std::string();
    return client.readAll();
}

inline std::string get(const ProgramRun& run, const std::string& path) {
    return fetch(run, getRequest(path, run.port(), run.key(), run.host()));
}
