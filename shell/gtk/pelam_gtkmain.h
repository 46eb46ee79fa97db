// The entry of the windowed program: the display check and the run from
// start-up to the orderly end. No GTK types, so the program's entry can
// include it.
#pragma once

#include "pelam_winmain.h"
#include "r_instancechannel.h"

// True when a display is named (DISPLAY or WAYLAND_DISPLAY) and GTK starts on it.
bool Pelam_OpenDisplay(int argc, char** argv);

// The program with its window, on a channel that claim() has made First or
// Failed; GTK has been started by Pelam_OpenDisplay. Returns the exit code:
// 0, or 1 when start-up or the server failed.
int Pelam_GtkMain(const Pelam_CommandLine& line, R_InstanceChannel& channel);
