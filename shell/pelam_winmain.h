// The entry of the main program: one instance per user and registry key,
// start-up, serving pages until SIGINT or SIGTERM, orderly shutdown. The
// windowed program (shell/gtk) shares the command line and the hand-over to a
// running instance; this file runs the program without a window.
#pragma once

#include <string>

#include "r_a_uihost.h"
#include "r_instancechannel.h"

// The command line: an optional "--headless" (no window even where a display
// exists), then the proband file (or page) to show, cut to 256 bytes.
struct Pelam_CommandLine {
    static constexpr size_t kMaxArgument = 256;
    bool headless = false;
    std::string argument;

    static Pelam_CommandLine parse(int argc, char** argv);
};

// The registry key that names the instance channel, read ahead of start-up
// from the settings file beside the program ("j2002" without one).
std::string Pelam_RegistryKey();

// A second start: hands the argument to the running instance (which shows
// it, or only comes to the front when it is empty). Returns the exit code: 0,
// or 1 when the running instance did not take it.
int Pelam_HandOver(R_InstanceChannel& channel, const std::string& argument);

// The program without a window, on a channel that claim() has made First or
// Failed. Returns the exit code: 0, or 1 when start-up or serving failed.
int Pelam_WinMain(R_A_UiHost& host, const Pelam_CommandLine& line, R_InstanceChannel& channel);
