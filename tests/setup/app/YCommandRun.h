#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "io/YXmlItem.h"
#include "tests/setup/engine/YSetupTestText.h"

// What the tests that start programs of this build and read what they left
// share.
namespace commandrun {

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the shell command; its status and everything it printed.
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

// An attribute's value; missing gives the default.
inline std::string Attr(const YXmlItem& item, const char* name, const char* missing = "(none)") {
    return ytest::Utf8(item.GetAttribute(YString(name), YString(missing)));
}

}  // namespace commandrun
