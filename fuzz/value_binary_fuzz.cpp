// Fuzzes the tagged binary readers of the knowledge base's parts: the first
// byte picks a list, an interval, reference data of each type or an equation.
// A damaged stream must fail; one that reads must write a stream that reads
// back to the same bytes.
#include "fuzz_support.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_equation.h"
#include "r_interval.h"
#include "r_list.h"
#include "r_refdata.h"

namespace {
// Reads the bytes as kind; the bytes written back, or "" when they did not read.
std::string reread(int kind, const uint8_t* data, size_t size) {
    R_BufferInputStream in(data, size);
    R_BufferOutputStream out;
    bool ok = true;
    auto run = [&](auto&& value, auto read, auto write) {
        (value.*read)(in, ok);
        if (ok) (value.*write)(out);
    };
    if (kind == 0) {
        R_List list;  // read has a defaulted third argument, so no member pointer of run's shape
        list.read(in, ok);
        if (ok) list.write(out);
    }
    if (kind == 1) run(R_Interval(), &R_Interval::read, &R_Interval::write);
    if (kind >= 2 && kind <= 4) run(R_RefData(kind - 2), &R_RefData::readBinary, &R_RefData::writeBinary);
    if (kind == 5) run(R_Equation(), &R_Equation::ReadBinary, &R_Equation::WriteBinary);
    return ok ? out.data() : "";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int kind = data[0] % 6;
    std::string written = reread(kind, data + 1, size - 1);
    if (written.empty()) return 0;
    if (reread(kind, reinterpret_cast<const uint8_t*>(written.data()), written.size()) != written)
        std::abort();
    return 0;
}
