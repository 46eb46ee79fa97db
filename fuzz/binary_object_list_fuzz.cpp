// Fuzzes the reader of the update package and clone list: a damaged stream
// must fail, and one that reads must write a stream that reads back to the
// same bytes.
#include "fuzz_support.h"
#include "r_binaryobjectlist.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    R_BinaryObjectList list, copy;
    R_BufferInputStream in(data, size);
    bool ok = true;
    list.read(in, ok);
    if (!ok) return 0;
    R_BufferOutputStream out, again;
    list.write(out);
    R_BufferInputStream reread(out.data().data(), out.data().size());
    copy.read(reread, ok);
    copy.write(again);
    if (!ok || again.data() != out.data() || copy.getCount() != list.getCount()) std::abort();
    return 0;
}
