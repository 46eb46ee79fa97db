// Fuzzes the formula translator and the evaluation: a text in source form (or,
// starting with '<', "compute" elements) is loaded over the evaluation test
// knowledge base and evaluated for a child measured at four visits. A formula
// that evaluates must expand back into a source text that loads again.
#include "fuzz_support.h"
#include "r_calcresults.h"
#include "r_equation.h"
#include "r_proband.h"

namespace {
// A boy measured at 1, 2, 3 and 4 years (as in the evaluation tests).
R_Proband* makeChild(const R_File& kb) {
    auto* child = new R_Proband(kb);
    child->setSex(0);
    for (int i = 0; i < 4; ++i) {
        int r = child->addRecord(R_Number(1.0 + i), R_Date());
        if (i != 1) child->setFollowedValue(r, "HEIGHT", R_Number(75.0 + 9 * i));
        child->setFollowedValue(r, "WEIGHT", R_Number(10.0 + 2 * i));
    }
    child->setFollowedValue(0, "STAGE", R_Number(1.0));
    child->setAnamnesticValue("BIRTH_WEIGHT", R_Number(3900.0));
    return child;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const R_File& kb = fuzz::knowledgeBase("calc_kb.xml");
    static const R_Proband* child = makeChild(kb);
    std::string text = fuzz::text(data, size);
    R_Equation eq;
    R_A_ErrorReporter reporter;
    bool xml = !text.empty() && text[0] == '<';
    if (!(xml ? eq.LoadXML(text.c_str(), kb.getStatistics(), &reporter)
              : eq.LoadText(text.c_str(), kb.getStatistics())))
        return 0;
    R_CalcResults results(eq);
    bool evaluates = true;
    for (int visit : {-1, 0, 3})
        evaluates = results.evaluate(kb, *child, R_Number(4.5), visit, 0) && evaluates;
    std::string source;
    R_Equation back;
    if (!xml && evaluates &&
        (!eq.Expand(0, source, kb.getStatistics()) || !back.LoadText(source.c_str(), kb.getStatistics())))
        std::abort();
    return 0;
}
