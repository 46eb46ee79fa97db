// The launcher `run`: opens the file named on its command line in the
// installed main program. The arguments together are the file name (a
// desktop entry passes it as one); boxes go to standard error.
#include <string>

#include "pelam_launcher.h"
#include "r_platformpaths.h"
#include "r_platformservices.h"
#include "r_processrunner.h"
#include "r_stderruihost.h"

int main(int argc, char** argv) {
    R_PlatformServices::install();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    std::string dir, name;
    getModulePath(dir, name);
    R_StderrUiHost host;
    Pelam_Launcher::run(Pelam_Launcher::installedProgram(), commandLine, dir, host,
                        [](const std::vector<std::string>& argv) { return R_ProcessRunner::start(argv); });
    return 0;
}
