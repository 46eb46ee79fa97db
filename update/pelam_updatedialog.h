// Pelam_UpdateDialog: the updater's window: the package address, "Zahájit
// aktualizaci", the log with an icon per line (at most 2000 lines, each
// scrolled into view), a progress bar of the download, "OK" and "Přerušit".
// The update runs on a worker thread; its lines and progress come back to
// the GTK thread through the main loop, so the window stays responsive.
// States: ready -> running (start: the button is disabled) -> finished ("OK"
// enabled, "Přerušit" disabled) -> ended ("OK", "Přerušit" or the close
// box; onEnded runs once). "Přerušit" while running aborts the download and
// keeps the update from writing. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "pelam_updater.h"

class Pelam_UpdateDialog {
public:
    static constexpr int kMaxLines = 2000;

    explicit Pelam_UpdateDialog(Pelam_Updater::Setup setup);
    // Aborts a running update and waits for its thread.
    ~Pelam_UpdateDialog();
    Pelam_UpdateDialog(const Pelam_UpdateDialog&) = delete;
    Pelam_UpdateDialog& operator=(const Pelam_UpdateDialog&) = delete;

    void show();
    void setOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }

    // The buttons' actions.
    void start();
    void end();

    bool running() const { return running_; }
    bool finished() const { return finished_; }
    bool ended() const { return ended_; }
    // The outcome once finished: true when no error was logged.
    bool succeeded() const { return succeeded_; }

    GtkWindow* window() const { return window_; }
    GtkWidget* startButton() const { return start_; }
    GtkWidget* okButton() const { return ok_; }
    GtkWidget* abortButton() const { return abort_; }
    GtkProgressBar* progressBar() const { return GTK_PROGRESS_BAR(progress_); }
    // The log as shown: line i's icon number and text (UTF-8).
    int lineCount() const;
    int lineIcon(int i) const;
    std::string lineText(int i) const;

private:
    struct Target {
        Pelam_UpdateDialog* dialog;
    };
    class Sink;

    void addLine(int icon, const std::string& cp1250);
    void showProgress(long long received, long long total);
    void onFinished(bool ok);

    Pelam_Updater::Setup setup_;
    std::shared_ptr<Target> target_;
    GtkWindow* window_ = nullptr;
    GtkWidget* start_ = nullptr;
    GtkWidget* ok_ = nullptr;
    GtkWidget* abort_ = nullptr;
    GtkWidget* progress_ = nullptr;
    GtkWidget* view_ = nullptr;
    GtkListStore* lines_ = nullptr;
    std::function<void()> onEnded_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    bool running_ = false;
    bool finished_ = false;
    bool succeeded_ = false;
    bool ended_ = false;
};
