// Pelam_StyleChoice: the page style dialog's logic. The style list's names
// are offered with the current style chosen; "OK" with a valid style stores
// its index as "style" when it differs from the current one and closes the
// dialog, after which the start page is shown again. The pages read their
// style from "style", so a store that fails leaves the old style: that is
// said, and the dialog stays open.
#pragma once

#include "r_a_registry.h"
#include "r_a_uihost.h"

class Pelam_StyleChoice {
public:
    // "OK" with the style at index chosen among count styles: true when the
    // dialog closes (a valid index, stored where it changed); false, said
    // in a message box, when the store failed.
    static bool choose(R_A_Registry& settings, int current, int count, int index, R_A_UiHost& host);
};
