// Pelam_WindowedProgram: the running of the program with its window, from
// the window's creation to the end of its server. The server and the
// single-instance channel serve on threads of their own; everything the
// window does runs on the GTK thread, and work from other threads (a second
// start's file, a failed server) is handed to it through the main loop.
// States: new -> started (start: window, server, completion of start-up) ->
// serving the channel (serveChannel) -> finished (finish: hand-overs refused,
// channel and server stopped and joined). The window's end quits the GTK
// main loop when one runs.
// A second start hears that its file was taken only once the window has
// asked its view for the file's page; a window that has ended, or a program
// past its main loop, refuses the file, and the second start says so.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pelam_application.h"
#include "pelam_gtkuihost.h"
#include "pelam_mainwindow.h"
#include "r_instancechannel.h"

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
    // After start: serves the channel (claimed First, outliving this object)
    // on a thread, each second start's argument handed over as below.
    void serveChannel(R_InstanceChannel& channel);
    // A second start's argument, from any thread but the GTK thread: the
    // window shows it (or only comes to the front when it is empty). Returns
    // once the window has taken it (true), or when it has ended or the
    // program finishes first (false).
    bool handOver(const std::string& argument);
    // Refuses hand-overs from now on (a waiting one too), stops the channel
    // and the server and joins their threads; true unless the server failed.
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
    R_InstanceChannel* channel_ = nullptr;
    std::thread instances_;
    std::mutex handOverMutex_;  // guards the answers of hand-overs and the flag
    std::condition_variable handOverAnswered_;
    bool handOversClosed_ = false;
    bool serverFailed_ = false;
    bool finished_ = false;
};
