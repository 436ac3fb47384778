#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YXmlItem.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YOwnMachine.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUserDatabase.h"
#include "tools/YSampleProduct.h"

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

// Runs the shell command as Capture does, in a mount namespace of its own
// whose user database is the file database (ytest::SystemDatabaseWith's):
// the homes a run with administrator rights for a person finds there. With
// machine, in that machine's folders (a run that takes no YLIB_ROOT works
// there).
inline Outcome CaptureSeeing(const std::string& database, const std::string& command,
                             const ytest::OwnMachine* machine = nullptr) {
    Outcome outcome;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return outcome;
    fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return outcome;
    }
    if (child == 0) {
        if (dup2(out[1], 1) < 0 || ytest::SeeUserDatabase(database.c_str()) != 0) _exit(126);
        if (machine != nullptr && machine->Enter() != 0) _exit(125);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    outcome.status = ytest::CollectChild(child, out[0], &outcome.output);
    return outcome;
}

// A script of the sample without its pictures: the tests keep the sandbox
// to what the runs leave.
inline std::string SampleScript(const char* name) {
    const std::string text = ytest::ReadFile(std::string(YSAMPLE_DEFINITION_DIR) + "/../" + name);
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("screenshot ", 0) != 0) kept += line + "\n";
        at = end + 1;
    }
    return kept;
}

// An attribute's value; missing gives the default.
inline std::string Attr(const YXmlItem& item, const char* name, const char* missing = "(none)") {
    return ytest::Utf8(item.GetAttribute(YString(name), YString(missing)));
}

// The root attributes of the build's index of the sample's updates: its
// product, signing time and expiry, for the tests' servers' own indexes
// (ytest::UpdateServer::SetBoundIndex).
inline std::string SampleIndexRoot() {
    YXmlItem built;
    built.LoadFile(ytest::Text(YSAMPLE_BUILD_DIR "/server/updates/index.xml"));
    std::string root;
    for (const char* name : {"product", "signed", "expires"})
        root += std::string(" ") + name + "=\"" + ytest::Utf8(built.GetAttribute(YString(name), YString())) + "\"";
    return root;
}

// A bundle at bundle (".../Setup.app") holding a copy of this build's
// setup.bin and the definition xml; returns its program.
inline std::string DefinedBundle(const std::string& bundle, const std::string& xml) {
    namespace fs = std::filesystem;
    fs::create_directories(bundle + "/Contents/MacOS");
    fs::copy_file(YSETUP_BIN, bundle + "/Contents/MacOS/setup.bin");
    ytest::BuildDefinition(bundle + "/Contents/Resources/setup.dat", xml);
    return bundle + "/Contents/MacOS/setup.bin";
}

// A bundle "Setup.app" in folder holding this build's setup.bin and the
// sample's definition with the given loopback addresses (an empty one keeps
// the build's); returns its program. Another definition of the sample's
// may be named by its absolute path.
inline std::string ServedBundle(const std::string& folder, const std::string& updateAddress,
                                const std::string& noteAddress, const std::string& definition = "setup.xml") {
    namespace fs = std::filesystem;
    const std::string contents = folder + "/Setup.app/Contents";
    fs::create_directories(contents + "/MacOS");
    fs::create_directories(contents + "/Resources");
    fs::copy_file(YSETUP_BIN, contents + "/MacOS/setup.bin", fs::copy_options::overwrite_existing);
    YSetupDatBuilder::Options options = YSampleProduct::DefaultOptions(ytest::Text(YSAMPLE_BUILD_DIR "/payload"));
    if (!updateAddress.empty())
        YSampleProduct::SetVariable(options, YString("updateaddress"), ytest::Text(updateAddress));
    if (!noteAddress.empty()) YSampleProduct::SetVariable(options, YString("noteaddress"), ytest::Text(noteAddress));
    YSampleProduct::Build(ytest::Text(definition), ytest::Text(contents + "/Resources/setup.dat"), options);
    return contents + "/MacOS/setup.bin";
}

// Where a script clicks the check boxes that a picture of a window shows in
// its lower half, top to bottom: squares of size pixels whose outline is
// darker than the ring just inside it, ticked or not. The window is centred
// on the headless screen's work area (0, 22) to (1439, 899).
inline std::vector<std::string> CheckBoxClicks(const std::string& picturePath, int32 size) {
    YBitmap picture;
    YReadPNGFile(picture, ytest::Text(picturePath));
    const auto grey = [&](int32 x, int32 y) {
        const uint8* p = picture.PixelAt(x, y);
        return (int32(p[0]) + p[1] + p[2]) / 3;
    };
    // The lightest pixel of the square's edge, or the darkest of the ring
    // inside it.
    const auto edge = [&](int32 x, int32 y, int32 n, bool lightest) {
        int32 found = lightest ? 0 : 255;
        for (int32 i = 0; i < n; ++i)
            for (int32 g : {grey(x + i, y), grey(x + i, y + n - 1), grey(x, y + i), grey(x + n - 1, y + i)})
                found = lightest ? std::max(found, g) : std::min(found, g);
        return found;
    };
    const int32 left = (0 + 1439) / 2 - picture.width / 2, top = (22 + 899) / 2 - picture.height / 2;
    std::vector<std::string> clicks;
    for (int32 y = picture.height / 2; y + size < picture.height; ++y)
        for (int32 x = 1; x + size < picture.width; ++x)
            if (edge(x + 1, y + 1, size - 2, false) > edge(x, y, size, true) + 40) {
                clicks.push_back("click " + std::to_string(left + x + size / 2) + " " +
                                 std::to_string(top + y + size / 2));
                x += size;
            }
    return clicks;
}

}  // namespace commandrun
