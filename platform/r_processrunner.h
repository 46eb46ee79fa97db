// R_ProcessRunner: starts another program with an argument vector, never
// through a shell, so that paths with blanks or shell characters reach it as
// they stand. The first argument names the program: a path, or a name looked
// up in PATH when it holds no '/'. The program inherits no descriptor beyond
// standard input, output and error (so the sockets of this program close when
// it ends) and starts with default signal handling.
#pragma once

#include <string>
#include <vector>

class R_ProcessRunner {
public:
    struct Result {
        bool started = false;  // the program was found and began to run
        int exitCode = -1;     // its exit status; -1 when a signal ended it
        bool succeeded() const { return started && exitCode == 0; }
    };

    // Runs the program and waits for it to end (precondition "!argv.empty()").
    // Not started: an empty program name, a program that does not exist or
    // cannot be executed.
    static Result runAndWait(const std::vector<std::string>& argv);
    // Starts the program and returns at once; false when it could not be
    // started (as for runAndWait). The program is not waited for.
    static bool start(const std::vector<std::string>& argv);
    // As start, in workingDir (the current folder when empty), with the
    // reason in error when it could not be started.
    static bool start(const std::vector<std::string>& argv, const std::string& workingDir, std::string& error);
};
