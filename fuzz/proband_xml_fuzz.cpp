// Fuzzes the XML form of one proband under the minimal knowledge base: a
// damaged text must fail and clear the proband; one that reads must write a
// text that reads back to the same text.
#include "fuzz_support.h"
#include "r_proband.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const R_File& kb = fuzz::knowledgeBase("minimal.xml");
    R_Proband proband(kb);
    std::string text = fuzz::text(data, size);
    if (!proband.readXML(text.c_str(), false)) {
        if (proband.getRecordCount() != 0) std::abort();
        return 0;
    }
    std::string first(8 * size + 65536, '\0'), second(first.size(), '\0');
    size_t n1 = 0, n2 = 0;
    if (!proband.writeXMLBuffer(first.data(), &n1, first.size())) return 0;  // no sex: not storable
    R_Proband copy(kb);
    if (!copy.readXML(first.c_str()) || !copy.writeXMLBuffer(second.data(), &n2, second.size()) ||
        first.compare(0, n1, second, 0, n2) != 0)
        std::abort();
    return 0;
}
