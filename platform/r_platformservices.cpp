// R_PlatformServices (see r_platformservices.h).
#include "r_platformservices.h"

#include "r_posixfilesystem.h"
#include "r_systemclock.h"

// The statics outlive every caller, so the installed pointers stay valid; later calls reuse the
// same objects.
void R_PlatformServices::install() {
    static R_PosixFileSystem fileSystem;
    static R_SystemClock clock;
    R_A_FileSystem::install(&fileSystem);
    R_A_Clock::install(&clock);
}
