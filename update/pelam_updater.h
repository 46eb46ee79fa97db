// Pelam_Updater: the work of the updater, without its window. It downloads
// the update package, reads it as a binary object list and writes each file
// into the installation folder of the main program, reporting every step as a
// log line with an icon (103 a copied file, 104 information, 105 success,
// 106 error; every error line marks the update as failed).
// The work runs on any thread; the sink receives its lines and the progress
// of the download on that thread.
// Safety beyond the plain steps: every item is checked before anything is
// written (a name that would leave the installation folder, also through a
// link to a folder outside it, is refused; a folder that does not exist, or
// a folder or other entry where the file goes, fails the item); only then is
// each file written beside its target, and when all were written they are
// put in place together (R_StagedFiles), so that a bad package or any failed
// step leaves every file of the installation as it was. The "copied" lines
// follow only a whole update. Nothing is written while the main program
// still runs.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "r_a_registry.h"

class Pelam_Updater {
public:
    enum Icon { kIconCopied = 103, kIconInfo = 104, kIconSuccess = 105, kIconError = 106 };

    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void line(int icon, const std::string& text) = 0;
        // The download's bytes so far and its total (0 while unknown).
        virtual void progress(long long received, long long total) = 0;
    };

    struct Setup {
        std::string url;               // the package
        const R_A_Registry* store;     // "exe": the main program's path
        std::string ownPath;           // this program's file, when "exe" is empty
        std::string cacheDir;          // where the package is downloaded to
        std::string instanceSocket;    // the main program's channel; empty: no wait
        std::chrono::milliseconds pause{100};   // after each of the first lines
        std::chrono::milliseconds waitLimit{60000};  // for the main program to end
    };

    // True when the text has the form of an address ("scheme:" with a scheme
    // of at least two letters, digits, '+', '-' or '.', beginning with a letter).
    static bool isUrl(std::string_view text);
    // The folder of "exe" from the store (of ownPath when "exe" is empty),
    // with a trailing separator.
    static std::string installationDir(const R_A_Registry& store, const std::string& ownPath);

    // The whole update; cancel aborts the download and stops before writing.
    // True when no error line was logged.
    static bool run(const Setup& setup, Sink& sink, const std::atomic<bool>& cancel);
};
