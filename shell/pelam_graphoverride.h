// Pelam_GraphOverride: how the graphs are labelled, as the settings store's
// "graphs" overrides the settings file's "graph-in-sd": 1 in standard
// deviations, 0 in percentiles, any other value (only the two lowest bits
// count) the settings file's own choice. The file's own value is remembered
// at construction, so that a choice of neither applies at once too. The page
// settings are read by the pages: callers hold the request lock.
#pragma once

#include <optional>

#include "r_a_setupfile.h"

class Pelam_GraphOverride {
public:
    // The radio buttons of the graph settings dialog.
    enum Choice { kPercentiles = 0, kSd = 1, kNeither = 2 };

    // The choice a "graphs" value shows (its two lowest bits; 3 is neither).
    static Choice choiceOf(int graphs);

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
