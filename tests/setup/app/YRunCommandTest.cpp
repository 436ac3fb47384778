#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

// The run command's path on this build's own setup.bin: ./run installs the
// sample through the wizard headless with its script, ./run uninstall takes
// it away again, and the sandbox ends as it began.

namespace {

namespace fs = std::filesystem;

using commandrun::Capture;
using commandrun::Outcome;

// Runs the command with the test build and a sandbox in the temporary
// folder. It installs from the test form, whose copy in the product takes
// the hooks of the steps after.
// environment, when given, goes before the command ("NAME=value ").
Outcome RunStep(const std::string& step, const std::string& sandbox = ytest::TempDir() + "/sandbox",
                const std::string& environment = std::string()) {
    // Headless whatever display the test's environment has.
    const std::string command = environment + "YLIB_WS=headless YLIB_RUN_BUILD='" YBUILD_DIR
                                "' YLIB_RUN_BUNDLE='" YTEST_FORM_BUNDLE "' YLIB_RUN_SANDBOX='" +
                                sandbox + "' '" YRUN_COMMAND "' " + step + " 2>&1";
    return Capture(command);
}

// Every path below the folder (files and folders), relative, sorted; the
// style repository's folder that the window layer makes on every start, and
// the folders above it, left out.
std::vector<std::string> Tree(const std::string& folder) {
    const std::string repository = "Library/Application Support/Sorvanta/ystylerepository";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).string();
        if (repository.compare(0, path.size(), path) == 0 || path.compare(0, repository.size(), repository) == 0)
            continue;
        // The system's /run of the sandbox, made for the installer's lock.
        if (path == "run" || path == "root/run") continue;
        paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool IsPng(const std::string& path) { return ytest::ReadFile(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

}  // namespace

TEST(YRunCommandTest, InstallsTheSampleThroughTheWizardAndUninstallsItAgain) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    const std::vector<std::string> before = Tree(sandbox + "/root");

    const Outcome install = RunStep("install");
    ASSERT_EQ(0, install.status) << install.output;
    const std::string product = sandbox + "/root/Applications/Sample Product";
    EXPECT_NE(std::string::npos, install.output.find("mainpath=\"" + product + "\"")) << install.output;
    // The "Custom" choice of the script: the examples without their copy.
    EXPECT_TRUE(fs::exists(product + "/readme.txt"));
    EXPECT_TRUE(fs::exists(product + "/Examples/hello.txt"));
    EXPECT_FALSE(fs::exists(sandbox + "/root/Users/Shared/Documents/Sample Product Examples"));
    EXPECT_FALSE(fs::exists(product + "/Docs"));
    struct stat st;
    ASSERT_EQ(0, stat((product + "/setup.app/Contents/MacOS/setup.bin").c_str(), &st));
    EXPECT_EQ(0755, int(st.st_mode & 0777));
    EXPECT_FALSE(fs::exists(product + "/setup.app/Contents/Resources/setup.dat"));
    // One picture per page the script saw.
    const std::vector<std::string> pictures = {"01-welcome.png",       "02-before-you-begin.png",
                                               "03-licence.png",       "04-configuration.png",
                                               "05-components.png",    "06-success.png"};
    for (const std::string& picture : pictures) EXPECT_TRUE(IsPng(sandbox + "/screens/" + picture)) << picture;

    const Outcome uninstall = RunStep("uninstall");
    ASSERT_EQ(0, uninstall.status) << uninstall.output;
    EXPECT_TRUE(IsPng(sandbox + "/screens/uninstall-2-done.png"));
    EXPECT_EQ(before, Tree(sandbox + "/root"));
    EXPECT_EQ("the user's", ytest::ReadFile(sandbox + "/root/Users/Shared/kept.txt"));
}

// The sandbox named through a link at the install and by the link's target
// at the uninstall, and the other way round: the uninstall reads the
// product's record under its own text and takes the product whole.
TEST(YRunCommandTest, AnotherTextOfTheSandboxUninstallsTheProductWhole) {
    const std::string real = ytest::TempDir() + "/real";
    const std::string link = ytest::TempDir() + "/link";
    fs::create_directories(real + "/s/root");
    fs::create_directory_symlink(real, link);
    const std::vector<std::string> before = Tree(real + "/s/root");
    for (const bool linkFirst : {true, false}) {
        SCOPED_TRACE(linkFirst ? "installed through the link" : "uninstalled through the link");
        const Outcome install = RunStep("install", (linkFirst ? link : real) + "/s");
        ASSERT_EQ(0, install.status) << install.output;
        const Outcome uninstall = RunStep("uninstall", (linkFirst ? real : link) + "/s");
        EXPECT_EQ(0, uninstall.status) << uninstall.output;
        EXPECT_FALSE(fs::exists(real + "/s/root/Applications")) << uninstall.output;
        EXPECT_FALSE(fs::exists(real + "/s/Desktop")) << uninstall.output;
        EXPECT_EQ(before, Tree(real + "/s/root"));
    }
}

// The update step follows the boxes as they come: the person's edit of the
// read-me, which the first update keeps beside its own, brings one more box
// than the untouched product. The package, ticked, waits for the next run,
// since the second update asks for the installer to be run again; after it
// nothing is offered, and the box that says so ends the step too.
TEST(YRunCommandTest, TheUpdateStepInstallsWhatIsOfferedWhateverBoxesCome) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited);
        fs::remove_all(sandbox);
        // Nothing installed yet: the step says so.
        const Outcome early = RunStep("update");
        EXPECT_EQ(1, early.status);
        EXPECT_NE(std::string::npos, early.output.find("Sample Product is not installed")) << early.output;

        ASSERT_EQ(0, RunStep("install").status);
        const std::string mine = ytest::ReadFile(product + "/readme.txt") + "My own notes.\n";
        if (edited) ytest::WriteFile(product + "/readme.txt", mine);
        const Outcome update = RunStep("update");
        ASSERT_EQ(0, update.status) << update.output;
        // Both updates, the later one last; not yet the package.
        EXPECT_NE(std::string::npos, update.output.find("time=\"2026-04-01 12:00:00.000\"")) << update.output;
        EXPECT_EQ(std::string::npos, update.output.find("<package")) << update.output;
        EXPECT_EQ(edited, fs::exists(product + "/readme.txt.ysetup-kept"));
        if (edited) {
            EXPECT_EQ(mine, ytest::ReadFile(product + "/readme.txt.ysetup-kept"));
        }
        for (const char* picture : {"update-1-offer.png", "update-3-done.png"})
            EXPECT_TRUE(IsPng(sandbox + "/screens/" + picture)) << picture;
    }
    const Outcome package = RunStep("update");
    ASSERT_EQ(0, package.status) << package.output;
    EXPECT_NE(std::string::npos, package.output.find("<package")) << package.output;
    const Outcome nothing = RunStep("update");
    EXPECT_EQ(0, nothing.status) << nothing.output;
    EXPECT_NE(std::string::npos, nothing.output.find("<package")) << nothing.output;
}

// A release installed ahead of the clock (the state's time moved to 9999)
// keeps counting. The administrator's update step installs nothing over
// it: it ends with the box's words, naming that release, and status 5. A
// person's, on their own product, answers the box that says so before the
// offer, installs the package still offered, and ends with 0; the release
// stays.
TEST(YRunCommandTest, TheUpdateStepEndsOverAReleaseInstalledAheadOfTheClock) {
    if (geteuid() != 0) GTEST_SKIP() << "its first run has administrator rights, its second becomes another person";
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string installed = "time=\"2026-01-15 10:00:00.000\"", ahead = "time=\"9999-01-01 00:00:00.000\"";
    const struct {
        const char* name;
        uid_t as;
        int status;
    } cases[] = {{"the administrator's", 0, 5}, {"a person's", 65534, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string place = ytest::TempDir() + "/" + std::to_string(c.as);
        fs::create_directories(place);
        ASSERT_EQ(0, chown(place.c_str(), c.as, c.as));
        const std::string sandbox = place + "/sandbox", product = sandbox + "/root/Applications/Sample Product";
        const std::string as =
            c.as == 0 ? std::string() : "setpriv --reuid=" + std::to_string(c.as) + " --regid=" +
                                            std::to_string(c.as) + " --clear-groups env ";
        // A clone in root's home is out of the person's reach.
        if (c.as != 0 && Capture(as + "test -r '" YRUN_COMMAND "' -a -x '" YTEST_FORM_BUNDLE
                                      "/Contents/MacOS/setup.bin' 2>&1").status != 0)
            GTEST_SKIP() << "the person may not reach the run command or the build where they lie";
        ASSERT_EQ(0, RunStep("install", sandbox, as).status);
        std::string state = ytest::ReadFile(product + "/setup.state");
        ASSERT_NE(std::string::npos, state.find(installed)) << state;
        state.replace(state.find(installed), installed.size(), ahead);
        ytest::WriteFile(product + "/setup.state", state);
        ASSERT_EQ(0, lchown((product + "/setup.state").c_str(), c.as, c.as));

        const Outcome update = RunStep("update", sandbox, as);
        EXPECT_EQ(c.status, update.status) << update.output;
        const std::string after = ytest::ReadFile(product + "/setup.state");
        EXPECT_NE(std::string::npos, after.find(ahead)) << after;
        if (c.as == 0) {
            EXPECT_NE(std::string::npos, update.output.find("run: the update step did not do its job: it failed "
                                                            "(setup.bin status 5)\nrun: what it said:\n  Error: The "
                                                            "release of Sample Product installed in \"" +
                                                            product + "\" (its state's \"time\") is dated "
                                                            "9999-01-01 00:00:00.000 UTC"))
                << update.output;
            EXPECT_EQ(state, after);
            continue;
        }
        // Past the box (its words are the update installer's tests'), the
        // offer was taken.
        EXPECT_NE(std::string::npos, after.find("<package")) << after;
        EXPECT_TRUE(IsPng(sandbox + "/screens/update-1-offer.png"));
    }
}

// The sample updated over the person's edit of its read-me, then its state
// cut short: installing again repairs it from the last whole state kept
// beside it, and the uninstallation leaves nothing of the product but the
// person's edit, back under its own name.
TEST(YRunCommandTest, AStateCutShortAfterTheUpdatesIsRepairedAndTheProductUninstallsWhole) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    std::vector<std::string> wanted = Tree(sandbox + "/root");
    ASSERT_EQ(0, RunStep("install").status);
    const std::string mine = ytest::ReadFile(product + "/readme.txt") + "My own notes.\n";
    ytest::WriteFile(product + "/readme.txt", mine);
    const Outcome update = RunStep("update");
    ASSERT_EQ(0, update.status) << update.output;
    ASSERT_EQ(mine, ytest::ReadFile(product + "/readme.txt.ysetup-kept"));
    ASSERT_TRUE(fs::exists(product + "/history/1.2.bin"));
    fs::resize_file(product + "/setup.state", 400);

    const Outcome repair = RunStep("install");
    ASSERT_EQ(0, repair.status) << repair.output;
    const Outcome uninstall = RunStep("uninstall");
    ASSERT_EQ(0, uninstall.status) << uninstall.output;
    for (const char* path : {"Applications", "Applications/Sample Product", "Applications/Sample Product/readme.txt"})
        wanted.push_back(path);
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(wanted, Tree(sandbox + "/root"));
    EXPECT_EQ(mine, ytest::ReadFile(product + "/readme.txt"));
    EXPECT_EQ("the user's", ytest::ReadFile(sandbox + "/root/Users/Shared/kept.txt"));
}

namespace {

// Runs the sample's update-information installer (a copy beside the
// sandbox) with the sandbox's folders; a script drives its window when given.
Outcome RunUpdateInformation(const std::string& sandbox, const std::string& script) {
    const std::string bundle = ytest::TempDir() + "/SampleUpdate.app";
    if (!fs::exists(bundle)) fs::copy(YBUILD_DIR "/samples/SampleUpdate.app", bundle, fs::copy_options::recursive);
    // The system's /run there holds the lock of the installer's folder.
    fs::create_directories(sandbox + "/root/run");
    std::string command = "HOME='" + sandbox + "' YLIB_ROOT='" + sandbox + "/root' YLIB_ELEVATION=direct ";
    if (script.empty()) {
        command += "YLIB_WS= YLIB_WS_SCRIPT= ";
    } else {
        ytest::WriteFile(ytest::TempDir() + "/update.ysc", script);
        command += "YLIB_WS=headless YLIB_WS_SCRIPT='" + ytest::TempDir() + "/update.ysc' ";
    }
    command += "'" + bundle + "/Contents/MacOS/setup.bin' 2>&1";
    return Capture(command);
}

}  // namespace

TEST(YRunCommandTest, TheUpdateInformationInstallerUpdatesTheProductAndBecomesItsCopy) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    fs::create_directories(sandbox + "/root");
    // No product yet: the box says so and nothing is made in its place.
    const Outcome absent = RunUpdateInformation(sandbox, "");
    EXPECT_NE(std::string::npos,
              absent.output.find("Error: The product to update is not installed in \"" + product + "\".")) << absent.output;
    EXPECT_FALSE(fs::exists(product + "/setup.app"));

    ASSERT_EQ(0, RunStep("install").status);
    const std::string copy = product + "/setup.app/Contents/MacOS/setup.bin";
    fs::permissions(copy, fs::perms::owner_all);
    // Install, then close the update's own note and the closing box, each
    // once it has come, however long the installation takes.
    const Outcome update = RunUpdateInformation(sandbox,
                                                "wait-window updateinstaller\nclick updateinstaller_Process\n"
                                                "wait-window messagebox\nkey Return\nwait 2000\n"
                                                "wait-window messagebox\nkey Return\nwait 2000\n");
    EXPECT_EQ(1, update.status) << update.output;
    EXPECT_EQ(ytest::ReadFile(YBUILD_DIR "/samples/SampleUpdate.app/Contents/MacOS/setup.bin"), ytest::ReadFile(copy));
    EXPECT_NE(std::string::npos, ytest::ReadFile(product + "/readme.txt").find("update 1.1")) << update.output;
    EXPECT_NE(std::string::npos, ytest::ReadFile(product + "/setup.state").find("time=\"2026-03-01 12:00:00.000\""));
    struct stat st;
    ASSERT_EQ(0, stat(copy.c_str(), &st));
    EXPECT_EQ(0755, int(st.st_mode & 0777));
    EXPECT_FALSE(fs::exists(product + "/setup.app/Contents/Resources/setup.dat"));
}

TEST(YRunCommandTest, AStepThatFailsEndsTheCommandWithTheErrorItShowed) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    fs::create_directories(sandbox + "/root");
    const std::vector<std::string> before = Tree(sandbox + "/root");
    // The disk holds too little for the sample: the error page, and the
    // step's script cannot go on past the error box.
    const Outcome install = RunStep("install", sandbox, "YLIB_TEST_FREE_BYTES=100000 ");
    EXPECT_NE(0, install.status) << install.output;
    EXPECT_NE(std::string::npos, install.output.find("run: the install step did not do its job")) << install.output;
    const std::string error = "Error: Error writing to file \"" + sandbox +
                              "/root/Applications/Sample Product\". Probably disk full.";
    // Said when the box showed and repeated at the end.
    EXPECT_NE(std::string::npos, install.output.find("  " + error)) << install.output;
    EXPECT_EQ(before, Tree(sandbox + "/root"));
}

// An uninstallation killed once it had committed, its installed copy still
// there: the uninstall and the update step each start that copy, which
// finishes the run before anything else and shows only its closing note;
// the step answers it, ends with 0, and the sandbox holds what it held
// before the install.
TEST(YRunCommandTest, TheStepsFinishAnUninstallationKilledAfterItCommitted) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const auto attribute = [](const std::string& item, const std::string& name) {
        const size_t at = item.find(" " + name + "=\"");
        if (at == std::string::npos) return std::string();
        const size_t from = at + name.size() + 3;
        return item.substr(from, item.find('"', from) - from);
    };
    for (const std::string step : {"uninstall", "update"}) {
        SCOPED_TRACE(step);
        fs::remove_all(sandbox);
        ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
        const std::vector<std::string> before = Tree(sandbox + "/root");
        ASSERT_EQ(0, RunStep("install").status);

        // The journal as the uninstallation leaves it at its commit: every
        // file and link of the record to delete under its second name,
        // setup.state first and the last whole state beside it, the folders
        // to remove once empty, deepest first, and the product's folder and
        // those above it that the install made last.
        const std::string state = ytest::ReadFile(product + "/setup.state");
        std::string journal = "D\t" + product + "/setup.state\tfirst\nD\t" + product + "/setup.state.backup\t\n";
        for (const char* name : {"/setup.state", "/setup.state.backup"})
            fs::create_hard_link(product + name, product + name + ".ysetup-old");
        std::vector<std::string> folders, above;
        for (size_t at = state.find("<item "); at != std::string::npos; at = state.find("<item ", at + 1)) {
            const std::string item = state.substr(at, state.find("/>", at) - at);
            const std::string path = attribute(item, "path");
            const std::string type = attribute(item, "type");
            ASSERT_FALSE(path.empty()) << item;
            if (type == "dir") {
                if (product.compare(0, path.size() + 1, path + "/") == 0)
                    above.insert(above.begin(), path);
                else if (path != product)
                    folders.push_back(path);
                continue;
            }
            fs::create_hard_link(path, path + ".ysetup-old");
            journal += "D\t" + path + "\t" + (type == "link" ? "link" : "") + "\n";
        }
        ASSERT_FALSE(folders.empty());
        std::sort(folders.begin(), folders.end(), std::greater<std::string>());
        for (const std::string& folder : folders) journal += "E\t" + folder + "\t\n";
        journal += "F\t" + product + "\t\n";
        for (const std::string& folder : above) journal += "F\t" + folder + "\t\n";
        journal += "C\n";
        ytest::WriteFile(product + "/.ysetup-journal", journal);

        const Outcome outcome = RunStep(step);
        ASSERT_EQ(0, outcome.status) << outcome.output;
        // The closing note, and none of the step's own windows before it.
        const bool update = step == "update";
        EXPECT_TRUE(IsPng(sandbox + (update ? "/screens/update-3-done.png" : "/screens/uninstall-2-done.png")));
        EXPECT_FALSE(fs::exists(sandbox + (update ? "/screens/update-1-offer.png" : "/screens/uninstall-1-reasons.png")));
        EXPECT_EQ(before, Tree(sandbox + "/root"));
        EXPECT_EQ("the user's", ytest::ReadFile(sandbox + "/root/Users/Shared/kept.txt"));
    }
}

// A product whose desktop link points to a web site (the sample's, pointed
// there in its folder and its state), and an uninstallation of it killed
// before its commit, after it noted its copy of that link and made it under
// its work name, but before the copy took the link's name. The next start,
// the installed copy's update, undoes the run, the copy included, and
// the uninstallation then leaves what was there before the install.
TEST(YRunCommandTest, TheNextStepRemovesTheCopyOfALinkAKilledUninstallationLeft) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string desktop = sandbox + "/Desktop/Sample Product";
    const std::string site = "https://www.example.org/sample";
    for (const bool identified : {false, true}) {
        SCOPED_TRACE(identified ? "its identity noted" : "killed before its identity was noted");
        fs::remove_all(sandbox);
        ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
        const std::vector<std::string> before = Tree(sandbox + "/root");
        ASSERT_EQ(0, RunStep("install").status);
        ASSERT_TRUE(fs::is_symlink(desktop));
        fs::remove(desktop);
        fs::create_symlink(site, desktop);
        for (const char* name : {"/setup.state", "/setup.state.backup"}) {
            std::string state = ytest::ReadFile(product + name);
            const std::string item = "path=\"" + desktop + "\" target=\"";
            const size_t at = state.find(item);
            ASSERT_NE(std::string::npos, at) << name;
            const size_t from = at + item.size();
            state.replace(from, state.find('"', from) - from, site);
            ytest::WriteFile(product + name, state);
        }

        std::string journal = "D\t" + desktop + "\tlink\n";
        ytest::WriteFile(product + "/.ysetup-journal", journal);
        fs::create_symlink(site, desktop + ".ysetup-new");
        if (identified) {
            struct stat st;
            ASSERT_EQ(0, lstat((desktop + ".ysetup-new").c_str(), &st));
            journal += "i\t" + desktop + "\t" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) +
                       "\n";
            ytest::WriteFile(product + "/.ysetup-journal", journal);
        }

        // The next start, the installed copy's update.
        const Outcome again = RunStep("update");
        ASSERT_EQ(0, again.status) << again.output;
        EXPECT_FALSE(fs::is_symlink(desktop + ".ysetup-new"));
        const Outcome outcome = RunStep("uninstall");
        ASSERT_EQ(0, outcome.status) << outcome.output;
        EXPECT_FALSE(fs::is_symlink(desktop + ".ysetup-new"));
        EXPECT_EQ(before, Tree(sandbox + "/root"));
        EXPECT_EQ("the user's", ytest::ReadFile(sandbox + "/root/Users/Shared/kept.txt"));
    }
}

// A step killed where the test says (a file operation of the run's in the
// product's folder that ends the process, before or after the run
// commits), with a file of the person's under a work name there: the next
// start ends the killed run and first names that file in a box; the steps'
// scripts answer it, and each road ends as the README says: the update
// installs what is offered, the uninstallation leaves the sandbox as it
// was before the install but for what is the person's, and after an
// uninstallation killed once its installed copy was gone, ./run finishes it
// and installs again. The person's file stays, byte for byte.
TEST(YRunCommandTest, EveryStepEndsAsTheReadmeSaysAfterAKilledUpdateOrUninstallation) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string mine = product + "/notes.ysetup-new";
    const struct {
        const char* name;
        const char* killed;             // the step
        const char* fault;              // what ends it: <kind>,-9,<path in the product's folder>
        std::vector<std::string> next;  // the steps after it
        bool installed;                 // the product after them
    } cases[] = {
        {"an update before its commit", "update", "rename,-9,/readme.txt", {"update"}, true},
        {"an update after its commit", "update", "remove,-9,/readme.txt.ysetup-old", {"update"}, true},
        {"an update, then the uninstallation", "update", "rename,-9,/readme.txt", {"uninstall"}, false},
        {"an uninstallation before its commit", "uninstall", "rename,-9,/readme.txt", {"uninstall"}, false},
        {"an uninstallation after its commit", "uninstall", "remove,-9,/readme.txt.ysetup-old", {"uninstall"}, false},
        {"an uninstallation after its commit, then the update", "uninstall", "remove,-9,/readme.txt.ysetup-old",
         {"update"}, false},
        {"an uninstallation once its installed copy was gone", "uninstall",
         "remove,-9,/setup.state.backup.ysetup-old", {"install", "uninstall"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sandbox);
        ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
        std::vector<std::string> before = Tree(sandbox + "/root");
        ASSERT_EQ(0, RunStep("install").status);
        ytest::WriteFile(mine, "mine\n");
        const std::string fault = c.fault;
        const size_t path = fault.find(",/");
        const Outcome killed = RunStep(c.killed, sandbox,
                                       "YLIB_TEST_FILE_FAULT='" + fault.substr(0, path + 1) + product +
                                           fault.substr(path + 1) + "' ");
        ASSERT_NE(0, killed.status) << killed.output;
        ASSERT_TRUE(fs::exists(product + "/.ysetup-journal")) << killed.output;
        for (const std::string& step : c.next) {
            const Outcome outcome = RunStep(step);
            ASSERT_EQ(0, outcome.status) << step << "\n" << outcome.output;
        }
        EXPECT_EQ("mine\n", fs::exists(mine) ? ytest::ReadFile(mine) : std::string("(gone)"));
        if (c.installed) {
            EXPECT_NE(std::string::npos,
                      ytest::ReadFile(product + "/setup.state").find("time=\"2026-04-01 12:00:00.000\""));
            continue;
        }
        for (const char* left : {"Applications", "Applications/Sample Product",
                                 "Applications/Sample Product/notes.ysetup-new"})
            before.push_back(left);
        std::sort(before.begin(), before.end());
        EXPECT_EQ(before, Tree(sandbox + "/root"));
        EXPECT_EQ("the user's", ytest::ReadFile(sandbox + "/root/Users/Shared/kept.txt"));
    }
}

// A record item that names the folder above the sandbox, which holds the
// root and home folders, as a folder the product made: the uninstallation
// refuses the state and changes nothing, and someone else's file at the
// name beside that folder that a run's side journal would take stays.
TEST(YRunCommandTest, TheUninstallationRefusesARecordedFolderAboveTheSandbox) {
    const std::string above = ytest::TempDir() + "/d";
    const std::string sandbox = above + "/s";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    ASSERT_EQ(0, RunStep("install", sandbox).status);
    std::string state = ytest::ReadFile(product + "/setup.state");
    const size_t record = state.find("<installrecord>");
    ASSERT_NE(std::string::npos, record);
    state.insert(record + 15, "<item path=\"" + above + "\" type=\"dir\"/>");
    ytest::WriteFile(product + "/setup.state", state);
    ytest::WriteFile(above + ".ysetup-journal", "someone else's");
    const std::vector<std::string> installed = Tree(sandbox + "/root");

    const Outcome uninstall = RunStep("uninstall", sandbox);
    EXPECT_EQ(5, uninstall.status) << uninstall.output;
    EXPECT_NE(std::string::npos,
              uninstall.output.find("Error: The installation log names \"" + above +
                                    "\", which lies in neither the root folder nor the home folder of this run: the "
                                    "log is not of this root or home folder."))
        << uninstall.output;
    EXPECT_EQ("someone else's",
              fs::exists(above + ".ysetup-journal") ? ytest::ReadFile(above + ".ysetup-journal") : "(gone)");
    EXPECT_EQ(installed, Tree(sandbox + "/root"));
    EXPECT_EQ(state, ytest::ReadFile(product + "/setup.state"));
}

// After an update that kept the person's edit of the read-me aside, and with
// a file of their own in the examples: the uninstallation puts the edit
// back, leaves both where they are, names them, and ends the product.
TEST(YRunCommandTest, AfterAnUpdateThePersonsFilesStayAndTheProductGoes) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    std::vector<std::string> wanted = Tree(sandbox + "/root");
    ASSERT_EQ(0, RunStep("install").status);
    const std::string edit = ytest::ReadFile(product + "/readme.txt") + "My own notes.\n";
    ytest::WriteFile(product + "/readme.txt", edit);
    const Outcome update = RunStep("update");
    ASSERT_EQ(0, update.status) << update.output;
    ASSERT_EQ(edit, ytest::ReadFile(product + "/readme.txt.ysetup-kept"));
    ytest::WriteFile(product + "/Examples/mine.txt", "mine\n");

    const Outcome uninstall = RunStep("uninstall");
    ASSERT_EQ(0, uninstall.status) << uninstall.output;
    for (const char* path : {"Applications", "Applications/Sample Product", "Applications/Sample Product/readme.txt",
                             "Applications/Sample Product/Examples", "Applications/Sample Product/Examples/mine.txt"})
        wanted.push_back(path);
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(wanted, Tree(sandbox + "/root"));
    EXPECT_EQ(edit, ytest::ReadFile(product + "/readme.txt"));
    EXPECT_EQ("mine\n", ytest::ReadFile(product + "/Examples/mine.txt"));
    // The closing note names them, and the command says so again.
    for (const std::string& path : {product + "/readme.txt", product + "/Examples/mine.txt"}) {
        EXPECT_NE(std::string::npos, uninstall.output.find("\n" + path + "\n")) << uninstall.output;
        EXPECT_NE(std::string::npos, uninstall.output.find("\n  " + path + "\n")) << uninstall.output;
    }
    EXPECT_NE(std::string::npos, uninstall.output.find("run: the uninstallation left what is yours")) << uninstall.output;
    EXPECT_FALSE(fs::exists(sandbox + "/Desktop/Sample Product"));
}

// A file or folder of the person's under the name of the run's journal in
// the product's folder: the installation over it, the update and the
// uninstallation each end with 0 and leave it byte for byte.
TEST(YRunCommandTest, ThePersonsEntryUnderTheJournalsNameStaysThroughInstallUpdateAndUninstall) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string journal = product + "/.ysetup-journal";
    const struct {
        const char* name;
        std::string file;
    } entries[] = {{"a file", journal}, {"a folder", journal + "/notes.txt"}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        fs::remove_all(sandbox);
        fs::create_directories(sandbox + "/root");
        std::vector<std::string> wanted = Tree(sandbox + "/root");
        ytest::WriteFile(e.file, "my own journal\n");
        const auto bytes = [&] { return fs::exists(e.file) ? ytest::ReadFile(e.file) : std::string("(gone)"); };
        const Outcome install = RunStep("install");
        ASSERT_EQ(0, install.status) << install.output;
        EXPECT_EQ("my own journal\n", bytes());
        const Outcome update = RunStep("update");
        EXPECT_EQ(0, update.status) << update.output;
        EXPECT_EQ("my own journal\n", bytes());
        const Outcome uninstall = RunStep("uninstall");
        EXPECT_EQ(0, uninstall.status) << uninstall.output;
        EXPECT_EQ("my own journal\n", bytes());
        for (const std::string& path :
             {std::string("Applications"), std::string("Applications/Sample Product"),
              "Applications/Sample Product/" + e.file.substr(product.size() + 1),
              std::string("Applications/Sample Product/.ysetup-journal")})
            wanted.push_back(path);
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        EXPECT_EQ(wanted, Tree(sandbox + "/root"));
    }
}

// An uninstallation that may not change a folder of the product's (a
// rename refused there as on a read-only mount): it ends with 5 and names
// what is left and how to finish; the update then writes nothing and ends
// with 5, saying that the uninstallation has not finished, and so does an
// installation over it; once the folder may be changed, the uninstallation
// leaves nothing and ends with 0.
TEST(YRunCommandTest, AnUninstallationThatCannotFinishLeavesNoProductToUpdate) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    const std::vector<std::string> before = Tree(sandbox + "/root");
    ASSERT_EQ(0, RunStep("install").status);
    const std::string refused = product + "/Examples/hello.txt";
    const std::string checker = sandbox + "/root/Library/Application Support/Sorvanta/Menu/Sample Product/Tools/"
                                          "Check for updates";
    ASSERT_TRUE(fs::is_symlink(checker));

    const Outcome uninstall = RunStep("uninstall", sandbox, "YLIB_TEST_FILE_FAULT=rename,30,'" + refused + "' ");
    EXPECT_EQ(5, uninstall.status) << uninstall.output;
    EXPECT_NE(std::string::npos, uninstall.output.find("Error: Uninstallation has not finished. These items of the "
                                                       "product could not be deleted:\n" + refused + "\n"))
        << uninstall.output;
    EXPECT_TRUE(fs::exists(product + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_FALSE(fs::exists(product + "/readme.txt"));
    EXPECT_FALSE(fs::is_symlink(checker));
    const std::vector<std::string> left = Tree(sandbox + "/root");

    const Outcome update = RunStep("update");
    EXPECT_EQ(5, update.status) << update.output;
    EXPECT_NE(std::string::npos, update.output.find("Error: The uninstallation of Sample Product in \"" + product +
                                                    "\" has not finished: nothing was changed."))
        << update.output;
    EXPECT_EQ(left, Tree(sandbox + "/root"));
    // Nor is the product installed or repaired over it.
    const Outcome install = RunStep("install");
    EXPECT_EQ(5, install.status) << install.output;
    EXPECT_NE(std::string::npos, install.output.find("Error: The uninstallation of Sample Product in \"" + product +
                                                     "\" has not finished: nothing was changed."))
        << install.output;
    EXPECT_EQ(left, Tree(sandbox + "/root"));

    const Outcome again = RunStep("uninstall");
    EXPECT_EQ(0, again.status) << again.output;
    EXPECT_EQ(before, Tree(sandbox + "/root"));
}

// The roads out of an uninstallation that has not finished, each as the
// README and the error box name it. A part of the installed copy refused
// (as a read-only copy is): the copy, the state's backup and the link to
// its uninstaller stay with the state, and `./run uninstall` finishes. Only
// the deletion of the state's backup refused, which goes after the copy:
// the box names the installer's road, and ./run takes it. The installed
// copy deleted by the person after an item was refused: `./run uninstall`
// says that ./run finishes it, and ./run does, then installs the product
// again. Each way the product then uninstalls to the sandbox as it began.
TEST(YRunCommandTest, EveryUnfinishedUninstallationHasARoadToItsEnd) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string uninstaller =
        sandbox + "/root/Library/Application Support/Sorvanta/Menu/Sample Product/Uninstall Sample Product";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    const std::vector<std::string> before = Tree(sandbox + "/root");
    const std::string shortcutRoad = "then run the uninstaller again, through its shortcut or as setup.app in the "
                                     "product's folder: it removes the rest.";
    const std::string installerRoad = "then install the product into that folder again with its installer, which "
                                      "finishes the uninstallation first (its installed copy is gone).";
    const struct {
        const char* name;
        const char* fault;  // the operation refused, on the item's path
        const char* refused;
        bool secondName;    // the fault is on the deletion's second name
        bool copyStays;     // the run keeps the installed copy
        bool copyDeleted;   // the person deletes it afterwards
    } cases[] = {
        {"the installed copy refused", "link,13", "/setup.app/Contents/MacOS/setup.bin", true, true, false},
        {"the backup refused", "link,13", "/setup.state.backup", true, false, false},
        {"the copy deleted after an item was refused", "rename,30", "/Examples/hello.txt", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, RunStep("install").status);
        ASSERT_TRUE(fs::is_symlink(uninstaller));
        const std::string faulted = product + c.refused + (c.secondName ? ".ysetup-old" : "");
        const Outcome refused =
            RunStep("uninstall", sandbox, "YLIB_TEST_FILE_FAULT=" + std::string(c.fault) + ",'" + faulted + "' ");
        EXPECT_EQ(5, refused.status) << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("could not be deleted:\n" + product + c.refused + "\n"))
            << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find(c.copyStays ? shortcutRoad : installerRoad))
            << refused.output;
        // What runs the uninstallation again stays with the state, or
        // nothing of it does.
        EXPECT_EQ(c.copyStays, fs::exists(product + "/setup.app/Contents/MacOS/setup.bin"));
        EXPECT_EQ(c.copyStays, fs::is_symlink(uninstaller));
        EXPECT_TRUE(fs::exists(product + "/setup.state.backup"));
        for (const char* state : {"/setup.state", "/setup.state.backup"})
            EXPECT_NE(std::string::npos, ytest::ReadFile(product + state).find("uninstallation=\"unfinished\""))
                << state;
        if (c.copyDeleted) fs::remove_all(product + "/setup.app");
        if (!c.copyStays || c.copyDeleted) {
            const Outcome lost = RunStep("uninstall");
            EXPECT_EQ(1, lost.status) << lost.output;
            EXPECT_NE(std::string::npos,
                      lost.output.find("run: the installed copy of Sample Product is gone while its setup.state is "
                                       "there: ./run finishes its uninstallation, then installs it again"))
                << lost.output;
            const Outcome install = RunStep("install");
            ASSERT_EQ(0, install.status) << install.output;
            EXPECT_EQ(std::string::npos, ytest::ReadFile(product + "/setup.state").find("unfinished"));
            EXPECT_TRUE(fs::exists(product + "/Examples/hello.txt"));
        }
        const Outcome again = RunStep("uninstall");
        EXPECT_EQ(0, again.status) << again.output;
        EXPECT_EQ(before, Tree(sandbox + "/root"));
    }
}

// The file system's immutable flag on a file, set or cleared; false where
// the file system or the process cannot.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

// An installed copy whose program may not be renamed by anyone (immutable):
// the uninstallation removes the rest, leaves the copy and the link that
// starts it with the state, which it marks, ends with 5 and names the
// program and the road; once the flag is cleared, that road finishes.
TEST(YRunCommandTest, AnInstalledCopyWhoseProgramCannotBeRenamedLeavesARoad) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string program = product + "/setup.app/Contents/MacOS/setup.bin";
    const std::string uninstaller =
        sandbox + "/root/Library/Application Support/Sorvanta/Menu/Sample Product/Uninstall Sample Product";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    const std::vector<std::string> before = Tree(sandbox + "/root");
    ASSERT_EQ(0, RunStep("install").status);
    if (!SetImmutable(program, true)) GTEST_SKIP() << "the file system or the process sets no immutable flag";
    struct Cleared {
        std::string path;
        ~Cleared() { SetImmutable(path, false); }
    } cleared{program};

    const Outcome refused = RunStep("uninstall");
    EXPECT_EQ(5, refused.status) << refused.output;
    EXPECT_NE(std::string::npos, refused.output.find("could not be deleted:\n" + program + "\n")) << refused.output;
    EXPECT_NE(std::string::npos, refused.output.find("then run the uninstaller again, through its shortcut or as "
                                                     "setup.app in the product's folder: it removes the rest."))
        << refused.output;
    EXPECT_TRUE(fs::is_symlink(uninstaller));
    EXPECT_FALSE(fs::exists(product + "/readme.txt"));
    for (const char* state : {"/setup.state", "/setup.state.backup"})
        EXPECT_NE(std::string::npos, ytest::ReadFile(product + state).find("uninstallation=\"unfinished\"")) << state;

    ASSERT_TRUE(SetImmutable(program, false));
    const Outcome again = RunStep("uninstall");
    EXPECT_EQ(0, again.status) << again.output;
    EXPECT_EQ(before, Tree(sandbox + "/root"));
}

// Where the installed copy is gone, an installation that still cannot
// finish the uninstallation ends with 5, names what it could not delete,
// beside the folder the person's file it holds (which stays, byte for
// byte), and the road, and installs nothing; once the item may go, it
// finishes.
TEST(YRunCommandTest, AnInstallationThatCannotFinishTheUninstallationNamesWhatIsLeft) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string refused = product + "/Examples/hello.txt";
    const std::string mine = product + "/Examples/mine.txt";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    std::vector<std::string> before = Tree(sandbox + "/root");
    ASSERT_EQ(0, RunStep("install").status);
    ytest::WriteFile(mine, "mine\n");
    ASSERT_EQ(5, RunStep("uninstall", sandbox, "YLIB_TEST_FILE_FAULT=rename,30,'" + refused + "' ").status);
    fs::remove_all(product + "/setup.app");
    const std::vector<std::string> left = Tree(sandbox + "/root");
    const Outcome install = RunStep("install", sandbox, "YLIB_TEST_FILE_FAULT=rename,30,'" + refused + "' ");
    EXPECT_EQ(5, install.status) << install.output;
    EXPECT_NE(std::string::npos,
              install.output.find("Error: The uninstallation of Sample Product in \"" + product +
                                  "\" has not finished, and its installed copy is gone. These items of the product "
                                  "could not be deleted:\n" + refused + "\n" + product +
                                  "/Examples\n    it holds what is yours, which stays: " + mine + "\n"))
        << install.output;
    EXPECT_NE(std::string::npos, install.output.find("What is yours in a folder named above stays where it is"))
        << install.output;
    EXPECT_EQ(left, Tree(sandbox + "/root"));
    ASSERT_EQ(0, RunStep("install").status);
    EXPECT_EQ(0, RunStep("uninstall").status);
    EXPECT_EQ("mine\n", ytest::ReadFile(mine));
    for (const std::string& kept : {sandbox + "/root/Applications", product, product + "/Examples", mine})
        before.push_back(fs::relative(kept, sandbox + "/root").string());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, Tree(sandbox + "/root"));
}

// A repair over a product whose uninstallation has not finished, with its
// state damaged since while the last whole state beside it says so: it
// changes nothing, ends with 5 and says which file to put in place.
TEST(YRunCommandTest, ARepairOverAnUnfinishedProductWithADamagedStateChangesNothing) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    ASSERT_EQ(0, RunStep("install").status);
    ASSERT_EQ(5, RunStep("uninstall", sandbox, "YLIB_TEST_FILE_FAULT=rename,30,'" + product +
                                                   "/Examples/hello.txt' ").status);
    ytest::WriteFile(product + "/setup.state", "<setup name=\"Sample Product\" mainpath=");
    const std::vector<std::string> left = Tree(sandbox + "/root");
    const Outcome repair = RunStep("install");
    EXPECT_EQ(5, repair.status) << repair.output;
    EXPECT_NE(std::string::npos,
              repair.output.find("Error: The uninstallation of Sample Product in \"" + product +
                                 "\" has not finished: nothing was changed. Its state \"" + product +
                                 "/setup.state\" is damaged: delete that file and copy the last whole state \"" +
                                 product + "/setup.state.backup\" to its name"))
        << repair.output;
    EXPECT_EQ(left, Tree(sandbox + "/root"));
    EXPECT_EQ("<setup name=\"Sample Product\" mainpath=", ytest::ReadFile(product + "/setup.state"));
}

// `./run uninstall` lists what the uninstallation's closing note names:
// the person's empty folder in the product's folder and their file in the
// menu's folder of the product too.
TEST(YRunCommandTest, TheUninstallStepListsWhatTheClosingNoteNames) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string menuFile = sandbox + "/root/Library/Application Support/Sorvanta/Menu/Sample Product/mine.txt";
    ASSERT_EQ(0, RunStep("install").status);
    fs::create_directories(product + "/My folder");
    ytest::WriteFile(menuFile, "mine\n");
    ytest::WriteFile(product + "/notes.txt", "mine\n");
    const Outcome uninstall = RunStep("uninstall");
    ASSERT_EQ(0, uninstall.status) << uninstall.output;
    const size_t list = uninstall.output.find("run: the uninstallation left what is yours");
    ASSERT_NE(std::string::npos, list) << uninstall.output;
    for (const std::string& path : {product + "/My folder", product + "/notes.txt", menuFile}) {
        EXPECT_NE(std::string::npos, uninstall.output.find("\n" + path + "\n")) << path;
        EXPECT_NE(std::string::npos, uninstall.output.find("\n  " + path + "\n", list)) << uninstall.output;
    }
    EXPECT_EQ("mine\n", ytest::ReadFile(menuFile));
}

// The person's file in the menu's folder of the product, left by an
// uninstallation, stays and is named through a reinstallation and the next
// uninstallation; so are the person's files under the state's work names,
// byte for byte.
TEST(YRunCommandTest, WhatThePersonLeftIsNamedAgainAfterAReinstallation) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::string menuFile = sandbox + "/root/Library/Application Support/Sorvanta/Menu/Sample Product/mine.txt";
    ASSERT_EQ(0, RunStep("install").status);
    ytest::WriteFile(menuFile, "mine\n");
    const Outcome first = RunStep("uninstall");
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("\n  " + menuFile + "\n")) << first.output;
    ASSERT_EQ(0, RunStep("install").status);
    std::vector<std::string> mine = {menuFile};
    for (const char* name : {"/setup.state.ysetup-new", "/setup.state.ysetup-old", "/setup.state.backup.ysetup-old"}) {
        ytest::WriteFile(product + name, std::string("mine: ") + name);
        mine.push_back(product + name);
    }
    const Outcome second = RunStep("uninstall");
    ASSERT_EQ(0, second.status) << second.output;
    const size_t list = second.output.find("run: the uninstallation left what is yours");
    ASSERT_NE(std::string::npos, list) << second.output;
    for (const std::string& path : mine) {
        EXPECT_NE(std::string::npos, second.output.find("\n  " + path + "\n", list)) << second.output;
        EXPECT_EQ(path == menuFile ? "mine\n" : "mine: " + path.substr(product.size()), ytest::ReadFile(path));
    }
}

// The person's entries beside the product's folder and the folder above it
// that the product made, under the names a run gives its work there (a
// folder's own work name, the side journal's names): the uninstallation
// leaves them as they were and names them, and the folder that holds them
// stays.
TEST(YRunCommandTest, ThePersonsEntriesBesideTheProductsFolderAreNamedByTheUninstallation) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    ytest::WriteFile(sandbox + "/root/Users/Shared/kept.txt", "the user's");
    std::vector<std::string> before = Tree(sandbox + "/root");
    ASSERT_EQ(0, RunStep("install").status);
    const std::vector<std::string> mine = {product + ".ysetup-new", product + ".ysetup-journal",
                                           product + ".ysetup-new-2", sandbox + "/root/Applications.ysetup-journal"};
    for (const std::string& path : mine) ytest::WriteFile(path, "mine: " + path);
    const Outcome uninstall = RunStep("uninstall");
    ASSERT_EQ(0, uninstall.status) << uninstall.output;
    const size_t list = uninstall.output.find("run: the uninstallation left what is yours");
    ASSERT_NE(std::string::npos, list) << uninstall.output;
    for (const std::string& path : mine) {
        EXPECT_NE(std::string::npos, uninstall.output.find("\n  " + path + "\n", list)) << uninstall.output;
        EXPECT_EQ("mine: " + path, ytest::ReadFile(path));
        before.push_back(fs::relative(path, sandbox + "/root").string());
    }
    before.push_back("Applications");
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, Tree(sandbox + "/root"));
}

// The person's entries under the work names of folders the runs make (the
// installed copy's, a component's, the update's "history"), empty folders
// or files, stay as they were through the installation, the update and the
// uninstallation, which names them; none keeps a run from making its
// folder.
TEST(YRunCommandTest, ThePersonsEntriesUnderTheFoldersWorkNamesStayThroughEveryRun) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    const std::vector<std::string> names = {"/setup.app.ysetup-new", "/Examples.ysetup-new", "/history.ysetup-new"};
    for (const bool folders : {true, false}) {
        SCOPED_TRACE(folders ? "empty folders" : "files");
        fs::remove_all(sandbox);
        for (const std::string& name : names) {
            if (folders) fs::create_directories(product + name);
            else ytest::WriteFile(product + name, "mine: " + name);
        }
        const auto expectKept = [&](const char* step) {
            for (const std::string& name : names) {
                EXPECT_EQ(folders, fs::is_directory(product + name)) << step << name;
                if (folders) EXPECT_TRUE(fs::is_empty(product + name)) << step << name;
                else EXPECT_EQ("mine: " + name, ytest::ReadFile(product + name)) << step << name;
            }
        };
        const Outcome install = RunStep("install");
        ASSERT_EQ(0, install.status) << install.output;
        expectKept("install");
        const Outcome update = RunStep("update");
        ASSERT_EQ(0, update.status) << update.output;
        ASSERT_TRUE(fs::is_directory(product + "/history")) << update.output;
        expectKept("update");
        const Outcome uninstall = RunStep("uninstall");
        ASSERT_EQ(0, uninstall.status) << uninstall.output;
        expectKept("uninstall");
        const size_t list = uninstall.output.find("run: the uninstallation left what is yours");
        ASSERT_NE(std::string::npos, list) << uninstall.output;
        for (const std::string& name : names)
            EXPECT_NE(std::string::npos, uninstall.output.find("\n  " + product + name + "\n", list)) << name;
    }
}

// The person's entries whose names are not plain text, under the work names
// the uninstallation passes over: each is named as no other name reads (a
// byte that is no visible character as U+FFFD and its two hex digits, as
// the installation names them), and stays as it was.
TEST(YRunCommandTest, ThePersonsNamesThatAreNotPlainTextAreShownApartByTheUninstallation) {
    const std::string sandbox = ytest::TempDir() + "/sandbox";
    const std::string product = sandbox + "/root/Applications/Sample Product";
    ASSERT_EQ(0, RunStep("install").status);
    for (const ytest::ShownName& n : ytest::NamesShown()) ytest::WriteFile(product + "/" + n.name + ".ysetup-new", "mine");
    const Outcome uninstall = RunStep("uninstall");
    ASSERT_EQ(0, uninstall.status) << uninstall.output;
    const size_t list = uninstall.output.find("run: the uninstallation left what is yours");
    ASSERT_NE(std::string::npos, list) << uninstall.output;
    for (const ytest::ShownName& n : ytest::NamesShown()) {
        SCOPED_TRACE(n.shown);
        EXPECT_NE(std::string::npos, uninstall.output.find("\n  " + product + "/" + n.shown + ".ysetup-new\n", list))
            << uninstall.output;
        EXPECT_EQ("mine", ytest::ReadFile(product + "/" + n.name + ".ysetup-new"));
    }
}
