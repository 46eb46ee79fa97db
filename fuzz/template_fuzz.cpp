// Fuzzes the page templates: any template text runs through the interpreter
// over the pages' test knowledge base and a database in memory with one child
// selected by the request, and ends with a page or an error, never a crash.
#include "fuzz_support.h"
#include "pelam_advisor.h"
#include "pelam_security.h"
#include "r_a_cgiparameters.h"
#include "r_a_output.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Pelam_Security security{0};
    static const R_A_SetupFile settings;
    static const std::string temp = fuzz::tempFolder("pages");
    const R_File& kb = fuzz::knowledgeBase("../pages/pages_kb.xml");
    R_A_SimpleDB db(security, kb, "", true, nullptr);
    int index = db.addRecord(0);
    db.setText(index, 0, "Adam");
    db.getProband(index)->setDOB("1.6.2020");
    db.getProband(index)->addRecord(R_Number(1.5), R_Date());
    Pelam_Advisor advisor(kb, db);
    advisor.setOptionPair(temp, "http://127.0.0.1/temp/");
    R_A_CGIParameters params;
    params.parse("/htm?_page=t&_p_id=@0&_m_id=@0", nullptr);
    fuzz::DroppedPage sink;
    advisor.execute(params, sink, std::make_shared<const std::string>(fuzz::text(data, size)), settings);
    return 0;
}
