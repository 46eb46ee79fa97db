// r_debug: debug-level notes from the layers below the shell, such as a graph
// or auxogram that could not be drawn or a stored part that was skipped. The
// shell hands its program log over once at start-up (setSink); without a sink
// the notes are dropped. The sink must take notes from any thread.
#pragma once

#include <string_view>

class R_DebugSink {
public:
    virtual ~R_DebugSink() = default;
    virtual void note(std::string_view message) = 0;
};

namespace r_debug {

// Where notes go from now on; nullptr drops them. The sink is not owned and
// must outlive its registration.
void setSink(R_DebugSink* sink);
// Hands the message to the sink, when there is one.
void note(std::string_view message);

}  // namespace r_debug
