// The graph override of the settings store (see pelam_graphoverride.h).
#include "pelam_graphoverride.h"

#include "pelam_databasestrings.h"
#include "pelam_dialoghelpers.h"

namespace {
// Sentinel default for getInt that tells a missing "graph-in-sd" from a set one; a file value
// equal to it would be read as missing.
constexpr int kUnset = -1000000;
}

// Only the two lowest bits count: 5 (binary 101) gives 1, kSd; 4 gives 0, kPercentiles; 2 and 3
// give kNeither.
Pelam_GraphOverride::Choice Pelam_GraphOverride::choiceOf(int graphs) {
    switch (graphs & 3) {
        case 0: return kPercentiles;
        case 1: return kSd;
        default: return kNeither;
    }
}

Pelam_GraphOverride::Choice Pelam_GraphOverride::shown(const R_A_Setup& texts) {
    return texts.getInt(R_A_SetupFile::findIntKey("graph-in-sd"), 1) == 1 ? kSd : kPercentiles;
}

bool Pelam_GraphOverride::store(R_A_Registry& settings, Choice choice, R_A_UiHost& host) {
    if (settings.setInt("graphs", choice)) return true;
    ShowError(host, pelam_strings::kGraphsNotStored);
    return false;
}

Pelam_GraphOverride::Pelam_GraphOverride(R_A_SetupFile& texts)
    : texts_(texts), code_(R_A_SetupFile::findIntKey("graph-in-sd")) {
    int own = texts_.getInt(code_, kUnset);
    if (own != kUnset) own_ = own;
}

void Pelam_GraphOverride::apply(int graphs) {
    // The sign test comes first because a negative value's low bits are not 3: -4 & 3 is 0, which
    // would read as percentiles.
    Choice choice = graphs < 0 ? kNeither : choiceOf(graphs);
    // With no value of the file's own, unsetting leaves the pages' default, which shown() reports
    // as kSd.
    if (choice != kNeither)
        texts_.setInt(code_, choice == kSd ? 1 : 0);
    else if (own_)
        texts_.setInt(code_, *own_);
    else
        texts_.unsetInt(code_);
}
