// Fuzzes the XML proband database file (and with it the proband's XML form)
// under the minimal knowledge base: a damaged file must load incompletely and
// never be saved over; a complete one must save a file that loads whole again
// with the same records.
#include "fuzz_support.h"
#include "pelam_security.h"
#include "r_a_simpledb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Pelam_Security security;
    const R_File& kb = fuzz::knowledgeBase("minimal.xml");
    R_A_ErrorReporter reporter;
    std::string path = fuzz::tempFile("db.xml", data, size);
    R_A_SimpleDB db(security, kb, path, false, &reporter);
    if (!db.isLoadComplete()) {
        if (db.save() || fuzz::text(data, size) != fuzz::readFile(path)) std::abort();
        return 0;
    }
    if (!db.save()) std::abort();
    R_A_SimpleDB again(security, kb, path, false, &reporter);
    if (!again.isLoadComplete() || again.getN() != db.getN()) std::abort();
    return 0;
}
