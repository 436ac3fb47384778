#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs a shell command line from a test and keeps what it printed.
namespace ysetuptest {

struct Outcome {
    int status = -1;  // the exit status; -1 when it did not exit
    std::string output;
};

// The command's status and everything it printed on its standard output.
inline Outcome Capture(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace ysetuptest
