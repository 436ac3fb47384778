#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/YTestSupport.h"

// The sample product installed through the X11 form: setup.bin shows its
// wizard on the display and the headless run's script drives it, its clicks
// and keys going through XTest. The script waits in real time here (a
// minute at the installation). Skips without a display.

namespace {

namespace fs = std::filesystem;

}  // namespace

TEST(X11InstallTest, TheHeadlessScriptInstallsTheSampleThroughRealWindows) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    fs::create_directories(sandbox + "/root");
    fs::create_directories(sandbox + "/screens");
    const std::string build = YBUILD_DIR;
    const std::string command =
        "cd '" + sandbox + "' && export HOME='" + sandbox + "' YLIB_ROOT='" + sandbox +
        "/root' YLIB_ELEVATION=direct YLIB_WS=x11 YLIB_WS_SCRIPT='" YSOURCE_DIR "/samples/bundle/install.ysc'; '" +
        build + "/tools/ysample-servers' --root '" + build + "/samples' --quiet >/dev/null 2>&1 & servers=$!; '" + build +
        "/Setup.app/Contents/MacOS/setup.bin' 2>&1; status=$?; kill $servers; wait $servers; exit $status";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    // setup.bin ends with 1 once its relaunched run has ended.
    EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1) << output;
    const std::string product = sandbox + "/root/Applications/Sample Product";
    EXPECT_TRUE(fs::exists(product + "/readme.txt")) << output;
    EXPECT_TRUE(fs::exists(product + "/Examples/hello.txt"));
    EXPECT_TRUE(fs::exists(product + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_TRUE(fs::exists(product + "/setup.state"));
    for (const char* picture : {"01-welcome.png", "03-licence.png", "06-success.png"})
        EXPECT_TRUE(fs::exists(sandbox + "/screens/" + picture)) << picture;
}
