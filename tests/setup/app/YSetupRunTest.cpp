// The mode table of setup.bin, run as a child process in a bundle of the
// test's own: the arguments, "setup.state" beside the bundle, the bundle's
// name, how the relaunch goes and what the definition holds choose the mode
// and the exit status. The bundle's program is a script that records each
// start's arguments and then runs the real program beside it, so that the
// relaunched child's arguments are seen as well.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YElevation.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/engine/YInstallLock.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/engine/YFailingProgress.h"
#include "tests/setup/engine/YSetupTestFeedback.h"
#include "tests/setup/app/YPersonsLook.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/support/YHeldDescriptors.h"
#include "tests/support/YOpenWatch.h"
#include "tests/support/YOwnMachine.h"
#include "tests/support/YOwnMount.h"
#include "tests/support/YTracedRun.h"
#ifdef YTEST_OWN_DISPLAY
#include "tests/support/YOwnDisplay.h"
#endif
#include "tests/support/YMakerKey.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUpdateServer.h"
#include "tests/support/YPersonsSession.h"
#include "tests/support/YUserDatabase.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The wizard: these definitions ask nothing (no page comes before the
// processing page, and none after it has anything to show), so it installs
// and ends by itself without a word.
const char* const kWizard = "";
// The uninstaller and the update search both refuse the tests' state, which
// has no "mainpath", as damaged before any window opens; the answers to the
// update question in the output tell the two apart.
const char* const kUninstaller =
    "Error: The installation state \"FOLDER/setup.state\" is damaged. To repair it, run the product's installer "
    "again and install into the same folder; the product can then be uninstalled or updated.\n";
const char* const kUpdateSearch = kUninstaller;
const char* const kUpdateInformation = "Error: Could not find required subitem (directory).\n";
// The web downloader with administrator rights over a definition that names
// no key of its maker: it asks no mirror.
const char* const kWebDownloader =
    "Error: This web installer's definition names no key of its maker (\"updatekey\"), so nothing would show that "
    "the installer the mirrors send comes from its maker, and a web installer with administrator rights downloads "
    "nothing its maker did not sign. Get the maker's signed installer (or a web installer that names the maker's "
    "key), or start this web installer from a folder of your own without administrator rights: it then downloads "
    "with your own rights.\n";
const char* const kWebDownloaderNoName = kWebDownloader;
const char* const kRefused =
    "Information: Setup was unable to get administrator permissions and will try to perform the installation "
    "without them.\n\nError message: Cannot get admin rights.\n";
const char* const kUndefinedFolder =
    "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"/><files name=\"A\" destination=\"{main}/{nowhere}\"/>";
const char* const kRefusedDefinition =
    "Error: The setup definition cannot be used: the macro \"{nowhere}\" in \"destination\" of the files \"A\" names no "
    "folder.\n";
const char* const kUpdateQuestion = "Question: Do you want to update the software?\n";
const char* const kCorrupt =
    "Question: We are very sorry, but the installer is corrupt. It is strongly recommended to download it "
    "again.\n\nDo you want to try to install the software anyway?\n";

struct Outcome {
    int status = -1000;
    std::string output;
    std::string starts;  // one line per start of the bundle's program: [argument]...
};

// A bundle of setup.bin in a folder of its own below the test's folder.
class Bundle {
public:
    // folder: below TempDir(); name: the bundle's file name; program: the
    // setup.bin it runs (the test form by default).
    Bundle(const std::string& folder, const std::string& name, const char* program = YSETUP_BIN)
        : folder_(ytest::TempDir() + "/" + folder) {
        path_ = folder_ + "/" + name;
        const std::string macos = path_ + "/Contents/MacOS";
        fs::create_directories(macos);
        fs::create_directories(folder_ + "/start");
        // The real program beside the recording script: its module path is
        // still this bundle. A copy, never a link to the build's own file:
        // tests change the bundle's owners and modes.
        fs::copy_file(program, macos + "/setup-real.bin");
        ytest::WriteFile(macos + "/setup.bin",
                         "#!/bin/sh\n"
                         "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"" + folder_ + "/starts.log\"\n"
                         "echo >> \"" + folder_ + "/starts.log\"\n"
                         "exec \"$(dirname \"$0\")/setup-real.bin\" \"$@\"\n");
        chmod((macos + "/setup.bin").c_str(), 0755);
    }

    const std::string& Folder() const { return folder_; }
    const std::string& Path() const { return path_; }

    // The definition inside the bundle, its root holding the children.
    void Define(const std::string& children) {
        ytest::BuildDefinition(path_ + "/Contents/Resources/setup.dat",
                               "<setup name=\"Product\">" + children + "</setup>");
    }
    void Install() { ytest::WriteFile(folder_ + "/setup.state", "<setup name=\"Product\"/>"); }
    // The runs see the system's user database with the lines of accounts
    // in place of those of the same uids (ytest::SystemDatabaseWith's);
    // false where it cannot be made.
    bool SeeAccounts(const std::string& accounts) {
        database_ = ytest::SystemDatabaseWith(accounts);
        return !database_.empty();
    }
    // The runs see the machine's own folders as machine gives them (a run
    // that takes no YLIB_ROOT works there), which outlives them; null, as
    // they are.
    void SeeMachine(const ytest::OwnMachine* machine) { machine_ = machine; }
    // The runs are traced by traced (one run each); null, as they are.
    void TraceWith(ytest::TracedRun* traced) { traced_ = traced; }

    // Starts the bundle's program from the folder "start" beside it, the
    // answers on its standard input, with the environment entries added;
    // with as, as that user (a real second user); with errorsToo, its
    // standard error joins the output. With whenAsked, the answers wait for
    // the run's first question, and whenAsked(pid) is called while the run
    // waits for them.
    Outcome Run(const std::vector<std::string>& arguments, const char* elevation, const std::string& answers = "",
                const std::vector<std::string>& added = {}, uid_t as = 0, bool errorsToo = false,
                const std::function<void(pid_t)>& whenAsked = nullptr) const {
        ytest::WriteFile(folder_ + "/answers.txt", answers);
        // Emptied, not removed: a journal may name it by its identity.
        ytest::WriteFile(folder_ + "/starts.log", "");
        if (as != 0 && chmod((folder_ + "/starts.log").c_str(), 0666) != 0) return Outcome();
        std::vector<std::string> environment;
        // Headless without a script: the boxes are lines on the console.
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            // An entry added replaces the test's own.
            const bool replaced = std::any_of(added.begin(), added.end(), [&entry](const std::string& a) {
                return entry.compare(0, a.find('=') + 1, a, 0, a.find('=') + 1) == 0;
            });
            if (entry.rfind("YLIB_ELEVATION=", 0) != 0 && entry.rfind("YLIB_WS=", 0) != 0 &&
                entry.rfind("YLIB_WS_SCRIPT=", 0) != 0 && !replaced)
                environment.push_back(entry);
        }
        environment.push_back(std::string("YLIB_ELEVATION=") + elevation);
        if (std::none_of(added.begin(), added.end(), [](const std::string& a) { return a.rfind("YLIB_WS=", 0) == 0; }))
            environment.push_back("YLIB_WS=headless");
        environment.insert(environment.end(), added.begin(), added.end());
        if (traced_ != nullptr) ytest::TracedRun::KeepFromLeakCheck(&environment);
        std::vector<std::string> words{path_ + "/Contents/MacOS/setup.bin"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> envp, argv;
        for (std::string& e : environment) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);

        Outcome outcome;
        int out[2];
        int asked[2] = {-1, -1};
        if (pipe2(out, O_CLOEXEC) != 0 || (whenAsked && pipe2(asked, O_CLOEXEC) != 0)) return outcome;
        fflush(stdout);
        const auto start = [&] {
            const int in = whenAsked ? asked[0] : open((folder_ + "/answers.txt").c_str(), O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || (errorsToo && dup2(out[1], 2) < 0))
                _exit(120);
            if (!database_.empty() && ytest::SeeUserDatabase(database_.c_str()) != 0) _exit(123);
            if ((machine_ != nullptr && machine_->Enter() != 0) || chdir((folder_ + "/start").c_str()) != 0)
                _exit(124);
            const gid_t group = gid_t(as);
            if (as != 0 && (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 ||
                            setresuid(as, as, as) != 0))
                _exit(122);
            if (traced_ != nullptr && ytest::TracedRun::BeTraced() != 0) _exit(119);
            execve(argv[0], argv.data(), envp.data());
            _exit(121);
        };
        const pid_t child = traced_ != nullptr ? traced_->Start(start) : fork();
        if (child == 0) start();
        close(out[1]);
        if (whenAsked) close(asked[0]);
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            outcome.output.append(buffer, size_t(n));
            // A question is whole at its line that ends with "?".
            const size_t question = outcome.output.find("Question: ");
            if (asked[1] >= 0 && question != std::string::npos &&
                outcome.output.find("?\n", question) != std::string::npos) {
                whenAsked(child);
                if (write(asked[1], answers.data(), answers.size()) != ssize_t(answers.size())) outcome.status = -1001;
                close(asked[1]);
                asked[1] = -1;
            }
        }
        if (asked[1] >= 0) close(asked[1]);
        close(out[0]);
        int status = 0;
        if (traced_ != nullptr)
            status = traced_->Wait();
        else
            waitpid(child, &status, 0);
        if (WIFEXITED(status) && outcome.status == -1000) outcome.status = WEXITSTATUS(status);
        // A run may remove its own folder, the record of its starts with it.
        if (fs::exists(folder_ + "/starts.log")) outcome.starts = ytest::ReadFile(folder_ + "/starts.log");
        return outcome;
    }

private:
    std::string folder_;
    std::string path_;
    std::string database_;  // empty: the system's own
    const ytest::OwnMachine* machine_ = nullptr;  // null: the machine's own
    ytest::TracedRun* traced_ = nullptr;
};

struct ModeCase {
    const char* name;
    std::vector<std::string> arguments;
    bool installed;
    const char* bundle;
    const char* elevation;
    const char* children;  // the definition's root children
    std::string answers;
    std::string output;  // exactly what the run printed
    int status;          // 255 is -1; see YSetupExitStatus
    std::string starts;
};

// The system's /run below the root folder, which holds the lock of a
// product (or an installer's folder) outside the root and home folders.
namespace {
void SystemRun() { fs::create_directories(ytest::RootDir() + "/run"); }

// The system's runtime folder of the test's home's owner, the runner: the
// system's "/run" for the administrator, "/run/user/<uid>" for a person.
std::string OwnersRuntimeFolder() {
    return ytest::RootDir() + "/run" + (geteuid() == 0 ? "" : "/user/" + std::to_string(geteuid()));
}

// The state of a product in folder whose release is of 2026-01-01 and whose
// updates, signed with the tests' maker's key, come from server.
std::string SignedUpdatesState(const std::string& folder, const ytest::UpdateServer& server,
                               const std::string& children = "") {
    return "<setup name=\"Product\" mainpath=\"" + folder +
           "\" time=\"2026-01-01 00:00:00.0\" updateaddress=\"127.0.0.1:" + std::to_string(server.Port()) +
           "/p\" updatekey=\"" + ytest::MakerKeyText() + "\">" + children + "</setup>";
}
}  // namespace

TEST(YSetupRunTest, ArgumentsStateBundleAndDefinitionChooseTheMode) {
    SystemRun();
    const std::string refused = kRefused;
    const std::string question = kUpdateQuestion;
    // A person's web installer downloads with the person's rights: it looks
    // for mirrors (the definitions name none) and reads its definition.
    const bool administrator = geteuid() == 0;
    const std::string searching = "Progress: Searching for a mirror server...\n";
    const ModeCase cases[] = {
        // The relaunch passes "root" and every argument; the parent ends
        // with 1 when the child ended with 0, and with the child's status
        // otherwise.
        {"no argument, relaunched", {}, false, "Setup.app", "direct", "", "", kWizard, 1, "\n[root]\n"},
        {"no argument, installed, relaunched", {}, true, "Setup.app", "direct", "", "", kUninstaller, 5,
         "\n[root]\n"},
        // The MD5 tool needs no rights: it asks for none.
        {"md5, not relaunched", {"md5"}, false, "Setup.app", "direct", "", "",
         "Generate MD5\nsetup.dat\nError: File \"START/setup.dat\" could not be open. Make sure it exists.\n", 5,
         "[md5]\n"},
        {"update, installed, relaunched", {"update", "x"}, true, "Setup.app", "direct", "", "", kUpdateSearch, 5,
         "[update][x]\n[root][update][x]\n"},
        {"uninstall Yes, relaunched", {"uninstall"}, true, "Setup.app", "direct", "", "yes\n",
         question + "Answer: Yes\n" + kUpdateSearch, 5, "[uninstall]\n[root][uninstall]\n"},
        // A refused relaunch is told, and the run goes on with its own
        // arguments.
        {"no argument, refused", {}, false, "Setup.app", "refuse", "", "", refused + kWizard, 0, "\n"},
        {"no argument, installed, refused", {}, true, "Setup.app", "refuse", "", "", refused + kUninstaller, 5,
         "\n"},
        {"no argument, updatesetup bundle, refused", {}, true, "updatesetup.app", "refuse", "", "",
         refused + kUninstaller, 5, "\n"},
        {"update, installed, refused", {"update"}, true, "Setup.app", "refuse", "", "", refused + kUpdateSearch, 5,
         "[update]\n"},
        {"update, not installed, refused", {"update"}, false, "Setup.app", "refuse", "", "", refused + kWizard, 0,
         "[update]\n"},
        {"uninstall No, refused", {"uninstall"}, true, "Setup.app", "refuse", "", "no\n",
         refused + question + "Answer: No\n" + kUninstaller, 5, "[uninstall]\n"},
        {"UNINSTALL, end of input is Yes", {"UNINSTALL"}, true, "Setup.app", "refuse", "", "",
         refused + question + "Answer: Yes\n" + kUpdateSearch, 5, "[UNINSTALL]\n"},
        {"uninstall, not installed", {"uninstall"}, false, "Setup.app", "refuse", "", "", refused + kWizard, 0,
         "[uninstall]\n"},
        {"other argument, installed", {"uninstaller"}, true, "Setup.app", "refuse", "", "", refused + kUninstaller,
         5, "[uninstaller]\n"},
        // "root": no relaunch, and what follows it is the command.
        {"root, installed", {"root"}, true, "Setup.app", "refuse", "", "", kUninstaller, 5, "[root]\n"},
        {"ROOT, not installed", {"ROOT"}, false, "Setup.app", "direct", "", "", kWizard, 0, "[ROOT]\n"},
        {"rooted, relaunched", {"rooted"}, false, "Setup.app", "direct", "", "", kWizard, 1,
         "[rooted]\n[root][rooted]\n"},
        {"root update, installed", {"root", "update"}, true, "Setup.app", "direct", "", "", kUpdateSearch, 5,
         "[root][update]\n"},
        {"root uninstall", {"root", "uninstall"}, true, "Setup.app", "direct", "", "n\n",
         question + "Answer: No\n" + kUninstaller, 5, "[root][uninstall]\n"},
        {"root md5 of a missing file", {"root", "md5", "missing"}, false, "Setup.app", "direct", "", "",
         "Generate MD5\nmissing\nError: File \"START/missing\" could not be open. Make sure it exists.\n", 5,
         "[root][md5][missing]\n"},
        {"root, updatesetup bundle, not installed", {"root"}, false, "UpdateSetup.app", "direct", "", "", kWizard,
         0, "[root]\n"},
        // The definition's children.
        {"downloadinformation", {"root"}, false, "Setup.app", "direct", "<downloadinformation filename=\"x\"/>", "",
         administrator ? kWebDownloader
                       : searching + "Error: No mirrors have been found. Please check your internet connection or "
                                     "try later.\n",
         5, "[root]\n"},
        {"updateinformation", {"root"}, false, "Setup.app", "direct", "<UpdateInformation time=\"t\"/>", "",
         kUpdateInformation, 5, "[root]\n"},
        {"both", {"root"}, false, "Setup.app", "direct", "<updateinformation/><downloadinformation/>", "",
         administrator ? kWebDownloaderNoName : searching + "Error: Could not find required attribute (filename).\n",
         5, "[root]\n"},
        {"neither", {"root"}, false, "Setup.app", "direct", "<onsuccess/>", "", kWizard, 0, "[root]\n"},
        // A folder that nothing defines refuses the definition before the
        // wizard; the relaunching run passes the status on.
        {"undefined folder", {"root"}, false, "Setup.app", "direct", kUndefinedFolder, "", kRefusedDefinition, 6,
         "[root]\n"},
        {"undefined folder, relaunched", {}, false, "Setup.app", "direct", kUndefinedFolder, "", kRefusedDefinition, 6,
         "\n[root]\n"},
    };
    int index = 0;
    for (const ModeCase& c : cases) {
        Bundle bundle("case" + std::to_string(index++), c.bundle);
        bundle.Define(c.children);
        if (c.installed) bundle.Install();
        const Outcome outcome = bundle.Run(c.arguments, c.elevation, c.answers);
        std::string expected = c.output;
        const size_t at = expected.find("START");
        if (at != std::string::npos) expected.replace(at, 5, bundle.Folder() + "/start");
        const size_t folder = expected.find("FOLDER");
        if (folder != std::string::npos) expected.replace(folder, 6, bundle.Folder());
        EXPECT_EQ(outcome.output, expected) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.starts, c.starts) << c.name;
    }
}

namespace {
// Leaves the copy's folder as an installation killed after it had put the
// installed copy in place: everything in it is the killed run's, the folder
// too, as the journal says.
void KilledInstallation(const Bundle& copy) {
    const std::string main = copy.Folder();
    const std::string macos = copy.Path() + "/Contents/MacOS";
    ytest::WriteFile(copy.Path() + "/Contents/Resources/setup.dat.md5", "900150983CD24FB0D6963F7D28E17F72\n");
    ytest::WriteFile(main + "/readme.txt", "half of it");
    std::string journal = "d\t" + main + "\t\n";
    const std::vector<std::string> folders = {main + "/start", copy.Path(), copy.Path() + "/Contents", macos,
                                              copy.Path() + "/Contents/Resources"};
    for (const std::string& folder : folders) journal += "d\t" + folder + "\t\n";
    const std::vector<std::string> files = {main + "/readme.txt", main + "/starts.log", main + "/answers.txt",
                                            macos + "/setup.bin", macos + "/setup-real.bin",
                                            copy.Path() + "/Contents/Resources/setup.dat.md5"};
    for (const std::string& file : files) journal += "n\t" + file + "\t\n";
    ytest::WriteFile(main + "/.ysetup-journal", journal);
    // Made again after the journal, as the run makes its folders and
    // files, each with its identity noted; the product's folder, which
    // holds the journal, was made before it.
    const auto identity = [](const std::string& path) {
        struct stat st;
        EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
        return "i\t" + path + "\t" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "\n";
    };
    std::string identities = identity(main);
    for (const std::string& folder : folders) {
        const std::string aside = folder + ".aside";
        fs::rename(folder, aside);
        fs::create_directory(folder);
        fs::permissions(folder, fs::status(aside).permissions());
        for (const fs::directory_entry& entry : fs::directory_iterator(aside))
            fs::rename(entry.path(), fs::path(folder) / entry.path().filename());
        fs::remove(aside);
        identities += identity(folder);
    }
    for (const std::string& file : files) {
        const std::string content = fs::exists(file) ? ytest::ReadFile(file) : std::string();
        const fs::perms perms = fs::exists(file) ? fs::status(file).permissions() : fs::perms(0644);
        fs::remove(file);
        ytest::WriteFile(file, content);
        fs::permissions(file, perms);
        identities += identity(file);
    }
    std::ofstream(main + "/.ysetup-journal", std::ios::app) << identities;
}
}  // namespace

// An installation killed after it had put the installed copy in place: a
// start of that copy undoes it, and with it the copy and the product's
// folder it was started from, and ends there, as after an uninstallation; it
// never calls the copy, which carries no definition, a corrupt installer.
TEST(YSetupRunTest, TheInstalledCopyEndsAfterUndoingAKilledInstallation) {
    SystemRun();
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"root"}}) {
        SCOPED_TRACE(arguments.size());
        Bundle copy("killed" + std::to_string(arguments.size()) + "/Product", "setup.app");
        const std::string main = copy.Folder();
        KilledInstallation(copy);
        const Outcome outcome = copy.Run(arguments, "direct");
        EXPECT_EQ(outcome.output, "Information: Uninstallation has been completed.\n");
        EXPECT_EQ(outcome.status, arguments.empty() ? 1 : 0);
        EXPECT_FALSE(fs::exists(main));
    }
}

namespace {
// Defines a wizard of the product name whose folder lies in the programs'
// folder, and leaves that folder as an uninstallation of it killed after it
// committed, once the installed copy had gone; the folder.
std::string KilledUninstallation(Bundle& bundle, const std::string& name) {
    bundle.Define("<onstart><info title=\"Welcome\" text=\"Hello\"/></onstart>"
                  "<directory id=\"main\" name=\"M\" default=\"{programfiles}/" + name + "\"/>");
    const std::string main = ytest::RootDir() + "/Applications/" + name;
    ytest::WriteFile(main + "/setup.state", "<setup name=\"" + name + "\" mainpath=\"" + main + "\"/>");
    ytest::WriteFile(main + "/Files/a.txt", "alpha");
    // What the run deletes once committed has the second name it gave it.
    for (const char* file : {"/setup.state", "/Files/a.txt"})
        fs::create_hard_link(main + file, main + file + ".ysetup-old");
    ytest::WriteFile(main + "/.ysetup-journal", "D\t" + main + "/setup.state\tfirst\nD\t" + main +
                                                    "/Files/a.txt\t\nE\t" + main + "/Files\t\nF\t" + main +
                                                    "\t\nC\n");
    return main;
}
}  // namespace

// An uninstallation killed after it committed, once the installed copy had
// gone: the installer the product came from, started again, finishes it in
// the folder its definition installs into, before its windows (which here
// wait for a person nobody sees, so that nothing is installed).
TEST(YSetupRunTest, TheInstallerFinishesAnUninstallationWhoseInstalledCopyWent) {
    SystemRun();
    Bundle bundle("finishing", "Setup.app");
    const std::string main = KilledUninstallation(bundle, "Product");
    const Outcome outcome = bundle.Run({}, "refuse");
    std::string left;
    if (fs::exists(main))
        for (const auto& entry : fs::recursive_directory_iterator(main)) left += entry.path().string() + "\n";
    EXPECT_FALSE(fs::exists(main)) << outcome.output << left;
    EXPECT_TRUE(fs::exists(ytest::RootDir() + "/Applications"));
}

TEST(YSetupRunTest, TheMD5ToolRunsInTheStartFolder) {
    Bundle bundle("md5", "Setup.app");
    bundle.Define("");
    ytest::WriteFile(bundle.Folder() + "/start/f", "abc");
    ytest::WriteFile(bundle.Folder() + "/start/setup.dat", "");
    const std::string printed = "Generate MD5\nf\nProcessing...\nProgress: Generating MD5...\n"
                                "Resulting hash: 900150983CD24FB0D6963F7D28E17F72\n"
                                "Resulting MD5 hash is\n900150983CD24FB0D6963F7D28E17F72\n";
    // "root md5 f": the relaunched form of "md5 f".
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"root", "md5", "f"}, std::vector<std::string>{"md5", "f"}}) {
        std::remove((bundle.Folder() + "/start/f.md5").c_str());
        const Outcome outcome = bundle.Run(arguments, "direct");
        EXPECT_EQ(outcome.output, printed) << arguments.size();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.starts, arguments.size() == 3 ? "[root][md5][f]\n" : "[md5][f]\n");
        EXPECT_EQ(ytest::ReadFile(bundle.Folder() + "/start/f.md5"), "900150983CD24FB0D6963F7D28E17F72\n");
    }
    // Without a file name: "setup.dat" of the start folder.
    const Outcome outcome = bundle.Run({"root", "Md5"}, "direct");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(ytest::ReadFile(bundle.Folder() + "/start/setup.dat.md5"), "D41D8CD98F00B204E9800998ECF8427E\n");
}

// The MD5 tool needs no administrator rights: started by a person, with a
// pkexec on the way that notes a relaunch, it asks for none and works with
// the person's rights. Root's private file is refused with the error that
// names it; a file the person may read, in a folder of root's, is hashed
// but its checksum is refused there; the person's own file gets its
// checksum, theirs. Relaunched as pkexec starts it for the person, it
// gives the rights up: root's private file is refused the same.
TEST(YSetupRunPersonTest, TheMD5ToolStartedByAPersonAsksForNoRights) {
    if (geteuid() != 0) GTEST_SKIP() << "the tool is started by a real second user";
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    SystemRun();
    const std::string bin = ytest::TempDir() + "/bin", notes = ytest::TempDir() + "/notes";
    const std::string roots = ytest::TempDir() + "/roots", persons = ytest::TempDir() + "/persons";
    for (const std::string* folder : {&bin, &notes, &roots, &persons}) fs::create_directories(*folder);
    ASSERT_EQ(0, chmod(notes.c_str(), 01777));
    ytest::WriteFile(bin + "/pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + notes + "/pkexec'\nexit 1\n");
    ASSERT_EQ(0, chmod((bin + "/pkexec").c_str(), 0755));
    ytest::WriteFile(roots + "/secret", "abc");
    ASSERT_EQ(0, chmod((roots + "/secret").c_str(), 0600));
    ytest::WriteFile(roots + "/open", "abc");
    ytest::WriteFile(persons + "/mine", "abc");
    ASSERT_EQ(0, lchown(persons.c_str(), 65534, 65534));
    ASSERT_EQ(0, lchown((persons + "/mine").c_str(), 65534, 65534));
    const std::string accounts = ytest::TempDir() + "/accounts";
    ytest::WriteFile(accounts, "person:x:65534:65534::" + persons + ":/bin/sh\n");
    Bundle bundle("md5tool", "Setup.app");
    bundle.Define("");
    ASSERT_TRUE(bundle.SeeAccounts(accounts));
    const std::string hashed = "Processing...\nProgress: Generating MD5...\nResulting hash: "
                               "900150983CD24FB0D6963F7D28E17F72\n";
    const std::string refused = "Error: File \"" + roots + "/secret\" could not be open. Make sure it exists.\n";
    const struct {
        const char* name;
        std::string file;
        bool relaunched;  // as pkexec starts it for the person, else started by them
        int status;
        std::string printed;   // what the output holds
        std::string checksum;  // the checksum file's mode and owner, or none
    } cases[] = {
        {"root's private file", roots + "/secret", false, 5, refused, ""},
        {"a file the person may read in root's folder", roots + "/open", false, 5, hashed + "Error: ", ""},
        {"the person's own file", persons + "/mine", false, 0,
         hashed + "Resulting MD5 hash is\n900150983CD24FB0D6963F7D28E17F72\n", "0644 65534"},
        {"root's private file, relaunched", roots + "/secret", true, 5, refused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((c.file + ".md5").c_str());
        const Outcome outcome =
            c.relaunched
                ? bundle.Run(ytest::RelaunchedFor(persons, {}, {"md5", c.file}), "pkexec", "",
                             ytest::PkexecEnvironment(65534))
                : bundle.Run({"md5", c.file}, "pkexec", "", {"PATH=" + bin + ":/usr/bin:/bin", "HOME=" + persons},
                             65534);
        EXPECT_FALSE(fs::exists(notes + "/pkexec")) << ytest::ReadFile(notes + "/pkexec");
        EXPECT_EQ(1u, std::count(outcome.starts.begin(), outcome.starts.end(), '\n')) << outcome.starts;
        EXPECT_EQ(c.status, outcome.status) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find(c.printed)) << outcome.output;
        EXPECT_EQ(std::string::npos, outcome.output.find("administrator")) << outcome.output;
        if (c.checksum.empty())
            EXPECT_FALSE(fs::exists(c.file + ".md5"));
        else
            EXPECT_EQ(c.checksum, ytest::ModeAndOwner(c.file + ".md5"));
    }
}

TEST(YSetupRunTest, TheIntegrityCheckGuardsTheDefinition) {
    SystemRun();
    Bundle bundle("integrity", "Setup.app");
    bundle.Define("");
    const std::string definition = bundle.Path() + "/Contents/Resources/setup.dat";
    std::string digest;
    {
        const Outcome made = bundle.Run({"root", "md5", definition}, "direct");
        ASSERT_EQ(made.status, 0) << made.output;
        digest = ytest::ReadFile(definition + ".md5").substr(0, 32);
    }
    std::string lower = digest;
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    struct Case {
        const char* name;
        std::string checksum;  // empty: no checksum file
        std::string answers;
        std::string output;
        int status;
    } cases[] = {
        {"upper case", digest + "\n", "", std::string("Progress: Checking installer integrity...\n") + kWizard, 0},
        {"lower case", lower + "\n", "", std::string("Progress: Checking installer integrity...\n") + kWizard, 0},
        {"no checksum file", "", "", kWizard, 0},
        {"trailing blank, No", digest + " \n", "no\n",
         std::string("Progress: Checking installer integrity...\n") + kCorrupt + "Answer: No\n", 255},
        {"trailing blank, Yes", digest + " \n", "yes\n",
         std::string("Progress: Checking installer integrity...\n") + kCorrupt + "Answer: Yes\n" + kWizard, 0},
    };
    for (const Case& c : cases) {
        std::remove((definition + ".md5").c_str());
        if (!c.checksum.empty()) ytest::WriteFile(definition + ".md5", c.checksum);
        const Outcome outcome = bundle.Run({"root"}, "direct", c.answers);
        EXPECT_EQ(outcome.output, c.output) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
    }

    // A definition that cannot be read, with its checksum file: asked.
    fs::remove(definition);
    fs::create_directories(definition);
    ytest::WriteFile(definition + ".md5", digest + "\n");
    const Outcome unreadable = bundle.Run({"root"}, "direct", "n\n");
    EXPECT_EQ(unreadable.output, std::string(kCorrupt) + "Answer: No\n");
    EXPECT_EQ(unreadable.status, 255);

    // A 0-byte definition beside the bundle with its checksum passes the
    // check; then it is no library.
    fs::remove_all(bundle.Path() + "/Contents/Resources");
    ytest::WriteFile(bundle.Folder() + "/setup.dat", "");
    ytest::WriteFile(bundle.Folder() + "/setup.dat.md5", "d41d8cd98f00b204e9800998ecf8427e\n");
    const Outcome empty = bundle.Run({"root"}, "direct");
    EXPECT_EQ(empty.output,
              "Progress: Checking installer integrity...\nError: Could not perform file seek.\n");
    EXPECT_EQ(empty.status, 6);
}

TEST(YSetupRunTest, TheDefinitionIsLoadedFromTheBundleOrBesideIt) {
    SystemRun();
    Bundle bundle("load", "Setup.app");
    const std::string inside = bundle.Path() + "/Contents/Resources/setup.dat";
    const std::string beside = bundle.Folder() + "/setup.dat";
    ytest::BuildDefinition(beside, "<setup name=\"Beside\"><updateinformation/></setup>");

    // Resources first.
    bundle.Define("");
    EXPECT_EQ(bundle.Run({"root"}, "direct").output, kWizard);
    // The file beside the bundle second.
    fs::remove(inside);
    EXPECT_EQ(bundle.Run({"root"}, "direct").output, kUpdateInformation);
    // Neither.
    fs::remove(beside);
    Outcome outcome = bundle.Run({"root"}, "direct");
    EXPECT_EQ(outcome.output,
              "Error: Cannot load setup definition. The installer is corrupt. Please download it again or contact "
              "support.\n");
    EXPECT_EQ(outcome.status, 6);
    // A plain XML file: the library's message.
    ytest::WriteFile(inside, "<setup name=\"Plain\"><files/></setup>" + std::string(64, ' '));
    outcome = bundle.Run({"root"}, "direct");
    EXPECT_EQ(outcome.output, "Error: Invalid large resource library format.\n");
    EXPECT_EQ(outcome.status, 6);
}

TEST(YSetupRunTest, TheSelfUpdateCopyReplacesTheInstalledCopy) {
    SystemRun();
    // A bundle named "updatesetup" in the folder of an installed product,
    // and the argument "updatesetup" with any bundle.
    struct Case {
        const char* bundle;
        std::vector<std::string> arguments;
    } cases[] = {{"UpdateSetup.app", {"root"}}, {"Setup.app", {"root", "updatesetup"}}};
    int index = 0;
    for (const Case& c : cases) {
        Bundle bundle("copy" + std::to_string(index++), c.bundle);
        bundle.Define("");
        bundle.Install();
        ytest::WriteFile(bundle.Folder() + "/setup.app/Contents/MacOS/setup.bin", "old program");
        const Outcome outcome = bundle.Run(c.arguments, "direct");
        EXPECT_EQ(outcome.output, "Progress: Updating the installer...\n") << c.bundle;
        EXPECT_EQ(outcome.status, 0);
        const std::string copy = bundle.Folder() + "/setup.app";
        EXPECT_EQ(ytest::ReadFile(copy + "/Contents/MacOS/setup.bin"),
                  ytest::ReadFile(bundle.Path() + "/Contents/MacOS/setup.bin"));
        EXPECT_TRUE(fs::exists(copy + "/Contents/MacOS/setup-real.bin"));
        EXPECT_FALSE(fs::exists(copy + "/Contents/Resources/setup.dat"));
        struct stat st;
        ASSERT_EQ(stat((copy + "/Contents/MacOS/setup.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_FALSE(fs::exists(copy + ".ysetup-new"));
    }
}

// Every file below the folder with its content, sorted.
std::vector<std::string> Contents(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string().substr(folder.size());
        found.push_back(entry.is_directory() ? path + "/" : path + ": " + ytest::ReadFile(entry.path().string()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The person's file, folder and dangling link under the names the copy is
// written and kept aside under stay as they were: the copy takes free
// names and leaves none of its own behind.
TEST(YSetupRunTest, TheSelfUpdateCopyLeavesThePersonsEntriesUnderItsWorkNames) {
    SystemRun();
    const struct {
        const char* bundle;
        std::vector<std::string> arguments;
    } roads[] = {{"UpdateSetup.app", {"root"}}, {"Setup.app", {"root", "updatesetup"}}};
    int index = 0;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.bundle);
        Bundle bundle("mine" + std::to_string(index++), road.bundle);
        bundle.Define("");
        bundle.Install();
        const std::string copy = bundle.Folder() + "/setup.app";
        ytest::WriteFile(copy + "/Contents/MacOS/setup.bin", "old program");
        ytest::WriteFile(copy + ".ysetup-new", "my file");
        ytest::WriteFile(copy + ".ysetup-old/notes.txt", "my notes");
        const std::string elsewhere = bundle.Folder() + "/elsewhere";
        ASSERT_EQ(0, symlink(elsewhere.c_str(), (copy + ".ysetup-new-2").c_str()));
        const Outcome outcome = bundle.Run(road.arguments, "direct");
        EXPECT_EQ(outcome.output, "Progress: Updating the installer...\n");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(ytest::ReadFile(copy + "/Contents/MacOS/setup.bin"),
                  ytest::ReadFile(bundle.Path() + "/Contents/MacOS/setup.bin"));
        EXPECT_EQ("my file", ytest::ReadFile(copy + ".ysetup-new"));
        EXPECT_EQ("my notes", ytest::ReadFile(copy + ".ysetup-old/notes.txt"));
        EXPECT_EQ(1, std::distance(fs::directory_iterator(copy + ".ysetup-old"), fs::directory_iterator()));
        EXPECT_EQ(elsewhere, fs::read_symlink(copy + ".ysetup-new-2").string());
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere)));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(bundle.Folder()))
            if (entry.path().filename().string().rfind("setup.app", 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"setup.app", "setup.app.ysetup-new", "setup.app.ysetup-new-2",
                                                   "setup.app.ysetup-old"}));
    }
}

// A folder the run must enter and cannot (the file layer's rule stands for
// a folder its user may not search: tests may run as the administrator):
// the installer's own folder, or the product's folder that the update's
// installer enters. The run ends with the error box and the failure status
// before it reads or writes anything there or in the folder it started
// from, which holds another product's state.
TEST(YSetupRunTest, AFolderThatCannotBeEnteredEndsTheRunWithItsError) {
    SystemRun();
    const std::string product = ytest::RootDir() + "/Applications/Product";
    const struct {
        const char* name;
        const char* children;
        bool bundleFolder;  // else the product's folder
    } cases[] = {
        {"the installer's folder", "", true},
        {"the update's product folder", "<updateinformation name=\"Fix\" time=\"t\"/>"
                                        "<directory defaultmac=\"{programfiles}/Product\"/>", false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bundle bundle("unentered" + std::to_string(index++), "Setup.app");
        bundle.Define(c.children);
        ytest::WriteFile(bundle.Folder() + "/start/setup.state", "<setup name=\"Other\"/>");
        ytest::WriteFile(bundle.Folder() + "/start/readme.txt", "other product");
        fs::remove_all(product);
        ytest::WriteFile(product + "/setup.state", "<setup name=\"Product\"/>");
        const std::vector<std::string> start = Contents(bundle.Folder() + "/start");
        const std::vector<std::string> installed = Contents(product);
        const std::string folder = c.bundleFolder ? bundle.Folder() : product;
        for (const char* elevation : {"direct", "refuse"}) {
            SCOPED_TRACE(elevation);
            const Outcome outcome = bundle.Run({}, elevation, "", {"YLIB_TEST_FILE_FAULT=enter,13," + folder});
            const std::string error = "Error: Could not enter the folder \"" + folder + "\": Permission denied.\n";
            EXPECT_EQ(outcome.output, std::string(elevation) == "direct" ? error : std::string(kRefused) + error);
            EXPECT_EQ(outcome.status, 5);
            EXPECT_EQ(Contents(bundle.Folder() + "/start"), start);
            EXPECT_EQ(Contents(product), installed);
            EXPECT_FALSE(fs::exists(bundle.Folder() + "/setup.state"));
        }
    }
}

// Another run holding the product in its folder: the installed copy,
// whatever its mode, refuses at once with a message and the failure status
// and changes nothing; once that run ended it goes its usual way.
TEST(YSetupRunTest, TheInstalledCopyRefusesWhileAnotherRunWorksOnItsProduct) {
    SystemRun();
    struct Case {
        const char* bundle;
        std::vector<std::string> arguments;
    } cases[] = {{"Setup.app", {}},
                 {"Setup.app", {"root", "update"}},
                 {"Setup.app", {"root", "updatesetup"}},
                 {"UpdateSetup.app", {"root"}}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        Bundle bundle("held" + std::to_string(index++), c.bundle);
        bundle.Define("");
        bundle.Install();
        ytest::WriteFile(bundle.Folder() + "/setup.app/Contents/MacOS/setup.bin", "old program");
        Outcome outcome;
        {
            const YInstallLock other(ytest::Text(bundle.Folder()));
            outcome = bundle.Run(c.arguments, "direct");
        }
        EXPECT_EQ(outcome.output, "Error: Another run of the installer is working on \"" + bundle.Folder() +
                                      "\" now. Wait until it has ended, then start again.\n");
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ("<setup name=\"Product\"/>", ytest::ReadFile(bundle.Folder() + "/setup.state"));
        EXPECT_EQ("old program", ytest::ReadFile(bundle.Folder() + "/setup.app/Contents/MacOS/setup.bin"));
        const Outcome later = bundle.Run(c.arguments, "direct");
        EXPECT_EQ(std::string::npos, later.output.find("Another run")) << later.output;
    }
}

// The installer's copy is never written into a product whose
// uninstallation has not finished, as its state or, where that is damaged,
// the last whole state beside it says: updatesetup, relaunched or not,
// ends with 5 and says so, and the copy stays as it was.
TEST(YSetupRunTest, UpdateSetupRefusesAProductWhoseUninstallationHasNotFinished) {
    SystemRun();
    const struct {
        const char* name;
        bool damaged;
    } states[] = {{"the state marked", false}, {"the state damaged, its backup marked", true}};
    const struct {
        const char* bundle;
        std::vector<std::string> arguments;
    } roads[] = {{"Setup.app", {"updatesetup"}}, {"Setup.app", {"root", "updatesetup"}}, {"UpdateSetup.app", {"root"}}};
    int index = 0;
    for (const auto& state : states) {
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(state.name) + ", " + road.bundle + " " + road.arguments.back());
            Bundle bundle("unfinished" + std::to_string(index++), road.bundle);
            bundle.Define("");
            const std::string marked = "<setup name=\"Product\" mainpath=\"" + bundle.Folder() +
                                       "\" adminrights=\"0\" uninstallation=\"unfinished\"/>";
            const std::string damaged = "<setup name=\"Product\" mainpath=";
            ytest::WriteFile(bundle.Folder() + "/setup.state", state.damaged ? damaged : marked);
            if (state.damaged) ytest::WriteFile(bundle.Folder() + "/setup.state.backup", marked);
            ytest::WriteFile(bundle.Folder() + "/setup.app/Contents/MacOS/setup.bin", "old program");
            const Outcome outcome = bundle.Run(road.arguments, "direct");
            EXPECT_EQ(5, outcome.status) << outcome.output;
            EXPECT_NE(std::string::npos,
                      outcome.output.find("Error: The uninstallation of Product in \"" + bundle.Folder() +
                                          "\" has not finished: nothing was changed."))
                << outcome.output;
            EXPECT_EQ("old program", ytest::ReadFile(bundle.Folder() + "/setup.app/Contents/MacOS/setup.bin"));
            EXPECT_EQ(state.damaged ? damaged : marked, ytest::ReadFile(bundle.Folder() + "/setup.state"));
        }
    }
}

// The installed copy lies outside the root and home folders, where the last
// version kept its lock in the system's folder of lock files under a name
// anyone can tell. Another user's file, dangling link or FIFO there keeps
// no run of the administrator's off the product, and stays as it was.
TEST(YSetupRunTest, NothingAnotherUserMakesAtTheOldLockNameKeepsTheCopyOff) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to make another user's files";
    const uid_t other = 65534;
    const std::string locks = ytest::RootDir() + "/run/lock";
    fs::create_directories(locks);
    ASSERT_EQ(0, chmod(locks.c_str(), 01777));
    const struct {
        const char* name;
        void (*make)(const std::string& at);
    } cases[] = {
        {"a file", [](const std::string& at) { ytest::WriteFile(at, "mine"); }},
        {"a dangling link", [](const std::string& at) { ASSERT_EQ(0, symlink("/nowhere", at.c_str())); }},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(0, mkfifo(at.c_str(), 0666)); }},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bundle bundle("planted" + std::to_string(index++), "Setup.app");
        bundle.Define("");
        bundle.Install();
        // The last version's name: the digest of the folder's text.
        uint64_t hash = 14695981039346656037ull;
        for (const unsigned char ch : bundle.Folder()) hash = (hash ^ ch) * 1099511628211ull;
        char digest[17];
        snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
        const std::string old = locks + "/.ysetup-lock-" + digest;
        c.make(old);
        ASSERT_EQ(0, lchown(old.c_str(), other, other));
        struct stat before;
        ASSERT_EQ(0, lstat(old.c_str(), &before));
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"root", "update"}, std::vector<std::string>{"root", "uninstall"}}) {
            const Outcome outcome = bundle.Run(arguments, "direct", "no\n");
            EXPECT_EQ(std::string::npos, outcome.output.find("Another run")) << outcome.output;
            EXPECT_EQ(std::string::npos, outcome.output.find("could not be created")) << outcome.output;
            EXPECT_EQ(std::string::npos, outcome.output.find("symbolic link")) << outcome.output;
        }
        struct stat after;
        ASSERT_EQ(0, lstat(old.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(other, after.st_uid);
        EXPECT_EQ(before.st_mode, after.st_mode);
    }
}

// An earlier version's lock file of the product (0644, the lock's text),
// which a third user opened and locked before the run: the installed
// copy's update and uninstallation are not kept off (the run puts a new
// file in its place), and the third user's hold stays on a file that no
// longer has the name. In a home of the administrator's and in the
// system's "/run", for a copy outside the root and home folders.
TEST(YSetupRunTest, AThirdUsersHoldOnAnEarlierLockFileKeepsNoCopyOff) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as a third user";
    SystemRun();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string text = "This file keeps a second run of the installer off the product while one works on it.\n";
    for (const char* folder : {"home/held", "held"}) {
        SCOPED_TRACE(folder);
        Bundle bundle(folder, "Setup.app");
        bundle.Define("");
        bundle.Install();
        const std::string lock = YInstallLock::PathOf(ytest::Text(bundle.Folder()));
        ASSERT_NE("", lock);
        ytest::WriteFile(lock, text);
        ASSERT_EQ(0, chmod(lock.c_str(), 0644));
        struct stat old;
        ASSERT_EQ(0, lstat(lock.c_str(), &old));
        int ready[2], go[2];
        ASSERT_EQ(0, pipe(ready));
        ASSERT_EQ(0, pipe(go));
        const pid_t third = fork();
        if (third == 0) {
            close(ready[0]);
            close(go[1]);
            const gid_t group = 1;
            char byte = 'x';
            if (setgroups(1, &group) == 0 && setresgid(1, 1, 1) == 0 && setresuid(1, 1, 1) == 0) {
                const int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0) byte = 'h';
            }
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            (void)read(go[0], &byte, 1);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        char held = 0;
        EXPECT_EQ(1, read(ready[0], &held, 1));
        EXPECT_EQ('h', held);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"root", "update"}, std::vector<std::string>{"root", "uninstall"}}) {
            const Outcome outcome = bundle.Run(arguments, "direct", "no\n");
            EXPECT_EQ(std::string::npos, outcome.output.find("Another run")) << outcome.output;
            EXPECT_EQ(std::string::npos, outcome.output.find("No run of the installer")) << outcome.output;
            // The tests' state is damaged: the run got as far as reading it.
            EXPECT_NE(std::string::npos, outcome.output.find("is damaged")) << outcome.output;
        }
        struct stat now;
        EXPECT_TRUE(lstat(lock.c_str(), &now) != 0 || now.st_ino != old.st_ino);
        close(go[1]);
        close(ready[0]);
        waitpid(third, nullptr, 0);
    }
}

// A person's installed copy in their home, which their group may write to,
// with no runtime folder of the system's for the home's owner: no folder
// can hold the product's lock, so the update and the uninstallation end
// with status 5 and say where the lock would lie and why not, and change
// nothing; a runtime folder the environment names changes nothing either.
// The system's runtime folder lets them run.
TEST(YSetupRunTest, APersonsRunWithoutAPlaceForTheLockChangesNothing) {
    // Every name below the test's folder but the records of the bundle's
    // starts and answers, and the style repository's folders that every
    // start of a window program makes.
    const auto names = [] {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(ytest::TempDir())) {
            const std::string name = entry.path().filename().string();
            if (name != "starts.log" && name != "answers.txt" &&
                entry.path().string().find("/Library") == std::string::npos)
                found.push_back(entry.path().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::string runtime = ytest::TempDir() + "/runtime";
    const std::string system = OwnersRuntimeFolder();
    const char* const was = getenv("XDG_RUNTIME_DIR");
    const std::string kept = was != nullptr ? was : "";
    setenv("YLIB_TEST_PERSON", "1", 1);
    // Sticky: the test's own root-owned home stands for the person's, and no
    // name there may be swapped, so its in-process steps with root's rights
    // work below it.
    ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 01775));
    fs::create_directories(runtime);
    ASSERT_EQ(0, chmod(runtime.c_str(), 0700));
    int index = 0;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"root", "update"}, std::vector<std::string>{"root", "uninstall"}}) {
        SCOPED_TRACE(arguments[1]);
        Bundle bundle("home/person" + std::to_string(index++), "Setup.app");
        bundle.Define("");
        bundle.Install();
        for (const bool named : {false, true}) {
            SCOPED_TRACE(named ? "a runtime folder named" : "none named");
            if (named) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            else unsetenv("XDG_RUNTIME_DIR");
            const std::vector<std::string> before = names();
            const Outcome refused = bundle.Run(arguments, "direct", "no\n");
            EXPECT_EQ(refused.status, 5) << refused.output;
            EXPECT_NE(std::string::npos,
                      refused.output.find("Error: No run of the installer can keep a second run off \"" +
                                          bundle.Folder() + "\": its lock would lie in \"" + ytest::HomeDir() +
                                          "\", but others may write to it. It could not lie in \"" + system +
                                          "\" either: it is not there."))
                << refused.output;
            EXPECT_EQ("<setup name=\"Product\"/>", ytest::ReadFile(bundle.Folder() + "/setup.state"));
            EXPECT_EQ(before, names());
        }
        if (geteuid() == 0) {
            fs::create_directories(system);
            const Outcome ran = bundle.Run(arguments, "direct", "no\n");
            EXPECT_EQ(std::string::npos, ran.output.find("No run of the installer")) << ran.output;
            EXPECT_EQ("", ytest::AwaitLockHolders(system));
            EXPECT_TRUE(fs::is_empty(system));
            fs::remove_all(system);
        }
    }
    fs::remove_all(runtime);
    ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0755));
    unsetenv("YLIB_TEST_PERSON");
    if (was != nullptr) setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

// setup.bin refused at its start by the lock, under an input script that
// waits for the wizard: the run says why on its error line and ends with
// status 5 at once, before the script waits for a window that will not
// come. The message names the product's folder where the start guards an
// installed copy, and the folder that holds the installer otherwise. A
// state found only after the recovery (as one that a killed
// uninstallation's undo brings back: a first look at it that fails stands
// in for that) is guarded by the second hold, refused the same way.
TEST(YSetupRunTest, TheStartRefusedByTheLockEndsAtOnceUnderAScript) {
    const std::string script = YSAMPLE_DEFINITION_DIR "/../install.ysc";
    const std::string noPlace = ": its lock would lie in \"" + ytest::HomeDir() +
                                "\", but others may write to it. It could not lie in \"" + OwnersRuntimeFolder() +
                                "\" either: it is not there. Make \"" + ytest::HomeDir() +
                                "\" a folder that only its owner may write to, then start again.";
    // Sticky: others may write to it, and no name of root's there may be
    // swapped, so the test's steps with root's rights work below it.
    ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 01775));
    const struct {
        const char* name;
        std::string folder;
        bool installed, held;
        std::string message;  // after "Error: " and the folder
        bool foundLate = false;
    } cases[] = {
        {"the installer, no place for the lock", "home/installer", false, false,
         "No run of the installer can keep a second run off \"FOLDER\", the folder that holds this installer, "
         "where it finishes a run that was cut short" + noPlace},
        {"the installed copy, no place for the lock", "home/copy", true, false,
         "No run of the installer can keep a second run off \"FOLDER\"" + noPlace},
        {"the installed copy, another run working", "held", true, true,
         "Another run of the installer is working on \"FOLDER\" now. Wait until it has ended, then start again."},
        {"the state found after the recovery, another run working", "late", true, true,
         "Another run of the installer is working on \"FOLDER\" now. Wait until it has ended, then start again.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the one held outside the root and home folders has a place
        // for its lock.
        if (c.held) SystemRun();
        else fs::remove_all(ytest::RootDir() + "/run");
        Bundle bundle(c.folder, "Setup.app");
        bundle.Define("");
        if (c.installed) bundle.Install();
        std::string message = c.message;
        message.replace(message.find("FOLDER"), 6, bundle.Folder());
        Outcome outcome;
        {
            std::unique_ptr<YInstallLock> other;
            if (c.held) other.reset(new YInstallLock(ytest::Text(bundle.Folder())));
            std::vector<std::string> environment{"YLIB_WS_SCRIPT=" + script};
            if (c.foundLate) environment.push_back("YLIB_TEST_FILE_FAULT=stat,2," + bundle.Folder() + "/setup.state");
            outcome = bundle.Run({"root"}, "direct", "", environment);
        }
        EXPECT_EQ(5, outcome.status) << outcome.output;
        if (c.installed) {
            EXPECT_EQ("<setup name=\"Product\"/>", ytest::ReadFile(bundle.Folder() + "/setup.state"));
        }
        EXPECT_NE(std::string::npos, outcome.output.find("Error: " + message + "\n")) << outcome.output;
        EXPECT_EQ(std::string::npos, outcome.output.find("script line")) << outcome.output;
    }
    ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0755));
}

// A headless run whose script has ended while a box waits for input that
// can never come ends with status 3 and says so, as a script's failed step
// does: here the update's error box, opened after the script's last step.
TEST(YSetupRunTest, AHeadlessRunWhoseScriptEndedWhileABoxWaitsEndsWithStatus3) {
    SystemRun();
    const std::string product = ytest::RootDir() + "/Applications/Product";
    // Its release time is the state's, which an update compares with its own.
    Bundle wizard("installer", "Setup.app");
    ytest::BuildDefinition(wizard.Path() + "/Contents/Resources/setup.dat",
                           "<setup name=\"Product\" time=\"2026-01-01 00:00:00.0\">"
                           "<directory id=\"main\" name=\"M\" default=\"{programfiles}/Product\"/></setup>");
    // A clock after both releases: neither is dated ahead of it.
    const std::string clock = ytest::AbsoluteTimeHook("2030-06-01 00:00:00");
    const Outcome installed = wizard.Run({"root"}, "direct", "", {clock});
    ASSERT_EQ(0, installed.status) << installed.output;
    ASSERT_TRUE(fs::exists(product + "/setup.state")) << installed.output;
    // The program it runs is missing: the update fails and says so in a box.
    Bundle update("update", "Setup.app");
    update.Define("<updateinformation name=\"Fix\" time=\"2030-01-01 00:00:00.0\" execute=\"missing.sh\"/>"
                  "<directory defaultmac=\"{programfiles}/Product\"/>");
    const std::string script = ytest::TempDir() + "/update.ysc";
    ytest::WriteFile(script, "wait-window updateinstaller\nclick updateinstaller_Process\n");
    const Outcome outcome = update.Run({"root"}, "direct", "", {"YLIB_WS_SCRIPT=" + script, clock}, 0, true);
    EXPECT_EQ(3, outcome.status) << outcome.output;
    EXPECT_NE(std::string::npos, outcome.output.find("The windows waited for input that never came"))
        << outcome.output;
}

// A state naming a key that is none (of small order, or in another form)
// takes no update, and its box names the road out: the current release
// installed over it, whose key the state then names. The server is never
// asked.
TEST(YSetupRunTest, AnUpdateOfAStateNamingNoKeyNamesTheRoadOut) {
    SystemRun();
    Bundle bundle("nokey", "Setup.app");
    bundle.Define("");
    const std::string script = ytest::TempDir() + "/nokey.ysc";
    ytest::WriteFile(script, "wait-window messagebox\nkey Return\n");
    const struct {
        const char* name;
        std::string key;
        std::string words;
    } cases[] = {
        {"a key of small order", std::string(64, '0'),
         "of small order (as 64 zero digits are): no key, since anyone can make signatures that hold for such a "
         "key"},
        {"a key in another form", "maker", "in a form that is not one: 64 hexadecimal digits of an Ed25519 public key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string state = "<setup name=\"Product\" mainpath=\"" + bundle.Folder() +
                                  "\" time=\"2026-01-01 00:00:00.0\" updateaddress=\"127.0.0.1:1/p\" updatekey=\"" +
                                  c.key + "\"/>";
        ytest::WriteFile(bundle.Folder() + "/setup.state", state);
        const Outcome outcome = bundle.Run({"root", "update"}, "direct", "", {"YLIB_WS_SCRIPT=" + script});
        EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
        EXPECT_NE(std::string::npos,
                  outcome.output.find("Error: The product's definition names its maker's key (\"updatekey\") " +
                                      c.words + ". No update is installed: get the current installer of Product "
                                      "from its maker and install it over the product, and its updates are then "
                                      "checked with the key it names.\n"))
            << outcome.output;
        EXPECT_EQ(state, ytest::ReadFile(bundle.Folder() + "/setup.state"));
    }
}

// The update a kept local update bundle carries installs over no later
// release the product had, whatever the clock says: with the clock right it
// is already installed, and with the clock behind that release the
// administrator's run installs nothing, naming both times. The state stays
// as it was either way.
TEST(YSetupRunTest, AKeptCarriedUpdateInstallsOverNoLaterReleaseWhateverTheClock) {
    if (geteuid() != 0) GTEST_SKIP() << "its refusal is a run's with administrator rights";
    SystemRun();
    const std::string product = ytest::RootDir() + "/Applications/Product";
    const std::string installed = "2026-04-01 12:00:00.0";
    Bundle wizard("installer", "Setup.app");
    ytest::BuildDefinition(wizard.Path() + "/Contents/Resources/setup.dat",
                           "<setup name=\"Product\" time=\"" + installed +
                               "\"><directory id=\"main\" name=\"M\" default=\"{programfiles}/Product\"/></setup>");
    const Outcome first =
        wizard.Run({"root"}, "direct", "", {ytest::AbsoluteTimeHook("2026-06-01 00:00:00")});
    ASSERT_EQ(0, first.status) << first.output;
    const std::string state = ytest::ReadFile(product + "/setup.state");
    Bundle update("update", "Setup.app");
    update.Define("<updateinformation name=\"Fix\" time=\"2026-03-01 00:00:00.0\"/>"
                  "<directory defaultmac=\"{programfiles}/Product\"/>");
    const std::string script = ytest::TempDir() + "/carried.ysc";
    ytest::WriteFile(script, "wait-window updateinstaller\nclick updateinstaller_Process\n"
                             "wait-window messagebox\nkey Return\n");
    const struct {
        const char* name;
        const char* clock;
        std::string error;
    } cases[] = {
        {"the clock right", "2026-06-01 00:00:00", "Error: This update is already installed.\n"},
        {"the clock behind the installed release", "2026-03-20 00:00:00",
         "Error: The release of Product installed in \"" + product + "\" (its state's \"time\") is dated " +
             installed + " UTC, more than 5 minutes after this computer's clock (2026-03-20 00:00:00 UTC). What a "
             "product had keeps counting, so an installer with administrator rights installs and updates nothing "
             "over it while the clock is behind it. If this computer's clock is behind, set it right and try again; "
             "if its maker dated that release ahead, uninstall the product and install its current release. Nothing "
             "is installed.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = update.Run({"root"}, "direct", "",
                                           {"YLIB_WS_SCRIPT=" + script, ytest::AbsoluteTimeHook(c.clock)});
        EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find(c.error)) << outcome.output;
        EXPECT_EQ(state, ytest::ReadFile(product + "/setup.state"));
    }
}

// The update window over an index whose offered entry it cannot show: each
// ends at once with an error box that says what is wrong with the index
// (status 5), never with the window waiting at "Searching for updates...".
// Entries the index offers nothing of need neither a name nor a size, and
// sizes up to 18 digits are shown, however many.
TEST(YSetupRunTest, AnUpdateIndexEntryTheWindowCannotShowEndsInAnErrorBox) {
    SystemRun();
    ytest::UpdateServer updates;
    updates.SignWith(ytest::MakerSecret());
    Bundle bundle("index", "Setup.app");
    bundle.Define("");
    const std::string state = SignedUpdatesState(bundle.Folder(), updates);
    ytest::WriteFile(bundle.Folder() + "/setup.state", state);
    // Signed after its entries; the run's clock a day later.
    const std::string root =
        "<index product=\"Product\" signed=\"2030-06-01 00:00:00.0\" expires=\"2999-01-01 00:00:00.0\">";
    const std::string clock = ytest::AbsoluteTimeHook("2030-06-02 00:00:00");
    const auto entry = [](const std::string& attributes, const std::string& text = "") {
        return "<update filename=\"fix.dat\" " + attributes + ">" + text + "</update>";
    };
    const std::string named = "name=\"Fix\" time=\"2030-01-01 00:00:00.0\" ";
    const std::string noSize =
        "Error: The index of updates gives no size in bytes of Fix (\"size\": decimal digits, at most 18), so it "
        "cannot be shown. Nothing is installed.\n";
    const std::string noName =
        "Error: The index of updates offers an entry of 2030-01-01 00:00:00.0 without a name (\"name\"), so it "
        "cannot be shown. Nothing is installed.\n";
    std::string nested, largest;
    for (int i = 0; i < 100; ++i) nested += "&lt;tr&gt;&lt;td&gt;";
    for (int i = 0; i < 10; ++i)
        largest += entry("name=\"Fix " + std::to_string(i) + "\" time=\"2030-01-1" + std::to_string(i) +
                         " 00:00:00.0\" size=\"999999999999999999\"");
    const struct {
        const char* name;
        std::string entries;
        std::string error;  // empty: offered
    } cases[] = {
        {"no size", entry(named), noSize},
        {"an empty size", entry(named + "size=\"\""), noSize},
        {"a size that is no number", entry(named + "size=\"2 kB\""), noSize},
        {"a hexadecimal size", entry(named + "size=\"0x800\""), noSize},
        {"a negative size", entry(named + "size=\"-2048\""), noSize},
        {"a size with a sign", entry(named + "size=\"+2048\""), noSize},
        {"a size of 19 digits", entry(named + "size=\"1000000000000000000\""), noSize},
        {"a package without a size", entry(named + "package=\"1\""), noSize},
        {"no name", entry("time=\"2030-01-01 00:00:00.0\" size=\"2048\""), noName},
        {"an empty name", entry("name=\"\" time=\"2030-01-01 00:00:00.0\" size=\"2048\""), noName},
        {"no time", entry("name=\"Fix\" size=\"2048\""), "Error: Could not find required attribute (time).\n"},
        {"a time that is none", entry("name=\"Fix\" time=\"yesterday\" size=\"2048\""),
         "Error: An entry of the index of updates names the time \"yesterday\" (\"time\"), and a time is read only "
         "in the form YYYY-MM-DD HH:MM:SS (UTC), as the index writer writes it. Nothing is installed.\n"},
        {"a description the list cannot lay out", entry(named + "size=\"2048\"", nested),
         "Error: Tables of the markup text are nested too deeply.\n"},
        {"ten entries of the largest size, and an older one without name or size",
         largest + entry("time=\"2020-01-01 00:00:00.0\""), ""},
    };
    const std::string script = ytest::TempDir() + "/index.ysc";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updates.SetIndex(root + c.entries + "</index>");
        // An offer is left through Exit; a box is closed.
        ytest::WriteFile(script, c.error.empty() ? "wait-shown updateinstaller_settings\nclick updateinstaller_Exit\n"
                                                   "wait-window messagebox\nclick messagebox_Button1\n"
                                                 : "wait-window messagebox\nkey Return\n");
        const Outcome outcome = bundle.Run({"root", "update"}, "direct", "", {"YLIB_WS_SCRIPT=" + script, clock});
        if (c.error.empty()) {
            EXPECT_EQ(kSetupLeft, outcome.status) << outcome.output;
            EXPECT_EQ(std::string::npos, outcome.output.find("Error:")) << outcome.output;
        } else {
            EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
            EXPECT_NE(std::string::npos, outcome.output.find(c.error)) << outcome.output;
        }
        EXPECT_EQ(state, ytest::ReadFile(bundle.Folder() + "/setup.state"));
    }
}

// Nothing dated later than the clock is taken (five minutes aside): an
// index its maker's key signed with a time ahead of the clock, one valid
// until before it was signed, or one offering an update dated after it was
// signed, is refused before anything is downloaded, naming both times, and
// the state records nothing of it (such a record would hold every genuine
// index back). A state whose record is no time, or lies ahead, names how to
// mend it; one whose release lies ahead keeps counting, so the
// administrator's run asks for nothing, naming both times and the ways out.
TEST(YSetupRunTest, NothingDatedLaterThanTheClockIsTaken) {
    SystemRun();
    ytest::UpdateServer updates;
    updates.SignWith(ytest::MakerSecret());
    Bundle bundle("dates", "Setup.app");
    bundle.Define("");
    const std::string genuine = SignedUpdatesState(bundle.Folder(), updates);
    const auto recording = [&](const std::string& record) {
        std::string state = genuine;
        state.insert(state.find(" mainpath="), " updateindexsigned=\"" + record + "\"");
        return state;
    };
    std::string ahead = genuine;
    ahead.replace(ahead.find("2026-01-01 00:00:00.0"), 21, "2031-01-01 00:00:00.0");
    const auto index = [](const std::string& signing, const std::string& expires, const std::string& release) {
        return "<index product=\"Product\" signed=\"" + signing + "\" expires=\"" + expires +
               "\"><update name=\"Fix\" time=\"" + release + "\" size=\"1\" filename=\"fix.dat\"/></index>";
    };
    const std::string june = "2026-06-01 12:00:00";
    const std::string mend = "To mend it, whoever installed the product (the administrator, for a product installed "
                             "with administrator rights) removes the attribute \"updateindexsigned\" from \"" +
                             bundle.Folder() + "/setup.state\", or uninstalls the product and installs it again";
    const struct {
        const char* name;
        std::string state;
        std::string index;
        std::string error;
    } cases[] = {
        // It keeps counting: the administrator's run asks for nothing.
        {"a release installed years ahead", ahead,
         index("2026-05-01 00:00:00.0", "2026-07-01 00:00:00.0", "2026-03-01 00:00:00.0"),
         "Error: The release of Product installed in \"" + bundle.Folder() + "\" (its state's \"time\") is dated "
         "2031-01-01 00:00:00.0 UTC, more than 5 minutes after this computer's clock (2026-06-01 12:00:00 UTC). "
         "What a product had keeps counting, so an installer with administrator rights installs and updates nothing "
         "over it while the clock is behind it. If this computer's clock is behind, set it right and try again; if "
         "its maker dated that release ahead, uninstall the product and install its current release. Nothing is "
         "installed.\n"},
        {"an index signed years ahead", genuine,
         index("2031-05-01 00:00:00.0", "2031-06-01 00:00:00.0", "2026-05-01 00:00:00.0"),
         "Error: The index of updates was signed at 2031-05-01 00:00:00.0 UTC, more than 5 minutes after this "
         "computer's clock (2026-06-01 12:00:00 UTC): that time has not come yet, so it is not taken. If this "
         "computer's clock is behind, set it right and try again. Nothing is installed.\n"},
        {"an update dated years ahead", genuine,
         index("2026-05-01 00:00:00.0", "2026-07-01 00:00:00.0", "2031-01-01 00:00:00.0"),
         "Error: The update \"Fix\" is dated 2031-01-01 00:00:00.0 UTC, after the index of updates was signed "
         "(2026-05-01 00:00:00.0 UTC): nothing signed names a time that had not come when it was signed, so it is "
         "not taken. Nothing is installed.\n"},
        {"an index valid until before it was signed", genuine,
         index("2026-05-01 00:00:00.0", "2026-04-01 00:00:00.0", "2026-03-01 00:00:00.0"),
         "Error: The index of updates was signed at 2026-05-01 00:00:00.0 UTC and is valid until 2026-04-01 "
         "00:00:00.0 UTC, no later than it was signed: it was never valid, so it is not taken. Nothing is "
         "installed.\n"},
        {"a record that is no time", recording("2026-04-01T12:00:00"),
         index("2026-05-01 00:00:00.0", "2026-07-01 00:00:00.0", "2026-03-01 00:00:00.0"),
         "Error: The installation state names the index of updates it last installed from in a form that is no time "
         "(\"updateindexsigned\": \"2026-04-01T12:00:00\"), so no index is shown to be newer. Nothing is "
         "installed. " + mend},
        {"a record years ahead", recording("2031-05-01 00:00:00.0"),
         index("2026-05-01 00:00:00.0", "2026-07-01 00:00:00.0", "2026-03-01 00:00:00.0"),
         "Error: The index of updates this product last installed from (its state's \"updateindexsigned\") is dated "
         "2031-05-01 00:00:00.0 UTC, more than 5 minutes after this computer's clock (2026-06-01 12:00:00 UTC): that "
         "time has not come yet, so it is not taken. If this computer's clock is behind, set it right and try "
         "again. Nothing is installed. " + mend},
    };
    const std::string script = ytest::TempDir() + "/dates.ysc";
    ytest::WriteFile(script, "wait-window messagebox\nkey Return\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Over a release installed ahead only the administrator's run stops.
        if (geteuid() != 0 && c.state == ahead) continue;
        ytest::WriteFile(bundle.Folder() + "/setup.state", c.state);
        updates.SetIndex(c.index);
        const size_t asked = updates.Requests().size();
        const Outcome outcome = bundle.Run({"root", "update"}, "direct", "",
                                           {"YLIB_WS_SCRIPT=" + script, ytest::AbsoluteTimeHook(june)});
        EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find(c.error)) << outcome.output;
        EXPECT_EQ(c.state, ytest::ReadFile(bundle.Folder() + "/setup.state"));
        // The index and its signature, nothing more.
        EXPECT_EQ(c.state == ahead ? 0u : 2u, updates.Requests().size() - asked);
    }
}

// One update run over a signed index, whatever the index's order: the
// releases later than the installed one are downloaded and installed oldest
// first, the product ends at the newest (its files and its state's time),
// and an entry no later than the release installed at that moment is never
// asked for. An index that offers two updates of one release is refused
// before anything is downloaded.
TEST(YSetupRunTest, UpdatesInstallInReleaseOrderAndEndAtTheNewest) {
    SystemRun();
    ytest::UpdateServer updates;
    updates.SignWith(ytest::MakerSecret());
    Bundle bundle("order", "Setup.app");
    bundle.Define("");
    const std::string state = SignedUpdatesState(
        bundle.Folder(), updates, "<files enabled=\"1\" currentpath=\"" + bundle.Folder() + "/main\"/>");
    // Each release's package writes its name into release.txt and a file of
    // its own; entries name the release, its time and its package's size.
    const struct {
        const char* name;
        const char* time;
    } releases[] = {{"0.9", "2025-06-01 00:00:00.0"}, {"1.0", "2026-01-01 00:00:00.0"},
                    {"1.1", "2026-02-01 00:00:00.0"}, {"1.2", "2026-03-01 00:00:00.0"},
                    {"1.3", "2026-04-01 00:00:00.0"}, {"1.3b", "2026-04-01 00:00:00.0"}};
    std::map<std::string, std::string> entries, times;
    for (const auto& release : releases) {
        const std::string name = release.name;
        times[name] = release.time;
        ytest::WriteFile("build/" + name + ".txt", name);
        ytest::BuildDefinition(ytest::TempDir() + "/package.dat",
                               "<setup><files><file name=\"release.txt\" op=\"update\" src=\"" + name +
                                   ".txt\"/><file name=\"" + name + ".txt\" op=\"create\" src=\"" + name +
                                   ".txt\"/></files></setup>");
        const std::string bytes = ytest::ReadFile(ytest::TempDir() + "/package.dat");
        updates.AddPackage("r" + name + ".dat", bytes);
        entries[name] = "<update name=\"" + name + "\" time=\"" + release.time + "\" size=\"" +
                        std::to_string(bytes.size()) + "\" filename=\"r" + name + ".dat\"/>";
    }
    // Signed after its entries; the run's clock a month later.
    const std::string root =
        " product=\"Product\" signed=\"2026-05-01 00:00:00.0\" expires=\"2999-01-01 00:00:00.0\"";
    const std::string clock = ytest::AbsoluteTimeHook("2026-06-01 00:00:00");
    const struct {
        const char* name;
        std::vector<std::string> listed;     // the index's entries in its order
        std::vector<std::string> installed;  // in the order they are asked for
        std::string error;                   // empty: installed
    } cases[] = {
        {"the newest first", {"1.3", "1.2", "1.1"}, {"1.1", "1.2", "1.3"}, ""},
        {"older ones in the middle", {"1.3", "0.9", "1.0", "1.1"}, {"1.1", "1.3"}, ""},
        {"two of one release", {"1.3", "1.1", "1.3b"}, {},
         "Error: The index of updates offers two updates of the release 2026-04-01 00:00:00.0 (\"1.3\" and "
         "\"1.3b\"), so it does not say which one the product ends at. Nothing is installed.\n"},
    };
    const std::string script = ytest::TempDir() + "/order.ysc";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(bundle.Folder() + "/main");
        ytest::WriteFile(bundle.Folder() + "/setup.state", state);
        std::string listed;
        for (const std::string& name : c.listed) listed += entries[name];
        updates.SetBoundIndex(root, listed);
        const size_t asked = updates.Requests().size();
        ytest::WriteFile(script, c.error.empty() ? "wait-shown updateinstaller_settings\n"
                                                   "click updateinstaller_Process\n"
                                                   "wait-window messagebox\nkey Return\n"
                                                 : "wait-window messagebox\nkey Return\n");
        const Outcome outcome = bundle.Run({"root", "update"}, "direct", "", {"YLIB_WS_SCRIPT=" + script, clock});
        std::vector<std::string> downloaded;
        const std::vector<ytest::LoopbackRequest> requests = updates.Requests();
        for (size_t i = asked; i < requests.size(); ++i)
            if (requests[i].Field("op") == "getupdate") downloaded.push_back(requests[i].Field("updatename"));
        std::vector<std::string> wanted;
        for (const std::string& name : c.installed) wanted.push_back("r" + name);
        EXPECT_EQ(wanted, downloaded);
        if (!c.error.empty()) {
            EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
            EXPECT_NE(std::string::npos, outcome.output.find(c.error)) << outcome.output;
            EXPECT_EQ(state, ytest::ReadFile(bundle.Folder() + "/setup.state"));
            EXPECT_FALSE(fs::exists(bundle.Folder() + "/main"));
            continue;
        }
        EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
        const std::string newest = c.installed.back();
        EXPECT_EQ(newest, ytest::ReadFile(bundle.Folder() + "/main/release.txt"));
        for (const std::string& name : c.installed) EXPECT_TRUE(fs::exists(bundle.Folder() + "/main/" + name + ".txt"));
        for (const char* older : {"0.9", "1.0"}) EXPECT_FALSE(fs::exists(bundle.Folder() + "/main/" + older + ".txt"));
        YXmlItem saved;
        saved.LoadFile(ytest::Text(bundle.Folder() + "/setup.state"));
        EXPECT_EQ(times[newest], ytest::Utf8(saved.GetAttribute(YString("time"), YString())));
    }
}

// The update server's signatures, the index's and the package's, are
// judged by their announced length before a byte is read and bounded in
// time: one announcing far more than a signature is not read, one that
// trickles without end is cut off at the deadline (the test's 5 s, in place
// of 2 minutes), and the words name the bound or the deadline. Nothing is
// installed and the state stays.
TEST(YSetupRunTest, AnUpdateServersSignatureThatFloodsOrTricklesIsCutOffAndNamedSo) {
    SystemRun();
    Bundle bundle("signatures", "Setup.app");
    bundle.Define("");
    ytest::WriteFile("build/fix.txt", "fix");
    ytest::BuildDefinition(ytest::TempDir() + "/package.dat",
                           "<setup><files><file name=\"fix.txt\" op=\"create\" src=\"fix.txt\"/></files></setup>");
    const std::string package = ytest::ReadFile(ytest::TempDir() + "/package.dat");
    const std::string cut = " was cut off, so it is not shown to come from the product's maker: ";
    const std::string bound = "The update server announced an answer of 1000000000000 bytes, more than the 64 "
                              "allowed for it: it was not read. Nothing is installed.\n";
    const std::string late = "The update server did not send its answer within 5000 ms: ";
    const std::string index = "Error: The update server's answer for the signature of the index of updates";
    const std::string fix = "Error: The update server's answer for the signature of Fix";
    const struct {
        const char* name;
        size_t request;  // 0 the index, 1 its signature, 2 the package, 3 its signature
        ytest::UpdateServer::Fault fault;
        std::string words;
    } cases[] = {
        {"the index's signature announced past its bound", 1, ytest::UpdateServer::kEndless, index + cut + bound},
        {"the index's signature trickles", 1, ytest::UpdateServer::kEndlessTrickle, index + cut + late},
        {"the package's signature announced past its bound", 3, ytest::UpdateServer::kEndless, fix + cut + bound},
        {"the package's signature trickles", 3, ytest::UpdateServer::kEndlessTrickle, fix + cut + late},
    };
    const std::string script = ytest::TempDir() + "/signatures.ysc";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::UpdateServer updates;
        updates.SignWith(ytest::MakerSecret());
        updates.AddPackage("fix.dat", package);
        updates.SetBoundIndex(" product=\"Product\" signed=\"2026-03-01 00:00:00.0\" expires=\"2999-01-01 00:00:00.0\"",
                              "<update name=\"Fix\" time=\"2026-02-01 00:00:00.0\" size=\"" +
                                  std::to_string(package.size()) + "\" filename=\"fix.dat\"/>");
        std::vector<ytest::UpdateServer::Fault> faults(c.request + 1, ytest::UpdateServer::kNone);
        faults[c.request] = c.fault;
        updates.ScheduleFaults(faults);
        fs::remove_all(bundle.Folder() + "/main");
        const std::string state = SignedUpdatesState(
            bundle.Folder(), updates, "<files enabled=\"1\" currentpath=\"" + bundle.Folder() + "/main\"/>");
        ytest::WriteFile(bundle.Folder() + "/setup.state", state);
        ytest::WriteFile(script, c.request == 1 ? "wait-window messagebox\nkey Return\n"
                                                : "wait-shown updateinstaller_settings\n"
                                                  "click updateinstaller_Process\n"
                                                  "wait-window messagebox\nkey Return\n");
        const Outcome outcome = bundle.Run({"root", "update"}, "direct", "",
                                           {"YLIB_WS_SCRIPT=" + script, "YLIB_TEST_WEB_TIMES=0,30000,300000,5000"});
        EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find(c.words)) << outcome.output;
        EXPECT_EQ(c.request + 1, updates.Requests().size());
        EXPECT_EQ(state, ytest::ReadFile(bundle.Folder() + "/setup.state"));
        EXPECT_FALSE(fs::exists(bundle.Folder() + "/main/fix.txt"));
        // The flood was left long before its 256 MiB.
        EXPECT_LT(updates.EndlessBytes(), 64 << 20);
    }
}

// The program a person runs (Setup.app's setup.bin) started by the
// administrator themselves, with root's ids, takes no test hook that
// changes an answer about rights, persons or trust from its environment: a
// run with the hook ends as the same run without it. The test form
// (TestForm/Setup.app), which the other tests start, does take each one.
TEST(YSetupRunTest, TheProgramAPersonRunsTakesNoTestHookWithRootsIds) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root's ids";
    SystemRun();
    ytest::UpdateServer updates;
    updates.SignWith(ytest::MakerSecret());
    // Signed and valid in 2026 only; its entry is later than the release.
    updates.SetIndex("<index product=\"Product\" signed=\"2026-01-05 00:00:00.0\" expires=\"2026-02-01 00:00:00.0\">"
                     "<update name=\"Fix\" time=\"2026-01-02 00:00:00.0\" size=\"1\" filename=\"fix.dat\"/></index>");
    // 2026-01-10 in seconds since 2001.
    const std::string inJanuary = "789696000";
    const struct {
        const char* name;
        std::string hook;
        std::vector<std::string> arguments;
        const char* children;  // of the bundle's definition
        bool installed;        // a product of the maker's key
        std::string refusal;   // what the run without the hook says
        int hooked;            // the test form's status with it
    } cases[] = {
        // The test form, as a person, looks for mirrors (there are none).
        {"a person, for a web installer without a key", "YLIB_TEST_PERSON=1", {"root"},
         "<downloadinformation filename=\"x\"/>", false, kWebDownloader, kSetupFailed},
        // The test form offers the entry, and is left.
        {"the clock, for an index past its expiry", "YLIB_TEST_ABSOLUTE_TIME=" + inJanuary, {"root", "update"}, "",
         true, "the update server sent an index that has expired", kSetupLeft},
    };
    const std::string script = ytest::TempDir() + "/hook.ysc";
    // A box is closed; an offer is left through Exit and its question.
    ytest::WriteFile(script, "wait-shown updateinstaller_settings messagebox\nif-shown messagebox goto box\n"
                             "click updateinstaller_Exit\nwait-window messagebox\nlabel box\n"
                             "click messagebox_Button1\n");
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcomes[3];
        const char* const programs[] = {YPRODUCT_SETUP_BIN, YPRODUCT_SETUP_BIN, YSETUP_BIN};
        for (int run = 0; run < 3; ++run) {
            Bundle bundle("hook" + std::to_string(index++), "Setup.app", programs[run]);
            bundle.Define(c.children);
            const std::string state = SignedUpdatesState(bundle.Folder(), updates);
            if (c.installed) ytest::WriteFile(bundle.Folder() + "/setup.state", state);
            const size_t asked = updates.Requests().size();
            std::vector<std::string> environment{"YLIB_WS_SCRIPT=" + script};
            if (run != 0) environment.push_back(c.hook);
            outcomes[run] = bundle.Run(c.arguments, "direct", "", environment);
            // The product program asks for the index and its signature alone.
            if (run != 2) {
                EXPECT_EQ(c.installed ? 2u : 0u, updates.Requests().size() - asked);
            }
            if (c.installed) {
                EXPECT_EQ(state, ytest::ReadFile(bundle.Folder() + "/setup.state"));
            }
            fs::remove_all(bundle.Folder());
        }
        // Without the hook, and with it, the product program refuses alike
        // (the clock it reads aside).
        const auto said = [](std::string output) {
            const size_t now = output.find("it is now ");
            if (now != std::string::npos) output.erase(now, output.find(" UTC", now) - now);
            return output;
        };
        EXPECT_EQ(kSetupFailed, outcomes[0].status) << outcomes[0].output;
        EXPECT_NE(std::string::npos, outcomes[0].output.find(c.refusal)) << outcomes[0].output;
        EXPECT_EQ(outcomes[0].status, outcomes[1].status) << outcomes[1].output;
        EXPECT_EQ(said(outcomes[0].output), said(outcomes[1].output));
        // The test form takes the hook.
        EXPECT_EQ(std::string::npos, outcomes[2].output.find(c.refusal)) << outcomes[2].output;
        EXPECT_EQ(c.hooked, outcomes[2].status) << outcomes[2].output;
    }
}

// Which program each bundle of the build carries, and each product installed
// from one, shown by the administrator's own start of it (root's ids) with a
// hook that changes its answer: the clock set to a day on which the update
// server's index, long expired, was valid. The product's program refuses the
// index as it would without the hook; the test form offers its entry. Every
// bundle under the product's names, and what an installation from one copies
// into the product, is the product's program whatever the build's options;
// the test form lies in a folder that says so, and only a product the tests
// install from it carries it.
TEST(YSetupRunTest, EveryBundleAndInstalledProductCarriesTheFormItsNameSays) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root's ids";
    SystemRun();
    ytest::UpdateServer updates;
    updates.SignWith(ytest::MakerSecret());
    // Valid in January 2026 only; its entry is later than the release
    // (2026-01-01) and earlier than the index.
    updates.SetIndex("<index product=\"Product\" signed=\"2026-01-20 00:00:00.0\" expires=\"2026-02-01 00:00:00.0\">"
                     "<update name=\"Fix\" time=\"2026-01-15 00:00:00.0\" size=\"1\" filename=\"fix.dat\"/></index>");
    // 2026-01-25 in seconds since 2001.
    const std::string hook = "YLIB_TEST_ABSOLUTE_TIME=790992000";
    const std::string refusal = "the update server sent an index that has expired";
    const std::string script = ytest::TempDir() + "/form.ysc";
    // The refusal's box is closed; an offer is left through Exit.
    ytest::WriteFile(script, "wait-shown updateinstaller_settings messagebox\nif-shown messagebox goto box\n"
                             "click updateinstaller_Exit\nwait-window messagebox\nlabel box\n"
                             "click messagebox_Button1\n");
    const std::string build = YBUILD_DIR;
    const std::string samples = build + "/samples";
    const struct {
        std::string bundle;  // as the build made it
        bool installed;      // judged in a product installed from it, else in a copy of its program
        bool testForm;
    } cases[] = {
        {build + "/Setup.app", false, false},
        {samples + "/flat/Setup.app", false, false},
        {samples + "/corrupt/Setup.app", false, false},
        {samples + "/SampleUpdate.app", false, false},
        {samples + "/updatesetup.app", false, false},
        {samples + "/SampleWeb.app", false, false},
        {samples + "/SampleNine.app", false, false},
        {YTEST_FORM_BUNDLE, false, true},
        {build + "/Setup.app", true, false},
        {samples + "/flat/Setup.app", true, false},
        // As the tests install the sample.
        {YTEST_FORM_BUNDLE, true, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle + (c.installed ? ", installed" : ""));
        const std::string folder = ytest::TempDir() + "/form" + std::to_string(index++);
        const std::string root = folder + "/root";
        const std::string environment = "cd '" + folder + "' && HOME='" + folder + "/home' YLIB_ROOT='" + root +
                                        "' YLIB_ELEVATION=direct YLIB_WS=headless ";
        fs::create_directories(root + "/run");
        fs::create_directories(folder + "/home/screens");
        std::string product = folder;
        std::string program = folder + "/setup.app/Contents/MacOS/setup.bin";
        if (c.installed) {
            // The sample installed through its wizard by the bundle's own
            // program, as ./run installs it.
            const commandrun::Outcome install = commandrun::Capture(
                environment + "YLIB_WS_SCRIPT='" YSAMPLE_DEFINITION_DIR "/../install.ysc' '" + c.bundle +
                "/Contents/MacOS/setup.bin' root 2>&1");
            ASSERT_EQ(kSetupDone, install.status) << install.output;
            product = root + "/Applications/Sample Product";
            program = product + "/setup.app/Contents/MacOS/setup.bin";
            ASSERT_TRUE(fs::exists(program)) << install.output;
        } else {
            fs::create_directories(folder + "/setup.app/Contents/MacOS");
            fs::copy_file(c.bundle + "/Contents/MacOS/setup.bin", program);
        }
        // A product of the tests' maker, released on 2026-01-01.
        const std::string state = SignedUpdatesState(product, updates);
        ytest::WriteFile(product + "/setup.state", state);
        const commandrun::Outcome run = commandrun::Capture(environment + "YLIB_WS_SCRIPT='" + script + "' " + hook +
                                                            " '" + program + "' root update 2>&1");
        if (c.testForm) {
            EXPECT_EQ(kSetupLeft, run.status) << run.output;
            EXPECT_EQ(std::string::npos, run.output.find(refusal)) << run.output;
        } else {
            EXPECT_EQ(kSetupFailed, run.status) << run.output;
            EXPECT_NE(std::string::npos, run.output.find(refusal)) << run.output;
        }
        EXPECT_EQ(state, ytest::ReadFile(product + "/setup.state"));
        fs::remove_all(folder);
    }
}

// A person's own run (a real second user, without administrator rights) on
// a product outside the root and home folders: its lock lies in the
// system's "/run", which only the administrator may write to, so the run
// ends with status 5, changes nothing, and says what the person can do.
TEST(YSetupRunTest, APersonsRunOnAProductOutsideTheirHomeSaysWhatTheyCanDo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as a person";
    SystemRun();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string home = ytest::TempDir() + "/persons";
    fs::create_directories(home);
    ASSERT_EQ(0, chown(home.c_str(), 65534, 65534));
    Bundle bundle("outside", "Setup.app");
    bundle.Define("");
    bundle.Install();
    for (const char* mode : {"uninstall", "update"}) {
        SCOPED_TRACE(mode);
        const Outcome refused = bundle.Run({"root", mode}, "direct", "no\n", {"HOME=" + home}, 65534);
        EXPECT_EQ(5, refused.status) << refused.output;
        EXPECT_NE(std::string::npos,
                  refused.output.find("Error: No run of the installer can keep a second run off \"" + bundle.Folder() +
                                      "\": its lock would lie in \"" + ytest::RootDir() +
                                      "/run\", but this run may not write to it. Install it in your home folder, or "
                                      "start the installer with administrator rights.\n"))
            << refused.output;
        EXPECT_EQ("<setup name=\"Product\"/>", ytest::ReadFile(bundle.Folder() + "/setup.state"));
        EXPECT_EQ("", ytest::AwaitLockHolders(ytest::RootDir() + "/run"));
        EXPECT_TRUE(fs::is_empty(ytest::RootDir() + "/run"));
    }
}

// A product in a person's own folder (the person's "/opt/x") whose lock
// lies in the system's "/run": the folder outside the root and home
// folders, or in a root folder others may write to. setup.bin started from
// an installer in the person's home: the administrator's own run and its
// run for the person (PKEXEC_UID naming them, HOME their home) install it
// with status 0, everything in the folder the person's, the lock's file
// gone; the person's own run ends with status 5, having made nothing, and
// says what they can do.
TEST(YSetupRunTest, APersonsFolderOutsideTheirHomeHasARoadForTheAdministrator) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as a person";
    SystemRun();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string home = ytest::TempDir() + "/persons";
    fs::create_directories(home);
    ASSERT_EQ(0, chown(home.c_str(), 65534, 65534));
    const std::string accounts = "YLIB_TEST_ACCOUNTS=" + ytest::TempDir() + "/accounts";
    ytest::WriteFile(ytest::TempDir() + "/accounts", "person:x:65534:65534::" + home + ":/bin/sh\n");
    const std::string run = ytest::RootDir() + "/run";
    // Next through the components and the folder; Exit on the page the
    // run ends on, after the error box where one comes.
    const std::string script = ytest::TempDir() + "/install.ysc";
    ytest::WriteFile(script,
                     "wait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
                     "wait-shown YSetupWindow_directories messagebox\nif-shown messagebox goto box\n"
                     "click YSetupWindow_Buttons_Next\n"
                     "wait-shown YSetupWindow_onsuccess messagebox\nif-shown YSetupWindow_onsuccess goto ended\n"
                     "label box\nkey Return\nwait-shown YSetupWindow_onerror\nlabel ended\n"
                     "click YSetupWindow_Buttons_Exit\n");
    const struct {
        const char* name;
        std::string base;
        mode_t rootMode;
    } places[] = {
        {"outside the root and home folders", ytest::TempDir(), 0755},
        // Sticky: below a root folder others may write to without it, an
        // administrator's run does nothing by name.
        {"in a root folder others may write to", ytest::RootDir(), 01775},
    };
    const struct {
        const char* name;
        uid_t as;
        std::vector<std::string> environment;
        std::vector<std::string> arguments;
    } runs[] = {
        {"the administrator's own run", 0, {accounts, "YLIB_WS_SCRIPT=" + script}, {"root"}},
        {"the administrator's run for the person", 0, ytest::PkexecEnvironment(65534),
         ytest::RelaunchedFor(home, {"YLIB_WS_SCRIPT=" + script})},
        {"the person's own run", 65534, {accounts, "YLIB_WS_SCRIPT=" + script, "HOME=" + home}, {"root"}},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        const std::string folder = place.base + "/opt/x";
        const std::string main = folder + "/Product";
        fs::create_directories(folder);
        ASSERT_EQ(0, chown(folder.c_str(), 65534, 65534));
        // The installer, made before the home is the person's.
        ASSERT_EQ(0, chown(home.c_str(), 0, 0));
        Bundle bundle(std::string("persons/installer-") + (place.base == ytest::TempDir() ? "a" : "b"), "Setup.app");
        ASSERT_TRUE(bundle.SeeAccounts(ytest::TempDir() + "/accounts"));
        bundle.Define("<directory id=\"main\" name=\"M\" default=\"" + main +
                      "\"/><files name=\"A\" destination=\"{main}/Files\"><file name=\"a.txt\" op=\"create\" "
                      "src=\"licence.txt\"/></files>");
        ASSERT_EQ(0, chown(home.c_str(), 65534, 65534));
        ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), place.rootMode));
        for (const auto& c : runs) {
            SCOPED_TRACE(c.name);
            // A run for a person takes no YLIB_ROOT that others may write to,
            // sticky or not: that refusal has a test of its own.
            const bool forPerson =
                std::find(c.environment.begin(), c.environment.end(), "PKEXEC_UID=65534") != c.environment.end();
            if (forPerson && place.rootMode != 0755) continue;
            const Outcome outcome = bundle.Run(c.arguments, "direct", "", c.environment, c.as);
            if (c.as == 0) {
                EXPECT_EQ(0, outcome.status) << outcome.output;
                const std::string file = main + "/Files/a.txt";
                EXPECT_EQ("Licence terms", fs::exists(file) ? ytest::ReadFile(file) : "none");
                std::vector<std::string> others;
                for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                    struct stat st;
                    if (lstat(entry.path().c_str(), &st) != 0 || st.st_uid != 65534) others.push_back(entry.path());
                }
                EXPECT_EQ(std::vector<std::string>{}, others);
            } else {
                EXPECT_EQ(5, outcome.status) << outcome.output;
                const size_t refusal =
                    outcome.output.find("Error: No run of the installer can keep a second run off \"" + main +
                                        "\": its lock would lie in \"" + run + "\", but this run may not write to it.");
                EXPECT_NE(std::string::npos, refusal) << outcome.output;
                EXPECT_LT(refusal, outcome.output.find(" Install it in your home folder, or start the installer with "
                                                       "administrator rights.\n"))
                    << outcome.output;
                EXPECT_TRUE(fs::is_empty(folder));
            }
            EXPECT_EQ("", ytest::AwaitLockHolders(run));
            // A run that gave up the administrator's rights cannot remove
            // the lock's file from the system's /run: it stays the
            // administrator's alone and serves the next run.
            for (const auto& entry : fs::directory_iterator(run)) {
                EXPECT_EQ(0u, entry.path().filename().string().rfind(".ysetup-lock-", 0)) << entry.path();
                EXPECT_EQ("0600 0", ytest::ModeAndOwner(entry.path().string())) << entry.path();
            }
            fs::remove_all(main);
        }
        ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), 0755));
        fs::remove_all(place.base + "/opt");
    }
}

// A FIFO or a folder at the name of the product's lock: setup.bin ends with
// status 5 and names it as such and as the lock's place, and it stays.
TEST(YSetupRunTest, ANonFileAtTheLocksNameIsNamedAsTheLocksPlace) {
    Bundle bundle("home/installer", "Setup.app");
    bundle.Define("");
    bundle.Install();
    const std::string lock = YInstallLock::PathOf(ytest::Text(bundle.Folder()));
    ASSERT_EQ(0u, lock.find(ytest::HomeDir() + "/.ysetup-lock-")) << lock;
    const struct {
        const char* name;
        int (*make)(const char*);
    } cases[] = {
        {"a FIFO", [](const char* at) { return mkfifo(at, 0600); }},
        {"a folder", [](const char* at) { return mkdir(at, 0755); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, c.make(lock.c_str()));
        const Outcome outcome = bundle.Run({"root", "uninstall"}, "direct", "no\n");
        EXPECT_EQ(5, outcome.status) << outcome.output;
        EXPECT_EQ("Error: No run of the installer can keep a second run off \"" + bundle.Folder() +
                      "\": its lock would be the file \"" + lock + "\", but " + c.name +
                      " lies there. Move it away, then start again.\n",
                  outcome.output);
        EXPECT_EQ("<setup name=\"Product\"/>", ytest::ReadFile(bundle.Folder() + "/setup.state"));
        struct stat st;
        ASSERT_EQ(0, lstat(lock.c_str(), &st));
        EXPECT_FALSE(S_ISREG(st.st_mode));
        ASSERT_EQ(0, remove(lock.c_str()));
    }
}

// The administrator flag that the modes hand to the engine, seen by a
// wizard bound in this process.
int32 g_seenRights = -1;

TEST(YSetupRunTest, TheAdministratorFlagSaysWhetherTheRunHasTheRights) {
    SystemRun();
    ytest::BuildDefinition(ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat", "<setup name=\"P\"/>");
    setenv("YLIB_ELEVATION", "refuse", 1);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int root;
        int32 rights;
        size_t boxes;  // the refusal's information box
    } cases[] = {
        {"relaunched run", {"root"}, 0, 1, 0},
        {"refused, as a user", {}, 0, 0, 1},
        {"refused, as root", {"x"}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        YPlatform::SetRunsAsRootForTesting(c.root);
        YSetupApplication application;
        application.SetPath(ytest::Text(ytest::TempDir() + "/Setup.app"));
        for (const std::string& argument : c.arguments) application.Arguments().Add(ytest::Text(argument));
        ytest::ScriptedFeedback feedback;
        application.SetFeedback(&feedback);
        g_seenRights = -1;
        application.Modes().Bind(YSetupMode::kWizard,
                                 [](YSetupApplication& app) {
                                     g_seenRights = app.AdminRights();
                                     return int32(kSetupDone);
                                 });
        EXPECT_EQ(application.Run(), 0) << c.name;
        EXPECT_EQ(g_seenRights, c.rights) << c.name;
        EXPECT_EQ(feedback.Calls("info|").size(), c.boxes) << c.name;
    }
    YPlatform::SetRunsAsRootForTesting(-1);
    unsetenv("YLIB_ELEVATION");
}

// An exception that no mode handles is the program's failure: the run ends
// with kSetupFailed and says so in the framework's line, never with the
// status of a damaged installer the person declined. Only a script that left
// the windows waiting still leaves Run, for main's own status.
TEST(YSetupRunTest, AnExceptionNoModeHandlesIsAFailureNotADamagedInstaller) {
    SystemRun();
    ytest::BuildDefinition(ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat", "<setup name=\"P\"/>");
    for (const bool guard : {false, true}) {
        SCOPED_TRACE(guard);
        YSetupApplication application;
        application.SetPath(ytest::Text(ytest::TempDir() + "/Setup.app"));
        application.Arguments().Add(ytest::Text("root"));
        ytest::ScriptedFeedback feedback;
        application.SetFeedback(&feedback);
        if (guard) {
            application.Modes().Bind(YSetupMode::kWizard, [](YSetupApplication&) -> int32 {
                throw YCarbon::LoopGuardFailure("event loop waits forever with nothing that could wake it");
            });
            EXPECT_THROW(application.Run(), YCarbon::LoopGuardFailure);
            continue;
        }
        application.Modes().Bind(YSetupMode::kWizard, [](YSetupApplication&) -> int32 {
            throw std::runtime_error("not the framework's");
        });
        testing::internal::CaptureStdout();
        const int32 status = application.Run();
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fatal exception occured. Please contact the developer.\n");
        EXPECT_EQ(status, kSetupFailed);
        EXPECT_TRUE(feedback.Calls("error|").empty());
    }
}

// A window system that cannot start (the address space used up: no thread
// for it) is what the run says, and the run failed: it is not told as a run
// that lacks a display or a script.
TEST(YSetupRunTest, AWindowSystemThatCannotStartIsSaidAndTheRunFails) {
    SystemRun();
    ytest::BuildDefinition(ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat", "<setup name=\"P\"/>");
    YSetupApplication application;
    application.SetPath(ytest::Text(ytest::TempDir() + "/Setup.app"));
    application.Arguments().Add(ytest::Text("root"));
    application.Modes().Bind(YSetupMode::kWizard, [](YSetupApplication& run) -> int32 {
        YRequireWindows(run.Feedback());
        return kSetupDone;
    });
    testing::internal::CaptureStdout();
    int32 status = -1000;
    enginetest::WithoutThreads([&] { status = application.Run(); });
    fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(kSetupFailed, status);
    EXPECT_NE(std::string::npos,
              output.find("Error: Setup cannot show its windows: the window system could not start: Could not create "
                          "thread.\n"))
        << output;
    EXPECT_EQ(std::string::npos, output.find("script")) << output;
}

}  // namespace

namespace {

// Every item below the test's folder, but the run's own records, in order:
// what a run made or removed shows as a difference.
std::vector<std::string> NamesBelowTheTest() {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(ytest::TempDir())) {
        const std::string name = entry.path().filename().string();
        if (name != "starts.log" && name != "answers.txt") found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A copy of the installer a person may change is never handed to pkexec:
// the installed copy of a person's product and an installer in a person's
// folder work with the person's own rights and say what the administrator
// can do instead; pkexec is not asked.
TEST(YSetupRunTest, APersonsCopyIsNeverRelaunchedWithAdministratorRights) {
    if (geteuid() != 0) GTEST_SKIP() << "the copies are a real second user's";
    SystemRun();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string bin = ytest::TempDir() + "/bin";
    fs::create_directories(bin);
    ytest::WriteFile(bin + "/pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + ytest::TempDir() + "/pkexec.args'\nexec \"$@\"\n");
    ASSERT_EQ(0, chmod((bin + "/pkexec").c_str(), 0755));
    const struct {
        const char* name;
        const char* folder;
        bool installed;
        std::string output;
        int status;
    } cases[] = {
        // Its product's folder is the administrator's: the person's rights
        // cannot do the job, and the run ends 5 saying so.
        {"an installer in the person's folder", "home/Downloads", false,
         "Error: No run of the installer can keep a second run off \"" + ytest::RootDir() +
             "/Library/Application Support/Sorvanta\": its lock would lie in \"" + ytest::RootDir() +
             "\", but this run may not write to it. Start the installer as the folder's owner or with administrator "
             "rights.\n",
         5},
        {"the installed copy of the person's product", "home/Product", true, kUninstaller, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the home is the person's.
        ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
        Bundle bundle(c.folder, "Setup.app");
        bundle.Define("");
        if (c.installed) bundle.Install();
        ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 65534, 65534));
        for (const auto& entry : fs::recursive_directory_iterator(bundle.Folder()))
            ASSERT_EQ(0, lchown(entry.path().c_str(), 65534, 65534));
        ASSERT_EQ(0, lchown(bundle.Folder().c_str(), 65534, 65534));
        fs::remove(ytest::TempDir() + "/pkexec.args");
        const Outcome outcome =
            bundle.Run({}, "pkexec", "", {"PATH=" + bin + ":/usr/bin:/bin"}, 65534);
        std::string expected = c.output;
        for (size_t at; (at = expected.find("FOLDER")) != std::string::npos;) expected.replace(at, 6, bundle.Folder());
        EXPECT_EQ("Information: Setup was unable to get administrator permissions and will try to perform the "
                  "installation without them.\n\nError message: \"" + bundle.Path() +
                      "/Contents/MacOS/setup.bin\" may be changed by someone other than the administrator, so it is "
                      "not run with administrator rights. An administrator can run an installer that only the "
                      "administrator may change, with every folder on its way\n" + expected,
                  outcome.output);
        EXPECT_EQ(c.status, outcome.status);
        EXPECT_EQ("\n", outcome.starts);
        EXPECT_FALSE(fs::exists(ytest::TempDir() + "/pkexec.args"));
    }
}

// A relaunched run takes from its session only what a relaunch passes: a
// name outside it, or a LANG that names a file the C library would load
// with root's rights, ends the run with 5 at its start, having made nothing.
TEST(YSetupRunTest, ARelaunchedRunRefusesASessionItDoesNotTake) {
    if (geteuid() != 0) GTEST_SKIP() << "the check belongs to a run with administrator rights";
    fs::create_directories(ytest::AdministratorHome());
    Bundle bundle("product", "Setup.app");
    bundle.Define("");
    for (const std::string& item : {"PATH=" + ytest::TempDir(), "LANG=" + ytest::HomeDir() + "/locale",
                                   std::string("HOME")}) {
        SCOPED_TRACE(item);
        const std::vector<std::string> before = NamesBelowTheTest();
        const Outcome outcome = bundle.Run(ytest::RelaunchedFor(ytest::HomeDir(), {item}), "direct", "",
                                           ytest::PkexecEnvironment(65534));
        EXPECT_EQ(5, outcome.status);
        EXPECT_EQ("Error: The installer was started with \"--session:" + item +
                      "\", which it does not take. Setup made no change.\n",
                  outcome.output);
        EXPECT_EQ(before, NamesBelowTheTest());
    }
}

// A relaunched run with administrator rights whose PKEXEC_UID and the
// home its session gives disagree on who started it, as the system's user database has the
// accounts: another account's uid, a uid without an account, or a HOME
// outside the person's home. It ends with 5 at its start and says so,
// having made nothing: no lock file, no folder of the window system's in
// the home. The test hook's accounts file, which would make the test's
// home the person's, is not read in such a run.
TEST(YSetupRunTest, ARunWhosePersonAndHomeDisagreeEndsAtItsStartHavingMadeNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "the check belongs to a run with administrator rights";
    const passwd* daemon = getpwuid(1);
    const std::string daemonName = daemon != nullptr ? daemon->pw_name : "";
    const std::string daemonHome = daemon != nullptr ? daemon->pw_dir : "";
    const passwd* nobody = getpwuid(65534);
    const std::string nobodyName = nobody != nullptr ? nobody->pw_name : "";
    const std::string nobodyHome = nobody != nullptr ? nobody->pw_dir : "";
    if (daemon == nullptr || nobody == nullptr || getpwuid(99999) != nullptr)
        GTEST_SKIP() << "the system's accounts are not the ones this test knows";
    const std::string accounts = ytest::TempDir() + "/accounts";
    ytest::WriteFile(accounts, "person:x:65534:65534::" + ytest::HomeDir() + ":/bin/sh\n");
    fs::create_directories(ytest::TempDir() + "/elsewhere");
    fs::create_directories(ytest::AdministratorHome());
    Bundle bundle("home/Product", "Setup.app");
    bundle.Define("");
    bundle.Install();
    const struct {
        const char* name;
        std::string uid;
        std::string home;
        std::string why;
        std::vector<std::string> added;
    } cases[] = {
        {"another account's uid", "1", ytest::HomeDir(),
         "PKEXEC_UID names " + daemonName + " (user 1), whose home folder is \"" + daemonHome + "\", but HOME is \"" +
             ytest::HomeDir() + "\"",
         {}},
        {"a uid without an account", "99999", ytest::HomeDir(), "PKEXEC_UID names user 99999, who has no account", {}},
        {"not a uid", "1x", ytest::HomeDir(), "PKEXEC_UID is \"1x\", which names no user", {}},
        {"a home outside the person's", "65534", ytest::TempDir() + "/elsewhere",
         "PKEXEC_UID names " + nobodyName + " (user 65534), whose home folder is \"" + nobodyHome +
             "\", but HOME is \"" + ytest::TempDir() + "/elsewhere\"",
         {}},
        // The run's own HOME is root's: the person's home there counts for
        // nothing, nor does a home missing from the session.
        {"the person's home only in the environment", "65534", "",
         "PKEXEC_UID names " + nobodyName + " (user 65534), whose home folder is \"" + nobodyHome +
             "\", but HOME is \"\"",
         {}},
        {"the test hook's accounts", "65534", ytest::HomeDir(),
         "PKEXEC_UID names " + nobodyName + " (user 65534), whose home folder is \"" + nobodyHome +
             "\", but HOME is \"" + ytest::HomeDir() + "\"",
         {"YLIB_TEST_ACCOUNTS=" + accounts}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = NamesBelowTheTest();
        std::vector<std::string> added{"PKEXEC_UID=" + c.uid,
                                       "HOME=" + (c.home.empty() ? nobodyHome : ytest::AdministratorHome())};
        added.insert(added.end(), c.added.begin(), c.added.end());
        std::vector<std::string> arguments = ytest::RelaunchedFor(c.home, {}, {"uninstall"});
        if (c.home.empty()) arguments.erase(arguments.begin() + 1);
        const Outcome outcome = bundle.Run(arguments, "direct", "no\n", added);
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.output,
                  "Error: The person who started the installer and the home folder it was given disagree: " + c.why +
                      ". Setup made no change. Start the installer again from your own account.\n");
        EXPECT_EQ(before, NamesBelowTheTest());
        EXPECT_EQ("<setup name=\"Product\"/>", ytest::ReadFile(bundle.Folder() + "/setup.state"));
    }
}

// A relaunched run with administrator rights for a person whose YLIB_ROOT
// lies in the person's home (their folders, their program where the
// definition's first page starts one): it ends with 5 at its start and
// says which folder is not the administrator's alone, having started and
// made nothing.
TEST(YSetupRunTest, ARunForAPersonWhoseRootFolderIsInTheirHomeEndsAtItsStartHavingDoneNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "the check belongs to a run with administrator rights";
    constexpr uid_t kPerson = 65534;
    const std::string home = ytest::TempDir() + "/persons";
    const std::string root = home + "/root";
    const std::string temp = root + "/Library/Application Support/Sorvanta/tmp";
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    ASSERT_EQ(0, mkdir(home.c_str(), 0755));
    ASSERT_EQ(0, chown(home.c_str(), kPerson, kPerson));
    ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
        std::error_code error;
        fs::create_directories(temp, error);
        if (error) return error.message();
        ytest::WriteFile(temp + "/preflight.sh", "#!/bin/sh\nid -u > \"$0.ran\"\n");
        return chmod((temp + "/preflight.sh").c_str(), 0755) == 0 ? std::string() : std::string("chmod");
    }));
    // The person as the system's user database names them, with this home,
    // so that the person agrees with HOME.
    const std::string refused = ytest::UserDatabaseRefused();
    if (!refused.empty()) GTEST_SKIP() << refused;
    ytest::WriteFile(ytest::TempDir() + "/accounts", "person:x:65534:65534::" + home + ":/bin/sh\n");
    Bundle bundle("product", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(ytest::TempDir() + "/accounts"));
    bundle.Define("<onstart><execute destination=\"{temp}/preflight.sh\" wait=\"1\"/></onstart>"
                  "<directory id=\"main\" name=\"M\" default=\"{programfiles}/Product\"/>");
    // The relaunched run. (One started as root for the person without
    // "root" takes no YLIB_ROOT from its environment at all.)
    fs::create_directories(ytest::AdministratorHome());
    for (const bool relaunched : {true}) {
        SCOPED_TRACE(relaunched);
        const std::vector<std::string> arguments =
            relaunched ? ytest::RelaunchedFor(home, {"YLIB_ROOT=" + root}) : std::vector<std::string>{};
        const std::vector<std::string> before = NamesBelowTheTest();
        const Outcome outcome =
            bundle.Run(arguments, "direct", "",
                       {"PKEXEC_UID=65534", "HOME=" + (relaunched ? ytest::AdministratorHome() : home),
                        "YLIB_ROOT=" + (relaunched ? ytest::RootDir() : root),
                        "YLIB_TEST_ACCOUNTS=" + ytest::TempDir() + "/accounts"});
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.output,
                  "Error: The installer runs with administrator rights for the person who started it and does not "
                  "take YLIB_ROOT \"" + root + "\": \"" + home + "\" belongs to user 65534, not the administrator. "
                  "Setup made no change. Start the installer without YLIB_ROOT, or with a YLIB_ROOT that only the "
                  "administrator may change, with every folder above it.\n");
        EXPECT_EQ(before, NamesBelowTheTest());
        EXPECT_FALSE(fs::exists(temp + "/preflight.sh.ran"));
        std::string starts;
        for (const std::string& argument : arguments) starts += "[" + argument + "]";
        EXPECT_EQ(starts + "\n", outcome.starts);
    }
}

// The requests a program sends to an X display, taken on an abstract
// socket in the place of display n (the first free one from 4000 on), so
// that no file is made and no real display is reached. Each connection is
// closed once its setup request is in, which the program takes as a
// display that cannot be opened.
class RequestCatcher {
public:
    RequestCatcher() {
        for (number = 4000; number < 4100; ++number) {
            fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            std::copy(name.begin(), name.end(), address.sun_path + 1);
            if (bind(fd_, reinterpret_cast<sockaddr*>(&address), socklen_t(sizeof(sa_family_t) + 1 + name.size())) ==
                    0 &&
                listen(fd_, 4) == 0)
                break;
            close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
        thread_ = std::thread([this] {
            for (;;) {
                pollfd wait[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (poll(wait, 2, -1) < 0 || (wait[1].revents & POLLIN) != 0) return;
                const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer >= 0) Take(peer);
            }
        });
    }
    ~RequestCatcher() {
        Stop();
        if (fd_ >= 0) close(fd_);
    }
    // All that arrived; to be asked once the program ended.
    const std::string& Requests() {
        Stop();
        return requests_;
    }

    int number = 0;

private:
    // The setup request: 12 bytes, then the authority's name and data, each
    // padded to 4 (their lengths in the client's byte order, 'l' or 'B').
    void Take(int peer) {
        std::string request;
        char block[4096];
        const auto padded = [&request](size_t at) {
            const size_t a = uint8_t(request[at]), b = uint8_t(request[at + 1]);
            return ((request[0] == 'B' ? a << 8 | b : b << 8 | a) + 3) & ~size_t(3);
        };
        for (;;) {
            pollfd more[2] = {{peer, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(more, 2, -1) < 0 || (more[1].revents & POLLIN) != 0) break;
            const ssize_t got = read(peer, block, sizeof block);
            if (got <= 0) break;
            request.append(block, size_t(got));
            if (request.size() >= 12 && request.size() >= 12 + padded(6) + padded(8)) break;
        }
        requests_ += request;
        close(peer);
    }
    void Stop() {
        if (thread_.joinable()) {
            if (write(stop_[1], "x", 1) != 1) ADD_FAILURE() << "cannot stop the display's catcher";
            thread_.join();
            close(stop_[0]);
            close(stop_[1]);
        }
    }

    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::string requests_;
    std::thread thread_;
};

// A run with administrator rights for a person that shows its windows on
// the display the person names, with an authority file of root's (0600, in
// a folder only root may enter) for it: the file is read with the person's
// rights, so root's secret never reaches that display. The relaunched run
// as pkexec starts it (the display and its authority file in its session,
// none in its environment) reaches the display with the person's own
// authority file, and never with root's.
TEST(YSetupRunTest, TheDisplaysAuthorityFileIsReadWithTheRightsOfThePersonTheRunIsFor) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const std::string closed = ytest::TempDir() + "/closed";
    const std::string open = ytest::TempDir() + "/open";
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    ASSERT_EQ(0, mkdir(closed.c_str(), 0700));
    ASSERT_EQ(0, mkdir(open.c_str(), 0755));
    fs::create_directories(ytest::AdministratorHome());
    // One entry for any host's display of that number (the file's big-endian
    // lengths before each field).
    const auto field = [](const std::string& text) {
        return std::string(1, char(text.size() >> 8)) + char(text.size() & 0xFF) + text;
    };
    Bundle bundle("product", "Setup.app");
    // The person as the system's user database names them, HOME their home.
    ytest::WriteFile(ytest::TempDir() + "/accounts", "person:x:65534:65534::" + ytest::HomeDir() + ":/bin/sh\n");
    ASSERT_TRUE(bundle.SeeAccounts(ytest::TempDir() + "/accounts"));
    // A run started for the person without "root" takes no YLIB_ROOT: it
    // works below the machine's "/".
    const ytest::OwnMachine machine(ytest::TempDir() + "/machine");
    bundle.Define("");
    const struct {
        const char* name;
        bool relaunched;
        std::string authority;
        const char* cookie;
        bool sent;
    } cases[] = {
        {"started for the person, root's file", false, closed + "/authority", "roots-own-cookie", false},
        {"relaunched, root's file", true, closed + "/authority", "roots-own-cookie", false},
        {"relaunched, the person's file", true, open + "/authority", "persons-cookie", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestCatcher display;
        ASSERT_LT(display.number, 4100);
        ytest::WriteFile(c.authority, std::string("\xFF\xFF", 2) + field("") + field(std::to_string(display.number)) +
                                          field("MIT-MAGIC-COOKIE-1") + field(c.cookie));
        ASSERT_EQ(0, chmod(c.authority.c_str(), c.sent ? 0644 : 0600));
        const std::string number = ":" + std::to_string(display.number);
        bundle.SeeMachine(c.relaunched ? nullptr : &machine);
        const Outcome outcome =
            c.relaunched
                ? bundle.Run(ytest::RelaunchedFor(ytest::HomeDir(),
                                                  {"YLIB_WS=x11", "DISPLAY=" + number, "XAUTHORITY=" + c.authority}),
                             "refuse", "", ytest::PkexecEnvironment(65534))
                : bundle.Run({}, "refuse", "",
                             {"PKEXEC_UID=65534", "HOME=" + ytest::HomeDir(), "YLIB_WS=x11", "DISPLAY=" + number,
                              "XAUTHORITY=" + c.authority});
        const std::string request = display.Requests();
        // Started for the person without "root", the run takes no display
        // from its environment: nothing reaches the one named there.
        if (!c.relaunched) {
            EXPECT_EQ("", request) << outcome.output;
            continue;
        }
        EXPECT_GE(request.size(), 12u) << outcome.output;
        EXPECT_EQ(c.sent, request.find(c.cookie) != std::string::npos) << outcome.output;
        EXPECT_EQ(c.sent, request.find("MIT-MAGIC-COOKIE-1") != std::string::npos) << outcome.output;
    }
}

// An input script a run with administrator rights for a person plays is
// read with the person's rights: root's 0600 file is refused without a
// line of it shown; the person's own file is read (its first line, no
// step, is what the error names).
TEST(YSetupRunTest, AnInputScriptIsReadWithTheRightsOfThePersonTheRunIsFor) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string closed = ytest::TempDir() + "/closed", persons = ytest::TempDir() + "/persons";
    ASSERT_EQ(0, mkdir(closed.c_str(), 0700));
    ytest::WriteFile(closed + "/script", "root-only-line\n");
    ASSERT_EQ(0, chmod((closed + "/script").c_str(), 0600));
    ASSERT_EQ(0, mkdir(persons.c_str(), 0755));
    ASSERT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
    ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
        ytest::WriteFile(persons + "/script", "persons-own-line\n");
        return chmod((persons + "/script").c_str(), 0600) == 0 ? std::string() : std::string("chmod");
    }));
    Bundle bundle("product", "Setup.app");
    // The person as the system's user database names them, HOME their home.
    ytest::WriteFile(ytest::TempDir() + "/accounts", "person:x:65534:65534::" + ytest::HomeDir() + ":/bin/sh\n");
    ASSERT_TRUE(bundle.SeeAccounts(ytest::TempDir() + "/accounts"));
    bundle.Define("");
    const struct {
        const char* name;
        std::string script;
        std::string shown;  // in the error
        std::string hidden;
    } cases[] = {
        {"root's file", closed + "/script", "script line 0: " + closed + "/script: the script cannot be read\n",
         "root-only-line"},
        {"the person's file", persons + "/script", "persons-own-line", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = bundle.Run(ytest::RelaunchedFor(ytest::HomeDir(), {"YLIB_WS_SCRIPT=" + c.script}),
                                           "refuse", "", ytest::PkexecEnvironment(65534), 0, true);
        EXPECT_EQ(outcome.status, 3) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find(c.shown)) << outcome.output;
        if (!c.hidden.empty()) {
            EXPECT_EQ(std::string::npos, outcome.output.find(c.hidden)) << outcome.output;
        }
    }
}


// A script's screenshot in a run with administrator rights for a person is
// written with the person's rights: into root's 0700 folder and over root's
// 0600 file it is refused, nothing changed; into the person's own folder it
// is written, and theirs.
TEST(YSetupRunTest, AnInputScriptsScreenshotIsWrittenWithTheRightsOfThePersonTheRunIsFor) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    SystemRun();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string closed = ytest::TempDir() + "/closed", shut = ytest::TempDir() + "/shut",
                      persons = ytest::TempDir() + "/persons";
    ASSERT_EQ(0, mkdir(closed.c_str(), 0700));
    ASSERT_EQ(0, mkdir(shut.c_str(), 0755));
    ytest::WriteFile(shut + "/secret.png", "root's own");
    ASSERT_EQ(0, chmod((shut + "/secret.png").c_str(), 0600));
    ASSERT_EQ(0, mkdir(persons.c_str(), 0755));
    ASSERT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
    Bundle bundle("product", "Setup.app");
    ytest::WriteFile(ytest::TempDir() + "/accounts", "person:x:65534:65534::" + ytest::HomeDir() + ":/bin/sh\n");
    ASSERT_TRUE(bundle.SeeAccounts(ytest::TempDir() + "/accounts"));
    // The wizard's window opens on its components.
    bundle.Define("<files name=\"Core\" required=\"1\" destination=\"{programfiles}/Product\"/>");
    const struct {
        const char* name;
        std::string shot;
        std::string failure;  // the line the run ends with
        std::string after;    // ModeAndOwner of the shot afterwards
    } cases[] = {
        {"root's 0700 folder", closed + "/shot.png", "script line 2: screenshot " + closed + "/shot.png: cannot write",
         "none"},
        {"root's 0600 file", shut + "/secret.png", "script line 2: screenshot " + shut + "/secret.png: cannot write",
         "0600 0"},
        {"the person's folder", persons + "/shot.png", "script line 3: expect-text", "0644 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::WriteFile(ytest::TempDir() + "/script", "wait-window YSetupWindow\nscreenshot " + c.shot +
                                                           "\nexpect-text YSetupWindow \"no such text\"\n");
        const Outcome outcome =
            bundle.Run(ytest::RelaunchedFor(ytest::HomeDir(), {"YLIB_WS_SCRIPT=" + ytest::TempDir() + "/script"}),
                       "direct", "", ytest::PkexecEnvironment(kPerson), 0, true);
        EXPECT_EQ(3, outcome.status) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find(c.failure)) << outcome.output;
        EXPECT_EQ(c.after, ytest::ModeAndOwner(c.shot));
    }
    EXPECT_EQ("root's own", ytest::ReadFile(shut + "/secret.png"));
    EXPECT_TRUE(fs::is_empty(closed));
}
}  // namespace

namespace {

// Homes for a person (uid 65534) and a third user (uid 1) in the test's
// folder, which both may reach, named by the accounts the runs read; the
// system's /run below the root folder holds locks.
struct Persons {
    std::string person = ytest::TempDir() + "/homes/person";
    std::string other = ytest::TempDir() + "/homes/other";
    std::string accounts = ytest::TempDir() + "/accounts";
    Persons() {
        SystemRun();
        chmod(ytest::TempDir().c_str(), 0755);
        for (const std::string* home : {&person, &other}) fs::create_directories(*home);
        fs::create_directories(ytest::AdministratorHome());
        ytest::WriteFile(accounts, "person:x:65534:65534::" + person + ":/bin/sh\nother:x:1:1::" + other + ":/bin/sh\n");
    }
    // Each home with all in it becomes its user's: what the test made there
    // first (through the file layer, which acts as a folder's owner) is theirs.
    void Own() const {
        for (const auto& home : {std::make_pair(person, uid_t(65534)), std::make_pair(other, uid_t(1))}) {
            if (lchown(home.first.c_str(), home.second, home.second) != 0) ADD_FAILURE() << home.first;
            for (const auto& entry : fs::recursive_directory_iterator(home.first))
                if (lchown(entry.path().c_str(), home.second, home.second) != 0) ADD_FAILURE() << entry.path();
        }
    }
    // The environment of a run pkexec started for the person, whose
    // session (the home given) follows "root" as ytest::RelaunchedFor's.
    std::vector<std::string> For() const {
        std::vector<std::string> environment = ytest::PkexecEnvironment(65534);
        environment.push_back("YLIB_TEST_ACCOUNTS=" + accounts);
        return environment;
    }
};

// The two roads to a product: its installed copy, and a wizard whose
// default folder is main; both read the test's accounts.
void DefineRoads(Bundle& installed, Bundle& wizard, const std::string& main, const std::string& accounts) {
    installed.Define("");
    installed.Install();
    wizard.Define("<directory id=\"main\" name=\"M\" default=\"" + main + "\"/>");
    for (Bundle* bundle : {&installed, &wizard}) ASSERT_TRUE(bundle->SeeAccounts(accounts));
}

// Every path below folder but the records of a bundle's starts and answers.
std::vector<std::string> NamesBelow(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "starts.log" && name != "answers.txt") found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The administrator's own run installs into a folder that a system account's
// database entry names as its home but root owns (as /usr/games is games'),
// and into one below a parent folder named as an account's home: both are
// the administrator's, installed with root's rights, and the lock lay in
// the system's /run and is gone, none left beside the product.
TEST(YSetupRunPersonTest, AnAdministratorsProductBelowAHomeItsAccountDoesNotOwnIsTheAdministrators) {
    if (geteuid() != 0) GTEST_SKIP() << "the administrator's own run";
    SystemRun();
    const std::string games = ytest::TempDir() + "/games";
    fs::create_directories(games);
    fs::create_directories(ytest::TempDir() + "/shared");
    const std::string accounts = ytest::TempDir() + "/accounts";
    ytest::WriteFile(accounts, "games:x:5:60::" + games + ":/usr/sbin/nologin\neveryone:x:2:2::" + ytest::TempDir() +
                                   ":/usr/sbin/nologin\n");
    const struct {
        const char* name;
        std::string main;
    } cases[] = {
        {"a system account's home", games + "/Product"},
        {"below a parent folder named as a home", ytest::TempDir() + "/shared/Product"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bundle bundle("installer" + std::to_string(index++), "Setup.app");
        bundle.Define("<directory id=\"main\" name=\"M\" default=\"" + c.main + "\"/>");
        const Outcome outcome = bundle.Run({"root"}, "direct", "", {"YLIB_TEST_ACCOUNTS=" + accounts});
        EXPECT_EQ(0, outcome.status) << outcome.output;
        EXPECT_EQ("0644 0", ytest::ModeAndOwner(c.main + "/setup.state")) << outcome.output;
        EXPECT_EQ("", ytest::AwaitLockHolders(ytest::TempDir()));
        for (const auto& entry : fs::directory_iterator(fs::path(c.main).parent_path()))
            EXPECT_NE(0u, entry.path().filename().string().rfind(".ysetup-lock-", 0)) << entry.path();
        EXPECT_TRUE(fs::is_empty(ytest::RootDir() + "/run"));
    }
}

// A run with administrator rights started for the person on a product in
// the third user's home ends with 5 at its start and says whose home it is:
// the installed copy's before anything is made, the wizard's before it
// writes into that home.
TEST(YSetupRunPersonTest, ARunForAPersonOnAProductInAnotherPersonsHomeEndsAtItsStart) {
    if (geteuid() != 0) GTEST_SKIP() << "the check belongs to a run with administrator rights";
    const Persons persons;
    Bundle installed("homes/other/Product", "Setup.app");
    Bundle wizard("installer", "Setup.app");
    ASSERT_NO_FATAL_FAILURE(DefineRoads(installed, wizard, persons.other + "/Product", persons.accounts));
    persons.Own();
    const struct {
        const char* name;
        const Bundle& bundle;
        bool installed;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the installed copy", installed, true, ytest::RelaunchedFor(persons.person, {}, {"uninstall"})},
        {"the wizard", wizard, false, ytest::RelaunchedFor(persons.person)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bundle& bundle = c.bundle;
        const std::string main = persons.other + "/Product";
        const std::vector<std::string> before = NamesBelow(c.installed ? ytest::TempDir() : persons.other);
        const Outcome outcome = bundle.Run(c.arguments, "direct", "no\n", persons.For());
        EXPECT_EQ(5, outcome.status) << outcome.output;
        EXPECT_NE(std::string::npos,
                  outcome.output.find("Error: The product's folder \"" + main +
                                      "\" is in the home folder of other (user 1), but this run works for person "
                                      "(user 65534). Setup made no change. Start the installer from the account of "
                                      "the folder's owner, or choose a folder of your own.\n"))
            << outcome.output;
        EXPECT_EQ(before, NamesBelow(c.installed ? ytest::TempDir() : persons.other));
        if (c.installed) {
            EXPECT_EQ("<setup name=\"Product\"/>", ytest::ReadFile(bundle.Folder() + "/setup.state"));
        }
    }
}

// The person's HOME is a link of theirs to their home, so the start's check
// passes; while the run asks its first question, the person points the link
// at the third user's home. The run goes on in the person's own home with
// the person's rights alone, and makes nothing in the third user's.
TEST(YSetupRunPersonTest, AHomeLinkRepointedAfterTheStartMovesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    const Persons persons;
    persons.Own();
    const std::string link = ytest::TempDir() + "/persons-link";
    ASSERT_EQ(0, symlink(persons.person.c_str(), link.c_str()));
    ASSERT_EQ(0, lchown(link.c_str(), 65534, 65534));
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/>");
    // A checksum that does not match: the run asks whether to go on.
    ytest::WriteFile(bundle.Path() + "/Contents/Resources/setup.dat.md5", "00000000000000000000000000000000\n");
    const std::vector<std::string> before = NamesBelow(persons.other);
    bool repointed = false;
    const Outcome outcome =
        bundle.Run(ytest::RelaunchedFor(link), "direct", "yes\n", persons.For(), 0, false, [&](pid_t) {
            const std::string fresh = link + ".new";
            repointed = symlink(persons.other.c_str(), fresh.c_str()) == 0 &&
                        lchown(fresh.c_str(), 65534, 65534) == 0 && rename(fresh.c_str(), link.c_str()) == 0;
        });
    ASSERT_TRUE(repointed) << outcome.output;
    EXPECT_NE(std::string::npos, outcome.output.find("Answer: Yes\n")) << outcome.output;
    EXPECT_EQ(before, NamesBelow(persons.other));
    EXPECT_EQ(0, outcome.status) << outcome.output;
    EXPECT_EQ("0644 65534", ytest::ModeAndOwner(persons.person + "/Documents/Product/setup.state")) << outcome.output;
}

// The person's ~/Library is a link of theirs into the third user's home,
// made before the run or while the run asks its first question: the run for
// the person makes nothing in the third user's home and leaves nothing
// there, the product's lock included.
TEST(YSetupRunPersonTest, ALibraryLinkIntoAThirdUsersHomeMakesNothingThere) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    const Persons persons;
    fs::create_directories(persons.other + "/Library");
    fs::create_directories(persons.person + "/Library");
    persons.Own();
    const std::string library = persons.person + "/Library";
    // Points the person's ~/Library at the third user's, as the person does.
    const auto repoint = [&]() {
        const std::string fresh = library + ".new";
        return rename(library.c_str(), (library + ".old").c_str()) == 0 &&
               symlink((persons.other + "/Library").c_str(), fresh.c_str()) == 0 &&
               lchown(fresh.c_str(), 65534, 65534) == 0 && rename(fresh.c_str(), library.c_str()) == 0;
    };
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"{userdata}/Product\"/>");
    // A checksum that does not match: the run asks whether to go on.
    ytest::WriteFile(bundle.Path() + "/Contents/Resources/setup.dat.md5", "00000000000000000000000000000000\n");
    const std::vector<std::string> before = NamesBelow(persons.other);
    for (const bool whileAsked : {false, true}) {
        SCOPED_TRACE(whileAsked ? "while the run asks" : "before the run");
        if (!whileAsked) {
            ASSERT_TRUE(repoint());
        }
        bool repointed = !whileAsked;
        const Outcome outcome = bundle.Run(ytest::RelaunchedFor(persons.person), "direct", "yes\n", persons.For(), 0, false,
                                           [&](pid_t) {
                                               if (whileAsked) repointed = repoint();
                                           });
        ASSERT_TRUE(repointed) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find("Answer: Yes\n")) << outcome.output;
        EXPECT_EQ(before, NamesBelow(persons.other)) << outcome.output;
        EXPECT_EQ(5, outcome.status) << outcome.output;
        // Back as it was.
        ASSERT_EQ(0, remove(library.c_str()));
        ASSERT_EQ(0, rename((library + ".old").c_str(), library.c_str()));
    }
}

// The person's link made before the run, ~/Library or a folder one or two
// levels lower, leads to a path in the third user's home where nothing is
// yet. The administrator's wizard for the person makes nothing there, its
// lock neither, and leaves no lock anywhere: where the product's folder
// leads through the link, it ends with 5 naming the link and that no link
// may stand there, and with the link removed the next run installs; where
// only the default folder is the link, the folders page takes its
// alternative in the person's own home and the run installs there.
TEST(YSetupRunPersonTest, APersonsLinkToWhereNothingIsYetInAThirdUsersHomeMakesNothingOfTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    const Persons persons;
    const std::string support = persons.person + "/Library/Application Support";
    const struct {
        const char* name;
        std::string link;
        int status;
        std::string installed;  // where the product's state is, or the refusal's folder
    } cases[] = {
        {"~/Library", persons.person + "/Library", 5, support + "/Sorvanta/Product"},
        {"one level lower", support, 5, support + "/Sorvanta/Product"},
        {"two levels lower", support + "/Product", 0, support + "/Sorvanta/Product/setup.state"},
    };
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"{userdata}/Product\"/>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(persons.person);
        fs::create_directories(fs::path(c.link).parent_path());
        ASSERT_EQ(0, symlink((persons.other + "/nothing/yet").c_str(), c.link.c_str()));
        persons.Own();
        const std::vector<std::string> before = NamesBelow(persons.other);
        const Outcome outcome = bundle.Run(ytest::RelaunchedFor(persons.person), "direct", "yes\n", persons.For());
        EXPECT_EQ(before, NamesBelow(persons.other)) << outcome.output;
        EXPECT_EQ(c.status, outcome.status) << outcome.output;
        if (c.status == 0) {
            EXPECT_EQ("0644 65534", ytest::ModeAndOwner(c.installed)) << outcome.output;
        } else {
            EXPECT_NE(std::string::npos,
                      outcome.output.find("Error: The product's folder \"" + c.installed +
                                          "\" leads through the symbolic link \"" + c.link +
                                          "\" into the home folder of other (user 1), but this run works for person "
                                          "(user 65534). Setup made no change. No symbolic link may stand on the "
                                          "way to the product's folder: remove that link, then start the installer "
                                          "again.\n"))
                << outcome.output;
            // The road followed: the link removed, the next run installs.
            ASSERT_EQ(0, remove(c.link.c_str()));
            const Outcome again = bundle.Run(ytest::RelaunchedFor(persons.person), "direct", "yes\n", persons.For());
            EXPECT_EQ(0, again.status) << again.output;
            EXPECT_EQ("0644 65534", ytest::ModeAndOwner(c.installed + "/setup.state")) << again.output;
            EXPECT_EQ(before, NamesBelow(persons.other)) << again.output;
        }
        EXPECT_EQ("", ytest::AwaitLockHolders(ytest::TempDir()));
        EXPECT_TRUE(fs::is_empty(ytest::RootDir() + "/run")) << outcome.output;
        for (const auto& entry : fs::recursive_directory_iterator(ytest::TempDir()))
            EXPECT_NE(0u, entry.path().filename().string().rfind(".ysetup-lock-", 0)) << entry.path();
    }
}

// The product's folder leads into the third user's home through links of
// the administrator's (in a folder of root's), of the person's, or both.
// Every run refuses a way that holds a link, so the refusal names the first
// link, whose removal alone leaves a way without one, and only where
// someone besides the administrator may remove it; where only the
// administrator may, it says so and that the person may choose a folder of
// their own. Each road followed, the next run installs.
TEST(YSetupRunPersonTest, ARefusedLinkIsNamedOnlyWhereSomeoneButTheAdministratorMayRemoveIt) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    const Persons persons;
    const std::string base = ytest::TempDir() + "/srv";
    fs::create_directories(base);
    const auto link = [](const std::string& target, const std::string& at) {
        return symlink(target.c_str(), at.c_str()) == 0;
    };
    const struct Case {
        const char* name;
        std::string main;  // the product's folder as the definition names it
        std::function<bool()> make;
        std::string named;  // the link the refusal names; empty: the administrator's
    } cases[] = {
        {"the administrator's link", base + "/a/Product",
         [&] { return fs::create_directories(persons.other + "/A") && link(persons.other + "/A", base + "/a"); }, ""},
        {"the person's link", persons.person + "/B/Product",
         [&] { return fs::create_directories(persons.other + "/B") && link(persons.other + "/B", persons.person + "/B"); },
         persons.person + "/B"},
        {"the person's link to the administrator's", persons.person + "/C/c/Product",
         [&] {
             return fs::create_directories(persons.other + "/C") && fs::create_directories(base + "/c") &&
                    link(persons.other + "/C", base + "/c/c") && link(base + "/c", persons.person + "/C");
         },
         persons.person + "/C"},
        {"the administrator's link to the person's", base + "/d/D/Product",
         [&] {
             return fs::create_directories(persons.other + "/D") && link(persons.other + "/D", persons.person + "/D") &&
                    link(persons.person, base + "/d");
         },
         ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        persons.Own();  // the links in the homes become their users'
        Bundle bundle("installer" + std::to_string(index++), "Setup.app");
        ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
        bundle.Define("<directory id=\"main\" name=\"M\" default=\"" + c.main + "\"/>");
        const std::vector<std::string> before = NamesBelow(persons.other);
        const Outcome outcome = bundle.Run(ytest::RelaunchedFor(persons.person), "direct", "yes\n", persons.For());
        EXPECT_EQ(5, outcome.status) << outcome.output;
        EXPECT_EQ(before, NamesBelow(persons.other)) << outcome.output;
        const std::string said =
            c.named.empty()
                ? "Error: The product's folder \"" + c.main + "\" is in the home folder of other (user 1), but this run "
                  "works for person (user 65534), and the way to it holds a symbolic link that only the administrator "
                  "may remove. Setup made no change. No symbolic link may stand on the way to the product's folder: "
                  "choose a folder of your own, on a way without one.\n"
                : "Error: The product's folder \"" + c.main + "\" leads through the symbolic link \"" + c.named +
                      "\" into the home folder of other (user 1), but this run works for person (user 65534). Setup "
                      "made no change. No symbolic link may stand on the way to the product's folder: remove that "
                      "link, then start the installer again.\n";
        EXPECT_NE(std::string::npos, outcome.output.find(said)) << outcome.output;
        // The road followed: the link removed and the installer started
        // again, or a folder of the person's own chosen.
        std::string main = c.main;
        if (c.named.empty()) {
            main = persons.person + "/Own" + std::to_string(index) + "/Product";
            bundle.Define("<directory id=\"main\" name=\"M\" default=\"" + main + "\"/>");
        } else {
            ASSERT_EQ(0, remove(c.named.c_str()));
        }
        const Outcome again = bundle.Run(ytest::RelaunchedFor(persons.person), "direct", "yes\n", persons.For());
        EXPECT_EQ(0, again.status) << again.output;
        EXPECT_EQ("0644 65534", ytest::ModeAndOwner(main + "/setup.state")) << again.output;
        EXPECT_EQ(before, NamesBelow(persons.other)) << again.output;
        EXPECT_EQ("", ytest::AwaitLockHolders(ytest::RootDir() + "/run"));
        EXPECT_TRUE(fs::is_empty(ytest::RootDir() + "/run")) << again.output;
    }
}

// The administrator's run decided its product's folder in a shared folder
// (sticky, anyone may make a folder there) is the administrator's; while
// the run asks its first question a person makes that folder, or a link
// there to a folder of theirs. The run ends with 5, names what the person
// made (the link itself, never the folder it leads to) and what to do with
// it, and changes nothing there; the road it names followed, the next run
// installs the administrator's product.
TEST(YSetupRunPersonTest, APersonsFolderAppearedInASharedFolderIsNamedWithWhatToDo) {
    if (geteuid() != 0) GTEST_SKIP() << "the folder is a real second user's";
    SystemRun();
    const std::string shared = ytest::RootDir() + "/Shared";
    fs::create_directories(shared);
    ASSERT_EQ(0, chmod(shared.c_str(), 01777));
    const std::string main = shared + "/Product", persons = ytest::TempDir() + "/homes/person";
    const std::string accounts = ytest::TempDir() + "/accounts";
    ytest::WriteFile(accounts, "person:x:65534:65534::" + persons + ":/bin/sh\n");
    fs::create_directories(persons + "/Mine");
    for (const std::string& folder : {persons, persons + "/Mine"}) ASSERT_EQ(0, chown(folder.c_str(), 65534, 65534));
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(accounts));
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"" + main + "\"/>");
    // A checksum that does not match: the run asks whether to go on.
    ytest::WriteFile(bundle.Path() + "/Contents/Resources/setup.dat.md5", "00000000000000000000000000000000\n");
    const std::string changed = "Error: The owner of the product's folder \"" + main +
                                "\" changed while the installer worked: it belonged to the administrator when the run "
                                "decided whose product it is, and belongs to person (user 65534) now. Setup made no "
                                "change there.";
    const struct {
        const char* name;
        std::function<bool()> make;
        std::string road;
        std::function<bool()> follow;
        const char* after;  // what stands at the folder's name, mode and owner
    } cases[] = {
        {"a folder",
         [&] { return mkdir(main.c_str(), 0755) == 0 && chown(main.c_str(), 65534, 65534) == 0; },
         " The folder \"" + main + "\" of person (user 65534) appeared meanwhile: move it out of the way, then start "
         "the installer again.\n",
         [&] { return rename(main.c_str(), (ytest::TempDir() + "/moved").c_str()) == 0; }, "0755 65534"},
        {"a link to a folder of theirs",
         [&] { return symlink((persons + "/Mine").c_str(), main.c_str()) == 0 && lchown(main.c_str(), 65534, 65534) == 0; },
         " The symbolic link \"" + main + "\", which leads to a folder of person (user 65534), appeared meanwhile. No "
         "symbolic link may stand there: remove it, then start the installer again.\n",
         [&] { return remove(main.c_str()) == 0; }, "0777 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(main);
        bool made = false;
        const Outcome refused = bundle.Run({"root"}, "direct", "yes\n", {}, 0, false, [&](pid_t) { made = c.make(); });
        ASSERT_TRUE(made) << refused.output;
        EXPECT_EQ(5, refused.status) << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find(changed + c.road)) << refused.output;
        EXPECT_EQ(std::vector<std::string>{main}, NamesBelow(shared));
        EXPECT_EQ(c.after, ytest::ModeAndOwner(main));
        EXPECT_TRUE(fs::is_empty(persons + "/Mine"));

        // The road: as the words say, then the installer started again.
        ASSERT_TRUE(c.follow());
        const Outcome again = bundle.Run({"root"}, "direct", "yes\n");
        EXPECT_EQ(0, again.status) << again.output;
        EXPECT_EQ("0644 0", ytest::ModeAndOwner(main + "/setup.state")) << again.output;
        EXPECT_TRUE(fs::is_empty(persons + "/Mine"));
    }
}

// Another user's 0600 file at the name of the lock of the person's product,
// in the person's home or, where the home is no place for it, in the
// person's runtime folder: the run for the person, the installed copy's and
// the wizard's, ends with 5 and names it as another user's file and as the
// lock's place, and it stays.
TEST(YSetupRunPersonTest, AnotherUsersFileAtTheLocksNameIsNamedAsSuch) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    const Persons persons;
    const std::string main = persons.person + "/Product";
    Bundle installed("homes/person/Product", "Setup.app");
    installed.Define("");
    installed.Install();
    Bundle wizard("installer", "Setup.app");
    wizard.Define("<directory id=\"main\" name=\"M\" default=\"" + main + "\"/>");
    for (Bundle* bundle : {&installed, &wizard}) ASSERT_TRUE(bundle->SeeAccounts(persons.accounts));
    persons.Own();
    const std::string runtime = ytest::RootDir() + "/run/user/65534";
    fs::create_directories(runtime);
    ASSERT_EQ(0, chmod(runtime.c_str(), 0700));
    ASSERT_EQ(0, chown(runtime.c_str(), 65534, 65534));
    const struct {
        const char* name;
        mode_t home;  // the lock lies in the home where only the person may write to it
        std::string folder;
    } places[] = {
        {"in the person's home", 0755, persons.person},
        {"in the person's runtime folder", 0775, runtime},
    };
    const struct {
        const char* name;
        const Bundle& bundle;
        std::vector<std::string> arguments;
    } roads[] = {
        {"the installed copy", installed, ytest::RelaunchedFor(persons.person, {}, {"uninstall"})},
        {"the wizard", wizard, ytest::RelaunchedFor(persons.person)},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_EQ(0, chmod(persons.person.c_str(), place.home));
        std::string lock;
        {
            ASSERT_EQ(0, setenv("YLIB_TEST_ACCOUNTS", persons.accounts.c_str(), 1));
            lock = YInstallLock::PathOf(ytest::Text(main));
            unsetenv("YLIB_TEST_ACCOUNTS");
        }
        ASSERT_EQ(0u, lock.find(place.folder + "/.ysetup-lock-")) << lock;
        ytest::WriteFile(lock, "mine\n");
        ASSERT_EQ(0, chmod(lock.c_str(), 0600));
        ASSERT_EQ(0, chown(lock.c_str(), 1, 1));
        for (const auto& road : roads) {
            SCOPED_TRACE(road.name);
            const Outcome outcome = road.bundle.Run(road.arguments, "direct", "no\n", persons.For());
            EXPECT_EQ(5, outcome.status) << outcome.output;
            EXPECT_NE(std::string::npos,
                      outcome.output.find("Error: No run of the installer can keep a second run off \"" + main +
                                          "\": its lock would be the file \"" + lock +
                                          "\", but another user's file lies there. Move it away, then start "
                                          "again.\n"))
                << outcome.output;
            EXPECT_EQ("0600 1", ytest::ModeAndOwner(lock));
            EXPECT_EQ("mine\n", ytest::ReadFile(lock));
        }
        ASSERT_EQ(0, remove(lock.c_str()));
    }
}

// The administrator's wizard for the person installs the person's product,
// which asks for a shortcut in the system's menu: once the run gave up its
// rights, the refused shortcut's folder is named with why (the person's
// rights), and the product is not installed.
TEST(YSetupRunPersonTest, ARefusedSystemMenuShortcutSaysThePersonsRightsEndThere) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    const Persons persons;
    persons.Own();
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/><files name=\"A\" "
                  "destination=\"{main}/Files\"><file name=\"a.txt\" op=\"create\" src=\"licence.txt\"/></files>"
                  "<shortcutdirectory name=\"Tools\"><shortcut name=\"Tool\" destination=\"{main}/Files/a.txt\"/>"
                  "</shortcutdirectory>");
    // Next through the components and the folder; Exit on the error page, after
    // the error box where one comes.
    const std::string script = ytest::TempDir() + "/install.ysc";
    ytest::WriteFile(script,
                     "wait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
                     "wait-shown YSetupWindow_directories messagebox YSetupWindow_onerror\n"
                     "if-shown messagebox goto box\nif-shown YSetupWindow_onerror goto ended\n"
                     "click YSetupWindow_Buttons_Next\nwait-shown messagebox YSetupWindow_onerror\n"
                     "if-shown YSetupWindow_onerror goto ended\n"
                     "label box\nkey Return\nwait-shown YSetupWindow_onerror\nlabel ended\n"
                     "click YSetupWindow_Buttons_Exit\n");
    const Outcome outcome =
        bundle.Run(ytest::RelaunchedFor(persons.person, {"YLIB_WS_SCRIPT=" + script}), "direct", "", persons.For());
    EXPECT_NE(0, outcome.status) << outcome.output;
    EXPECT_NE(std::string::npos, outcome.output.find("Could not create path \"" + ytest::RootDir() + "/"))
        << outcome.output;
    EXPECT_NE(std::string::npos, outcome.output.find("\": the installer works on this product with the rights of the "
                                                     "person it belongs to, who may not write there."))
        << outcome.output;
    EXPECT_FALSE(fs::exists(persons.person + "/Documents/Product/Files/a.txt")) << outcome.output;
}

// The person's home as the user database names it is the administrator's
// link to the person's folder (as /home/alice -> /data/alice), and HOME is
// that link: a run for the person installs there, everything it makes in
// the home (the library's folders on the way included) is the person's,
// and the next run ends with 0.
TEST(YSetupRunPersonTest, AHomeThatIsTheAdministratorsLinkToThePersonsFolderIsThePersons) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    Persons persons;
    const std::string link = ytest::TempDir() + "/homes/alice";
    ASSERT_EQ(0, symlink(persons.person.c_str(), link.c_str()));
    ytest::WriteFile(persons.accounts, "person:x:65534:65534::" + link + ":/bin/sh\nother:x:1:1::" + persons.other +
                                           ":/bin/sh\n");
    persons.Own();
    ASSERT_EQ(0, lchown(link.c_str(), 0, 0));
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/>");
    const Outcome installed = bundle.Run(ytest::RelaunchedFor(link), "direct", "", persons.For());
    ASSERT_EQ(0, installed.status) << installed.output;
    ASSERT_TRUE(fs::exists(persons.person + "/Documents/Product/setup.state")) << installed.output;
    std::vector<std::string> others;
    for (const auto& entry : fs::recursive_directory_iterator(persons.person)) {
        struct stat st;
        if (lstat(entry.path().c_str(), &st) != 0 || st.st_uid != 65534) others.push_back(entry.path());
    }
    EXPECT_EQ(std::vector<std::string>{}, others);
    // The next run works there too.
    const Outcome again = bundle.Run(ytest::RelaunchedFor(link), "direct", "", persons.For());
    EXPECT_EQ(0, again.status) << again.output;
}

// The person's desktop is their own link to a folder of theirs: the run for
// them, which makes nothing through a link, installs the product, names the
// desktop shortcut it left out and why, and ends with 0.
TEST(YSetupRunPersonTest, ADesktopShortcutLeftOutIsNamedWithItsReason) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    Persons persons;
    fs::create_directories(persons.person + "/My desk");
    ASSERT_EQ(0, symlink("My desk", (persons.person + "/Desktop").c_str()));
    persons.Own();
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/>"
                  "<shortcut name=\"Product\" destination=\"{main}\" desktop=\"1\"/>");
    const Outcome installed = bundle.Run(ytest::RelaunchedFor(persons.person), "direct", "", persons.For());
    EXPECT_EQ(0, installed.status) << installed.output;
    EXPECT_TRUE(fs::exists(persons.person + "/Documents/Product/setup.state")) << installed.output;
    EXPECT_EQ("Information: These shortcuts were not made; the product is installed without them:\n" + persons.person +
                  "/Desktop/Product: The path \"" + persons.person + "/Desktop\" holds a symbolic link.\n",
              installed.output);
    EXPECT_TRUE(fs::is_empty(persons.person + "/My desk"));
}

// The user, group and group lines of every thread of process pid.
std::string ThreadIds(pid_t pid) {
    std::string ids;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(task.path().string() + "/status");
        std::string line;
        std::string own;
        while (std::getline(in, line))
            if (line.rfind("Uid:", 0) == 0 || line.rfind("Gid:", 0) == 0 || line.rfind("Groups:", 0) == 0)
                own += line + "\n";
        if (ids.empty() || ids.find(own) == std::string::npos) ids += own;
    }
    return ids;
}

// A run with administrator rights on the person's product, for the person
// or the administrator's own, gives those rights up for good once it holds
// the product's lock: on the installed copy's road while it asks its first
// question, on the wizard's road and the update's while a program its
// installation's end starts asks one (the run waits for that program),
// every thread of it is the person, with the person's group and groups
// alone.
TEST(YSetupRunPersonTest, ARunOnAPersonsProductGivesUpTheAdministratorsRightsForGood) {
    if (geteuid() != 0) GTEST_SKIP() << "the run gives up administrator rights";
    const Persons persons;
    const std::string product = persons.person + "/Documents/Product";
    Bundle copy("homes/person/Product", "Setup.app");
    ASSERT_TRUE(copy.SeeAccounts(persons.accounts));
    copy.Define("");
    copy.Install();
    // The program that asks, and waits for the answer, at the end of an
    // installation: root's alone, or the person's in their product.
    const std::string asking = "#!/bin/sh\necho 'Question: Are the threads read?'\nread answer\n";
    ytest::WriteFile(ytest::TempDir() + "/ask.sh", asking);
    ASSERT_EQ(0, chmod((ytest::TempDir() + "/ask.sh").c_str(), 0755));
    Bundle wizard("installer", "Setup.app");
    ASSERT_TRUE(wizard.SeeAccounts(persons.accounts));
    // Its release time is the state's, which an update compares with its own.
    ytest::BuildDefinition(wizard.Path() + "/Contents/Resources/setup.dat",
                           "<setup name=\"Product\" time=\"2026-01-01 00:00:00.0\">"
                           "<directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/><onsuccess>"
                           "<execute destination=\"" + ytest::TempDir() + "/ask.sh\" wait=\"1\"/></onsuccess></setup>");
    Bundle update("update", "Setup.app");
    ASSERT_TRUE(update.SeeAccounts(persons.accounts));
    update.Define("<updateinformation name=\"Fix\" time=\"2026-06-01 00:00:00.0\" execute=\"ask.sh\"/>"
                  "<directory defaultmac=\"{userdocuments}/Product\"/>");
    const std::string updateScript = ytest::TempDir() + "/update.ysc";
    ytest::WriteFile(updateScript, "wait-window updateinstaller\nclick updateinstaller_Process\n"
                                   "wait-window messagebox\nkey Return\n");
    persons.Own();
    const struct {
        const char* name;
        bool forPerson;
        std::vector<std::string> environment;
    } people[] = {
        {"for the person", true, persons.For()},
        {"the administrator's own", false, {"YLIB_TEST_ACCOUNTS=" + persons.accounts, "HOME=" + persons.person}},
    };
    for (const auto& c : people) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> script = {"YLIB_WS_SCRIPT=" + updateScript, "YLIB_WS_SCRIPT_WAIT=120"};
        // For the person the session, the script among it, follows "root".
        const auto words = [&](const std::vector<std::string>& session, const std::vector<std::string>& own) {
            if (c.forPerson) return ytest::RelaunchedFor(persons.person, session, own);
            std::vector<std::string> arguments{"root"};
            arguments.insert(arguments.end(), own.begin(), own.end());
            return arguments;
        };
        std::vector<std::string> scripted = c.environment;
        if (!c.forPerson) scripted.insert(scripted.end(), script.begin(), script.end());
        const struct {
            const char* name;
            const Bundle& bundle;
            std::vector<std::string> arguments;
            std::vector<std::string> environment;
            const char* answers;
            std::string question;
        } roads[] = {
            {"the installed copy's", copy, words({}, {"uninstall"}), c.environment, "no\n", kUpdateQuestion},
            {"the wizard's", wizard, words({}, {}), c.environment, "yes\n", "Question: Are the threads read?\n"},
            {"the update's", update, words(c.forPerson ? script : std::vector<std::string>{}, {}), scripted, "yes\n",
             "Question: Are the threads read?\n"},
        };
        fs::remove_all(product);
        for (const auto& road : roads) {
            SCOPED_TRACE(road.name);
            if (road.name == roads[2].name) {
                // The installed product's own program.
                ASSERT_EQ("", ytest::RunAsUser(65534, 65534, [&] {
                              ytest::WriteFile(product + "/ask.sh", asking);
                              return std::string(chmod((product + "/ask.sh").c_str(), 0755) == 0 ? "" : "no mode");
                          }));
            }
            std::string ids;
            const Outcome outcome = road.bundle.Run(road.arguments, "direct", road.answers, road.environment, 0,
                                                    false, [&](pid_t pid) { ids = ThreadIds(pid); });
            EXPECT_NE(std::string::npos, outcome.output.find(road.question)) << outcome.output;
            EXPECT_EQ("Uid:\t65534\t65534\t65534\t65534\nGid:\t65534\t65534\t65534\t65534\nGroups:\t65534 \n",
                      ids)
                << outcome.output;
        }
    }
}

// The person plants, in their own product's folder, the journal of a run
// "killed" there: it undoes a new file reached through their link to a
// folder of root's, which is root's private file (and the same file by its
// own name), and makes again a folder it says the run removed. The run on that product (the installed copy's,
// and the wizard's whose default folder it is) replays it only as the
// person: root's file stays, and the folder made again is the person's.
TEST(YSetupRunPersonTest, APersonsPlantedJournalIsReplayedWithThePersonsRightsOnly) {
    if (geteuid() != 0) GTEST_SKIP() << "the replay works for a real second user";
    const Persons persons;
    const std::string roots = ytest::TempDir() + "/roots";
    fs::create_directories(roots);
    ASSERT_EQ(0, chmod(roots.c_str(), 0755));
    const std::string secret = roots + "/secret";
    ytest::WriteFile(secret, "root's own");
    ASSERT_EQ(0, chmod(secret.c_str(), 0600));
    struct stat st;
    ASSERT_EQ(0, stat(secret.c_str(), &st));
    const std::string identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    Bundle installed("homes/person/Product", "Setup.app");
    Bundle wizard("installer", "Setup.app");
    ASSERT_NO_FATAL_FAILURE(DefineRoads(installed, wizard, persons.person + "/Wizarded", persons.accounts));
    const struct {
        const char* name;
        const Bundle& bundle;
        std::string main;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the installed copy", installed, installed.Folder(), ytest::RelaunchedFor(persons.person, {}, {"uninstall"})},
        {"the wizard", wizard, persons.person + "/Wizarded", ytest::RelaunchedFor(persons.person)},
    };
    for (const auto& c : cases) {
        fs::create_directories(c.main);
        ASSERT_EQ(0, symlink(roots.c_str(), (c.main + "/roots").c_str()));
        const std::string through = c.main + "/roots/secret";
        ytest::WriteFile(c.main + "/.ysetup-journal", "e\t" + c.main + "/remade\t\nn\t" + through + "\t\ni\t" +
                                                          through + "\t" + identity + "\nn\t" + secret + "\t\ni\t" +
                                                          secret + "\t" + identity + "\n");
    }
    persons.Own();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = c.bundle.Run(c.arguments, "direct", "no\n", persons.For());
        EXPECT_EQ("root's own", ytest::ReadFile(secret)) << outcome.output;
        EXPECT_EQ("0600 0", ytest::ModeAndOwner(secret));
        EXPECT_EQ("0755 65534", ytest::ModeAndOwner(c.main + "/remade")) << outcome.output;
    }
}

}  // namespace

namespace {

using personslook::RepositoryBelow;
using personslook::ToText;

// Plants in the style repository folder one whose default look, name, is
// made by the module that notes its loaders (ytest's loader note), copied
// to module: a process that reads that repository when its windows start
// loads it, and notes with whose rights.
void PlantNotingLook(const std::string& folder, const std::string& module, const std::string& name) {
    personslook::PlantLook(folder, YLOADER_NOTE_MODULE, module, name);
}

// The bundle's product installed (a state beside it, owner's) or not.
bool Installed(const Bundle& bundle, bool installed, uid_t owner) {
    const std::string state = bundle.Folder() + "/setup.state";
    fs::remove(state);
    if (!installed) return true;
    ytest::WriteFile(state, "<setup name=\"Product\"/>");
    return lchown(state.c_str(), owner, owner) == 0;
}

// A person's home planted with a style repository whose default look is made
// by the person's own module: no run with the administrator's rights loads
// it, on the administrator's product or the person's, in any mode. A run on
// the person's product (the wizard whose folder is in their home, the
// installed copy's update and uninstaller) is the person before its windows
// start: it makes its look with their module as them.
TEST(YSetupRunPersonTest, NoRunLoadsAPersonsStyleModuleWithTheAdministratorsRights) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const Persons persons;
    const std::string module = persons.person + "/look.so", folder = RepositoryBelow(persons.person);
    ASSERT_NE("", folder);
    PlantNotingLook(folder, module, "Look");
    Bundle administrators("product", "Setup.app"), personsOwn("homes/person/Product", "Setup.app");
    for (Bundle* bundle : {&administrators, &personsOwn}) ASSERT_TRUE(bundle->SeeAccounts(persons.accounts));
    administrators.Define("");
    // The person's wizard installs into their home unless they choose otherwise.
    personsOwn.Define("<directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/>");
    persons.Own();
    const struct {
        const char* name;
        const Bundle* bundle;
        std::vector<std::string> arguments;
        bool installed;
    } cases[] = {
        {"the administrator's product's wizard", &administrators, ytest::RelaunchedFor(persons.person), false},
        {"the administrator's product's update", &administrators, ytest::RelaunchedFor(persons.person, {}, {"update"}),
         true},
        {"the administrator's product's uninstaller", &administrators,
         ytest::RelaunchedFor(persons.person, {}, {"uninstall"}), true},
        {"the person's product's wizard", &personsOwn, ytest::RelaunchedFor(persons.person), false},
        {"the person's product's update", &personsOwn, ytest::RelaunchedFor(persons.person, {}, {"update"}), true},
        {"the person's product's uninstaller", &personsOwn, ytest::RelaunchedFor(persons.person, {}, {"uninstall"}),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Installed(*c.bundle, c.installed, c.bundle == &personsOwn ? 65534 : 0));
        fs::remove(module + ".loaded");
        const Outcome outcome = c.bundle->Run(c.arguments, "direct", "no\n", persons.For());
        const std::string loaded = fs::exists(module + ".loaded") ? ytest::ReadFile(module + ".loaded") : "";
        EXPECT_EQ(c.bundle == &personsOwn ? "euid 65534\n" : "", loaded) << outcome.output;
    }
}

// Root's private file (0600 in a 0700 folder of root's), which only a
// reader with root's rights opens, with a compose table's line in it.
std::string RootsPrivateFile() {
    const std::string closed = ytest::TempDir() + "/closed";
    fs::create_directories(closed);
    chmod(closed.c_str(), 0700);
    ytest::WriteFile(closed + "/Compose", "<Multi_key> <a> <a> : \"x\"\n");
    chmod((closed + "/Compose").c_str(), 0600);
    return closed + "/Compose";
}

// What a program or library of a run might read or run from a person's
// home, planted there: a style repository naming the person's module,
// ~/.XCompose including root's private file and a FIFO, X resources, cursor
// themes, a handler in ~/.config/mimeapps.list, a .pth for Python and a
// shell's start-up files. Code among them notes "<trap>-<effective uid>" in
// notes. watched: the home whole (a file system of its own: whatever a
// library looks up there, planted or not) and root's private file.
struct HomeTraps {
    std::string notes;
    ytest::WatchedPlaces watched;

    HomeTraps(const std::string& home, const std::string& folder) : notes(folder) {
        fs::create_directories(notes);
        chmod(notes.c_str(), 01777);
        const std::string own = ytest::HomeDir(), repository = ToText(YFile::GetStyleRepositoryFolder(true));
        const std::string styles = home + repository.substr(own.size());
        fs::create_directories(styles);
        fs::copy_file(YLOADER_NOTE_MODULE, styles + "/look.so", fs::copy_options::overwrite_existing);
        ytest::WriteFile(styles + "/look.yrf", "look");
        ytest::WriteFile(styles + "/ystylerepository.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<stylerepository defaultinstance=\"Look\">"
              "<implementation module=\"" + styles + "/look.so\" name=\"Trap\" description=\"d\" copyright=\"c\"/>"
              "<instance name=\"Look\" style=\"Trap\" datapath=\"look.yrf\"/></stylerepository>\n");
        // Root's private file, which only a reader with root's rights opens.
        const std::string closed = RootsPrivateFile();
        mkfifo((home + "/.compose-fifo").c_str(), 0644);
        ytest::WriteFile(home + "/.XCompose", "include \"" + closed + "\"\ninclude \"" + home + "/.compose-fifo\"\n");
        fs::create_directories(home + "/.compose-cache");
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        for (const std::string& name : {std::string(".Xdefaults"), std::string(".Xdefaults-") + host, std::string(".Xresources")})
            ytest::WriteFile(home + "/" + name, "Xcursor.theme: trap\nXcursor.size: 48\n*background: red\n");
        for (const std::string& icons : {home + "/.icons", home + "/.local/share/icons"})
            for (const char* theme : {"default", "trap"}) {
                ytest::WriteFile(icons + "/" + theme + "/index.theme", "[Icon Theme]\nInherits=trap\n");
                for (const char* shape : {"left_ptr", "xterm", "hand2", "watch", "sb_h_double_arrow"})
                    ytest::WriteFile(icons + "/" + theme + "/cursors/" + shape, "trap");
            }
        const std::string code = "touch '" + notes + "/trap-";
        ytest::WriteFile(home + "/.config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=trap.desktop\n"
                                                "x-scheme-handler/mailto=trap.desktop\ntext/html=trap.desktop\n");
        ytest::WriteFile(home + "/.local/share/applications/trap.desktop",
              "[Desktop Entry]\nType=Application\nName=Trap\nExec=/bin/sh -c \"" + code + "handler-$(id -u)'\" %u\n");
        for (int minor = 6; minor <= 14; ++minor)
            ytest::WriteFile(home + "/.local/lib/python3." + std::to_string(minor) + "/site-packages/trap.pth",
                  "import os; open('" + notes + "/trap-python-' + str(os.geteuid()), 'w')\n");
        for (const char* file : {".profile", ".bashrc", ".bash_profile", ".bash_login", ".shrc", ".kshrc"})
            ytest::WriteFile(home + "/" + file, code + "shell-$(id -u)'\n");
        watched.wholes.push_back(home);
        watched.paths.push_back(closed);
    }

    // The traps that ran as root.
    std::vector<std::string> FiredAsRoot() const {
        std::vector<std::string> fired;
        for (const auto& entry : fs::directory_iterator(notes)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 2 && name.compare(name.size() - 2, 2, "-0") == 0) fired.push_back(name);
        }
        return fired;
    }
};

// What a traced run for the person on their product does with root's
// rights in their home by design: the test's start of its program (as
// pkexec's), its recording script's reading of itself, its record and its
// working folder; before the run gives its rights up, the one decision of
// whose product it is and where its lock lies (the product's folder and the
// wizard's default one, "~/Documents/Product", resolved and looked at as
// the kernel finds them, links followed), and the size of its definition
// through the descriptor it opened with the person's rights (the kernel
// checked the person's at the open; fstat checks nothing).
void PassTheStartOfThePersonsProduct(ytest::TracedRun* traced, const Bundle& product, const std::string& home) {
    const std::string program = product.Path() + "/Contents/MacOS/";
    for (const char* call : {"execve", "openat"}) traced->Pass(call, program + "setup.bin");
    traced->Pass("execve", program + "setup-real.bin");
    traced->Pass("openat", product.Folder() + "/starts.log");
    traced->Pass("newfstatat", product.Folder() + "/start");
    for (const std::string& way : {product.Folder(), home + "/Documents"}) traced->Pass("readlink", way);
    for (const std::string& folder : {product.Folder(), home + "/Documents/Product"})
        traced->Pass("newfstatat", folder);
    traced->PassOnTheirDescriptor("newfstatat", product.Path() + "/Contents/Resources/setup.dat");
}

// Every mode on the administrator's product and on the person's, with the
// session given (the form's), in a person's home (on a mount of its own)
// full of traps: nothing there, planted or not, is opened or started with
// root's rights by any process of the run, and no code of the person's
// runs as root. The person's product's run is the person before its
// windows start, so it may read their files as them; only its own start
// (pkexec's, as root) opens its program there. Traced, no call of any of
// them acts in the home with root's rights (a look, a change, a listing),
// but what its start needs (PassTheStartOfThePersonsProduct).
void NoTrapOpensAsRoot(const Persons& persons, const std::vector<std::string>& session) {
    HomeTraps traps(persons.person, ytest::TempDir() + "/notes");
    Bundle administrators("product", "Setup.app"), personsOwn("homes/person/Product", "Setup.app");
    for (Bundle* bundle : {&administrators, &personsOwn}) ASSERT_TRUE(bundle->SeeAccounts(persons.accounts));
    // The wizard's window opens on its components, whose first page asks;
    // the person's wizard installs into their home.
    administrators.Define("<files name=\"Core\" destination=\"{programfiles}/Product\"/>");
    personsOwn.Define("<directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/>"
                      "<files name=\"Core\" destination=\"{main}\"/>");
    std::vector<std::string> form = session;
    std::vector<std::string> environment = persons.For();
    // The script of every row: the first window shown, the pointer on it,
    // then a step that fails, which ends the run.
    const std::string steps = ytest::TempDir() + "/script";
    ytest::WriteFile(steps, "wait-shown YSetupWindow messagebox\nclick 20 20\nexpect-text nowhere \"no such text\"\n");
    form.push_back("YLIB_WS_SCRIPT=" + steps);
    persons.Own();
    // A run for the person started as root without "root" (as `pkexec
    // setup.bin` would, or a root shell keeping their environment) has the
    // person's session in its environment, and its relaunch no session.
    std::vector<std::string> unrelaunched = environment;
    unrelaunched.push_back("HOME=" + persons.person);
    for (const std::string& entry : form) unrelaunched.push_back(entry);
    // How each run ends, having got as far as its windows: the script ends
    // the relaunched run on its first window; the person's product's run, the
    // person by then, makes its look with the person's module, which is no
    // style; the administrator's run started without "root" takes no display
    // and no script from its environment.
    const std::string script = "script line 3: expect-text", look = "The library does not support",
                      noWindows = "Setup cannot show its windows: it was started with administrator rights for a "
                                  "person without the session that its own relaunch hands on",
                      damaged = "is damaged";
    // Started for the person without "root", a run takes no YLIB_ROOT: it
    // works below the machine's "/".
    const ytest::OwnMachine machine(ytest::TempDir() + "/machine");
    const struct {
        const char* name;
        Bundle* bundle;
        std::vector<std::string> mode;
        bool installed;
        bool relaunched;  // else started for the person without "root"
        const std::string& ends;
    } cases[] = {
        {"the administrator's product's wizard", &administrators, {}, false, true, script},
        {"the administrator's product's update", &administrators, {"update"}, true, true, script},
        {"the administrator's product's uninstaller", &administrators, {"uninstall"}, true, true, script},
        {"the person's product's wizard", &personsOwn, {}, false, true, look},
        {"the person's product's update", &personsOwn, {"update"}, true, true, look},
        {"the person's product's uninstaller", &personsOwn, {"uninstall"}, true, true, look},
        {"the administrator's product's wizard, without root", &administrators, {}, false, false, noWindows},
        {"the administrator's product's update, without root", &administrators, {"update"}, true, false, damaged},
        {"the administrator's product's uninstaller, without root", &administrators, {"uninstall"}, true, false,
         damaged},
        {"the person's product's wizard, without root", &personsOwn, {}, false, false, look},
        {"the person's product's update, without root", &personsOwn, {"update"}, true, false, look},
        {"the person's product's uninstaller, without root", &personsOwn, {"uninstall"}, true, false, look},
    };
    // Let through: the person's product's program and the records of its
    // start as root (pkexec's), seen directly or through the own machine of
    // the runs started without "root"; nothing else in the home.
    for (const std::string& seen : {std::string(), machine.Folder()})
        for (const std::string& path :
             {personsOwn.Path() + "/Contents/MacOS/setup.bin", personsOwn.Path() + "/Contents/MacOS/setup-real.bin",
              personsOwn.Folder() + "/starts.log", personsOwn.Folder() + "/answers.txt"})
            traps.watched.passed.push_back(seen + path);
    ytest::OpenWatch watch;
    const std::string refused = watch.Start(traps.watched);
    if (!refused.empty()) GTEST_SKIP() << refused;
    if (!ytest::TracedRun::Refused().empty()) GTEST_SKIP() << ytest::TracedRun::Refused();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Installed(*c.bundle, c.installed, c.bundle == &personsOwn ? 65534 : 0));
        c.bundle->SeeMachine(c.relaunched ? nullptr : &machine);
        watch.Clear();
        ytest::TracedRun traced({persons.person});
        if (c.bundle == &personsOwn) PassTheStartOfThePersonsProduct(&traced, personsOwn, persons.person);
        c.bundle->TraceWith(&traced);
        // Started without "root", the administrator's run relaunches itself
        // directly, given no session; the person's, the person by then, goes
        // on with its own rights, asking for none.
        const Outcome outcome =
            c.relaunched
                ? c.bundle->Run(ytest::RelaunchedFor(persons.person, form, c.mode), "direct", "", environment, 0, true)
                : c.bundle->Run(c.mode, "direct", "", unrelaunched, 0, true);
        c.bundle->TraceWith(nullptr);
        EXPECT_NE(std::string::npos, outcome.output.find(c.ends)) << outcome.output;
        EXPECT_EQ(std::vector<std::string>{}, watch.Noted()) << outcome.output;
        EXPECT_EQ(std::vector<std::string>{}, traced.Noted()) << outcome.output;
        EXPECT_EQ(std::vector<std::string>{}, traps.FiredAsRoot()) << outcome.output;
    }
}

// A run for a person started as root without "root", its environment the
// person's (their HOME, display, script and what steers libraries and
// programs), and its direct relaunch, given no session: it works in the
// home the person's account names, and the person's older product's
// uninstaller, which they may change, starts as them with what their
// account gives, nothing of the run's environment.
TEST(YSetupRunPersonTest, ARunStartedForAPersonWithoutRootTakesNothingOfTheirsFromItsEnvironment) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const Persons persons;
    const std::string notes = ytest::TempDir() + "/notes", program = persons.person + "/Old/uninstall.sh";
    fs::create_directories(notes);
    ASSERT_EQ(0, chmod(notes.c_str(), 01777));
    ytest::WriteFile(program, "#!/bin/sh\n{ id -u; env | LC_ALL=C sort; } > '" + notes + "/environment.part'\nmv '" +
                                  notes + "/environment.part' '" + notes + "/environment'\n");
    ASSERT_EQ(0, chmod(program.c_str(), 0755));
    Bundle bundle("product", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    // Such a run installs below the machine's "/" and locks in its /run.
    const ytest::OwnMachine machine(ytest::TempDir() + "/machine");
    bundle.SeeMachine(&machine);
    bundle.Define("<uninstall Execute=\"" + program + "\">Old Product</uninstall>");
    persons.Own();
    std::vector<std::string> environment = persons.For();
    const std::vector<std::string> theirs = {
        "HOME=" + persons.person, "DISPLAY=:97", "XAUTHORITY=" + persons.person + "/.Xauthority",
        "YLIB_WS_SCRIPT=" + persons.person + "/script", "XCOMPOSEFILE=" + persons.person + "/.XCompose",
        "XENVIRONMENT=" + persons.person + "/.Xdefaults", "XCURSOR_PATH=" + persons.person + "/.icons",
        "XLOCALEDIR=" + persons.person + "/locale", "XDG_CONFIG_HOME=" + persons.person + "/.config",
        "PYTHONPATH=" + persons.person + "/lib", "TMPDIR=" + persons.person + "/tmp", "BASH_ENV=" + persons.person +
        "/.bashrc", "LC_MESSAGES=" + persons.person + "/messages"};
    environment.insert(environment.end(), theirs.begin(), theirs.end());
    const Outcome outcome = bundle.Run({}, "direct", "yes\n", environment, 0, true);
    ASSERT_TRUE(fs::exists(notes + "/environment")) << outcome.output;
    const std::string seen = ytest::ReadFile(notes + "/environment");
    EXPECT_EQ(0u, seen.rfind("65534\n", 0)) << seen;
    // Their home as their account names it, and nowhere else.
    EXPECT_NE(std::string::npos, seen.find("\nHOME=" + persons.person + "\n")) << seen;
    for (const std::string& entry : theirs) {
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "HOME") {
            EXPECT_EQ(std::string::npos, ("\n" + seen).find("\n" + name + "=")) << name;
        }
    }
    EXPECT_EQ(seen.find("\nHOME=" + persons.person + "\n") + 6, seen.find(persons.person)) << seen;
    EXPECT_EQ(seen.find("\nHOME=" + persons.person + "\n") + 6, seen.rfind(persons.person)) << seen;
}

TEST(YSetupRunPersonTest, NoRunOpensAnythingOfAPersonsHomeWithTheAdministratorsRightsHeadless) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const Persons persons;
    const ytest::OwnMount home(persons.person);
    if (!home.Refused().empty()) GTEST_SKIP() << home.Refused();
    NoTrapOpensAsRoot(persons, {"YLIB_WS=headless"});
}

TEST(YSetupRunPersonTest, NoRunOpensAnythingOfAPersonsHomeWithTheAdministratorsRightsUnderX11) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const Persons persons;
    const ytest::OwnMount home(persons.person);
    if (!home.Refused().empty()) GTEST_SKIP() << home.Refused();
    const std::vector<std::string> session = ytest::PersonsDisplay(persons.person);
    if (session.empty()) GTEST_SKIP() << "no X display (the x11 label's run has one)";
    NoTrapOpensAsRoot(persons, session);
}

#ifdef YTEST_OWN_DISPLAY
// The display the administrator's runs for a person show on, as any client
// of it may set it: its resources (RESOURCE_MANAGER, and the screen's
// SCREEN_RESOURCES) name as cursor theme a folder in the person's home
// ("../../.." climbs from the cursor library's folders to "/") whose cursor
// files are FIFOs and links to root's private file, with the size and other
// settings of the X libraries beside. The wizard, the update and the
// uninstaller show their windows, take the pointer and end as their script
// says: no FIFO holds them, and nothing of the home (watched whole) is
// opened with root's rights.
TEST(YSetupRunPersonTest, NoRunWithTheAdministratorsRightsOpensWhatTheDisplaysResourcesName) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const Persons persons;
    const ytest::OwnMount home(persons.person);
    if (!home.Refused().empty()) GTEST_SKIP() << home.Refused();
    ytest::OwnDisplay display;
    const std::string started = display.Start();
    if (!started.empty()) GTEST_SKIP() << started;
    const std::string secret = RootsPrivateFile(), theme = persons.person + "/.cursors/trap";
    fs::create_directories(theme + "/cursors");
    ASSERT_EQ(0, symlink(secret.c_str(), (theme + "/index.theme").c_str()));
    const char* const shapes[] = {"left_ptr", "xterm", "crosshair", "watch", "hand2", "X_cursor",
                                  "sb_h_double_arrow", "sb_v_double_arrow", "default", "text", "pointer", "wait"};
    for (size_t i = 0; i < std::size(shapes); ++i) {
        const std::string cursor = theme + "/cursors/" + shapes[i];
        ASSERT_EQ(0, i % 2 == 0 ? mkfifo(cursor.c_str(), 0644) : symlink(secret.c_str(), cursor.c_str())) << cursor;
    }
    const std::string resources = "Xcursor.theme: ../../.." + theme + "\nXcursor.theme_core: true\nXcursor.size: 48\n"
                                  "Xft.dpi: 96\nXft.antialias: 1\n*inputMethod: trap\n";
    for (const char* property : {"RESOURCE_MANAGER", "SCREEN_RESOURCES"})
        ASSERT_EQ("", display.SetRootText(property, resources));
    Bundle administrators("product", "Setup.app");
    ASSERT_TRUE(administrators.SeeAccounts(persons.accounts));
    administrators.Define("<files name=\"Core\" destination=\"{programfiles}/Product\"/>");
    persons.Own();
    // The first window shown (the wizard's components page, or a box), the
    // pointer on a control of it, then a step that fails, which ends the run.
    const std::string steps = ytest::TempDir() + "/script", ends = "expect-text nowhere \"no such text\": no control";
    ytest::WriteFile(steps, "wait-shown YSetupWindow_components messagebox\nif-shown messagebox goto box\n"
                            "click YSetupWindow_components_CheckBox0\nexpect-text nowhere \"no such text\"\n"
                            "label box\nclick messagebox_Info\nexpect-text nowhere \"no such text\"\n");
    const std::vector<std::string> session = {"YLIB_WS=x11", "DISPLAY=" + display.Name(), "YLIB_WS_SCRIPT=" + steps};
    ytest::WatchedPlaces watched;
    watched.wholes = {persons.person};
    watched.paths = {secret};
    ytest::OpenWatch watch;
    const std::string refused = watch.Start(watched);
    if (!refused.empty()) GTEST_SKIP() << refused;
    if (!ytest::TracedRun::Refused().empty()) GTEST_SKIP() << ytest::TracedRun::Refused();
    const struct {
        const char* name;
        std::vector<std::string> mode;
        bool installed;
    } cases[] = {
        {"the wizard", {}, false},
        {"the update", {"update"}, true},
        {"the uninstaller", {"uninstall"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Installed(administrators, c.installed, 0));
        watch.Clear();
        ytest::TracedRun traced({persons.person});
        administrators.TraceWith(&traced);
        const Outcome outcome = administrators.Run(ytest::RelaunchedFor(persons.person, session, c.mode), "direct", "",
                                                   persons.For(), 0, true);
        administrators.TraceWith(nullptr);
        EXPECT_NE(std::string::npos, outcome.output.find(ends)) << outcome.output;
        EXPECT_EQ(std::vector<std::string>{}, watch.Noted()) << outcome.output;
        EXPECT_EQ(std::vector<std::string>{}, traced.Noted()) << outcome.output;
    }
}
#endif

}  // namespace

// A run with administrator rights for the person, on the person's product
// (the wizard whose folder is in their home, by default or as the
// alternative its folders page takes where the default cannot be made; the
// installed copy, also one whose run was cut short, its journal left and
// its state gone; the update package whose product is there), gives those
// rights up before its windows start, and before it replays a journal: as
// the window system starts and makes its look, every thread of setup.bin
// has the person's real, effective and saved user and group. The same
// roads on the administrator's product keep them. Each look is the one the
// process may read then: the person's after the giving up, else the shared
// one of the administrator's.
TEST(YSetupRunPersonTest, ARunOnAPersonsProductIsThePersonBeforeItsWindowsStart) {
    if (geteuid() != 0) GTEST_SKIP() << "the run gives up administrator rights";
    const Persons persons;
    // The person's repository, and the shared one, the administrator's,
    // which a run with the administrator's rights reads alone.
    const std::string personsLook = persons.person + "/look.so", personsRepository = RepositoryBelow(persons.person);
    const std::string administratorsLook = ytest::RootDir() + "/look.so";
    ASSERT_NE("", personsRepository);
    PlantNotingLook(personsRepository, personsLook, "Look");
    PlantNotingLook(ToText(YFile::GetStyleRepositoryFolder(false)), administratorsLook, "SharedLook");
    const std::string personsProduct = "{userdocuments}/Product", administratorsProduct = "{programfiles}/Product";
    Bundle personsWizard("wizard", "Setup.app"), administratorsWizard("wizard-admin", "Setup.app");
    Bundle personsCopy("homes/person/Documents/Product", "setup.app");
    Bundle administratorsCopy("root/Applications/Product", "setup.app");
    Bundle personsUpdate("update", "Setup.app"), administratorsUpdate("update-admin", "Setup.app");
    Bundle personsAlternative("alternative", "Setup.app"), personsCut("homes/person/Cut", "setup.app");
    personsWizard.Define("<directory id=\"main\" name=\"M\" default=\"" + personsProduct + "\"/>");
    personsAlternative.Define("<directory id=\"main\" name=\"M\" default=\"{programfiles}/Nowhere/Product\">"
                              "<defaultmac>" + personsProduct + "</defaultmac></directory>");
    // A folder the killed run removed, which its undo makes again.
    ytest::WriteFile(personsCut.Folder() + "/.ysetup-journal", "e\t" + personsCut.Folder() + "/remade\t\n");
    administratorsWizard.Define("<directory id=\"main\" name=\"M\" default=\"" + administratorsProduct + "\"/>");
    for (Bundle* copy : {&personsCopy, &administratorsCopy}) {
        copy->Define("");
        copy->Install();
    }
    personsUpdate.Define("<updateinformation name=\"Fix\" time=\"2026-06-01 00:00:00.0\"/><directory defaultmac=\"" +
                         personsProduct + "\"/>");
    administratorsUpdate.Define("<updateinformation name=\"Fix\" time=\"2026-06-01 00:00:00.0\"/>"
                                "<directory defaultmac=\"" + administratorsProduct + "\"/>");
    for (Bundle* bundle : {&personsWizard, &administratorsWizard, &personsCopy, &administratorsCopy, &personsUpdate,
                           &administratorsUpdate, &personsAlternative, &personsCut})
        ASSERT_TRUE(bundle->SeeAccounts(persons.accounts));
    persons.Own();
    const std::string person = "Uid:\t65534\t65534\t65534\t65534\nGid:\t65534\t65534\t65534\t65534\n";
    const std::string administrator = "Uid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\n";
    const struct {
        const char* name;
        const Bundle& bundle;
        std::vector<std::string> own;
        bool persons;
    } cases[] = {
        {"the person's wizard", personsWizard, {}, true},
        {"the person's installed copy", personsCopy, {"uninstall"}, true},
        {"the person's update package", personsUpdate, {}, true},
        {"the person's wizard, by its alternative", personsAlternative, {}, true},
        {"the person's installed copy cut short", personsCut, {}, true},
        {"the administrator's wizard", administratorsWizard, {}, false},
        {"the administrator's installed copy", administratorsCopy, {"uninstall"}, false},
        {"the administrator's update package", administratorsUpdate, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& look : {personsLook, administratorsLook}) fs::remove(look + ".threads");
        const Outcome outcome = c.bundle.Run(ytest::RelaunchedFor(persons.person, {}, c.own), "direct", "no\n",
                                             persons.For());
        const auto noted = [](const std::string& look) {
            return fs::exists(look + ".threads") ? ytest::ReadFile(look + ".threads") : std::string("(not loaded)");
        };
        EXPECT_EQ(c.persons ? person : "(not loaded)", noted(personsLook)) << outcome.output;
        EXPECT_EQ(c.persons ? "(not loaded)" : administrator, noted(administratorsLook)) << outcome.output;
    }
    EXPECT_EQ("0755 65534", ytest::ModeAndOwner(personsCut.Folder() + "/remade"));
}

// The run's note of what of the person's it kept under its work names
// names each of paths on a line of its own, and each still holds what was
// written to it ("mine: " and its path).
void ExpectNamedAndKept(const Outcome& outcome, const std::vector<std::string>& paths) {
    const size_t list = outcome.output.find(
        "Information: What is yours under the names the installer gives its work was left where it was:\n");
    ASSERT_NE(std::string::npos, list) << outcome.output;
    for (const std::string& path : paths) {
        EXPECT_NE(std::string::npos, outcome.output.find("\n" + path + "\n", list)) << outcome.output;
        EXPECT_EQ("mine: " + path, ytest::ReadFile(path));
    }
}

// The person's entries under the names the installation gives its work and
// its journal, beside the product's folder and inside it, stay as they were,
// and the installation names each once it is done.
TEST(YSetupRunTest, ThePersonsEntriesUnderTheRunsWorkNamesAreNamedByTheInstallation) {
    SystemRun();
    const std::string main = ytest::TempDir() + "/apps/Product";
    const std::vector<std::string> mine = {main + ".ysetup-new",       main + ".ysetup-journal-3",
                                           main + "/.ysetup-journal",  main + "/.ysetup-journal-2",
                                           main + "/Files.ysetup-new", main + "/notes.txt.ysetup-new-2"};
    for (const std::string& path : mine) ytest::WriteFile(path, "mine: " + path);
    Bundle bundle("installer", "Setup.app");
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"" + main + "\"/>");
    const Outcome outcome = bundle.Run({"root"}, "direct");
    ASSERT_EQ(0, outcome.status) << outcome.output;
    EXPECT_TRUE(fs::exists(main + "/setup.state")) << outcome.output;
    ExpectNamedAndKept(outcome, mine);
}

// The person's entries under the work names of the folders the
// installation writes into below the product's folder, and beside the
// folders above it that it made: the installation leaves them as they were
// and names each once it is done.
TEST(YSetupRunTest, ThePersonsEntriesInTheProductsSubfoldersAndBesideTheFoldersItMadeAreNamed) {
    SystemRun();
    const std::string apps = ytest::TempDir() + "/apps";
    const struct {
        const char* name;
        std::string main;
        std::vector<std::string> mine;
    } cases[] = {
        {"in a folder it writes into", apps + "/Product",
         {apps + "/Product/Files/a.txt.ysetup-new", apps + "/Product/Files/b.txt.ysetup-old-2",
          apps + "/Product/Files/.ysetup-journal"}},
        {"beside a folder it made above the product's", apps + "/Made/Product",
         {apps + "/Made.ysetup-new", apps + "/Made.ysetup-journal-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& path : c.mine) ytest::WriteFile(path, "mine: " + path);
        Bundle bundle(std::string("installer-") + std::to_string(&c - cases), "Setup.app");
        // One setup type that passes the components page over: the wizard asks nothing.
        bundle.Define("<configuration id=\"c\" name=\"C\" setup=\"0\"/><directory id=\"main\" name=\"M\" default=\"" +
                      c.main + "\"/><files name=\"A\" required=\"1\" destination=\"{main}/Files\"><file name=\"a.txt\" op=\"create\" "
                      "src=\"licence.txt\"/></files>");
        const Outcome outcome = bundle.Run({"root"}, "direct");
        ASSERT_EQ(0, outcome.status) << outcome.output;
        EXPECT_EQ("Licence terms", ytest::ReadFile(c.main + "/Files/a.txt"));
        ExpectNamedAndKept(outcome, c.mine);
    }
}

// The person's entries whose names are not plain text, under the work
// names of the installation: each is named as no other name reads, as the
// uninstallation names them, and stays as it was.
TEST(YSetupRunTest, ThePersonsNamesThatAreNotPlainTextAreShownApartByTheInstallation) {
    SystemRun();
    const std::string main = ytest::TempDir() + "/apps/Product";
    for (const ytest::ShownName& n : ytest::NamesShown()) ytest::WriteFile(main + "/" + n.name + ".ysetup-old", "mine");
    Bundle bundle("installer", "Setup.app");
    bundle.Define("<directory id=\"main\" name=\"M\" default=\"" + main + "\"/>");
    const Outcome outcome = bundle.Run({"root"}, "direct");
    ASSERT_EQ(0, outcome.status) << outcome.output;
    const size_t list = outcome.output.find(
        "Information: What is yours under the names the installer gives its work was left where it was:\n");
    ASSERT_NE(std::string::npos, list) << outcome.output;
    for (const ytest::ShownName& n : ytest::NamesShown()) {
        SCOPED_TRACE(n.shown);
        EXPECT_NE(std::string::npos, outcome.output.find("\n" + main + "/" + n.shown + ".ysetup-old\n", list))
            << outcome.output;
        EXPECT_EQ("mine", ytest::ReadFile(main + "/" + n.name + ".ysetup-old"));
    }
}

// A killed run's end, by the installer before its wizard or by the
// installed copy at its start, leaves the person's entries under the run's
// work names where it acted (in the product's folders, beside the product's
// folder) and names them.
TEST(YSetupRunTest, TheEndOfAKilledRunNamesThePersonsEntriesUnderTheRunsWorkNames) {
    SystemRun();
    Bundle installer("finishing-named", "Setup.app");
    const std::string finished = KilledUninstallation(installer, "Named");
    Bundle copy("killed-named/Product", "setup.app");
    KilledInstallation(copy);
    const std::string undone = copy.Folder();
    const struct {
        const char* name;
        const Bundle& bundle;
        std::vector<std::string> arguments;
        const char* elevation;
        std::string gone;
        std::vector<std::string> mine;
    } roads[] = {
        {"the installer finishes an uninstallation", installer, {}, "refuse", finished + "/setup.state",
         {finished + ".ysetup-journal-2", finished + ".ysetup-new", finished + "/Files/b.txt.ysetup-new"}},
        {"the installed copy undoes an installation", copy, {"root"}, "direct", undone,
         {undone + ".ysetup-journal", undone + ".ysetup-new-2"}},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        for (const std::string& path : road.mine) ytest::WriteFile(path, "mine: " + path);
        const Outcome outcome = road.bundle.Run(road.arguments, road.elevation);
        EXPECT_FALSE(fs::exists(road.gone)) << outcome.output;
        ExpectNamedAndKept(outcome, road.mine);
    }
}

// The administrator's run for the person, which works in their home with
// their rights alone, names their entries under the run's work names in the
// folders it writes into and beside their product's folder; each stays
// theirs, private as it was.
TEST(YSetupRunPersonTest, TheRunForThePersonNamesTheirEntriesUnderTheRunsWorkNames) {
    if (geteuid() != 0) GTEST_SKIP() << "the run works for a real second user";
    const Persons persons;
    const std::string main = persons.person + "/Documents/Product";
    const std::vector<std::string> mine = {main + ".ysetup-journal-2", main + "/.ysetup-journal-3",
                                           main + "/Files/a.txt.ysetup-new"};
    for (const std::string& path : mine) {
        ytest::WriteFile(path, "mine: " + path);
        ASSERT_EQ(0, chmod(path.c_str(), 0600));
    }
    persons.Own();
    Bundle bundle("installer", "Setup.app");
    ASSERT_TRUE(bundle.SeeAccounts(persons.accounts));
    bundle.Define("<configuration id=\"c\" name=\"C\" setup=\"0\"/><directory id=\"main\" name=\"M\" "
                  "default=\"{userdocuments}/Product\"/><files name=\"A\" required=\"1\" destination=\"{main}/Files\">"
                  "<file name=\"a.txt\" op=\"create\" src=\"licence.txt\"/></files>");
    const Outcome outcome = bundle.Run(ytest::RelaunchedFor(persons.person), "direct", "", persons.For());
    ASSERT_EQ(0, outcome.status) << outcome.output;
    EXPECT_EQ("0644 65534", ytest::ModeAndOwner(main + "/Files/a.txt"));
    ExpectNamedAndKept(outcome, mine);
    for (const std::string& path : mine) EXPECT_EQ("0600 65534", ytest::ModeAndOwner(path));
}
