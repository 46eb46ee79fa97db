// Pelam_Log: the program log. Every part of the shell writes printf-style
// English lines to it, each with a level (1 critical, 2 error, 3 warning,
// 4 information); a line above the threshold is dropped. The collected text
// is shown to the user in a box and, when asked for, written to "j2002.log"
// when the log is destroyed. Lines are added whole under a lock, so the
// connection threads and the GUI thread may write at the same time.
// Invariant: the text never holds more than the capacity.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "r_a_uihost.h"
#include "r_debuglog.h"

class Pelam_Log : public R_DebugSink {
public:
    // Levels of print, most severe first.
    static constexpr int kCritical = 1;
    static constexpr int kError = 2;
    static constexpr int kWarning = 3;
    static constexpr int kInformation = 4;
    // Level of the debug notes of the layers below the shell (note); they are
    // kept only when the threshold ("log-level") is 5 or more.
    static constexpr int kDebugLevel = 5;

    static constexpr size_t kDefaultCapacity = 32768;
    static constexpr size_t kMaxMessage = 255;
    static constexpr const char* kFileName = "j2002.log";

    // An empty log of the given capacity with the threshold 0.
    explicit Pelam_Log(size_t capacity = kDefaultCapacity);
    // Writes the text to the log file when one was set; a file that cannot be
    // written is said on the error stream (the previous file stays).
    ~Pelam_Log() override;
    Pelam_Log(const Pelam_Log&) = delete;
    Pelam_Log& operator=(const Pelam_Log&) = delete;

    void setLevel(int level);
    int getLevel() const;
    // Appends the level's prefix ("<critical>", "<error>", "<warning>" for
    // levels 1 to 3), the message (cut to 255 characters) and "\r\n", when
    // the level is not above the threshold and the line fits whole into the
    // capacity. A critical line is also written to the error stream, kept or not.
    void print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void clear();
    // A debug note: printed at kDebugLevel.
    void note(std::string_view message) override;
    std::string getText() const;
    // Shows the text, when there is any, under the title (cut to 255 bytes):
    // over the main window in the log box, otherwise in a message box with an
    // OK button. The text stays in the log.
    void showErrors(R_A_UiHost& host, bool overMainWindow, std::string_view title) const;
    // The file written at destruction; empty (the default) writes none.
    void setFile(std::string path);
    // The log file's path beside the settings file.
    static std::string fileBeside(std::string_view settingsFile);
    // Where critical lines are echoed (standard error unless a test sets another).
    void setErrorStream(std::FILE* stream);

private:
    mutable std::mutex lock_;
    std::string text_;
    size_t capacity_;
    int level_ = 0;
    std::string file_;
    std::FILE* errorStream_ = stderr;
};
