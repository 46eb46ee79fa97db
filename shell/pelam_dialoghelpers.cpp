// Shared helpers of the main program's commands and dialogs (see
// pelam_dialoghelpers.h).
#include "pelam_dialoghelpers.h"

#include <cstdio>
#include <cstdlib>

#include "pelam_databasestrings.h"
#include "pelam_strings.h"
#include "r_a_cgiparameters.h"

void ShowError(R_A_UiHost& host, std::string_view text) {
    host.messageBox(text, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Error,
                    R_A_UiHost::Answer::Ok);
}

void ShowInformation(R_A_UiHost& host, std::string_view text) {
    host.messageBox(text, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Information,
                    R_A_UiHost::Answer::Ok);
}

// listed is the change count taken when the choices were shown. A different count now means
// something changed the database in the meantime: the warning is shown and false tells the caller
// to show the list again instead of acting.
bool StillAsListed(const R_A_Database& database, std::uint64_t listed, R_A_UiHost& host) {
    if (database.getChangeCount() == listed) return true;
    host.messageBox(pelam_strings::kDatabaseChangedMeanwhile, pelam_strings::kProgramTitle,
                    R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Warning, R_A_UiHost::Answer::Ok);
    return false;
}

// _Exit runs no destructors or exit handlers and need not flush output, so fflush(nullptr) first
// flushes every open output stream. The exit status is 0.
void FatalError(R_A_UiHost& host, std::string_view text) {
    ShowError(host, text);
    std::fflush(nullptr);
    std::_Exit(0);
}

// A missing "is-installed" value reads as 0, and only a positive value counts as installed.
bool IsInstalled(const R_A_Registry& settings) { return settings.getInt("is-installed", 0) > 0; }

// The result is NUL-separated text: "CSV\0*.csv\0\0\0\0". Appending four NULs ends the list even
// when the text is read as pairs of NUL-terminated strings.
std::string BuildFileFilter(std::string_view description, std::string_view pattern) {
    std::string filter(description);
    filter.push_back('\0');
    filter.append(pattern);
    filter.append(4, '\0');
    return filter;
}

std::string RedrawAddress(std::string_view shown) {
    // The server's part ("http://host:port") and the request's path and query.
    size_t scheme = shown.find("://");
    size_t path = shown.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (path == std::string_view::npos) return std::string(shown);
    // When there is no '#', the count comes out huge, and substr stops at the end of the text.
    std::string_view request = shown.substr(path, shown.find('#', path) - path);
    R_A_CGIParameters params;
    params.parse(request, nullptr);
    if (!params.isDefined(R_A_Parameters::kCmd)) return std::string(shown);
    // Run again, the command would be refused as coming from an older page.
    bool childDeleted = params.isCommand("del") && !params.isDefined(R_A_Parameters::kMId);
    // Empty when kPId is missing, or when the command is "del" without kMId.
    if (!params.isDefined(R_A_Parameters::kPId) || childDeleted) return std::string();
    R_A_CGIParameters navigation;
    navigation.setNavigation(params);
    // c_str below cuts the link at its first NUL, dropping the unused rest of the buffer.
    std::string link(3 * request.size() + 64, '\0');  // re-encoding at most triples a text
    if (!navigation.buildLink(nullptr, link.data(), link.size())) return std::string();
    return std::string(shown.substr(0, path)) + link.c_str();
}
