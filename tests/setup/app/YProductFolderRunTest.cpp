// The sample installed and uninstalled by this build's setup.bin as a person
// runs it, headless with the sample's scripts, where the person's root or
// home folder is named by another text than its one form: reached through
// a symbolic link, or given with "//". The product's one lock keeps a second
// run off it while the installed copy's uninstaller works, and the state the
// install writes is one that the uninstall takes whole; so is a state that
// an earlier version wrote with "//".
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/support/YNoteServer.h"
#include "tests/support/YRefusedReplies.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YTestSupport.h"

namespace {

namespace fs = std::filesystem;

const char kProduct[] = "/Applications/Sample Product";

// Every path below the folder with its kind and link text, sorted; the style
// repository that every window program's start makes, and its folders, left
// out.
std::vector<std::string> Tree(const std::string& folder) {
    const std::string repository = "Library/Application Support/Sorvanta/ystylerepository";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Not fs::relative, which would follow the links.
        const std::string path = entry.path().string().substr(folder.size() + 1);
        const std::string below = path.substr(std::min(path.size(), path.find('/') + 1));
        if (repository.compare(0, below.size(), below) == 0 || below.compare(0, repository.size(), repository) == 0)
            continue;
        // The system's /run of the sandbox, made for the installer's lock.
        if (path == "root/run") continue;
        std::string line = path;
        if (entry.is_symlink()) line += " -> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) line += "/";
        paths.push_back(line);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

struct Started {
    pid_t pid = -1;
    std::string output;  // the file its output goes to
};

class YProductFolderRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = ytest::TempDir() + "/sandbox";
        fs::create_directories(sandbox + "/root");
        fs::create_directories(sandbox + "/home");
        // The update search after the install finds nobody at its address:
        // a port of this test's that takes no connection, never the fixed
        // one of the sample's servers that another test may run meanwhile.
        closed_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_TRUE(closed_ >= 0 && bind(closed_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    getsockname(closed_, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        updateAddress = "127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/sampleupdate";
        program = commandrun::ServedBundle(ytest::TempDir() + "/bundle", updateAddress,
                                           "127.0.0.1:" + std::to_string(notes.Port()));
        ytest::WriteFile(ytest::TempDir() + "/install.ysc", commandrun::SampleScript("install.ysc"));
        ytest::WriteFile(ytest::TempDir() + "/uninstall.ysc", commandrun::SampleScript("uninstall.ysc"));
    }

    // Starts the program headless with the sample's script of step, the
    // root and home folders named by the texts given.
    Started Start(const std::string& path, const char* step) {
        static int count = 0;
        Started started;
        started.output = ytest::TempDir() + "/output-" + std::to_string(++count) + ".txt";
        // The system's /run there holds the lock of the installer's folder.
        fs::create_directories(root + "/run");
        const std::string command = "cd '" + sandbox + "' && exec env -u DISPLAY HOME='" + home + "' YLIB_ROOT='" +
                                    root + "' YLIB_ELEVATION=direct YLIB_WS=headless YLIB_WS_SCRIPT='" +
                                    ytest::TempDir() + "/" + step + ".ysc' YLIB_WS_SCRIPT_WAIT=300 SAMPLE_MARKER='" +
                                    ytest::TempDir() + "/ran.txt' '" + path + "' root </dev/null >'" +
                                    started.output + "' 2>&1";
        started.pid = fork();
        if (started.pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return started;
    }
    commandrun::Outcome Finish(const Started& started) {
        commandrun::Outcome outcome;
        int status = 0;
        if (waitpid(started.pid, &status, 0) == started.pid && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.output = ytest::ReadFile(started.output);
        return outcome;
    }
    commandrun::Outcome Run(const std::string& path, const char* step) { return Finish(Start(path, step)); }
    // The installed copy, named from the root folder's text.
    std::string Copy() const { return root + kProduct + "/setup.app/Contents/MacOS/setup.bin"; }

    void TearDown() override {
        if (closed_ >= 0) close(closed_);
    }

    int closed_ = -1;
    std::string sandbox;
    std::string program;
    // Where the update search after the install finds nobody.
    std::string updateAddress;
    // The texts HOME and YLIB_ROOT give.
    std::string root, home;
    ytest::HoldingNoteServer notes;
};

// The root (or the home) reached through a link: the installed copy's
// uninstaller works on the product from its resolved folder, the installer
// names it through the link. While the uninstaller works, the installer
// started again on the product is refused and changes nothing; then the
// uninstallation ends and leaves nothing.
TEST_F(YProductFolderRunTest, ASecondRunThroughALinkedFolderIsRefusedWhileTheUninstallerWorks) {
    for (const bool linkedRoot : {true, false}) {
        SCOPED_TRACE(linkedRoot ? "the root through a link" : "the home through a link");
        fs::remove_all(sandbox);
        fs::create_directories(sandbox + "/real/root");
        fs::create_directories(sandbox + "/real/home");
        fs::create_directory_symlink("real/root", sandbox + "/root");
        fs::create_directory_symlink("real/home", sandbox + "/home");
        root = linkedRoot ? sandbox + "/root" : sandbox + "/real/root";
        home = linkedRoot ? sandbox + "/real/home" : sandbox + "/home";
        const std::vector<std::string> empty = Tree(sandbox + "/real");

        const commandrun::Outcome install = Run(program, "install");
        ASSERT_EQ(kSetupDone, install.status) << install.output;
        const std::string product = sandbox + "/real/root" + kProduct;
        ASSERT_TRUE(fs::exists(product + "/setup.state")) << install.output;
        const std::vector<std::string> installed = Tree(sandbox + "/real");
        const std::string state = ytest::ReadFile(product + "/setup.state");

        const Started uninstaller = Start(Copy(), "uninstall");
        notes.Hold(uninstaller.pid);
        ASSERT_TRUE(notes.WaitForNote(uninstaller.pid)) << ytest::ReadFile(uninstaller.output);
        const commandrun::Outcome again = Run(program, "install");
        EXPECT_EQ(kSetupFailed, again.status) << again.output;
        // The lock names the product by its one text, links resolved.
        EXPECT_NE(std::string::npos, again.output.find("Another run of the installer is working on \"" + sandbox +
                                                       "/real/root" + kProduct + "\" now."))
            << again.output;
        // The uninstaller's lock lies beside the product while it works.
        std::vector<std::string> held = Tree(sandbox + "/real");
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [](const std::string& path) { return path.rfind("root/.ysetup-lock-", 0) == 0; }),
                   held.end());
        EXPECT_EQ(installed, held);
        EXPECT_EQ(state, ytest::ReadFile(product + "/setup.state"));

        // Let go only now: the uninstaller's work changes the product.
        notes.LetGo();
        const commandrun::Outcome uninstall = Finish(uninstaller);
        EXPECT_EQ(kSetupDone, uninstall.status) << uninstall.output;
        EXPECT_EQ(empty, Tree(sandbox + "/real"));
    }
}

// The root or the home given with "//": the install writes the main folder
// and every path in their one form, and the installed copy's uninstaller,
// started the same way, takes the product whole.
TEST_F(YProductFolderRunTest, AFolderGivenWithRepeatedSlashesInstallsAndUninstallsWhole) {
    const struct {
        const char* name;
        std::string root, home;
    } cases[] = {
        {"the root", sandbox + "//root/", sandbox + "/home"},
        {"the home", sandbox + "/root", sandbox + "//home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sandbox);
        fs::create_directories(sandbox + "/root");
        fs::create_directories(sandbox + "/home");
        root = c.root;
        home = c.home;
        const std::vector<std::string> empty = Tree(sandbox);
        const commandrun::Outcome install = Run(program, "install");
        EXPECT_EQ(kSetupDone, install.status) << install.output;
        if (install.status != kSetupDone) continue;
        const std::string product = sandbox + "/root" + kProduct;
        const std::string state = ytest::ReadFile(product + "/setup.state");
        EXPECT_NE(std::string::npos, state.find("mainpath=\"" + product + "\"")) << state;
        EXPECT_EQ(std::string::npos, state.find(sandbox + "//")) << state;

        const commandrun::Outcome uninstall = Run(Copy(), "uninstall");
        EXPECT_EQ(kSetupDone, uninstall.status) << uninstall.output;
        EXPECT_EQ(empty, Tree(sandbox));
    }
}

// A product that an earlier version installed with the root and home given
// with "//": its state, the last whole state beside it and its links name
// every path so. The installed copy's uninstaller, started the same way,
// takes it whole.
TEST_F(YProductFolderRunTest, AStateOfTheEarlierFormWithRepeatedSlashesUninstallsWhole) {
    root = sandbox + "/root";
    home = sandbox + "/home";
    const std::vector<std::string> empty = Tree(sandbox);
    const commandrun::Outcome install = Run(program, "install");
    ASSERT_EQ(kSetupDone, install.status) << install.output;
    const std::string product = sandbox + "/root" + kProduct;
    const auto doubled = [&](std::string text) {
        for (size_t at = text.find(sandbox + "/"); at != std::string::npos; at = text.find(sandbox + "/", at + 1))
            text.insert(at + sandbox.size(), "/");
        return text;
    };
    for (const char* name : {"/setup.state", "/setup.state.backup"})
        ytest::WriteFile(product + name, doubled(ytest::ReadFile(product + name)));
    ASSERT_NE(std::string::npos, ytest::ReadFile(product + "/setup.state").find("mainpath=\"" + sandbox + "//root"));
    for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
        if (!entry.is_symlink()) continue;
        const std::string text = fs::read_symlink(entry.path()).string();
        fs::remove(entry.path());
        fs::create_symlink(doubled(text), entry.path());
    }

    root = sandbox + "//root";
    home = sandbox + "//home";
    const commandrun::Outcome uninstall = Run(Copy(), "uninstall");
    EXPECT_EQ(kSetupDone, uninstall.status) << uninstall.output;
    EXPECT_EQ(empty, Tree(sandbox));
}

// What the uninstallation leaves on purpose does not keep the product: the
// presets the definition never removes (the component ticked), a file of
// the product's the person changed, one of the person's that the
// installation found where it writes one and kept aside, put back, and a
// file of the person's own in its folder stay where they were, byte for
// byte, with the folders that hold them, and are named; the state, its
// backup, the installed copy and every link go, and the run ends with 0.
TEST_F(YProductFolderRunTest, WhatStaysOnPurposeDoesNotKeepTheProduct) {
    root = sandbox + "/root";
    home = sandbox + "/home";
    const std::string product = sandbox + "/root" + kProduct;
    const std::vector<std::string> empty = Tree(sandbox);
    // The script that leaves the presets ticked.
    std::string script = commandrun::SampleScript("install.ysc");
    const std::string presets = "click YSetupWindow_components_CheckBox3\n";
    ASSERT_NE(std::string::npos, script.find(presets));
    const std::string withPresets = std::string(script).erase(script.find(presets), presets.size());
    const std::string found = "the person's notes\n";
    const struct {
        const char* name;
        bool presets;
        // The person's file found where the installation writes one, relative
        // to the product's folder, or none.
        const char* before;
        // What the person does to the installed product; the files it leaves
        // of theirs, relative to the product's folder, with their bytes.
        std::function<std::map<std::string, std::string>()> change;
    } cases[] = {
        {"the presets ticked", true, nullptr,
         [&] {
             return std::map<std::string, std::string>{{"Presets/presets.xml",
                                                        ytest::ReadFile(product + "/Presets/presets.xml")}};
         }},
        {"a changed file and one of the person's", false, nullptr,
         [&] {
             const std::string notes = ytest::ReadFile(product + "/Examples/notes.txt") + "my edit\n";
             ytest::WriteFile(product + "/Examples/notes.txt", notes);
             ytest::WriteFile(product + "/Examples/mine.txt", "mine\n");
             return std::map<std::string, std::string>{{"Examples/notes.txt", notes}, {"Examples/mine.txt", "mine\n"}};
         }},
        {"a file of the person's the installation kept aside", false, "Examples/notes.txt",
         [&] {
             EXPECT_EQ(found, ytest::ReadFile(product + "/Examples/notes.txt.ysetup-kept"));
             return std::map<std::string, std::string>{{"Examples/notes.txt", found}};
         }},
        {"the person's files under the names of the product files' work files", false, nullptr,
         [&] {
             const std::map<std::string, std::string> mine{{"Examples/hello.txt.ysetup-old", "an old hello of mine\n"},
                                                           {"Examples/hello.txt.ysetup-new", "a new hello of mine\n"},
                                                           {"readme.txt.ysetup-new", "my readme\n"},
                                                           {"readme.txt.ysetup-old", "my old readme\n"}};
             for (const auto& file : mine) ytest::WriteFile(product + "/" + file.first, file.second);
             return mine;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sandbox);
        fs::create_directories(root);
        fs::create_directories(home);
        if (c.before) ytest::WriteFile(product + "/" + c.before, found);
        ytest::WriteFile(ytest::TempDir() + "/install.ysc", c.presets ? withPresets : script);
        const commandrun::Outcome install = Run(program, "install");
        ASSERT_EQ(kSetupDone, install.status) << install.output;
        ASSERT_EQ(c.presets, fs::exists(product + "/Presets/presets.xml"));
        const std::map<std::string, std::string> mine = c.change();

        const commandrun::Outcome uninstall = Run(Copy(), "uninstall");
        EXPECT_EQ(kSetupDone, uninstall.status) << uninstall.output;
        std::vector<std::string> wanted = empty;
        wanted.push_back("root/Applications/");
        wanted.push_back("root/Applications/Sample Product/");
        for (const auto& file : mine) {
            const std::string path = product + "/" + file.first;
            EXPECT_EQ(file.second, fs::exists(path) ? ytest::ReadFile(path) : "(gone)") << file.first;
            wanted.push_back("root/Applications/Sample Product/" + file.first);
            if (file.first.find('/') != std::string::npos)
                wanted.push_back("root/Applications/Sample Product/" + file.first.substr(0, file.first.find('/')) + "/");
            // The closing note names it.
            EXPECT_NE(std::string::npos, uninstall.output.find("\n" + path + "\n")) << uninstall.output;
        }
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        EXPECT_EQ(wanted, Tree(sandbox));
    }
}

// The note's server floods or trickles its answer, or sends it in a form
// whose end cannot be told: the administrator's uninstallation reads no
// more of it than its bound, waits for it no longer than its deadline,
// refuses what it cannot tell whole, says so where it was started, and ends
// whole.
TEST_F(YProductFolderRunTest, ANoteServerThatFloodsOrTricklesHoldsNoUninstallation) {
    const std::string ok = "HTTP/1.0 200 OK\r\n\r\n";
    const std::string cut = "The uninstallation's note was cut off: ";
    const std::string refused = "The answer to the uninstallation's note was refused: ";
    const std::string goesOn = " The uninstallation goes on without it.";
    // The note taken (an empty body), then a trickle the run never waits for.
    const std::vector<ytest::RefusedReply> taken = ytest::RefusedReplies("");
    const auto trickling = [](const std::string& bytes) { return ytest::HttpReply::Endless(bytes, "x", 1200, 50); };
    const struct {
        const char* name;
        ytest::HttpReply reply;
        std::string words;
    } cases[] = {
        // 128 MiB in pieces of 64 KiB.
        {"a flood", ytest::HttpReply::Endless(ok, std::string(65536, 'x'), 2048),
         cut + "The note's server sent more than the 4096 bytes allowed for its answer: 4097 bytes arrived before it "
               "was cut off. The uninstallation goes on without it."},
        // A byte every 50 ms for a minute at least, past the deadline.
        {"a trickle", ytest::HttpReply::Endless(ok, "x", 1200, 50), cut + "The note's server did not send its answer within 10000 ms: "},
        {taken[0].name, trickling(taken[0].bytes), refused + taken[0].words + goesOn},
        {taken[1].name, trickling(taken[1].bytes), refused + taken[1].words + goesOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sandbox);
        fs::create_directories(sandbox + "/root");
        fs::create_directories(sandbox + "/home");
        root = sandbox + "/root";
        home = sandbox + "/home";
        const std::vector<std::string> empty = Tree(sandbox);
        ytest::HttpServer noteServer;
        noteServer.AddReply(c.reply);
        fs::remove_all(ytest::TempDir() + "/noted");
        const std::string installer = commandrun::ServedBundle(ytest::TempDir() + "/noted", updateAddress,
                                                               "127.0.0.1:" + std::to_string(noteServer.Port()));
        const commandrun::Outcome install = Run(installer, "install");
        ASSERT_EQ(kSetupDone, install.status) << install.output;

        const commandrun::Outcome uninstall = Run(Copy(), "uninstall");
        EXPECT_EQ(kSetupDone, uninstall.status) << uninstall.output;
        EXPECT_NE(std::string::npos, uninstall.output.find(c.words)) << uninstall.output;
        EXPECT_EQ(empty, Tree(sandbox));
        EXPECT_EQ(1, noteServer.Connections());
        // The run went away long before the answer's end.
        EXPECT_LT(noteServer.TailsSent(), c.reply.tailRepeats / 2);
    }
}

}  // namespace
