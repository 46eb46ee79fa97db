// Fuzzes the XML load of the knowledge base: a damaged text must fail with
// messages; a text that loads must evaluate, render its texts (tables, graphs
// and auxograms included), and write out a file that loads again.
#include "text_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    R_File file(&R_SuperTextFactory::instance());
    R_A_ErrorReporter reporter;
    if (!file.LoadXML(fuzz::tempFile("kb.xml", data, size), &reporter)) return 0;
    fuzz::evaluateAll(file);
    fuzz::renderAllTexts(file);
    std::string again = fuzz::tempFile("kb-again.xml", nullptr, 0);
    if (!file.WriteXML(again)) std::abort();
    R_File copy(&R_SuperTextFactory::instance());
    if (!copy.LoadXML(again, &reporter)) std::abort();
    return 0;
}
