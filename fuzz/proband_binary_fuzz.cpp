// Fuzzes the binary form of one proband under the minimal knowledge base: a
// damaged buffer must fail and clear the proband; one that reads must write a
// buffer that reads back to the same bytes.
#include "fuzz_support.h"
#include "r_proband.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const R_File& kb = fuzz::knowledgeBase("minimal.xml");
    R_Proband proband(kb);
    if (!proband.readBinaryBuffer(data, size)) {
        if (proband.getRecordCount() != 0) std::abort();
        return 0;
    }
    std::string first(size + 4096, '\0'), second(size + 4096, '\0');
    size_t n1 = 0, n2 = 0;
    if (!proband.writeBinaryBuffer(first.data(), n1, first.size())) return 0;  // no sex: not storable
    R_Proband copy(kb);
    if (!copy.readBinaryBuffer(first.data(), n1)) std::abort();
    if (!copy.writeBinaryBuffer(second.data(), n2, second.size()) || first.compare(0, n1, second, 0, n2) != 0)
        std::abort();
    return 0;
}
