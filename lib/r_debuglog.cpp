// r_debug (see r_debuglog.h).
#include "r_debuglog.h"

#include <atomic>

namespace {
std::atomic<R_DebugSink*> sink_{nullptr};
}

void r_debug::setSink(R_DebugSink* sink) { sink_.store(sink); }

void r_debug::note(std::string_view message) {
    // The pointer is loaded once into a local, so the sink that was checked is the one that gets
    // called, even if setSink runs on another thread meanwhile.
    if (R_DebugSink* sink = sink_.load()) sink->note(message);
}
