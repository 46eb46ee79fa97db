// The page style dialog's logic (see pelam_stylechoice.h).
#include "pelam_stylechoice.h"

bool Pelam_StyleChoice::choose(R_A_Registry& settings, int current, int count, int index) {
    if (index < 0 || index >= count) return false;
    if (index != current) settings.setInt("style", index);
    return true;
}
