// The page style dialog's logic (see pelam_stylechoice.h).
#include "pelam_stylechoice.h"

#include "pelam_databasestrings.h"
#include "pelam_dialoghelpers.h"

bool Pelam_StyleChoice::choose(R_A_Registry& settings, int current, int count, int index, R_A_UiHost& host) {
    // An out-of-range index neither closes nor reports.
    if (index < 0 || index >= count) return false;
    // Choosing the current style closes without storing; otherwise the store's success decides.
    if (index == current || settings.setInt("style", index)) return true;
    ShowError(host, pelam_strings::kStyleNotStored);
    return false;
}
