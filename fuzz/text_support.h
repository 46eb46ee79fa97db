// Helpers of the knowledge-text fuzz targets: the texts' fixture knowledge
// base and a child to render for.
#pragma once

#include "fuzz_support.h"
#include "r_a_cgiparameters.h"
#include "r_a_htmloutput.h"
#include "r_a_setupfile.h"
#include "r_supertext.h"

namespace fuzz {

inline const R_File& textsBase() { return knowledgeBase("../pages/texts_kb.xml"); }

// Renders the text as HTML for a boy with two visits.
inline void renderText(const R_SuperText& text) {
    static const R_File& kb = textsBase();
    static R_Proband child(kb);
    if (child.getRecordCount() == 0) {
        child.setSex(0);
        child.setDOB(R_Date(1, 1, 2020));
        int r = child.addRecord(R_Number(1.0), R_Date());
        child.setFollowedValue(r, "HEIGHT", R_Number(75.0));
    }
    static R_A_SetupFile settings;
    static R_A_CGIParameters params;
    DroppedPage page;
    R_A_HTMLOutput html(settings, page, params);
    text.Render(kb, child, R_Number(4.0), html, 0, &page);
}

}  // namespace fuzz
