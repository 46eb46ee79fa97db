// R_TextHRule (see r_texthrule.h).
#include "r_texthrule.h"

#include "r_outputinterface.h"

bool R_TextHRule::render(const R_File&, const R_Proband&, const R_Number&, R_OutputInterface& output) const {
    // Always succeeds, because a rule carries no data that could be missing.
    output.HRule();
    return true;
}
