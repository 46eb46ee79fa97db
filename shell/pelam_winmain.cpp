// The program entry (see pelam_winmain.h). Without a window, the accept loop
// of the local server takes the place of the message loop, and "navigating"
// means printing the address to open on standard output, one line each.
#include "pelam_winmain.h"

#include <signal.h>

#include <csignal>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "pelam_application.h"
#include "pelam_guard.h"
#include "pelam_strings.h"
#include "r_a_setupfile.h"
#include "r_instancechannel.h"
#include "r_platformpaths.h"

namespace {

std::atomic<Pelam_Application*> g_application{nullptr};
std::atomic<R_InstanceChannel*> g_channel{nullptr};

void onStopSignal(int) {
    if (Pelam_Application* app = g_application.load()) app->Stop();
    if (R_InstanceChannel* channel = g_channel.load()) channel->stop();
}

void setStopHandler(void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void navigate(const std::string& url) {
    std::fputs(url.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A second start's argument, shown as the window would: the file's page, or
// the start page again in place of raising a window. The answer for the
// second start: where the program runs when it gave no file; nothing when
// showing failed, so that the second start says the file was not taken.
std::optional<std::string> showSecondStart(Pelam_Application& app, const std::string& file) {
    std::string page;
    bool shown = pelam_guard::run(&app.GetLog(), "a second start", [&] {
        std::lock_guard<std::mutex> guard(app.GetRequestLock());
        page = file.empty() ? app.NavigateToPage() : app.OpenCommandLinePage(file);
        navigate(page);
    });
    if (!shown) return std::nullopt;
    return file.empty() ? page : std::string();
}

}  // namespace

Pelam_CommandLine Pelam_CommandLine::parse(int argc, char** argv) {
    Pelam_CommandLine line;
    int next = 1;
    if (next < argc && std::strcmp(argv[next], "--headless") == 0) {
        line.headless = true;
        ++next;
    }
    if (next < argc) line.argument = std::string(argv[next]).substr(0, kMaxArgument);
    return line;
}

std::string Pelam_RegistryKey() {
    std::string dir, name;
    getModulePath(dir, name);
    R_A_SetupFile settings(Pelam_Application::settingsFileFor(dir, name));
    return settings.getString(R_A_SetupFile::findStringKey("registry-key"), "j2002");
}

int Pelam_HandOver(R_InstanceChannel& channel, const std::string& argument) {
    // Without a file the running program only comes to the front; a running
    // program without a window answers where it runs, and this start says so.
    std::string running;
    if (channel.handOver(argument, &running)) {
        if (argument.empty() && !running.empty()) navigate(running);
        return 0;
    }
    std::fprintf(stderr, "pelam2002: the running instance did not take the argument.\n");
    return 1;
}

int Pelam_WinMain(R_A_UiHost& host, const Pelam_CommandLine& line, R_InstanceChannel& channel) {
    const std::string& argument = line.argument;
    R_InstanceChannel::Role role = channel.role();

    Pelam_Application app(host);
    app.setInstanceLockHeld(role == R_InstanceChannel::Role::First);
    app.setRandomAddress(true);
    g_application = &app;
    g_channel = &channel;
    // A closed standard output (the address lines) must not end the program
    // before its shutdown has saved the database.
    std::signal(SIGPIPE, SIG_IGN);
    setStopHandler(onStopSignal);

    bool started = app.InitInstance() && app.InitWindow();
    if (!started) {
        setStopHandler(SIG_IGN);
        g_application = nullptr;
        g_channel = nullptr;
        app.GetLog().showErrors(host, false, pelam_strings::kCannotStart);
        return 1;
    }
    if (role == R_InstanceChannel::Role::Failed)
        app.GetLog().print(Pelam_Log::kWarning, "Can not open single instance channel (%s).",
                           std::strerror(channel.error()));

    // Completion of start-up: report what start-up noted, show the default
    // page, then the file of the command line.
    app.GetLog().showErrors(host, true, pelam_strings::kStartupReport);
    navigate(app.NavigateToPage());
    if (!argument.empty()) navigate(app.OpenCommandLinePage(R_InstanceChannel::absoluteArgument(argument)));

    std::thread instances;
    if (role == R_InstanceChannel::Role::First)
        instances = std::thread([&channel, &app] {
            pelam_guard::run(&app.GetLog(), "the instance channel", [&] {
                channel.serveAnswering([&app](const std::string& file) { return showSecondStart(app, file); });
            });
        });

    bool stopped = app.Serve();
    channel.stop();
    if (instances.joinable()) instances.join();
    // From here on the shutdown runs to its end: the database is being saved.
    setStopHandler(SIG_IGN);
    g_application = nullptr;
    g_channel = nullptr;
    if (!stopped)
        host.messageBox(pelam_strings::kSystemFailure, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok,
                        R_A_UiHost::Icon::Error, R_A_UiHost::Answer::Ok);
    app.ExitInstance();
    return stopped ? 0 : 1;
}
