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
// minute at the installation); the update and the uninstallation follow
// with scripts of the test's own. Skips without a display.

namespace {

namespace fs = std::filesystem;

// Runs a step in the sandbox on the display with the sample's servers
// beside it: setup.bin with its arguments and the script; the status and
// what it printed.
int RunStep(const std::string& sandbox, const std::string& program, const std::string& arguments,
            const std::string& script, std::string& output) {
    const std::string build = YBUILD_DIR;
    // setup.bin starts once the servers listen: they print their addresses
    // then, after waiting for another run that holds the sample's ports.
    const std::string servers = ytest::TempDir() + "/servers.txt";
    const std::string command =
        "cd '" + sandbox + "' && export HOME='" + sandbox + "' YLIB_ROOT='" + sandbox +
        "/root' YLIB_ELEVATION=direct YLIB_WS=x11 YLIB_WS_SCRIPT='" + script + "'; '" + build +
        "/tools/ysample-servers' --root '" + build + "/samples' --quiet --wait 600 >'" + servers +
        "' 2>&1 & servers=$!; until grep -qs '^note ' '" + servers +
        "'; do kill -0 $servers 2>/dev/null || { cat '" + servers + "'; exit 90; }; sleep 0.1; done; '" + program +
        "' " + arguments + " 2>&1; status=$?; kill $servers; wait $servers; exit $status";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(X11InstallTest, TheSampleIsInstalledUpdatedAndUninstalledThroughRealWindows) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    fs::create_directories(sandbox + "/root");
    // The system's /run below the root, which holds the lock of the
    // installer's folder, outside the root and home folders.
    fs::create_directories(sandbox + "/root/run");
    fs::create_directories(sandbox + "/screens");
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string copy = product + "/setup.app/Contents/MacOS/setup.bin";

    // The default install: the headless run's own script.
    std::string output;
    // setup.bin ends with 1 once its relaunched run has ended well.
    EXPECT_EQ(1, RunStep(sandbox, YBUILD_DIR "/Setup.app/Contents/MacOS/setup.bin", "",
                         YSOURCE_DIR "/samples/bundle/install.ysc", output))
        << output;
    EXPECT_TRUE(fs::exists(product + "/readme.txt")) << output;
    EXPECT_TRUE(fs::exists(product + "/Examples/hello.txt"));
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(product + "/setup.state"));
    for (const char* picture : {"01-welcome.png", "03-licence.png", "06-success.png"})
        EXPECT_TRUE(fs::exists(sandbox + "/screens/" + picture)) << picture;

    // The default update: both updates, each box closed as it comes (the
    // first update's note, the second's request to start again, the end).
    const std::string screens = sandbox + "/screens/";
    std::string box = "wait-window messagebox\nwait 500\nkey Return\nwait 1000\n";
    ytest::WriteFile(ytest::TempDir() + "/update.ysc",
                     "wait-window updateinstaller\nwait-shown updateinstaller_settings\nwait 1000\nscreenshot " + screens +
                         "update-1-offer.png\nclick updateinstaller_Process\n" + box + box +
                         "wait-window messagebox\nwait 500\nscreenshot " + screens +
                         "update-2-done.png\nkey Return\n");
    output.clear();
    EXPECT_EQ(1, RunStep(sandbox, copy, "update", ytest::TempDir() + "/update.ysc", output)) << output;
    EXPECT_NE(std::string::npos, ytest::ReadFile(product + "/readme.txt").find("1.2")) << output;
    EXPECT_TRUE(fs::exists(product + "/Examples/more.txt"));
    EXPECT_NE(std::string::npos, ytest::ReadFile(product + "/setup.state").find("time=\"2026-04-01 12:00:00.000\""));
    for (const char* picture : {"update-1-offer.png", "update-2-done.png"})
        EXPECT_TRUE(fs::exists(screens + picture)) << picture;

    // The default uninstall: one reason, Uninstall, the closing note.
    ytest::WriteFile(ytest::TempDir() + "/uninstall.ysc",
                     "wait-window uninstaller\nwait 1000\nclick uninstaller_option0\nwait 500\nscreenshot " +
                         screens + "uninstall-1-reason.png\nclick uninstaller_okbutton\n"
                         "wait-window messagebox\nwait 500\nscreenshot " + screens +
                         "uninstall-2-done.png\nkey Return\n");
    output.clear();
    EXPECT_EQ(1, RunStep(sandbox, copy, "", ytest::TempDir() + "/uninstall.ysc", output)) << output;
    EXPECT_FALSE(fs::exists(product)) << output;
    EXPECT_FALSE(fs::exists(sandbox + "/root/Applications")) << output;
    for (const char* picture : {"uninstall-1-reason.png", "uninstall-2-done.png"})
        EXPECT_TRUE(fs::exists(screens + picture)) << picture;
}
