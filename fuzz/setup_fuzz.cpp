// Fuzzes the settings-file reader: any file must read as entries (or none)
// within the key and value limits, and the settings built from it must answer.
#include "fuzz_support.h"
#include "r_a_setupfile.h"
#include "r_a_setupreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::tempFile("setup.ini", data, size);
    R_A_SetupReader reader(path);
    for (int n = 0; reader.readEntry(); ++n) {
        if (n > static_cast<int>(size) || reader.getKey().size() > R_A_SetupReader::kMaxKey ||
            reader.getValue().size() > R_A_SetupReader::kMaxValue)
            std::abort();
        reader.getIntValue();
    }
    R_A_SetupFile setup(path);
    for (int code = 0; code < R_A_Setup::_intCodeCount; ++code) setup.getInt(code, 0);
    for (int code = 0; code < R_A_Setup::_strCodeCount; ++code) setup.getString(code, "");
    return 0;
}
