// Fuzzes the reader of the compiled knowledge base: a damaged file must fail
// its load; a file that loads must evaluate, render its texts (tables, graphs
// and auxograms included), and write out a file that loads again.
#include "text_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    R_File file(&R_SuperTextFactory::instance());
    if (!file.ReadBinary(fuzz::tempFile("kb.bin", data, size))) return 0;
    fuzz::evaluateAll(file);
    fuzz::renderAllTexts(file);
    std::string again = fuzz::tempFile("kb-again.bin", nullptr, 0);
    if (!file.WriteBinary(again)) std::abort();
    R_File copy(&R_SuperTextFactory::instance());
    if (!copy.ReadBinary(again)) std::abort();
    return 0;
}
