/*
 * Runs a probe program as a child process and judges it by its exit code and by what it prints.
 * InstallProbe lays copies of the probe out as bundles or plain programs below a temporary folder,
 * RunChild starts one with a chosen argv[0], current folder and PATH, and Field picks single
 * values from the "key=value" lines that come back. The first two tests check how the module's
 * path is worked out; the others check exit codes, messages and whether the module is destroyed at
 * the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "YChildProcess.h"
#include "platform/YFileSystem.h"
#include "tests/support/YTestSupport.h"

namespace {

const std::string kProbe = YMODULE_PROBE;

// A copy of the probe program at path (folders made as needed).
void InstallProbe(const std::string& path) {
    // The path must contain a slash: "/t/bin/probe" gives the folder "/t/bin". Without one, the
    // whole path would be taken as the folder to create.
    const size_t slash = path.rfind('/');
    ASSERT_EQ(YPlatform::CreateFolders(path.substr(0, slash), 0755), 0);
    ASSERT_EQ(YPlatform::CopyFileData(kProbe, path).code, 0);
    // The copy has to be executable, or no child can be started from it.
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// The value of "key=" in the probe's report.
std::string Field(const std::string& output, const std::string& key) {
    // The first place where the marker occurs counts, and the value runs to the end of that line:
    // in "name=Inst\n" the marker is 5 characters long and the value is "Inst". On a last line
    // without a newline, end is npos and substr stops at the end of the text.
    const std::string marker = key + "=";
    const size_t at = output.find(marker);
    // A word of its own, so that a key that was not printed differs from one with an empty value.
    if (at == std::string::npos)
        return "<missing>";
    const size_t end = output.find('\n', at);
    return output.substr(at + marker.size(), end - at - marker.size());
}

TEST(YModuleMain, ModulePathFromTheProgramArgument) {
    const std::string dir = ytest::TempDir();
    InstallProbe(dir + "/Inst.app/Contents/MacOS/setup.bin");
    InstallProbe(dir + "/low/inst.app/contents/macos/setup.bin");
    InstallProbe(dir + "/bin/probe");
    InstallProbe(dir + "/real/tool");
    // A chain of relative links, each read from its own folder.
    ASSERT_EQ(YPlatform::CreateFolders(dir + "/links/deeper", 0755), 0);
    // From links/deeper/second, "../first" leads to links/first, and from there "../real/tool"
    // leads to real/tool. Reading either target from the current folder instead would miss the
    // file.
    ASSERT_EQ(symlink("../real/tool", (dir + "/links/first").c_str()), 0);
    ASSERT_EQ(symlink("../first", (dir + "/links/deeper/second").c_str()), 0);
    ASSERT_EQ(symlink(dir.c_str(), (dir + "/alias").c_str()), 0);
    ASSERT_EQ(symlink("Inst.app", (dir + "/shortcut").c_str()), 0);

    struct Case {
        const char* label;
        // program is the file that is executed and argv0 the name it is told it was started by.
        // They are given apart so that a row can start the right file and still make the probe
        // find itself through a bare name, a relative path or a link.
        std::string program, argv0, folder;
        std::string path;  // PATH, unchanged when empty
        std::string modulePath, name;
        std::string started = {};  // the path as started, when it is not the module's
    } cases[] = {
        {"bundle", dir + "/Inst.app/Contents/MacOS/setup.bin", dir + "/Inst.app/Contents/MacOS/setup.bin", dir,
         "", dir + "/Inst.app", "Inst", ""},
        {"bundle in lower case", dir + "/low/inst.app/contents/macos/setup.bin",
         dir + "/low/inst.app/contents/macos/setup.bin", dir, "", dir + "/low/inst.app", "inst", ""},
        {"relative to the current folder", dir + "/Inst.app/Contents/MacOS/setup.bin", "Contents/MacOS/setup.bin",
         dir + "/Inst.app", "", dir + "/Inst.app", "Inst", ""},
        {"outside a bundle", dir + "/bin/probe", dir + "/bin/probe", dir, "", dir + "/bin/probe", "probe", ""},
        {"search path, empty pieces passed over", dir + "/bin/probe", "probe", "/",
         "/nonexistent-folder::" + dir + "/bin:" + dir + "/real", dir + "/bin/probe", "probe", ""},
        {"search path, piece ending in a slash", dir + "/real/tool", "tool", "/",
         dir + "/bin/:" + dir + "/real/", dir + "/real/tool", "tool", ""},
        {"link chain", dir + "/real/tool", dir + "/links/deeper/second", "/", "", dir + "/real/tool", "tool",
         dir + "/links/deeper/second"},
        {"link chain from the current folder", dir + "/real/tool", "links/deeper/second", dir, "",
         dir + "/real/tool", "tool", dir + "/links/deeper/second"},
        {"link in the current folder", dir + "/real/tool", "second", dir + "/links/deeper", "",
         dir + "/real/tool", "tool", dir + "/links/deeper/second"},
        // Opened as the platform opens a bundle, through a link to it or to
        // a folder on its way: the bundle the links lead to.
        {"link to the bundle", dir + "/Inst.app/Contents/MacOS/setup.bin",
         dir + "/shortcut/Contents/MacOS/setup.bin", "/", "", dir + "/Inst.app", "Inst", dir + "/shortcut"},
        {"link to a folder on the way", dir + "/Inst.app/Contents/MacOS/setup.bin",
         dir + "/alias/Inst.app/Contents/MacOS/setup.bin", "/", "", dir + "/Inst.app", "Inst",
         dir + "/alias/Inst.app"},
    };
    for (const Case& c : cases) {
        // A null PATH argument keeps the PATH of this process, so only the two search path rows
        // replace it.
        ytest::ChildResult r = ytest::RunChild(c.program, c.argv0, {}, c.folder, c.path.empty() ? nullptr : c.path.c_str());
        EXPECT_EQ(r.exitCode, 0) << c.label << "\n" << r.output;
        EXPECT_EQ(Field(r.output, "path"), c.modulePath) << c.label;
        EXPECT_EQ(Field(r.output, "name"), c.name) << c.label;
        EXPECT_EQ(Field(r.output, "file-layer-name"), c.name) << c.label;
        // An empty started means that both paths agree. The row "link to the bundle" expects them
        // to differ: path is Inst.app, started is the shortcut.
        EXPECT_EQ(Field(r.output, "started"), c.started.empty() ? c.modulePath : c.started) << c.label;
    }
}

// Here argv[0] leads to no file: it is empty, a name that PATH does not have, or a path that does
// not exist. A program in a bundle still reports the bundle, but a plain one reports its folder,
// "/plain", and not the file "/plain/tool" as it would when found through argv[0].
TEST(YModuleMain, UnknownProgramFallsBackToTheRunningBundle) {
    const std::string dir = ytest::TempDir();
    InstallProbe(dir + "/Tool.app/Contents/MacOS/tool");
    InstallProbe(dir + "/plain/tool");
    struct Case {
        std::string program, argv0;
        std::string path;  // PATH, unchanged when empty
        std::string modulePath;
    } cases[] = {
        {dir + "/Tool.app/Contents/MacOS/tool", "", "", dir + "/Tool.app"},
        {dir + "/Tool.app/Contents/MacOS/tool", "missing-name", "/nonexistent-folder", dir + "/Tool.app"},
        {dir + "/plain/tool", dir + "/nowhere/tool", "", dir + "/plain"},
    };
    for (const Case& c : cases) {
        ytest::ChildResult r = ytest::RunChild(c.program, c.argv0, {}, dir, c.path.empty() ? nullptr : c.path.c_str());
        EXPECT_EQ(r.exitCode, 0) << c.argv0 << "\n" << r.output;
        EXPECT_EQ(Field(r.output, "path"), c.modulePath) << c.argv0;
    }
}

TEST(YModuleMain, ExitCodesAndMessages) {
    const std::string dir = ytest::TempDir();
    struct Case {
        // The probe prints its arguments joined by "|", so {"exit", "3"} appears as "args=exit|3".
        // In the UTF-8 row the literal is split before the "e", because a hex escape takes every
        // hex digit that follows and would swallow it.
        std::vector<std::string> arguments;
        // The status as the parent sees it: only the low 8 bits of an exit code survive, so -1
        // arrives as 255.
        int exitCode;
        std::string tail;  // what the output ends with
    } cases[] = {
        {{}, 0, "args=\nmodule destroyed\n"},
        {{"exit", "3"}, 3, "args=exit|3\nmodule destroyed\n"},
        // Arguments are UTF-8 text; blanks inside one stay.
        {{"exit", "0", "Gr\xc3\xbc\xc3\x9f" "e", " two words "}, 0,
         "args=exit|0|Gr\xc3\xbc\xc3\x9f" "e| two words \nmodule destroyed\n"},
        {{"exit", "-1"}, 255, "module destroyed\n"},
        // The message alone, then main deletes the module.
        {{"throw-framework", "x y"}, 255, "args=throw-framework|x y\nThe probe failed on purpose.\nmodule destroyed\n"},
        // The fatal line comes first; the exit-time handler deletes the module.
        {{"throw-other"}, 255,
         "args=throw-other\nFatal exception occured. Please contact the developer.\nmodule destroyed\n"},
        // A headless wait that nothing ends: the script stopped short.
        {{"wait-forever"}, 3,
         "args=wait-forever\nThe windows waited for input that never came: a headless run plays its script "
         "(YLIB_WS_SCRIPT), and the script must play every step up to the end of the run.\nmodule destroyed\n"},
    };
    for (const Case& c : cases) {
        ytest::ChildResult r = ytest::RunChild(kProbe, kProbe, c.arguments, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // Checked first because the subtraction in the next line would wrap around for output
        // shorter than the tail, and substr would then throw.
        ASSERT_GE(r.output.size(), c.tail.size()) << r.output;
        EXPECT_EQ(r.output.substr(r.output.size() - c.tail.size()), c.tail);
    }
}

TEST(YModuleMain, NoModuleIsAFatalError) {
    // The child inherits the variable, so it is set before the start and removed right after, or
    // later children would get it too.
    setenv("YPROBE_FAILING_MODULE", "1", 1);
    ytest::ChildResult r = ytest::RunChild(kProbe, kProbe, {"exit", "3"}, ytest::TempDir());
    unsetenv("YPROBE_FAILING_MODULE");
    EXPECT_EQ(r.exitCode, 255);
    // The whole output is compared: no "module destroyed" line may follow, since there was never a
    // module to destroy.
    EXPECT_EQ(r.output, "Fatal exception occured. Please contact the developer.\n");
}

TEST(YModuleMain, LinkCycleIsAnError) {
    const std::string dir = ytest::TempDir();
    ASSERT_EQ(symlink("loop-b", (dir + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir + "/loop-b").c_str()), 0);
    // The probe itself is executed and only argv[0] names the cycle, since the system would refuse
    // to start a program through such links. The probe has to notice the cycle while it follows
    // loop-a to loop-b and back.
    ytest::ChildResult r = ytest::RunChild(kProbe, dir + "/loop-a", {}, dir);
    EXPECT_EQ(r.exitCode, 255);
    // Unlike the run without a module, this one ends with "module destroyed": the module already
    // existed when the error came up.
    EXPECT_EQ(r.output, "Fatal exception occured. Please contact the developer.\nmodule destroyed\n");
}

}  // namespace
