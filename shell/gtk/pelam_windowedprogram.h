// Pelam_WindowedProgram: the running of the program with its window, from
// the window's creation to the end of its server. The server serves on a
// thread of its own; everything the window does runs on the GTK thread, and
// work from other threads (a second start's file, a failed server) is handed
// to it through the main loop.
// States: new -> started (start: window, server, completion of start-up) ->
// finished (finish: server stopped and joined). The window's end quits the
// GTK main loop when one runs.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "pelam_application.h"
#include "pelam_gtkuihost.h"
#include "pelam_mainwindow.h"

class Pelam_WindowedProgram {
public:
    // app: InitInstance has succeeded; app and host outlive this object.
    Pelam_WindowedProgram(Pelam_Application& app, Pelam_GtkUiHost& host);
    // finish(), then the window goes.
    ~Pelam_WindowedProgram();
    Pelam_WindowedProgram(const Pelam_WindowedProgram&) = delete;
    Pelam_WindowedProgram& operator=(const Pelam_WindowedProgram&) = delete;

    // Creates the window, opens the server (InitWindow) and serves on a
    // thread, shows the window and completes start-up; a file argument is
    // shown after the default page. False when InitWindow failed: the log's
    // problems have been shown and there is no window.
    bool start(const std::string& argument);
    // A second start's argument, from any thread: shown by the window.
    void handOver(const std::string& argument);
    // Stops the server and joins its thread; true unless the server failed.
    bool finish();

    Pelam_MainWindow* window() const { return window_.get(); }
    // True once the window has ended or the server failed.
    bool ended() const;

private:
    // What the main loop's callbacks reach; cleared when this object goes.
    struct Target {
        Pelam_WindowedProgram* program;
    };
    void serverEnded(bool ok);

    Pelam_Application& app_;
    Pelam_GtkUiHost& host_;
    std::unique_ptr<Pelam_MainWindow> window_;
    std::shared_ptr<Target> target_;
    std::thread server_;
    bool serverFailed_ = false;
    bool finished_ = false;
};
