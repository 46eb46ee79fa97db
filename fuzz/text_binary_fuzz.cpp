// Fuzzes the binary record of a knowledge text: a damaged record must fail
// its read without reading past its end; a record that reads must render and
// write a record that reads again.
#include "text_support.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    R_BufferInputStream in(data, size);
    bool ok = true;
    R_SuperText text;
    text.ReadBinary(in, ok);
    fuzz::renderText(text);  // a partly read text renders what it holds
    if (!ok) return 0;
    R_BufferOutputStream out;
    text.WriteBinary(out);
    if (!out.isOk()) return 0;  // a text too long for the form
    R_BufferInputStream again(out.data().data(), out.data().size());
    R_SuperText copy;
    copy.ReadBinary(again, ok);
    if (!ok) std::abort();
    return 0;
}
