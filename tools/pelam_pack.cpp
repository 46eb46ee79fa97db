// pelam-pack: writes an update package from files.
//   pelam-pack OUTPUT TITLE FILE[=NAME]...
// Each FILE is packed under NAME, or under its path as given; run it in the
// folder that mirrors the installation. The title is shown by the updater;
// typed in UTF-8, it is stored in Windows-1250 as every text of the package.
#include <cstdio>
#include <string>
#include <vector>

#include "r_czechtext.h"
#include "r_platformservices.h"
#include "r_updatepacker.h"

int main(int argc, char** argv) {
    R_PlatformServices::install();
    if (argc < 4) {
        std::fprintf(stderr, "usage: pelam-pack OUTPUT TITLE FILE[=NAME]...\n");
        return 2;
    }
    std::vector<R_PackEntry> entries;
    for (int i = 3; i < argc; ++i) entries.push_back(packEntryOf(argv[i]));
    std::string error;
    if (!writeUpdatePackage(argv[1], r_czech::fromUtf8(argv[2]), entries, error)) {
        std::fprintf(stderr, "pelam-pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
