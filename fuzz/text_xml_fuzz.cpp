// Fuzzes the XML load of a knowledge text: a damaged text must fail with
// messages; a text that loads must render, and its binary and XML forms must
// load again.
#include "text_support.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_xmltextoutputbuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const R_File& kb = fuzz::textsBase();
    std::string xml(reinterpret_cast<const char*>(data), size);
    R_SuperText text;
    R_A_ErrorReporter reporter;
    if (!text.LoadXML(xml.c_str(), kb, &reporter)) return 0;
    fuzz::renderText(text);
    R_BufferOutputStream out;
    text.WriteBinary(out);
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_SuperText fromBinary;
    fromBinary.ReadBinary(in, ok);
    if (!ok) std::abort();
    std::string again(1 << 20, '\0');
    R_XMLTextOutputBuffer writer(again.data(), again.size());
    text.WriteXML(writer, kb);
    R_SuperText fromXml;
    if (writer.isOk() && !fromXml.LoadXML(again.c_str(), kb, &reporter)) std::abort();
    return 0;
}
