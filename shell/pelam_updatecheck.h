// Pelam_UpdateCheck: whether an update of the program exists on the update
// server, and the start of the updater. The server offers, under the base
// address "home-page-url", "<base>/update/u<version>.txt" (a short
// description, of which the first 500 bytes count) and
// "<base>/update/u<version>.dat" (the package the updater installs).
// The automatic check runs at most once per interval ("update-interval" days,
// counted from "update-last", a Julian day number) and only on an installed
// program that has its updater and whose user allowed it ("update-allow").
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "r_a_registry.h"
#include "r_downloader.h"

class Pelam_UpdateCheck {
public:
    enum Result { kNoConnection = 0, kAvailable = 1, kNotFound = 2 };

    // The updater lies in the program folder under this name.
    static constexpr const char* kUpdaterName = "update";
    // The update server when the settings name none: a placeholder address
    // (see the README) that the publisher of updates replaces.
    static constexpr const char* kDefaultHomePageUrl = "https://updates.pelam2002.example.org";
    static constexpr size_t kDescriptionBytes = 500;

    // What decides the automatic check.
    struct Schedule {
        bool installed = false;       // "is-installed" above 0
        bool updaterPresent = false;  // the updater lies in the program folder
        int allow = 0;                // "update-allow"
        int last = -1;                // "update-last"
        int interval = 30;            // "update-interval"
        long today = 0;               // today's day number
    };
    static Schedule scheduleOf(const R_A_Registry& settings, bool updaterPresent, long today);
    // True when the check is due: installed, updater present, allowed, and
    // "update-last" below 1 or more than the interval days ago.
    static bool isDue(const Schedule& schedule);

    // The Julian day number of the UTC date of the time.
    static long dayNumberOf(std::time_t time);
    static long todayDayNumber() { return dayNumberOf(std::time(nullptr)); }

    // The base address: the setting when given, else the default.
    static std::string baseUrl(const char* homePageUrl);
    static std::string descriptionUrl(std::string_view base, int version);
    static std::string packageUrl(std::string_view base, int version);

    // Downloads the description at url. kAvailable with the first 500 bytes
    // of it (up to a zero byte) in description; kNotFound when the server has
    // no such file (HTTP 404); kNoConnection on any other failure (description
    // then empty). progress may abort the download (kNoConnection).
    static int CheckForUpdate(const R_Downloader& downloader, const std::string& url, std::string& description,
                              const R_Downloader::Progress& progress = {});

    // Message 26 with the description in place of its "%s".
    static std::string updateQuestion(std::string_view description);

    // The headless part of RunUpdate: "update-last" becomes today, then the
    // updater of programDir starts with the package's address as its only
    // argument. False with the reason in error when it could not start.
    static bool startUpdater(R_A_Registry& settings, const std::string& programDir, const std::string& packageUrl,
                             long today, std::string& error);
};
