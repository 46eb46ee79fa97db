// The main program pelam2002: with a display, a window whose browser view
// shows the pages of the program's own server; without one (or with
// "--headless") boxes go to standard error and the pages are served to any
// browser on 127.0.0.1.
#include "pelam_gtkmain.h"
#include "pelam_winmain.h"
#include "r_instancechannel.h"
#include "r_platformservices.h"
#include "r_stderruihost.h"

int main(int argc, char** argv) {
    R_PlatformServices::install();
    Pelam_CommandLine line = Pelam_CommandLine::parse(argc, argv);
    R_InstanceChannel channel(R_InstanceChannel::defaultPath(Pelam_RegistryKey()));
    if (channel.claim() == R_InstanceChannel::Role::Second) return Pelam_HandOver(channel, line.argument);
    if (!line.headless && Pelam_OpenDisplay(argc, argv)) return Pelam_GtkMain(line, channel);
    R_StderrUiHost host;
    return Pelam_WinMain(host, line, channel);
}
