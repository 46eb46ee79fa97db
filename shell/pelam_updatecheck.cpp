// The update check and the start of the updater (see pelam_updatecheck.h).
#include "pelam_updatecheck.h"

#include <cstdio>

#include "pelam_strings.h"
#include "r_date.h"
#include "r_processrunner.h"

// Each missing setting takes a default here: "update-last" of -1 makes the check due at once, and
// "update-interval" of 30 days.
Pelam_UpdateCheck::Schedule Pelam_UpdateCheck::scheduleOf(const R_A_Registry& settings, bool updaterPresent,
                                                          long today) {
    Schedule s;
    s.installed = settings.getInt("is-installed", 0) > 0;
    s.updaterPresent = updaterPresent;
    s.allow = settings.getInt("update-allow", 0);
    s.last = settings.getInt("update-last", -1);
    s.interval = settings.getInt("update-interval", 30);
    s.today = today;
    return s;
}

bool Pelam_UpdateCheck::isDue(const Schedule& s) {
    if (!s.installed || !s.updaterPresent || s.allow == 0) return false;
    // The gap must exceed the interval, not equal it: with last 100 and interval 30, day 130 is
    // not due and day 131 is; a last below 1 means no check yet.
    return s.last < 1 || s.today - s.last > s.interval;
}

long Pelam_UpdateCheck::dayNumberOf(std::time_t time) {
    std::tm utc{};
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900; a date R_Date rejects
    // gives day 0.
    gmtime_r(&time, &utc);
    R_Date date(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    return date.isDefined() ? date.dayNumber() : 0;
}

std::string Pelam_UpdateCheck::baseUrl(const char* homePageUrl) {
    return homePageUrl && *homePageUrl ? homePageUrl : kDefaultHomePageUrl;
}

std::string Pelam_UpdateCheck::descriptionUrl(std::string_view base, int version) {
    return std::string(base) + "/update/u" + std::to_string(version) + ".txt";
}

std::string Pelam_UpdateCheck::packageUrl(std::string_view base, int version) {
    return std::string(base) + "/update/u" + std::to_string(version) + ".dat";
}

int Pelam_UpdateCheck::CheckForUpdate(const R_Downloader& downloader, const std::string& url,
                                      std::string& description, const R_Downloader::Progress& progress) {
    // Cleared first, so every failure return leaves it empty.
    description.clear();
    R_Downloader::Result result = downloader.download(url, progress);
    if (result.code == R_Downloader::kNotFound) return kNotFound;
    if (result.code != R_Downloader::kOk) return kNoConnection;
    std::FILE* file = std::fopen(result.file.c_str(), "rb");
    if (!file) return kNoConnection;
    char bytes[kDescriptionBytes];
    // At most kDescriptionBytes are read; a longer file is cut there.
    size_t n = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    description.assign(bytes, n);
    // When there is no zero byte, find gives npos and substr keeps the whole text.
    description = description.substr(0, description.find('\0'));
    return kAvailable;
}

std::string Pelam_UpdateCheck::updateQuestion(std::string_view description) {
    std::string text = pelam_strings::kUpdateQuestion;
    size_t at = text.find("%s");
    // Only the first "%s" is replaced.
    return text.replace(at, 2, description);
}

bool Pelam_UpdateCheck::startUpdater(R_A_Registry& settings, const std::string& programDir,
                                     const std::string& packageUrl, long today, std::string& error) {
    // Written before the start is tried, so a failed start still counts as today's check.
    settings.setInt("update-last", static_cast<int>(today));
    // The updater's name is appended straight to programDir, so programDir must end with a path
    // separator.
    return R_ProcessRunner::start({programDir + kUpdaterName, packageUrl}, programDir, error);
}
