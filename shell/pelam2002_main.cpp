// The main program pelam2002 without a window: boxes go to standard error,
// the pages are served to any browser on 127.0.0.1.
#include "pelam_winmain.h"
#include "r_stderruihost.h"

int main(int argc, char** argv) {
    R_StderrUiHost host;
    return Pelam_WinMain(host, argc, argv);
}
