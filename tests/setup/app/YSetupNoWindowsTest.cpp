// setup.bin where nobody can see or drive its windows: a run that needs a
// window says in one line what is missing and how to run it instead, ends
// with its own status and changes nothing; a run whose boxes are console
// lines and that opens no window goes on as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/support/YTestSupport.h"

namespace {

namespace fs = std::filesystem;

using commandrun::Outcome;

// The build's own setup.bin in the sample's bundle, with the test's folders,
// the environment given in front of it and no input.
Outcome RunSetup(const std::string& environment, const std::string& arguments) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    // The system's /run there holds the lock of the installer's folder.
    fs::create_directories(sandbox + "/root/run");
    fs::create_directories(sandbox + "/start");
    const std::string command = "cd '" + sandbox + "/start' && env -u YLIB_WS -u YLIB_WS_SCRIPT -u DISPLAY HOME='" +
                                sandbox + "' YLIB_ROOT='" + sandbox + "/root' YLIB_ELEVATION=direct " + environment +
                                " '" YSETUP_BIN "' " + arguments + " </dev/null 2>&1";
    return commandrun::Capture(command);
}

// What the run left below the folder: every path but the style
// repository's folder that a window program's start makes, and the folders
// above it.
std::vector<std::string> Left(const std::string& folder) {
    const std::string repository = "Library/Application Support/Sorvanta/ystylerepository";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).string();
        // The system's /run of the sandbox, made for the installer's lock.
        if (repository.compare(0, path.size(), path) != 0 && path != "run") paths.push_back(path);
    }
    return paths;
}

// The line that starts with the text, or empty.
std::string LineWith(const std::string& output, const std::string& start) {
    const size_t at = output.find(start);
    if (at == std::string::npos) return std::string();
    return output.substr(at, output.find('\n', at) - at);
}

}  // namespace

TEST(YSetupNoWindowsTest, AWindowNobodyCanSeeIsRefusedInOneLineThatSaysWhatIsMissing) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const struct {
        const char* name;
        std::string environment;
        std::string missing;  // what the line names
    } cases[] = {
        {"x11 without DISPLAY", "YLIB_WS=x11", "YLIB_WS=x11 needs an X display it can open, and DISPLAY=\"\" is none"},
        {"x11 with a display nobody serves", "YLIB_WS=x11 DISPLAY=unix:65000",
         "YLIB_WS=x11 needs an X display it can open, and DISPLAY=\"unix:65000\" is none"},
        {"headless without a script", "YLIB_WS=headless",
         "a headless run needs a script of input steps in YLIB_WS_SCRIPT"},
        {"the default form without a script", "", "a headless run needs a script of input steps in YLIB_WS_SCRIPT"},
        {"an unknown form", "YLIB_WS=wayland", "YLIB_WS=wayland names no window-system form (headless or x11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The relaunched run of the sample's installer: its wizard needs a person.
        const Outcome outcome = RunSetup(c.environment, "root");
        EXPECT_EQ(kSetupNoWindows, outcome.status) << outcome.output;
        const std::string line = LineWith(outcome.output, "Error: Setup cannot show its windows: ");
        EXPECT_NE(std::string::npos, line.find(c.missing)) << outcome.output;
        EXPECT_NE(std::string::npos, line.find("./run")) << line;
        // Nothing else went wrong, and nothing was installed.
        EXPECT_EQ(std::string::npos, outcome.output.find("Fatal")) << outcome.output;
        EXPECT_EQ(std::vector<std::string>{}, Left(sandbox + "/root"));
    }
}

TEST(YSetupNoWindowsTest, AModeWithoutWindowsStillRunsOnTheConsole) {
    // The MD5 tool shows only boxes: on the console they are lines.
    const std::string file = ytest::TempDir() + "/sandbox/start/data.bin";
    ytest::WriteFile(file, "abc");
    const Outcome outcome = RunSetup("YLIB_WS=x11", "root md5 data.bin");
    EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
    EXPECT_NE(std::string::npos, outcome.output.find("Resulting hash: 900150983CD24FB0D6963F7D28E17F72"))
        << outcome.output;
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72\n", ytest::ReadFile(file + ".md5"));
}
