// Fuzzes the binary proband database under the minimal knowledge base: a
// damaged stream must fail, and one that reads whole must write a stream that
// reads back to the same bytes.
#include "fuzz_support.h"
#include "pelam_security.h"
#include "r_a_simpledb.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"

namespace {
// Reads the bytes into a new database; "" when they do not read whole.
std::string reread(const void* data, size_t size, bool& ok) {
    static Pelam_Security security;
    R_A_SimpleDB db(security, fuzz::knowledgeBase("minimal.xml"), "", true, nullptr);
    R_BufferInputStream in(data, size);
    db.readBinary(in, ok);
    for (int i = 0; ok && i < db.getN(); ++i) db.getProband(i)->getRecordCount();
    R_BufferOutputStream out;
    db.writeBinary(out);
    return ok && in.remaining() == 0 ? out.data() : "";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool ok = true;
    std::string written = reread(data, size, ok);
    if (written.empty()) return 0;
    if (reread(written.data(), written.size(), ok) != written || !ok) std::abort();
    return 0;
}
