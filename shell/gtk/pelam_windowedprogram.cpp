// The running of the program with its window (see pelam_windowedprogram.h).
#include "pelam_windowedprogram.h"

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "pelam_gtkhelpers.h"
#include "pelam_guard.h"
#include "pelam_strings.h"

namespace {

// Runs work on the GTK thread while the target still exists.
template <typename Target>
void postToGui(std::shared_ptr<Target> target, std::function<void(Target&)> work) {
    runOnGtkThread([target = std::move(target), work = std::move(work)] {
        if (target->program) work(*target);
    });
}

void quitMainLoop() {
    if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

Pelam_WindowedProgram::Pelam_WindowedProgram(Pelam_Application& app, Pelam_GtkUiHost& host)
    : app_(app), host_(host), target_(std::make_shared<Target>(Target{this})) {}

Pelam_WindowedProgram::~Pelam_WindowedProgram() {
    finish();
    target_->program = nullptr;
    window_.reset();
}

bool Pelam_WindowedProgram::start(const std::string& argument) {
    window_ = std::make_unique<Pelam_MainWindow>(app_, host_);
    window_->setOnEnded(quitMainLoop);
    if (!app_.InitWindow()) {
        window_.reset();
        app_.GetLog().showErrors(host_, false, pelam_strings::kCannotStart);
        return false;
    }
    window_->attachServer();
    server_ = std::thread([this, target = target_] {
        bool ok = false;
        pelam_guard::run(&app_.GetLog(), "the server", [&] { ok = app_.Serve(); });
        if (!ok) postToGui<Target>(target, [](Target& t) { t.program->serverEnded(false); });
    });
    window_->show();
    window_->CompleteStartup();
    if (!argument.empty() && !window_->ended()) window_->OpenCommandLinePage(argument);
    return true;
}

void Pelam_WindowedProgram::serveChannel(R_InstanceChannel& channel) {
    channel_ = &channel;
    instances_ = std::thread([this, &channel] {
        pelam_guard::run(&app_.GetLog(), "the instance channel", [&] {
            channel.serve([this](const std::string& argument) { return handOver(argument); });
        });
    });
}

bool Pelam_WindowedProgram::handOver(const std::string& argument) {
    // Written once on the GTK thread, under handOverMutex_.
    auto answer = std::make_shared<std::optional<bool>>();
    {
        std::lock_guard<std::mutex> lock(handOverMutex_);
        if (handOversClosed_) return false;
    }
    // The job reaches the program only while it exists; it exists as long as
    // anyone waits here (finish() ends the waiting first). finish() runs on
    // the GTK thread too: a file it has refused is never shown afterwards.
    postToGui<Target>(target_, [argument, answer](Target& t) {
        Pelam_WindowedProgram& program = *t.program;
        {
            std::lock_guard<std::mutex> lock(program.handOverMutex_);
            if (program.handOversClosed_) return;
        }
        bool taken = false;
        pelam_guard::run(&program.app_.GetLog(), "a second start", [&] {
            taken = program.window_ && program.window_->ShowSecondStart(argument);
        });
        {
            std::lock_guard<std::mutex> lock(program.handOverMutex_);
            *answer = taken;
        }
        program.handOverAnswered_.notify_all();
    });
    std::unique_lock<std::mutex> lock(handOverMutex_);
    handOverAnswered_.wait(lock, [&] { return answer->has_value() || handOversClosed_; });
    return answer->value_or(false);
}

void Pelam_WindowedProgram::serverEnded(bool ok) {
    if (ok || serverFailed_) return;
    serverFailed_ = true;
    host_.messageBox(pelam_strings::kSystemFailure, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok,
                     R_A_UiHost::Icon::Error, R_A_UiHost::Answer::Ok);
    if (window_) window_->quit();
    quitMainLoop();
}

bool Pelam_WindowedProgram::ended() const { return serverFailed_ || !window_ || window_->ended(); }

bool Pelam_WindowedProgram::finish() {
    if (!finished_) {
        finished_ = true;
        // The main loop runs no more: a file handed over now would never show.
        {
            std::lock_guard<std::mutex> lock(handOverMutex_);
            handOversClosed_ = true;
        }
        handOverAnswered_.notify_all();
        if (channel_) channel_->stop();
        if (instances_.joinable()) instances_.join();
        app_.Stop();
        if (server_.joinable()) server_.join();
    }
    return !serverFailed_;
}
