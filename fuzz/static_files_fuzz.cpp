// Fuzzes the static routes of the local server with hostile paths: a path
// either names no file or a plain file name directly inside one of the folders.
#include "fuzz_support.h"
#include "pelam_staticfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pelam_StaticFiles files;
    files.setTempFolder("/srv/tmp");
    files.setKnowledgeBaseFolder("/srv/kb");
    files.setPageFolder("/srv/pg");
    std::string file = files.fileFor(fuzz::text(data, size));
    if (file.empty()) return 0;
    size_t slash = file.rfind('/');
    std::string folder = file.substr(0, slash), name = file.substr(slash + 1);
    if ((folder != "/srv/tmp" && folder != "/srv/kb" && folder != "/srv/pg") ||
        !Pelam_StaticFiles::isPlainName(name) || Pelam_StaticFiles::contentType(name).empty())
        std::abort();
    return 0;
}
