// Filling a buffer whose needed size is known only by trying: a writer that
// reports its buffer too small gets one twice as large, up to a limit.
#pragma once

#include <cstddef>
#include <string>

namespace r_buffer {

enum class Fill { Done, TooSmall, Refused };

// Calls fill(buffer) with buffer holding first zero bytes, and again with
// twice as many each time fill returns TooSmall, as long as the size stays
// within limit. True when fill returned Done (buffer holds its work); false
// when it returned Refused or no size up to limit was enough.
template <class F>
bool fillGrowing(std::string& buffer, size_t first, size_t limit, F fill) {
    for (size_t size = first; size <= limit; size *= 2) {
        buffer.assign(size, '\0');
        Fill result = fill(buffer);
        if (result == Fill::Done) return true;
        if (result == Fill::Refused) return false;
    }
    return false;
}

}  // namespace r_buffer
