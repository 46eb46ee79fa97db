// Pelam_GraphOverride: how the graphs are labelled, as the settings store's
// "graphs" overrides the settings file's "graph-in-sd": 1 in standard
// deviations, 0 in percentiles, any other value (only the two lowest bits
// count) the settings file's own choice. The file's own value is remembered
// at construction, so that a choice of neither applies at once too. The page
// settings are read by the pages: callers hold the request lock. The graph
// settings dialog stores the user's choice as "graphs" (store), from where
// it is applied.
#pragma once

#include <optional>

#include "r_a_registry.h"
#include "r_a_setupfile.h"
#include "r_a_uihost.h"

class Pelam_GraphOverride {
public:
    // The radio buttons of the graph settings dialog.
    enum Choice { kPercentiles = 0, kSd = 1, kNeither = 2 };

    // The choice a "graphs" value shows (its two lowest bits; 3 is neither).
    static Choice choiceOf(int graphs);
    // How the pages label the graphs now, by the page settings as the
    // override left them: kSd unless "graph-in-sd" is set to another value
    // (the pages' own default); never kNeither, since the pages draw one.
    static Choice shown(const R_A_Setup& texts);
    // "OK" of the graph settings dialog: stores the choice as "graphs". False,
    // said in a message box, when the store failed: the graphs stay labelled
    // as before, since only a stored choice is applied.
    static bool store(R_A_Registry& settings, Choice choice, R_A_UiHost& host);

    // Remembers the settings file's own "graph-in-sd".
    explicit Pelam_GraphOverride(R_A_SetupFile& texts);
    // Applies a "graphs" value to "graph-in-sd"; a negative value (none
    // stored) and neither restore the file's own value.
    void apply(int graphs);

private:
    R_A_SetupFile& texts_;
    int code_;
    std::optional<int> own_;
};
