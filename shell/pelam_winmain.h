// The entry of the main program: one instance per user and registry key,
// start-up, serving pages until SIGINT or SIGTERM, orderly shutdown.
#pragma once

#include "r_a_uihost.h"

// argv[1], when given, is a proband file (or page) to show; a second start
// hands it to the running instance and ends. Returns the exit code: 0, or 1
// when start-up failed, serving failed, or a second start could not reach the
// first.
int Pelam_WinMain(R_A_UiHost& host, int argc, char** argv);
