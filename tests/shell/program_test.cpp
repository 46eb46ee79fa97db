// Process-level tests of the main program: the real executable started on
// port 0 in a temporary installation, reached over loopback by a plain client,
// stopped by signals; start-up failures, single instance, orderly shutdown.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "program_process.h"
#include "test_client.h"

namespace {

std::vector<std::string> baseSettings() {
    return {"log-level=3",
            "port-number=0",
            "page-default=start",
            "page-directory=pages",
            "knowledge-file-name=advisor.xml",
            "registry-key=j2002test"};
}

std::string get(int port, const std::string& path) {
    TestClient client(port);
    if (!client.connected() || !client.send(getRequest(path, port))) return std::string();
    return client.readAll();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A listening socket on a free loopback port, held for the test's life.
class TakenPort {
public:
    TakenPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    TakenPort taken;
    struct Case {
        const char* id;
        bool settingsFile;
        std::vector<std::string> extraSettings;
        bool damagedKnowledgeBase;
        std::vector<std::string> messages;
    };
    const std::string portTaken = "port-number=" + std::to_string(taken.port());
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
        {"port-taken",
         true,
         {portTaken},
         false,
         {"<critical>Can not create socket (Can not bind socket (WinSock error #10048).)."}},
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
        EXPECT_EQ(run.waitForLine(0), "http://127.0.0.1:" + std::to_string(port) + "/htm?_page=start");
        EXPECT_TRUE(contains(run.errors(), "Socket at port " + std::to_string(port) + " created OK."));
        // The private temporary folder of this run exists while it runs.
        EXPECT_FALSE(fs::is_empty(inst.dir("tmp")));

        std::string reply = get(port, "/_pg/look.css");
        EXPECT_TRUE(contains(reply, "HTTP/1.1 200")) << reply;
        EXPECT_TRUE(contains(reply, "body { color: red }"));

        ASSERT_TRUE(run.running());
        std::optional<int> code = run.stopWith(signal);
        EXPECT_EQ(code, 0) << run.errors();
        EXPECT_TRUE(fs::is_empty(inst.dir("tmp"))) << "the private temporary folder is left behind";
        EXPECT_TRUE(fs::is_empty(inst.dir("run"))) << "the instance socket is left behind";
        EXPECT_EQ(get(port, "/_pg/look.css"), "");
    }
}

TEST(Program, SecondStartHandsItsArgumentToTheFirstAndEnds) {
    TempInstallation inst;
    inst.writeSettings(baseSettings());
    inst.copyKnowledgeBase();
    ProgramRun first(inst, "first");
    int port = first.waitForPort();
    ASSERT_GT(port, 0) << first.errors();

    // A relative argument reaches the first instance as an absolute path; a
    // file that cannot be read shows the error page.
    ProgramRun second(inst, "second", {"missing-child.xml"});
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    EXPECT_EQ(second.output(), "");
    EXPECT_EQ(first.waitForLine(1), "http://127.0.0.1:" + std::to_string(port) + "/temp?_page=temperr");
    EXPECT_TRUE(first.running());
    EXPECT_EQ(first.terminate(), 0);
}

TEST(Program, DamagedDatabaseFileIsNotOverwrittenAtExit) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"binary-not-a-database", std::string("garbage, not a proband database")},
        {"binary-truncated", std::string("\x51\x02\x05\x00\x00\x00\x50\x01", 8)},
    };
    for (const auto& [id, bytes] : cases) {
        SCOPED_TRACE(id);
        TempInstallation inst;
        inst.writeSettings(baseSettings());
        inst.copyKnowledgeBase();
        std::string database = inst.dir("docs") + "/j2002probands.dat";
        writeWholeFile(database, bytes);

        ProgramRun run(inst, "first");
        int port = run.waitForPort();
        ASSERT_GT(port, 0) << run.errors();
        EXPECT_EQ(run.terminate(), 0);
        EXPECT_EQ(readWholeFile(database), bytes);
        EXPECT_TRUE(contains(run.errors(), "did not load completely")) << run.errors();
    }
}
