// Fuzzes the predecessor program's export file under the minimal knowledge
// base: whatever the file, every candidate read must hold a proband of
// defined sex that reads back from its stored form.
#include "fuzz_support.h"
#include "r_importlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const R_File& kb = fuzz::knowledgeBase("minimal.xml");
    R_A_ErrorReporter reporter;
    R_ImportList list;
    list.load(kb, fuzz::tempFile("EXPORT.XML", data, size), &reporter);
    R_Proband proband(kb);
    for (int i = 0; i < list.getCount(); ++i) {
        int sex = 2;
        R_Date dob;
        list.getSexAndBirth(kb, i, sex, dob);
        if (!list.getProband(i, proband) || sex == 2) std::abort();
    }
    return 0;
}
