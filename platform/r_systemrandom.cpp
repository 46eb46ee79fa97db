// System random source over getrandom(2), which blocks only until the
// kernel's pool has been seeded once after boot.
#include "r_systemrandom.h"

#include <sys/random.h>

#include <cerrno>

bool getSystemRandom(void* buffer, size_t n) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        ssize_t got = ::getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}
