// Fuzzes a received request: the request line, the session check (a request
// admitted by its address must lead to an address without the key), the
// parameters parsed from its path, the safe copies of every known parameter
// and the link built back from them, which must parse to the same parameters.
#include <string>

#include "fuzz_support.h"
#include "pelam_requestline.h"
#include "pelam_sessionkey.h"
#include "r_a_cgiparameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string request = fuzz::text(data, size);
    Pelam_RequestLine line(request);
    Pelam_RequestLine::afterEmptyLine(request, 0);
    static const Pelam_SessionKey session("00112233445566778899AABBCCDDEEFF");
    std::string location, stripped, value;
    if (session.check(request, line.getPath(), location) == Pelam_SessionKey::Verdict::Admit &&
        Pelam_SessionKey::takeParameter(location, stripped, value))
        std::abort();
    R_A_CGIParameters params, again;
    params.parse(line.getPath(), nullptr);
    char small[16], link[1 << 16];
    for (int type = 0; type < R_A_Parameters::_parTypeCount; ++type) {
        params.getSafe(type, small, sizeof small);
        if (params.isDefined(type)) params.getInteger(type);
    }
    params.buildLink("@1", small, sizeof small);
    if (!params.buildLink(nullptr, link, sizeof link)) return 0;
    again.parse(link, nullptr);
    for (int type = 0; type < R_A_Parameters::_parTypeCount; ++type)
        if (params.isDefined(type) != again.isDefined(type) ||
            (params.isDefined(type) && params.get(type) != again.get(type)))
            std::abort();
    if (params.getPage() != again.getPage() || params.getCount() != again.getCount()) std::abort();
    return 0;
}
