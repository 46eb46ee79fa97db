// Fuzzes the private-profile settings file: over any file, an entry that is
// set reads back exactly, and the entries that were there before stay (names
// without regard to letter case).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "r_a_profilefile.h"
#include "r_textutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string value = input.ConsumeRandomLengthString(256);
    std::string file = input.ConsumeRemainingBytesAsString();
    R_A_ProfileFile profile(
        fuzz::tempFile("profile.ini", reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    std::vector<std::string> before, after;
    profile.names("Section", before);
    std::string back;
    if (!profile.set("Section", "Name", value) || !profile.get("Section", "Name", back) || back != value)
        std::abort();
    profile.names("Section", after);
    for (const std::string& name : before) {
        auto same = [&](const std::string& other) { return r_text::equalsNoCase(name, other); };
        if (std::find_if(after.begin(), after.end(), same) == after.end()) std::abort();
    }
    return 0;
}
