// Starting another program: by an argument vector, never through a shell,
// without waiting for it. The new program inherits no descriptor beyond
// standard input, output and error, so that the sockets of the starting
// program (its server, its single-instance channel) close when it ends.
#pragma once

#include <string>
#include <vector>

// Starts argv[0] with the arguments argv in the folder workingDir (the
// current one when empty); false with the reason in error when it could not
// be started. Precondition "!argv.empty()".
bool startProcess(const std::vector<std::string>& argv, const std::string& workingDir, std::string& error);
