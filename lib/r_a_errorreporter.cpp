// R_A_ErrorReporter (see r_a_errorreporter.h).
#include "r_a_errorreporter.h"

void R_A_ErrorReporter::report(std::string_view message) {
    // With 40 bytes kept, a 2008-byte message reaches 2048 and is dropped.
    if (text_.size() + message.size() >= kMaxText) return;
    text_.append(message);
    text_ += '\n';
}
