// Pelam_StyleChoice: the page style dialog's logic. The style list's names
// are offered with the current style chosen; "OK" with a valid style stores
// its index as "style" when it differs from the current one and closes the
// dialog, after which the start page is shown again.
#pragma once

#include "r_a_registry.h"

class Pelam_StyleChoice {
public:
    // "OK" with the style at index chosen among count styles: true when the
    // dialog closes (a valid index).
    static bool choose(R_A_Registry& settings, int current, int count, int index);
};
