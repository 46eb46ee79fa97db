// R_PlatformServices: installs this machine's implementations of the
// library's seams (the file system and the clock). Every program calls
// install() first thing in main, before it starts threads.
#pragma once

class R_PlatformServices {
public:
    // Installs the file system and the system clock for the whole process;
    // calling it again installs the same ones again.
    static void install();
};
