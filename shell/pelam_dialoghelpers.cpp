// Shared helpers of the main program's commands and dialogs (see
// pelam_dialoghelpers.h).
#include "pelam_dialoghelpers.h"

#include <cstdio>
#include <cstdlib>

#include "pelam_databasestrings.h"
#include "pelam_strings.h"

void ShowError(R_A_UiHost& host, std::string_view text) {
    host.messageBox(text, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Error,
                    R_A_UiHost::Answer::Ok);
}

bool StillAsListed(const R_A_Database& database, std::uint64_t listed, R_A_UiHost& host) {
    if (database.getChangeCount() == listed) return true;
    host.messageBox(pelam_strings::kDatabaseChangedMeanwhile, pelam_strings::kProgramTitle,
                    R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Warning, R_A_UiHost::Answer::Ok);
    return false;
}

void FatalError(R_A_UiHost& host, std::string_view text) {
    ShowError(host, text);
    std::fflush(nullptr);
    std::_Exit(0);
}

bool IsInstalled(const R_A_Registry& settings) { return settings.getInt("is-installed", 0) > 0; }

std::string BuildFileFilter(std::string_view description, std::string_view pattern) {
    std::string filter(description);
    filter.push_back('\0');
    filter.append(pattern);
    filter.append(4, '\0');
    return filter;
}
