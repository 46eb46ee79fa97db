// The shell's XML error reporter (see pelam_errorreporter.h).
#include "pelam_errorreporter.h"

void Pelam_ErrorReporter::report(std::string_view message) {
    log_.print(Pelam_Log::kError, "XML Error (%.*s).", static_cast<int>(message.size()), message.data());
    ok_ = false;
}
