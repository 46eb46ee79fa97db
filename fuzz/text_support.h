// Helpers of the knowledge-text fuzz targets: the texts' fixture knowledge
// base, a child to render for, and rendering that drops the page and the
// pictures drawn for it.
#pragma once

#include "fuzz_support.h"
#include "r_a_cgiparameters.h"
#include "r_a_htmloutput.h"
#include "r_a_setupfile.h"
#include "r_supertext.h"

namespace fuzz {

inline const R_File& textsBase() { return knowledgeBase("../pages/texts_kb.xml"); }

// Renders the text as HTML for the child; pictures go to this process's
// temporary folder and are deleted as soon as the page registers them.
inline void renderFor(const R_SuperText& text, const R_File& kb, const R_Proband& child) {
    static R_A_SetupFile settings;
    static R_A_CGIParameters params;
    static const std::string pictures = tempFolder("pictures");
    DroppedPage page;
    R_A_HTMLOutput html(settings, page, params);
    html.setGraphLocation(pictures, "/_tmp/");
    text.Render(kb, child, R_Number(4.0), html, 0, &page);
}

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
    renderFor(text, kb, child);
}

// Renders every text of a knowledge base for a boy with three visits with a
// value of every followed variable, as its tables, graphs and auxograms ask.
inline void renderAllTexts(const R_File& kb) {
    R_Proband child(kb);
    child.setSex(0);
    child.setDOB(R_Date(1, 1, 2020));
    for (double age : {1.0, 2.0, 3.5}) {
        int r = child.addRecord(R_Number(age), R_Date());
        for (int i = 0; r >= 0 && i < kb.getFollowedVars().getCount(); ++i)
            child.setFollowedValueAt(r, i, R_Number(10.0 * age + i));
    }
    for (int t = 0; t < kb.getStatistics().getTextCount(); ++t)
        if (const R_SuperText* text = R_SuperText::of(kb.getText(t))) renderFor(*text, kb, child);
}

}  // namespace fuzz
