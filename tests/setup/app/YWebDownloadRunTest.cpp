// The web downloader mode of setup.bin, run as a child process from a copy of
// the sample's SampleWeb.app whose definition lists loopback mirrors of the
// test; they serve the sample's complete installer definition. Boxes are
// console lines and the answers come on standard input. The protocol's own
// roads run as a person with a definition that names no key; the signed
// download runs with the administrator's rights.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedDownload.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/support/YMakerKey.h"
#include "tests/support/YMirrorServer.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YTestSupport.h"
#include "tools/YSampleProduct.h"
#include "tools/YUpdateSigning.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ytest::MirrorServer;

const std::string kFileName = "downloads/SampleProduct.dat";
const std::string kRunQuestion =
    "Question: The file has successfuly been downloaded. Do you want to run the installer now?\n";
const std::string kLost = "Error: Connection has been lost. Please check your internet connection or try later.\n";
// Attempts follow each other at once; the deadlines stay.
const std::string kNoPause = "YLIB_TEST_WEB_TIMES=0,30000,300000";
// A request of a range is given up after 300 ms, a range after a second;
// the mirror search keeps the downloader's own 30 s.
const std::string kShortRange = "YLIB_TEST_WEB_TIMES=0,300,1000";
// Longer than a request of kShortRange may take.
constexpr int kLateSearchMs = 600;

const std::string& Product() {
    static const std::string bytes =
        ytest::ReadFile(std::string(YSAMPLE_BUILD_DIR) + "/server/mirror/" + kFileName);
    return bytes;
}

// The build's signed statement of the sample's installer.
const std::string& SignedStatement() {
    static const std::string bytes =
        ytest::ReadFile(std::string(YSAMPLE_BUILD_DIR) + "/server/mirror/" + kFileName + ".signed");
    return bytes;
}

// The public key of the sample's maker, as the build names it.
std::string MakerKey() {
    std::string text = ytest::ReadFile(std::string(YSAMPLE_BUILD_DIR) + "/keys/update.public");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A mirror of the sample's installer, with its maker's signed statement.
struct Mirror : MirrorServer {
    Mirror() {
        AddFile(kFileName, Product());
        AddFile(kFileName + ".signed", SignedStatement());
    }
    // The request targets after the information request, as "start+size"
    // with "#" for a hash request and "!" for a block data request.
    std::vector<std::string> Ranges() {
        std::vector<std::string> out;
        for (const ytest::LoopbackRequest& r : Requests()) {
            if (!r.HasField("start")) continue;
            std::string range = r.Field("start") + "+" + r.Field("size");
            if (r.HasField("cmd")) range += "#";
            if (r.HasField("xxx")) range += "!";
            out.push_back(range);
        }
        return out;
    }
};

// The chunk requests of a download from the byte given to the end.
std::vector<std::string> Chunks(size_t from) {
    std::vector<std::string> out;
    for (size_t at = from; at < Product().size(); at += 65536)
        out.push_back(std::to_string(at) + "+" + std::to_string(std::min<size_t>(65536, Product().size() - at)));
    return out;
}

// SampleWeb.app in the folder "web" of the test, its mirrors given, naming
// the maker's key given (none: empty), and the sample's release unless
// told not to. It runs as a person unless it is the administrator's.
class WebBundle {
public:
    explicit WebBundle(const std::vector<std::string>& mirrors, const std::string& key = std::string(),
                       bool administrator = false, bool release = true)
        : folder_(ytest::TempDir() + "/web"),
          program_(folder_ + "/SampleWeb.app/Contents/MacOS/setup.bin"),
          administrator_(administrator) {
        fs::remove_all(folder_);
        const std::string macos = folder_ + "/SampleWeb.app/Contents/MacOS";
        fs::create_directories(macos);
        // A copy, never a link to the build's own file.
        fs::copy_file(YSETUP_BIN, macos + "/setup.bin");
        std::string xml = ytest::ReadFile(std::string(YSAMPLE_DEFINITION_DIR) + "/web.xml");
        std::string list;
        for (const std::string& m : mirrors) list += "<mirror>" + m + "</mirror>";
        xml = std::regex_replace(xml, std::regex("(<mirror>[^<]*</mirror>\\s*)+"), list);
        const std::string named = " updatekey=\"${updatekey}\"";
        const size_t at = xml.find(named);
        if (at != std::string::npos) xml.replace(at, named.size(), key.empty() ? "" : " updatekey=\"" + key + "\"");
        if (!release) xml = std::regex_replace(xml, std::regex(" time=\"[^\"]*\""), "");
        ytest::BuildDefinition(folder_ + "/SampleWeb.app/Contents/Resources/setup.dat", xml);
    }

    // Another bundle's program, started the same way; its console files go
    // to the folder given.
    struct Other {
        std::string program;
        std::string folder;
    };
    WebBundle(const Other& other, bool administrator)
        : folder_(other.folder), program_(other.program), administrator_(administrator) {
        fs::create_directories(folder_);
    }

    ~WebBundle() {
        // A test that stopped half-way leaves no program behind.
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    WebBundle(const WebBundle&) = delete;
    WebBundle& operator=(const WebBundle&) = delete;

    std::string Target() const { return folder_ + "/SampleProduct.dat"; }

    // Starts the program: its console goes to a file, the answers come on
    // its standard input (an exhausted input answers Yes), and the extra
    // environment entries are added to the test's.
    void Start(const std::string& answers, const std::vector<std::string>& extra = {}) {
        ytest::WriteFile(folder_ + "/answers.txt", answers);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            // The scripts' wait limit stays, the test's for a slow machine.
            if ((entry.rfind("YLIB_WS", 0) != 0 || entry.rfind("YLIB_WS_SCRIPT_WAIT=", 0) == 0) &&
                entry.rfind("YLIB_ELEVATION=", 0) != 0 && entry.rfind("YLIB_TEST_", 0) != 0)
                environment.push_back(entry);
        }
        environment.push_back("YLIB_WS=headless");
        environment.push_back("YLIB_ELEVATION=direct");
        if (!administrator_) environment.push_back("YLIB_TEST_PERSON=1");
        // The system's /run below the root holds the lock of the installer's
        // folder.
        fs::create_directories(ytest::RootDir() + "/run");
        environment.insert(environment.end(), extra.begin(), extra.end());
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::string program = program_;
        std::string root = "root";  // the relaunched run itself
        char* argv[] = {&program[0], &root[0], nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (folder_ + "/answers.txt").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/err.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&child_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) child_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    // Ctrl+C: the Cancel button of the console's progress.
    void Interrupt() const {
        if (child_ > 0) kill(child_, SIGINT);
    }

    // Waits for the program to end and gives its console.
    std::string Finish() {
        if (child_ <= 0) return "spawn failed";
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return ytest::ReadFile(folder_ + "/out.txt");
    }

    // The exit status of the last run (-1: killed) and what it wrote to its
    // standard error.
    int Status() const { return status_; }
    std::string Errors() const { return ytest::ReadFile(folder_ + "/err.txt"); }

    std::string Run(const std::string& answers, const std::vector<std::string>& extra = {}) {
        Start(answers, extra);
        return Finish();
    }

private:
    std::string folder_;
    std::string program_;
    bool administrator_;
    pid_t child_ = -1;
    int status_ = -1;
};

bool Has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

// Starts a run whose mirror search the mirror answers only after lateMs, as
// a crowded machine may: the search must not fail by the test's deadlines.
void StartWithLateSearch(WebBundle& bundle, Mirror& mirror, int lateMs, const std::string& answers,
                         const std::vector<std::string>& extra) {
    mirror.HoldAt(0);
    bundle.Start(answers, extra);
    EXPECT_TRUE(mirror.WaitForRequests(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
    mirror.Release();
}

TEST(YWebDownloadRunTest, AFreshDownloadFromTheFasterMirrorIsVerified) {
    Mirror slow, fast;
    // Asked first, it cannot know how long the other will take: its delay
    // is more than a crowded machine takes for a loopback answer.
    slow.SetDelay(3000);
    WebBundle bundle({slow.Url("/mirror"), fast.Address()});
    const std::string output = bundle.Run("yes\nno\n");

    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    EXPECT_EQ(slow.RequestCount(), 1);
    EXPECT_EQ(fast.Ranges(), Chunks(0));
    EXPECT_EQ(fast.Requests()[0].target, "/?filename=downloads%2FSampleProduct.dat");
    EXPECT_TRUE(Has(output, "Already downloaded: <cred>0B</cred> (0B)")) << output;
    EXPECT_TRUE(Has(output, "Progress: Verifying...\n" + kRunQuestion + "Answer: No\n")) << output;
}

TEST(YWebDownloadRunTest, YesToTheRunQuestionOpensTheWizardOfTheDownloadedDefinition) {
    // Played into the windows: the confirmation, the run question, then
    // Exit in the wizard, whose question comes from the downloaded
    // definition, and Exit on its abort page.
    Mirror mirror;
    WebBundle bundle({mirror.Url("/")});
    ytest::WriteFile(bundle.Target(), Product());
    const std::string script = ytest::TempDir() + "/web.ysc";
    ytest::WriteFile(script,
                     "wait-window messagebox\n"
                     "click messagebox_Button1\n"
                     "wait 200\n"
                     "wait-window messagebox\n"
                     "expect-text messagebox_Info \"The file has successfuly been downloaded. Do you want to run "
                     "the installer now?\"\n"
                     "click messagebox_Button1\n"
                     "wait-window YSetupWindow\n"
                     "click YSetupWindow_Buttons_Exit\n"
                     "wait 200\n"
                     "wait-window messagebox\n"
                     "expect-text messagebox_Info \"Do you really want to leave the installation of Sample "
                     "Product?\"\n"
                     "click messagebox_Button1\n"
                     "wait 200\n"
                     "click YSetupWindow_Buttons_Exit\n");
    bundle.Run("", {"YLIB_WS_SCRIPT=" + script});
    EXPECT_EQ(bundle.Errors(), "");
    // The wizard was left through Exit: nothing installed.
    EXPECT_EQ(bundle.Status(), 4);
    EXPECT_EQ(mirror.RequestCount(), 1);
}

TEST(YWebDownloadRunTest, MirrorsThatCannotServeAreSkipped) {
    Mirror zero, failing, nameless, good;
    zero.SetInfo("0", kFileName, "");
    failing.ScheduleFaults({MirrorServer::k500});
    nameless.SetInfo(std::to_string(Product().size()), "", "");
    ytest::HttpServer noXml;
    noXml.AddReply("HTTP/1.0 200 OK\r\n\r\nthis is no XML <");
    good.SetDelay(100);  // the slowest of all, and still the one chosen
    WebBundle bundle({zero.Url("/"), failing.Url("/"), noXml.Url("/"), nameless.Url("/"), good.Url("/")});
    const std::string output = bundle.Run("yes\nno\n");
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    EXPECT_EQ(zero.RequestCount() + failing.RequestCount() + nameless.RequestCount(), 3);
    EXPECT_TRUE(Has(output, kRunQuestion + "Answer: No\n")) << output;
}

TEST(YWebDownloadRunTest, ASecondRunResumesAtTheRightOffset) {
    Mirror mirror;
    WebBundle bundle({mirror.Url("/")});
    ytest::WriteFile(bundle.Target(), Product().substr(0, 3 * 65536));
    const std::string output = bundle.Run("yes\nno\n");
    EXPECT_TRUE(Has(output, "Already downloaded: <cred>192kB</cred> (196608B)")) << output;
    EXPECT_EQ(mirror.Ranges(), Chunks(3 * 65536));
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
}

TEST(YWebDownloadRunTest, BadChunksAreFetchedAgainAndOnlyGoodOnesWritten) {
    Mirror mirror;
    // The information, three bad checksums, a good chunk, an MD5 alone, a
    // body too long, a body too short, then good chunks.
    mirror.ScheduleFaults({MirrorServer::kNone, MirrorServer::kBadChecksum, MirrorServer::kBadChecksum,
                           MirrorServer::kBadChecksum, MirrorServer::kNone, MirrorServer::kChecksumOnly,
                           MirrorServer::kLongBody, MirrorServer::kShortBody});
    WebBundle bundle({mirror.Url("/")});
    const std::string output = bundle.Run("yes\nno\n");
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    std::vector<std::string> expected = Chunks(0);
    expected.insert(expected.begin(), 3, expected[0]);
    expected.insert(expected.begin() + 4, 3, expected[4]);
    EXPECT_EQ(mirror.Ranges(), expected);
    EXPECT_FALSE(Has(output, "Error:")) << output;
}

TEST(YWebDownloadRunTest, AnOversizedFileKeptEndsSayingWhy) {
    Mirror mirror;
    WebBundle bundle({mirror.Url("/")});
    const std::string local = Product() + "more";
    ytest::WriteFile(bundle.Target(), local);
    const std::string output = bundle.Run("no\nyes\n");
    EXPECT_TRUE(Has(output, "Question: The setup file is already downloaded, but it is probably corrupt. Do you "
                            "want to restart the download?\nAnswer: No\n"))
        << output;
    EXPECT_TRUE(Has(output, "Error: The file \"" + bundle.Target() + "\" holds " + std::to_string(local.size()) +
                                " bytes, but the installer on the mirror has " + std::to_string(Product().size()) +
                                ": it cannot be the installer. Delete the file, or run the setup again and restart "
                                "the download.\n"))
        << output;
    EXPECT_EQ(bundle.Status(), 5);
    EXPECT_FALSE(Has(output, kRunQuestion)) << output;
    EXPECT_EQ(mirror.RequestCount(), 1);
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), local);
}

// The local file has all its bytes but two wrong ones: in the first block and
// in the short last block.
std::string Damaged() {
    std::string local = Product();
    local[10] = char(~local[10]);
    local[local.size() - 1] = char(~local[local.size() - 1]);
    return local;
}

std::vector<std::string> RepairPass(const std::vector<size_t>& fixed) {
    std::vector<std::string> out;
    for (size_t at = 0, block = 0; at < Product().size(); at += 1048576, ++block) {
        const std::string range =
            std::to_string(at) + "+" + std::to_string(std::min<size_t>(1048576, Product().size() - at));
        out.push_back(range + "#");
        if (std::find(fixed.begin(), fixed.end(), block) != fixed.end()) out.push_back(range + "!");
    }
    return out;
}

TEST(YWebDownloadRunTest, TwoBadBlocksAreRepairedAlone) {
    for (bool lower : {false, true}) {
        Mirror mirror;
        mirror.SetLowerCaseHashes(lower);
        WebBundle bundle({mirror.Url("/")});
        ytest::WriteFile(bundle.Target(), Damaged());
        const std::string output = bundle.Run("yes\nyes\nno\n");
        EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
        const size_t last = (Product().size() - 1) / 1048576;
        ASSERT_GT(last, 0u);
        EXPECT_EQ(mirror.Ranges(), RepairPass({0, last})) << lower;
        EXPECT_TRUE(Has(output, "Question: The file has not been downloaded correctly, do you want to fix it be "
                                "cross-checking with the server?\nAnswer: Yes\n"))
            << output;
        EXPECT_TRUE(Has(output, kRunQuestion)) << output;
    }
}

// A mirror's information or block checksum floods or trickles without end:
// the web installer reads no more of it than its bound and waits for it no
// longer than its deadline (the mirror search its own 30 s), and the file
// still comes whole, from the other mirror or from the block's data.
TEST(YWebDownloadRunTest, AMirrorsAnswerThatFloodsOrTricklesIsLeftAtItsBoundOrDeadline) {
    const struct {
        const char* name;
        bool damaged;   // the file lies there whole-sized and damaged: a repair asks for block checksums
        int trickleMs;  // the endless answer trickles a byte every 20 ms (0: it floods)
    } cases[] = {
        {"the first mirror's information floods", false, 0},
        {"the first mirror's information trickles", false, 20},
        {"a block's checksum floods", true, 0},
        {"a block's checksum trickles", true, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mirror endless, good;
        // The repair asks the one mirror: its first checksum is endless.
        Mirror& faulty = c.damaged ? good : endless;
        const MirrorServer::Fault fault = c.trickleMs > 0 ? MirrorServer::kEndlessTrickle : MirrorServer::kEndless;
        faulty.ScheduleFaults({c.damaged ? MirrorServer::kNone : fault, fault});
        WebBundle bundle(c.damaged ? std::vector<std::string>{good.Url("/")}
                                   : std::vector<std::string>{endless.Url("/"), good.Url("/")});
        if (c.damaged) ytest::WriteFile(bundle.Target(), Damaged());
        // A request of a range is given up after 2 s; the search keeps 30 s.
        const std::string output =
            bundle.Run(c.damaged ? "yes\nyes\nno\n" : "yes\nno\n", {"YLIB_TEST_WEB_TIMES=0,2000,300000"});
        EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product()) << output;
        EXPECT_TRUE(Has(output, kRunQuestion + "Answer: No\n")) << output;
        EXPECT_GT(faulty.EndlessBytes(), 0);
        // A flood is left at its bound, long before its 256 MiB; a trickle
        // at the deadline, a byte each 20 ms at the most.
        EXPECT_LT(faulty.EndlessBytes(), c.trickleMs > 0 ? 1600 : 64 << 20);
    }
}

TEST(YWebDownloadRunTest, AMirrorCorruptingEveryReplyIsLeftForAGoodOne) {
    Mirror corrupt, good;
    corrupt.SetCorruptOffset(10);
    good.AnswerInfoLast();
    WebBundle bundle({corrupt.Url("/"), good.Url("/")});
    ytest::WriteFile(bundle.Target(), Damaged());
    // The corrupting mirror is the faster one however late it answers.
    StartWithLateSearch(bundle, corrupt, kLateSearchMs, "yes\nyes\nyes\nyes\nyes\nno\n", {});
    const std::string output = bundle.Finish();
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    const size_t last = (Product().size() - 1) / 1048576;
    // Three passes on the corrupting mirror, the last block mended by the
    // first; then one on the good one.
    std::vector<std::string> expected = RepairPass({0, last});
    for (int pass = 1; pass < 3; ++pass) {
        const std::vector<std::string> again = RepairPass({0});
        expected.insert(expected.end(), again.begin(), again.end());
    }
    EXPECT_EQ(corrupt.Ranges(), expected);
    EXPECT_EQ(good.Ranges(), RepairPass({0}));
    EXPECT_FALSE(Has(output, "Error:")) << output;
    EXPECT_TRUE(Has(output, kRunQuestion + "Answer: No\n")) << output;
}

TEST(YWebDownloadRunTest, AMismatchNoMirrorCanRepairIsReported) {
    Mirror corrupt;
    corrupt.SetCorruptOffset(10);
    WebBundle bundle({corrupt.Url("/")});
    ytest::WriteFile(bundle.Target(), Damaged());
    const std::string output = bundle.Run("yes\nyes\nyes\nyes\n");
    EXPECT_TRUE(Has(output, "Error: The file \"" + bundle.Target() + "\" does not match its checksum")) << output;
    EXPECT_FALSE(Has(output, kRunQuestion)) << output;
}

// A run that gets Ctrl+C while the mirror holds its request of that index
// unanswered; the console it printed.
std::string RunInterrupted(WebBundle& bundle, Mirror& mirror, int index, const std::string& answers) {
    mirror.HoldAt(index);
    bundle.Start(answers);
    const bool held = mirror.WaitForRequests(index + 1);
    EXPECT_TRUE(held);
    if (held) bundle.Interrupt();
    mirror.Release();
    return bundle.Finish();
}

TEST(YWebDownloadRunTest, AnInterruptedDownloadStopsAfterItsChunkAndTheNextRunResumes) {
    Mirror mirror;
    WebBundle bundle({mirror.Url("/")});
    // Request 4 is the fourth chunk, after the information.
    const std::string first = RunInterrupted(bundle, mirror, 4, "yes\n");
    EXPECT_TRUE(Has(first, "Information: The download has been stopped. It will continue when you run the setup "
                           "next time.\n"))
        << first;
    EXPECT_FALSE(Has(first, "Verifying")) << first;
    // The chunk under way when Cancel came is kept, nothing after it.
    const size_t kept = 4 * 65536;
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product().substr(0, kept));

    const std::string second = bundle.Run("yes\nno\n");
    EXPECT_TRUE(Has(second, "Already downloaded: <cred>256kB</cred> (262144B)")) << second;
    std::vector<std::string> expected = Chunks(0);
    expected.resize(4);
    const std::vector<std::string> rest = Chunks(kept);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(mirror.Ranges(), expected);
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    EXPECT_TRUE(Has(second, kRunQuestion + "Answer: No\n")) << second;
}

TEST(YWebDownloadRunTest, AnInterruptedRepairStopsAfterItsBlockAndTheNextRunVerifiesAgain) {
    Mirror mirror;
    WebBundle bundle({mirror.Url("/")});
    ytest::WriteFile(bundle.Target(), Damaged());
    // Request 1 asks for the hash of the first block.
    const std::string first = RunInterrupted(bundle, mirror, 1, "yes\nyes\n");
    EXPECT_TRUE(Has(first, "Information: Repair has been stopped. It will continue when you run the setup next "
                           "time.\n"))
        << first;
    EXPECT_FALSE(Has(first, kRunQuestion)) << first;
    // The first block is mended, the last one still wrong.
    std::string half = Product();
    half.back() = char(~half.back());
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), half);
    std::vector<std::string> stopped = RepairPass({0});
    stopped.resize(2);  // the first block's hash and data
    EXPECT_EQ(mirror.Ranges(), stopped);

    const std::string second = bundle.Run("yes\nyes\nno\n");
    EXPECT_TRUE(Has(second, "Progress: Verifying...\n")) << second;
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    const size_t last = (Product().size() - 1) / 1048576;
    std::vector<std::string> expected = stopped;
    const std::vector<std::string> again = RepairPass({last});
    expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(mirror.Ranges(), expected);
    EXPECT_TRUE(Has(second, kRunQuestion + "Answer: No\n")) << second;
}

TEST(YWebDownloadRunTest, AHundredFailedAttemptsLoseTheConnectionAndKeepOnlyGoodChunks) {
    Mirror mirror;
    // The information and two good chunks, then every kind of bad reply.
    std::vector<MirrorServer::Fault> faults(3, MirrorServer::kNone);
    const MirrorServer::Fault kinds[] = {MirrorServer::kBadChecksum, MirrorServer::kChecksumOnly,
                                         MirrorServer::kShortBody, MirrorServer::kLongBody, MirrorServer::k500};
    for (int i = 0; i < 100; ++i) faults.push_back(kinds[i % 5]);
    mirror.ScheduleFaults(faults);
    WebBundle bundle({mirror.Url("/")});
    const std::string output = bundle.Run("yes\n", {kNoPause});
    EXPECT_TRUE(Has(output, kLost)) << output;
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product().substr(0, 2 * 65536));
    std::vector<std::string> expected = Chunks(0);
    expected.resize(2);
    expected.insert(expected.end(), 100, Chunks(0)[2]);
    EXPECT_EQ(mirror.Ranges(), expected);
    EXPECT_FALSE(Has(output, "Verifying")) << output;
}

// A mirror's answer whose end cannot be told (a length that is no length, a
// transfer coding) is refused on every road of the web installer, naming
// what it announced: it is no missing mirror, statement or connection, and
// it is not asked for again.
TEST(YWebDownloadRunTest, AnAnswerWhoseEndCannotBeToldIsNamedOnEveryRoad) {
    const std::string part = "Error: The mirror \"127.0.0.1\" sent its answer for a part of the installer in a form "
                             "that is refused: ";
    const std::string later = " Please try later.\n";
    const struct {
        const char* name;
        bool key;      // the web installer names its maker's key: the statement is asked for
        bool damaged;  // a damaged file lies there: the repair asks for block checksums
        size_t request;  // the request answered so; none comes after it
        std::string before, after;  // the road's words around the refusal's
    } roads[] = {
        {"the mirror information", false, false, 0,
         "Error: No mirrors have been found: the mirror \"127.0.0.1\" sent its information in a form that is "
         "refused: ", later},
        {"the signed statement", true, false, 1,
         "Error: The mirror \"127.0.0.1\" sent its maker's signed statement of \"" + kFileName +
             "\" in a form that is refused, so nothing shows that the file comes from its maker: ",
         " Nothing was kept or run"},
        {"the first chunk", false, false, 1, part, later},
        {"the first block's checksum", false, true, 1, part, later},
    };
    const struct {
        MirrorServer::Fault fault;
        std::string start, end;  // of the refusal's words
    } forms[] = {
        {MirrorServer::kLengthNoLength, "The server announced the length of its answer as \"+",
         "\", which is no length (a length is decimal digits): the answer is refused."},
        {MirrorServer::kTransferCoding, "The server sent its answer in the transfer coding \"chunked\", so where it "
                                        "ends cannot be told: ",
         "cannot be told: the answer is refused."},
    };
    for (const auto& road : roads) {
        for (const auto& form : forms) {
            SCOPED_TRACE(std::string(road.name) + ", " + form.start);
            Mirror mirror;
            std::vector<MirrorServer::Fault> faults(road.request + 1, MirrorServer::kNone);
            faults.back() = form.fault;
            mirror.ScheduleFaults(faults);
            WebBundle bundle({mirror.Url("/")}, road.key ? MakerKey() : std::string());
            if (road.damaged) ytest::WriteFile(bundle.Target(), Damaged());
            const std::string output = bundle.Run("yes\nyes\nno\n", {kNoPause});
            EXPECT_EQ(bundle.Status(), 5) << output;
            EXPECT_TRUE(Has(output, road.before + form.start)) << output;
            EXPECT_TRUE(Has(output, form.end + road.after)) << output;
            EXPECT_EQ(mirror.RequestCount(), int(road.request + 1));
            // Nothing of it was written; a damaged file stays as it was.
            EXPECT_EQ(fs::exists(bundle.Target()), road.damaged);
            if (road.damaged) {
                EXPECT_TRUE(ytest::ReadFile(bundle.Target()) == Damaged());
            }
        }
    }
}

TEST(YWebDownloadRunTest, TheRestOfTheFileMustFitIntoTheFreeSpace) {
    const size_t have = 3 * 65536;
    const long long rest = (long long)(Product().size() - have);
    for (const long long free : {rest, rest - 1}) {
        const bool fits = free >= rest;
        Mirror mirror;
        WebBundle bundle({mirror.Url("/")});
        ytest::WriteFile(bundle.Target(), Product().substr(0, have));
        const std::string output = bundle.Run("yes\nno\n", {"YLIB_TEST_FREE_BYTES=" + std::to_string(free)});
        EXPECT_EQ(Has(output, "Error: Sorry the file cannot fit into the target drive. Please move this installer "
                              "to a destination with more free space.\n"),
                  !fits)
            << output;
        EXPECT_EQ(mirror.Ranges(), fits ? Chunks(have) : std::vector<std::string>()) << free;
        EXPECT_EQ(ytest::ReadFile(bundle.Target()), fits ? Product() : Product().substr(0, have)) << free;
    }
}

TEST(YWebDownloadRunTest, ATricklingMirrorIsGivenUpAtTheRequestDeadline) {
    // Two attempts at the first chunk trickle a byte every 20 ms and are
    // given up after a second each; then every chunk is answered at once.
    Mirror mirror;
    mirror.ScheduleFaults({MirrorServer::kNone, MirrorServer::kTrickle, MirrorServer::kTrickle});
    WebBundle bundle({mirror.Url("/")});
    const std::string output = bundle.Run("yes\nno\n", {"YLIB_TEST_WEB_TIMES=0,1000,300000"});
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    // A chunk whose reply a crowded machine took longer than the second
    // over is asked again, as it should be; each is asked until it came.
    std::vector<std::string> ranges = mirror.Ranges();
    ASSERT_GE(ranges.size(), 2u);
    ranges.erase(std::unique(ranges.begin() + 2, ranges.end()), ranges.end());
    std::vector<std::string> expected = Chunks(0);
    expected.insert(expected.begin(), 2, expected[0]);
    EXPECT_EQ(ranges, expected);
    // Bytes kept coming, just too slowly: the whole reply would have taken
    // twenty minutes, and two attempts of the downloader's own 30 s would
    // have let 3000 bytes trickle.
    EXPECT_GT(mirror.TrickledBytes(), 0);
    EXPECT_LT(mirror.TrickledBytes(), 1500);
    EXPECT_TRUE(Has(output, kRunQuestion + "Answer: No\n")) << output;
}

TEST(YWebDownloadRunTest, AMirrorThatOnlyTricklesLosesTheConnectionAtTheRangeDeadline) {
    Mirror mirror;
    mirror.SetTrickle(20);
    WebBundle bundle({mirror.Url("/")});
    // The search takes longer than a request of a range may.
    StartWithLateSearch(bundle, mirror, kLateSearchMs, "yes\n", {kShortRange});
    const std::string output = bundle.Finish();
    EXPECT_TRUE(Has(output, kLost)) << output;
    EXPECT_EQ(bundle.Status(), 5);
    // Not a byte came: no empty file is left behind.
    EXPECT_FALSE(fs::exists(bundle.Target()));
    // Attempts of 300 ms each until the range has taken a second.
    const std::vector<std::string> ranges = mirror.Ranges();
    EXPECT_GE(ranges.size(), 1u);
    EXPECT_LE(ranges.size(), 4u);
    for (const std::string& range : ranges) EXPECT_EQ(range, Chunks(0)[0]);
    EXPECT_GT(mirror.TrickledBytes(), 0);
}

// Every end of the downloader says in its exit status what happened: a file
// downloaded whole (and verified) has done the mode's job, whether or not it
// is run now; a refusal or a stop is leaving on purpose; a failure is one,
// and says why.
TEST(YWebDownloadRunTest, EveryEndOfTheDownloadHasItsStatus) {
    const std::string none = "(none)";
    const std::string oversized = Product() + "more";
    const std::string damaged = Damaged();
    struct Road {
        const char* name;
        const std::string& before;  // the target before the run
        std::string answers;
        bool mirrorFails;  // the mirror refuses the information request
        bool trickles;     // the mirror's chunks trickle in past the deadlines
        int status;
        std::string error;  // the start of the error box's line; empty: no error box
        const std::string& after;  // the target after the run
    } roads[] = {
        {"verified, not run now", none, "yes\nno\n", false, false, 0, "", Product()},
        {"the download declined", none, "no\n", false, false, 4, "", none},
        {"the repair declined", damaged, "yes\nno\n", false, false, 4, "", damaged},
        {"a file larger than the mirror's kept, the download confirmed", oversized, "no\nyes\n", false, false, 5,
         "Error: The file \"", oversized},
        {"no mirror answers", none, "", true, false, 5, "Error: No mirrors have been found.", none},
        {"the connection lost before the first byte", none, "yes\n", false, true, 5, kLost, none},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Mirror mirror;
        if (road.mirrorFails) mirror.ScheduleFaults({MirrorServer::k500});
        if (road.trickles) mirror.SetTrickle(20);
        WebBundle bundle({mirror.Url("/")});
        if (&road.before != &none) ytest::WriteFile(bundle.Target(), road.before);
        // A trickle is given up after 300 ms an attempt and a second in
        // all, after a search that took longer than that.
        if (road.trickles)
            StartWithLateSearch(bundle, mirror, kLateSearchMs, road.answers, {kShortRange});
        else
            bundle.Start(road.answers);
        const std::string output = bundle.Finish();
        EXPECT_EQ(bundle.Status(), road.status) << output;
        EXPECT_EQ(Has(output, "Error:"), !road.error.empty()) << output;
        if (!road.error.empty()) {
            EXPECT_TRUE(Has(output, road.error)) << output;
        }
        EXPECT_EQ(fs::exists(bundle.Target()), &road.after != &none);
        if (&road.after != &none) {
            EXPECT_TRUE(ytest::ReadFile(bundle.Target()) == road.after);
        }
    }
}

TEST(YWebDownloadRunTest, MirrorsAnsweringInTheSameTimeKeepTheEarlier) {
    // The child's clock stands still, so both mirrors answer in 0 s, though
    // the earlier one is really the slower.
    Mirror first, second;
    first.SetDelay(40);
    WebBundle bundle({first.Url("/"), second.Url("/")});
    const std::string output = bundle.Run("yes\nno\n", {"YLIB_TEST_ABSOLUTE_TIME=1000"});
    EXPECT_EQ(first.Ranges(), Chunks(0));
    EXPECT_EQ(second.RequestCount(), 1);
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    EXPECT_TRUE(Has(output, kRunQuestion + "Answer: No\n")) << output;
}

TEST(YWebDownloadRunTest, HashLinesOfThirtyThreeCharactersLeadToADataFix) {
    // A hash line with a trailing blank is no answer: after a hundred such
    // attempts the block is fetched whole. A file of one block.
    const std::string product = Product().substr(0, 100000);
    Mirror mirror;
    mirror.AddFile(kFileName, product);
    mirror.SetLongHashLines(true);
    WebBundle bundle({mirror.Url("/")});
    std::string local = product;
    local[99] = char(~local[99]);
    ytest::WriteFile(bundle.Target(), local);
    const std::string output = bundle.Run("yes\nyes\nno\n", {kNoPause});
    EXPECT_EQ(ytest::ReadFile(bundle.Target()), product);
    std::vector<std::string> expected(100, "0+100000#");
    expected.push_back("0+100000!");
    EXPECT_EQ(mirror.Ranges(), expected);
    EXPECT_TRUE(Has(output, kRunQuestion + "Answer: No\n")) << output;
}

}  // namespace

namespace {

// What a folder holds: each entry below it with its size, but the
// console files the test gives the run.
std::vector<std::string> Holdings(const std::string& folder) {
    std::vector<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "out.txt" || name == "err.txt" || name == "answers.txt") continue;
        out.push_back(entry.path().string() + (entry.is_regular_file() && !entry.is_symlink()
                                                   ? " " + std::to_string(entry.file_size())
                                                   : std::string()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The signed statement of the sample's installer bytes under name, signed
// with the secret key given, of the sample's product and release.
std::string StatementOf(const std::string& secret, const std::string& name) {
    ytest::DownloadStatement statement;
    statement.product = "sampleproduct";
    statement.release = "2026-01-15 10:00:00.000";
    statement.secret = secret;
    return statement.Of(name, Product());
}

// A web installer started with administrator rights keeps, loads and runs
// only the installer its maker signed: anything else is refused before a
// byte is written beside it or in the administrator's folders.
TEST(YWebDownloadRunTest, WithAdministratorRightsOnlyTheMakersSignedInstallerIsKept) {
    if (geteuid() != 0) GTEST_SKIP() << "the refusals are a run's with administrator rights";
    std::string changed = Product();
    changed[70000] = char(~changed[70000]);
    const std::string maker = YSampleProduct::SecretKey();
    const std::string none;
    const std::string road = "Nothing was kept or run: an installer downloaded by this web installer is used only "
                             "when its maker signed it.";
    struct Case {
        const char* name;
        std::string key;              // the definition's key (none: empty)
        const std::string& served;    // the file the mirror serves
        std::string statement;        // its signed statement (none: empty)
        std::string refusal;
    } cases[] = {
        {"a definition without a key", "", Product(), SignedStatement(),
         "Error: This web installer's definition names no key of its maker (\"updatekey\"), so nothing would show "
         "that the installer the mirrors send comes from its maker, and a web installer with administrator rights "
         "downloads nothing its maker did not sign. Get the maker's signed installer (or a web installer that names "
         "the maker's key), or start this web installer from a folder of your own without administrator rights: it "
         "then downloads with your own rights.\n"},
        {"a definition whose key is of small order", std::string(64, '0'), Product(), SignedStatement(),
         "Error: This web installer's definition names its maker's key (\"updatekey\") of small order (as 64 zero "
         "digits are): no key, since anyone can make signatures that hold for such a key. Nothing is downloaded: "
         "get the current web installer of Sample Product from its maker.\n"},
        {"no signed statement", MakerKey(), Product(), none,
         "Error: The mirror \"127.0.0.1\" sent no signed statement of its maker for \"" + kFileName +
             "\", so nothing shows that the file comes from its maker. " + road},
        {"another key's statement", MakerKey(), Product(), StatementOf(ytest::OtherMakerSecret(), kFileName),
         "Error: The signed statement of \"" + kFileName +
             "\" that the mirror \"127.0.0.1\" sent does not hold for the key of its maker: someone else signed it, "
             "or it was changed after it was signed. " + road},
        {"the maker's statement of another file", MakerKey(), Product(), StatementOf(maker, "downloads/Other.dat"),
         "Error: The mirror \"127.0.0.1\" sent its maker's signed statement of \"downloads/Other.dat\", not of \"" +
             kFileName + "\": a signature holds only for the file it names. " + road},
        {"no statement at all", MakerKey(), Product(), "signed download 1\nfilename " + kFileName + "\n",
         "Error: What the mirror \"127.0.0.1\" sent as its maker's signed statement of \"" + kFileName +
             "\" is no such statement"},
        {"the maker's statement beside changed bytes", MakerKey(), changed, SignedStatement(),
         "Error: The file \"SampleProduct.dat\" is not the one its maker signed: its SHA-256 is not the one its "
         "maker's signature names, so it was changed after it was signed (by the mirror \"127.0.0.1\", or in what "
         "was downloaded before). " + road},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorServer mirror;
        mirror.AddFile(kFileName, c.served);
        if (!c.statement.empty()) mirror.AddFile(kFileName + ".signed", c.statement);
        WebBundle bundle({mirror.Url("/")}, c.key, true);
        fs::create_directories(ytest::RootDir() + "/run");
        // Every start of a window program makes the style repository's
        // folder; nothing else may come.
        fs::create_directories(ytest::RootDir() + "/Library/Application Support/Sorvanta/ystylerepository");
        const std::vector<std::string> installer = Holdings(ytest::TempDir() + "/web");
        const std::vector<std::string> root = Holdings(ytest::RootDir());
        const std::string output = bundle.Run("yes\nyes\nyes\n");
        EXPECT_EQ(bundle.Status(), 5) << output;
        EXPECT_TRUE(Has(output, c.refusal)) << output;
        EXPECT_FALSE(Has(output, kRunQuestion)) << output;
        // Nothing was kept beside the installer or in the administrator's
        // folders, so nothing can be loaded or run from there.
        EXPECT_EQ(Holdings(ytest::TempDir() + "/web"), installer);
        EXPECT_EQ(Holdings(ytest::RootDir()), root);
        // Without a key nothing is asked of the mirrors at all.
        if (c.key != MakerKey()) {
            EXPECT_EQ(mirror.RequestCount(), 0);
        }
    }
}

// The maker's signed installer is kept beside the web installer and, run at
// once, installs the product.
TEST(YWebDownloadRunTest, WithAdministratorRightsTheMakersSignedInstallerInstalls) {
    Mirror mirror;
    {
        WebBundle bundle({mirror.Url("/")}, MakerKey(), true);
        const std::string output = bundle.Run("yes\nno\n");
        EXPECT_EQ(bundle.Status(), 0) << output;
        EXPECT_TRUE(ytest::ReadFile(bundle.Target()) == Product());
        EXPECT_TRUE(Has(output, kRunQuestion + "Answer: No\n")) << output;
    }
    // Run at once: the two boxes, then the sample's installation.
    WebBundle bundle({mirror.Url("/")}, MakerKey(), true);
    const std::string script = ytest::TempDir() + "/install.ysc";
    // The sample's script keeps a picture of every page.
    fs::create_directories(ytest::HomeDir() + "/screens");
    ytest::WriteFile(script, "wait-window messagebox\nclick messagebox_Button1\nwait 200\n"
                             "wait-window messagebox\nclick messagebox_Button1\nwait 200\n" +
                                 ytest::ReadFile(std::string(YSAMPLE_DEFINITION_DIR) + "/../install.ysc"));
    bundle.Run("", {"YLIB_WS_SCRIPT=" + script});
    EXPECT_EQ(bundle.Status(), 0) << bundle.Errors();
    EXPECT_TRUE(fs::exists(ytest::RootDir() + "/Applications/Sample Product/run-sample.sh"));
    EXPECT_TRUE(ytest::ReadFile(bundle.Target()) == Product());
}

// The installed product's state in the folder the sample installs into,
// as after the maker's updates: its release and its record of them.
std::string InstallState(const std::string& release) {
    const std::string folder = ytest::RootDir() + "/Applications/Sample Product";
    fs::create_directories(folder);
    ytest::WriteFile(folder + "/setup.state",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<setup name=\"Sample Product\" id=\"sampleproduct\" "
                     "time=\"" + release + "\" updatekey=\"" + MakerKey() +
                         "\" updateindexsigned=\"2026-04-01 12:00:00.5\" mainpath=\"" + folder +
                         "\" adminrights=\"1\"/>\n");
    return folder + "/setup.state";
}

// A statement of the sample's installer signed by its maker, by hand: the
// second form's lines as given.
// With a signing time, of the third form.
std::string HandSigned(const std::string& product, const std::string& release, const std::string& expires,
                       const std::string& signing = "") {
    const std::string body = "signed download " + std::string(signing.empty() ? "2" : "3") + "\nfilename " +
                             kFileName + "\nsize " + std::to_string(Product().size()) + "\nsha256 " +
                             YSHA256::Hex(YSHA256::Digest(Product().data(), Product().size())) + "\nproduct " +
                             product + "\nrelease " + release + "\n" +
                             (signing.empty() ? "" : "signed " + signing + "\n") + "expires " + expires + "\n";
    const std::string signature = YEd25519::Sign(YSampleProduct::SecretKey(), body.data(), body.size());
    return body + "signature " + YSHA256::Hex(signature) + "\n";
}

// With administrator rights the web installer takes only a statement that
// says which product and release it carries and that it is still valid, and
// installs no release older than the one installed where it would install:
// the maker's own older installer, sent again by a mirror, is refused
// before anything is kept, loaded or run, and the installed product's state
// stays as it was; with the clock behind the installed release too, which
// keeps counting: the words then name it and the clock. Nothing dated later than the clock is taken either (five
// minutes aside): a statement signed later, or carrying a release dated
// later than it was signed (than the clock, where it names no signing
// time), nor one valid until before it was signed; the words name both
// times, and nothing is asked of the mirror after the statement.
TEST(YWebDownloadRunTest, WithAdministratorRightsNoOlderReleaseAndNoPastStatementIsKept) {
    if (geteuid() != 0) GTEST_SKIP() << "the refusals are a run's with administrator rights";
    const std::string release = "2026-01-15 10:00:00.000";  // the sample's
    const std::string later = "2026-04-01 12:00:00.000";    // its update 1.2's
    const std::string folder = ytest::RootDir() + "/Applications/Sample Product";
    const std::string valid = "2099-01-01 00:00:00.0";
    const std::string run = "Question: The file has successfuly been downloaded.";
    const std::string refused = "Error: The mirror \"127.0.0.1\" sent its maker's signed statement of \"" + kFileName +
                                "\", and it is not taken: ";
    const std::string clockRoad = "that time has not come yet, so it is not taken. If this computer's clock is "
                                  "behind, set it right and try again.";
    const std::string june = "2026-06-01 12:00:00";
    const std::string december = "2026-12-01 00:00:00.000";
    const std::string signedInMay = HandSigned("sampleproduct", release, valid, "2026-05-01 00:00:00.0");
    const struct {
        const char* name;
        std::string installed;  // the installed release (empty: none)
        std::string statement;
        std::string refusal;  // empty: kept and offered to run
        std::string clock = "";  // the run's, UTC (empty: the real one)
        // How the statement is sent: whole, or trickling without end.
        MirrorServer::Fault sent = MirrorServer::kNone;
    } cases[] = {
        {"the maker's older release over a newer one", later, SignedStatement(),
         "Error: The installer carries the release " + release + " of Sample Product, older than the release " +
             later + " installed in \"" + folder + "\": an installer with administrator rights from the network "
             "installs no older release over a newer one. Nothing is installed."},
        {"the maker's release over an older one", "2025-11-01 00:00:00.000", SignedStatement(), ""},
        // A release the product had keeps counting with the clock behind it.
        {"the maker's older release over a newer one, the clock right", december, signedInMay,
         "Error: The installer carries the release " + release + " of Sample Product, older than the release " +
             december + " installed in \"" + folder + "\"",
         "2026-12-02 00:00:00"},
        {"the maker's older release over a newer one, the clock behind the installed one", december, signedInMay,
         "Error: The release of Sample Product installed in \"" + folder + "\" (its state's \"time\") is dated " +
             december + " UTC, more than 5 minutes after this computer's clock (" + june +
             " UTC). What a product had keeps counting, so an installer with administrator rights installs and "
             "updates nothing over it while the clock is behind it. If this computer's clock is behind, set it "
             "right and try again; if its maker dated that release ahead, uninstall the product and install its "
             "current release. Nothing is installed.",
         june},
        {"a statement past its validity", "", HandSigned("sampleproduct", release, "2001-01-02 00:00:00.0"),
         "Error: The maker's signed statement of \"" + kFileName + "\" that the mirror \"127.0.0.1\" sent was "
         "valid until 2001-01-02 00:00:00.0 UTC, and it is now "},
        {"a statement without product, release and validity", "",
         YSignedDownload::Make(YSampleProduct::SecretKey(), kFileName, int64(Product().size()),
                               YSHA256::Digest(Product().data(), Product().size())),
         "does not say which product and release it carries and until when it is valid"},
        {"a statement of another product", "", HandSigned("otherproduct", release, valid),
         "for the product \"otherproduct\", not for this one (\"sampleproduct\")"},
        {"a statement of another release than the file's", "", HandSigned("sampleproduct", later, valid),
         "Error: The file \"SampleProduct.dat\" carries the release \"" + release +
             "\" of \"sampleproduct\", not the one its maker's statement names."},
        {"a release signed in words", "", HandSigned("sampleproduct", "yesterday noon", valid),
         "names its release \"yesterday noon\" and its expiry \"" + valid +
             "\", and a time is read only in the form YYYY-MM-DD HH:MM:SS (UTC)."},
        {"a signing time in words", "", HandSigned("sampleproduct", release, valid, "last week"),
         "names the time it was signed (\"signed\") \"last week\", and a time is read only in the form "
         "YYYY-MM-DD HH:MM:SS (UTC)."},
        {"a statement longer than its bound", "", SignedStatement() + std::string(5000, '\n'),
         "is longer than a statement can be (4096 bytes), so it is no such statement."},
        {"a statement signed five minutes after the clock", "",
         HandSigned("sampleproduct", release, valid, "2026-06-01 12:05:00.0"), "", june},
        {"a statement signed more than five minutes after the clock", "",
         HandSigned("sampleproduct", release, valid, "2026-06-01 12:05:00.1"),
         refused + "The statement was signed at 2026-06-01 12:05:00.1 UTC, more than 5 minutes after this "
                   "computer's clock (2026-06-01 12:00:00 UTC): " + clockRoad,
         june},
        {"a statement signed years after the clock", "",
         HandSigned("sampleproduct", release, "2032-01-01 00:00:00.0", "2031-06-01 00:00:00.0"),
         refused + "The statement was signed at 2031-06-01 00:00:00.0 UTC, more than 5 minutes after this "
                   "computer's clock (2026-06-01 12:00:00 UTC)",
         june},
        {"a statement valid until before it was signed", "",
         HandSigned("sampleproduct", release, "2026-04-01 00:00:00.0", "2026-05-01 00:00:00.0"),
         refused + "The statement was signed at 2026-05-01 00:00:00.0 UTC and is valid until 2026-04-01 00:00:00.0 "
                   "UTC, no later than it was signed: it was never valid, so it is not taken.",
         june},
        {"a release dated after the statement was signed", "",
         HandSigned("sampleproduct", release, valid, "2026-01-15 09:59:59.999"),
         refused + "The release it carries is dated " + release + " UTC, after the statement was signed "
                   "(2026-01-15 09:59:59.999 UTC): nothing signed names a time that had not come when it was "
                   "signed, so it is not taken.",
         june},
        {"a release dated after the clock, in a statement that names no signing time", "",
         HandSigned("sampleproduct", release, valid),
         refused + "The release it carries is dated " + release + " UTC, more than 5 minutes after this computer's "
                   "clock (2026-01-15 09:00:00 UTC): " + clockRoad,
         "2026-01-15 09:00:00"},
        // Cut off at the test's deadline of 5 s.
        {"a statement that trickles without end", "", SignedStatement(),
         "Error: The mirror \"127.0.0.1\" did not send its maker's signed statement of \"" + kFileName +
             "\" within 5000 ms: it was cut off there, so nothing shows that the file comes from its maker.",
         "", MirrorServer::kEndlessTrickle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ytest::RootDir() + "/Applications");
        const std::string state = c.installed.empty() ? std::string() : InstallState(c.installed);
        const std::string before = state.empty() ? std::string() : ytest::ReadFile(state);
        MirrorServer mirror;
        mirror.AddFile(kFileName, Product());
        mirror.AddFile(kFileName + ".signed", c.statement);
        // The information, then the statement.
        mirror.ScheduleFaults({MirrorServer::kNone, c.sent});
        WebBundle bundle({mirror.Url("/")}, MakerKey(), true);
        const std::vector<std::string> installer = Holdings(ytest::TempDir() + "/web");
        std::vector<std::string> environment{"YLIB_TEST_WEB_TIMES=1000,30000,300000,5000"};
        if (!c.clock.empty())
            environment.push_back(ytest::AbsoluteTimeHook(c.clock));
        const std::string output = bundle.Run("yes\nno\n", environment);
        EXPECT_EQ(bundle.Status(), c.refusal.empty() ? 0 : 5) << output;
        EXPECT_TRUE(Has(output, c.refusal)) << output;
        EXPECT_EQ(Has(output, run), c.refusal.empty()) << output;
        if (!c.refusal.empty()) {
            EXPECT_TRUE(Has(output, "Nothing was kept or run")) << output;
            EXPECT_EQ(Holdings(ytest::TempDir() + "/web"), installer);
            // Refused by its dates, the statement is the last thing asked for.
            if (Has(c.refusal, refused)) {
                EXPECT_EQ(mirror.Requests().back().Field("cmd"), "getsigned");
            }
        } else {
            EXPECT_TRUE(ytest::ReadFile(bundle.Target()) == Product());
        }
        if (!state.empty()) {
            EXPECT_EQ(ytest::ReadFile(state), before);
        }
    }
}

// A first installation with administrator rights takes no release that
// would cut the product off from its maker's updates: the maker's own
// older release, made before the maker named a key, signed and still
// valid, is refused on a machine without the product before anything is
// kept, loaded or run, as is one whose key is in no key's form. A key
// moves only forward, for a person's run too: a release naming another key
// than the web installer's is taken only where it is later than the web
// installer's own release (the sample's, 2026-01-15 10:00), so that the
// maker's statement of a release made before a leak hands no first
// installation back to the key its maker left. With administrator rights
// nothing is installed over a product that has left the web installer's
// key: one that names another key and has had a later release than the web
// installer's (installed, or recorded as its newest). A state whose key is
// of small order names no key.
TEST(YWebDownloadRunTest, AWebInstallerTakesNoReleaseThatNamesNoKeyOrOneItsMakerLeft) {
    if (geteuid() != 0) GTEST_SKIP() << "its refusals are a run's with administrator rights";
    const std::string release = "2025-06-01 00:00:00.000";
    const std::string cutOff = "Error: The file \"SampleProduct.dat\" that its maker signed installs the release " +
                               release + " of Sample Product, and its definition names ";
    const std::string left = " updatekey=\"" + ytest::MakerKeyText(ytest::OtherMakerSecret()) + "\"";
    const std::string otherKey = "Error: The file \"SampleProduct.dat\" that its maker signed installs the release ";
    const std::string notLater = " of Sample Product, which names another key of its maker (\"updatekey\") than this "
                                 "web installer does and is not shown to be later than this web installer's own "
                                 "release 2026-01-15 10:00:00.000: a maker moves to a new key only with a later "
                                 "release, so its key may be one its maker has left. Get the current release of "
                                 "Sample Product from its maker, or a newer web installer of it. Nothing was kept or "
                                 "run.\n";
    const std::string folder = ytest::RootDir() + "/Applications/Sample Product";
    const std::string movedOn = "Error: Sample Product in \"" + folder + "\" has had the release 2026-06-01 "
                                "12:00:00.000, which names another key of its maker (\"updatekey\") than this web "
                                "installer does and is not shown to be earlier than this web installer's own release "
                                "2026-01-15 10:00:00.000: its maker has moved the product on to a new key, and the "
                                "key this web installer names may be one its maker has left, so with administrator "
                                "rights it installs nothing over the product. Get the current web installer of "
                                "Sample Product from its maker. Nothing was kept or run.\n";
    const std::string third = " updatekey=\"" + ytest::MakerKeyText() + "\"";
    const std::string october = "2026-10-01 00:00:00.000";
    // After every release the table names.
    const std::string clock = ytest::AbsoluteTimeHook("2026-12-01 00:00:00");
    // The product's state: its release, the key it names, and the newest
    // release it has had where one is recorded.
    const auto state = [&](const std::string& time, const std::string& key, const std::string& newest = "") {
        return "<setup name=\"Sample Product\" id=\"sampleproduct\" time=\"" + time + "\" updatekey=\"" + key +
               "\"" + (newest.empty() ? std::string() : " newestrelease=\"" + newest + "\"") + " mainpath=\"" +
               folder + "\" adminrights=\"1\"/>\n";
    };
    const std::string left2 = ytest::MakerKeyText(ytest::OtherMakerSecret());
    const std::string why = ", so the product would be cut off from its maker: installed with administrator "
                            "rights, it could take none of its maker's updates, as its update search refuses to run "
                            "without its maker's key. This web installer names its maker's key and installs no "
                            "release that names none: get a release of Sample Product that names its maker's key. "
                            "Nothing was kept or run";
    const struct {
        const char* name;
        std::string attributes;  // of the release's definition
        std::string refusal;     // empty: kept and offered to run
        std::string release = "2025-06-01 00:00:00.000";
        // Its statement as the maker's signing tool writes its second form.
        bool signedByTool = false;
        bool webRelease = true;  // the web installer names its own release
        std::string installed = "";  // the product's state (empty: none)
        bool administrator = true;
    } cases[] = {
        {"the maker's older release that names no key", "", cutOff + "no key of its maker (\"updatekey\")" + why},
        {"a release whose key is no key", " updatekey=\"maker\"",
         cutOff + "its maker's key (\"updatekey\") in a form that is not one: 64 hexadecimal digits of an Ed25519 "
                  "public key" + why},
        {"a release whose key is of small order", " updatekey=\"" + std::string(64, '0') + "\"",
         cutOff + "its maker's key (\"updatekey\") of small order (as 64 zero digits are): no key, since anyone can "
                  "make signatures that hold for such a key" + why},
        {"a release that names the maker's key", " updatekey=\"" + MakerKey() + "\"", ""},
        {"an older release naming the key its maker left", left, otherKey + release + notLater},
        {"the web installer's release naming the key its maker left", left,
         otherKey + "2026-01-15 10:00:00.000" + notLater, "2026-01-15 10:00:00.000"},
        {"a later release naming the key its maker moved to", left, "", "2026-01-15 10:00:00.001"},
        {"a later release in the signing tool's second form", left, "", "2026-02-01 00:00:00.000", true},
        {"a web installer naming no release of its own, another key", left,
         otherKey + "2026-02-01 00:00:00.000 of Sample Product, which names another key of its maker (\"updatekey\") "
                    "than this web installer does and is not shown to be later than this web installer's own "
                    "release, which its definition names in no time of the form YYYY-MM-DD HH:MM:SS (\"time\": "
                    "\"\"): a maker moves",
         "2026-02-01 00:00:00.000", false, false},
        {"a web installer naming no release of its own, its own key", " updatekey=\"" + MakerKey() + "\"", "",
         "2026-02-01 00:00:00.000", false, false},
        // A person's first installation.
        {"a person's older release naming the key its maker left", left, otherKey + release + notLater, release,
         false, true, "", false},
        {"a person's later release naming the key its maker moved to", left, "", october, false, true, "", false},
        {"a person's release naming no key", "", "", release, false, true, "", false},
        // Over a product that moved on, or did not.
        {"a later release over a product that moved to another key", third, movedOn, october, false, true,
         state("2026-06-01 12:00:00.000", left2)},
        {"a release naming the web installer's key over it", " updatekey=\"" + MakerKey() + "\"", movedOn, october,
         false, true, state("2026-06-01 12:00:00.000", left2)},
        {"over a product that moved on, then had an older release put over it", third, movedOn, october, false,
         true, state("2025-12-01 00:00:00.000", left2, "2026-06-01 12:00:00.000")},
        {"over a product naming another key with an older release", third, "", october, false, true,
         state("2025-12-01 00:00:00.000", left2)},
        {"over a product naming the web installer's key", third, "", october, false, true,
         state("2026-06-01 12:00:00.000", MakerKey())},
        {"over a product whose key is of small order", third, "", october, false, true,
         state("2026-06-01 12:00:00.000", std::string(64, '0'))},
    };
    const std::string served = ytest::TempDir() + "/served.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ytest::RootDir() + "/Applications");
        if (!c.installed.empty()) {
            fs::create_directories(folder);
            ytest::WriteFile(folder + "/setup.state", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + c.installed);
        }
        ytest::BuildDefinition(served, "<setup name=\"Sample Product\" id=\"sampleproduct\" time=\"" + c.release +
                                           "\"" + c.attributes +
                                           "><directory id=\"main\" name=\"M\" default=\"{programfiles}/Sample "
                                           "Product\"/><files name=\"Core\" required=\"1\" destination=\"{main}\">"
                                           "<file name=\"app.bin\" op=\"create\" src=\"app.bin\"/></files></setup>");
        const std::string bytes = ytest::ReadFile(served);
        ytest::DownloadStatement statement;
        statement.product = "sampleproduct";
        statement.release = c.release;
        statement.secret = YSampleProduct::SecretKey();
        MirrorServer mirror;
        mirror.AddFile(kFileName, bytes);
        if (c.signedByTool) {
            fs::create_directories(ytest::TempDir() + "/mirror/downloads");
            fs::copy_file(served, ytest::TempDir() + "/mirror/" + kFileName, fs::copy_options::overwrite_existing);
            YUpdateSigning::DownloadRelease form;
            form.form = 2;
            YUpdateSigning::SignDownload(YSampleProduct::SecretKey(), ytest::TempDir() + "/mirror", kFileName, form);
            const std::string made = ytest::ReadFile(ytest::TempDir() + "/mirror/" + kFileName + ".signed");
            EXPECT_EQ(made.rfind("signed download 2\n", 0), 0u) << made;
            mirror.AddFile(kFileName + ".signed", made);
        } else {
            mirror.AddFile(kFileName + ".signed", statement.Of(kFileName, bytes));
        }
        WebBundle bundle({mirror.Url("/")}, MakerKey(), c.administrator, c.webRelease);
        fs::create_directories(ytest::RootDir() + "/run");
        fs::create_directories(ytest::RootDir() + "/Library/Application Support/Sorvanta/ystylerepository");
        const std::vector<std::string> installer = Holdings(ytest::TempDir() + "/web");
        const std::vector<std::string> root = Holdings(ytest::RootDir());
        const std::string output = bundle.Run("yes\nno\n", {clock});
        EXPECT_EQ(bundle.Status(), c.refusal.empty() ? 0 : 5) << output;
        EXPECT_TRUE(Has(output, c.refusal)) << output;
        if (c.refusal.empty()) {
            EXPECT_TRUE(ytest::ReadFile(bundle.Target()) == bytes);
            continue;
        }
        EXPECT_FALSE(Has(output, kRunQuestion)) << output;
        // Its maker did sign it: the refusal is for what it carries.
        EXPECT_FALSE(Has(output, "used only when its maker signed it")) << output;
        EXPECT_EQ(Holdings(ytest::TempDir() + "/web"), installer);
        EXPECT_EQ(Holdings(ytest::RootDir()), root);
    }
}

// With administrator rights a local bundle whose release names a key that
// is none (of small order, in any of its encodings, or in another form) or
// a time of another form is refused before its wizard, saying what to get,
// and the state stays as it was. A state left naming a key of small order
// names none: the current release over it takes its own key.
TEST(YWebDownloadRunTest, ALocalBundleNamingNoKeyOrNoTimeIsRefusedAndAStateOfSmallOrderNamesNone) {
    if (geteuid() != 0) GTEST_SKIP() << "its refusals are a run's with administrator rights";
    const std::string product = ytest::RootDir() + "/Applications/Product";
    const std::string zero(64, '0'), release = "2026-04-01 12:00:00.000";
    const std::string smallOrder = "of small order (as 64 zero digits are): no key, since anyone can make "
                                   "signatures that hold for such a key";
    const auto noKey = [](const std::string& words) {
        return "Error: The release of Product that this installer carries names its maker's key (\"updatekey\") " +
               words + ", and an installer with administrator rights installs no release that names no key. Get "
               "the current installer of Product from its maker. Nothing is installed.\n";
    };
    const auto noTime = [](const std::string& time) {
        return "Error: The release of Product that this installer carries names its time \"" + time +
               "\" (\"time\"), and a time is read only in the form YYYY-MM-DD HH:MM:SS (UTC): no later release could "
               "be shown newer, and an installer with administrator rights installs no such release. Get the "
               "current installer of Product from its maker. Nothing is installed.\n";
    };
    const struct {
        const char* name;
        std::string attributes;  // the bundle's release and key
        std::string refusal;     // empty: installed
    } cases[] = {
        {"a key of 64 zero digits", " time=\"" + release + "\" updatekey=\"" + zero + "\"", noKey(smallOrder)},
        {"the neutral point's key, its top bit set",
         " time=\"" + release + "\" updatekey=\"01000000000000000000000000000000000000000000000000000000000000" +
             "80\"",
         noKey(smallOrder)},
        {"a key of order 8",
         " time=\"" + release + "\" updatekey=\"c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a\"",
         noKey(smallOrder)},
        {"a key in another form", " time=\"" + release + "\" updatekey=\"maker\"",
         noKey("in a form that is not one: 64 hexadecimal digits of an Ed25519 public key")},
        {"a time of another form", " time=\"2031-01-01T00:00:00\" updatekey=\"" + MakerKey() + "\"",
         noTime("2031-01-01T00:00:00")},
        {"the current release, over the state naming a key of small order",
         " time=\"" + release + "\" updatekey=\"" + MakerKey() + "\"", ""},
    };
    const std::string script = ytest::TempDir() + "/wizard.ysc", box = ytest::TempDir() + "/box.ysc";
    ytest::WriteFile(script,
                     "wait-window YSetupWindow\nwait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
                     "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n");
    ytest::WriteFile(box, "wait-window messagebox\nkey Return\n");
    // As a run before keys of small order were refused left it.
    fs::remove_all(ytest::RootDir() + "/Applications");
    fs::create_directories(product);
    const std::string state = product + "/setup.state";
    ytest::WriteFile(state, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<setup name=\"Product\" id=\"product\" "
                            "time=\"2026-01-15 10:00:00.000\" updatekey=\"" + zero + "\" mainpath=\"" + product +
                                "\" adminrights=\"1\"/>\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = ytest::ReadFile(state);
        const std::string folder = ytest::TempDir() + "/bundle";
        fs::remove_all(folder);
        const std::string program = commandrun::DefinedBundle(
            folder + "/Setup.app",
            "<setup name=\"Product\" id=\"product\"" + c.attributes +
                "><directory id=\"main\" name=\"M\" default=\"{programfiles}/Product\"/><files name=\"Core\" "
                "required=\"1\" destination=\"{main}\"><file name=\"app.bin\" op=\"create\" src=\"app.bin\"/>"
                "</files><onsuccess><info type=\"success\"/></onsuccess></setup>");
        WebBundle run({program, folder}, true);
        const std::string output = run.Run("", {"YLIB_WS_SCRIPT=" + (c.refusal.empty() ? script : box),
                                                "YLIB_WS_SCRIPT_WAIT=300",
                                                ytest::AbsoluteTimeHook("2026-06-01 12:00:00")});
        if (!c.refusal.empty()) {
            EXPECT_EQ(run.Status(), kSetupRefused) << output << run.Errors();
            EXPECT_TRUE(Has(output, c.refusal)) << output;
            EXPECT_FALSE(fs::exists(product + "/app.bin"));
            EXPECT_EQ(ytest::ReadFile(state), before);
            continue;
        }
        ASSERT_EQ(run.Status(), 0) << output << run.Errors();
        YXmlItem saved;
        saved.LoadFile(ytest::Text(state));
        EXPECT_EQ(ytest::Utf8(saved.GetAttribute(YString("time"), YString())), release);
        EXPECT_EQ(ytest::Utf8(saved.GetAttribute(YString("updatekey"), YString())), MakerKey());
    }
}

// A wizard started from a local bundle installs over the product as it
// always did, an older release too, and never takes back what the state
// keeps of the updates it accepted: the index last installed from, and the
// maker's key. A key changes only with a release later than every one the
// product has had, so a kept older bundle, installed once or on the way to
// a later one, never hands its updates back to a key its maker left. With
// administrator rights a bundle dated ahead of the clock is refused before
// its wizard, naming both times, and the state stays as it was. A release
// the product had keeps counting whatever the clock says later: with the
// clock behind it, nothing is installed over it, the words naming both
// times; with the clock right, release is compared with release again.
TEST(YWebDownloadRunTest, ALocalBundleKeepsTheUpdateRecordAndOnlyANewerReleaseChangesTheKey) {
    const std::string product = ytest::RootDir() + "/Applications/Product";
    const std::string early = "2025-11-01 00:00:00.000", middle = "2026-01-15 10:00:00.000",
                      late = "2026-04-01 12:00:00.000", ahead = "2031-01-01 00:00:00.000";
    const std::string june = "2026-06-01 12:00:00", march = "2026-03-01 00:00:00", later = "2031-02-01 00:00:00";
    const auto refusedAhead = [&](const std::string& clock) {
        return "Error: The release of Product that this installer carries is dated " + ahead +
               " UTC, more than 5 minutes after this computer's clock (" + clock +
               " UTC): that time has not come yet, so it is not taken. If this computer's clock is behind, set it "
               "right and try again. An installer with administrator rights installs no release whose time has not "
               "come. Nothing is installed.\n";
    };
    const auto keepsCounting = [&](const std::string& installed, const std::string& clock) {
        return "Error: The release of Product installed in \"" + product + "\" (its state's \"time\") is dated " +
               installed + " UTC, more than 5 minutes after this computer's clock (" + clock +
               " UTC). What a product had keeps counting, so an installer with administrator rights installs and "
               "updates nothing over it while the clock is behind it. If this computer's clock is behind, set it "
               "right and try again; if its maker dated that release ahead, uninstall the product and install its "
               "current release. Nothing is installed.\n";
    };
    // The key the maker left, and the one it moved to.
    const std::string left = ytest::MakerKeyText(ytest::OtherMakerSecret()), maker = MakerKey();
    struct Release {
        std::string time, key;  // the bundle's (key: none where empty)
        std::string clock;      // the run's (UTC)
        std::string refusal;    // empty: installed
        int status;             // the refused run's
    };
    const auto installs = [&](const std::string& time, const std::string& key,
                              const std::string& clock = "2026-06-01 12:00:00") {
        return Release{time, key, clock, "", 0};
    };
    const struct {
        const char* name;
        std::vector<Release> installed;  // in order, the first over nothing
        std::string key;                 // the state's afterwards
    } cases[] = {
        {"an older release naming no key", {installs(late, maker), installs(early, "")}, maker},
        {"an older release naming the key its maker left", {installs(late, maker), installs(early, left)}, maker},
        {"the same release naming another key", {installs(late, maker), installs(late, left)}, maker},
        {"an older release, then one newer than it but not than the newest",
         {installs(late, maker), installs(early, ""), installs(middle, left)},
         maker},
        {"a newer release naming the key its maker moved to", {installs(middle, left), installs(late, maker)}, maker},
        {"a newer release naming no key", {installs(middle, left), installs(late, "")}, left},
        {"a release dated ahead of the clock",
         {installs(middle, left), {ahead, maker, june, refusedAhead(june), kSetupRefused}},
         left},
        {"an older release naming the key its maker left, the clock behind the installed one",
         {installs(late, maker), {early, left, march, keepsCounting(late, march), kSetupFailed}},
         maker},
        {"a release taken in its time, then the clock behind it: nothing over it; then with the clock right the "
         "current one over it, and a newer one than the current naming the key its maker moved to, keep its key",
         {installs(middle, left), installs(ahead, left, later),
          {middle, left, june, keepsCounting(ahead, june), kSetupFailed},
          {late, maker, june, keepsCounting(ahead, june), kSetupFailed}, installs(middle, left, later),
          installs(late, maker, later)},
         left},
    };
    const std::string script = ytest::TempDir() + "/wizard.ysc", box = ytest::TempDir() + "/box.ysc";
    ytest::WriteFile(script,
                     "wait-window YSetupWindow\nwait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
                     "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n");
    ytest::WriteFile(box, "wait-window messagebox\nkey Return\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusals over a release dated ahead are the administrator's run's.
        if (geteuid() != 0 && std::any_of(c.installed.begin(), c.installed.end(), [&](const Release& r) {
                return r.time == ahead || !r.refusal.empty();
            }))
            continue;
        fs::remove_all(ytest::RootDir() + "/Applications");
        for (size_t i = 0; i < c.installed.size(); ++i) {
            const Release& r = c.installed[i];
            const std::string folder = ytest::TempDir() + "/bundle" + std::to_string(i);
            fs::remove_all(folder);
            const std::string program = commandrun::DefinedBundle(
                folder + "/Setup.app",
                "<setup name=\"Product\" id=\"product\" time=\"" + r.time + "\"" +
                    (r.key.empty() ? std::string() : " updatekey=\"" + r.key + "\"") +
                    "><directory id=\"main\" name=\"M\" default=\"{programfiles}/Product\"/><files name=\"Core\" "
                    "required=\"1\" destination=\"{main}\"><file name=\"app.bin\" op=\"create\" src=\"app.bin\"/>"
                    "</files><onsuccess><info type=\"success\"/></onsuccess></setup>");
            const std::string before = i > 0 ? ytest::ReadFile(product + "/setup.state") : std::string();
            const bool refused = !r.refusal.empty();
            WebBundle run({program, folder}, true);
            const std::string output =
                run.Run("", {"YLIB_WS_SCRIPT=" + (refused ? box : script), "YLIB_WS_SCRIPT_WAIT=300",
                             ytest::AbsoluteTimeHook(r.clock)});
            if (refused) {
                EXPECT_EQ(run.Status(), r.status) << output << run.Errors();
                EXPECT_TRUE(Has(output, r.refusal)) << output;
                EXPECT_EQ(ytest::ReadFile(product + "/setup.state"), before);
                continue;
            }
            ASSERT_EQ(run.Status(), 0) << run.Errors();
            if (i > 0) continue;
            // As after an update from the maker's signed index.
            std::string state = ytest::ReadFile(product + "/setup.state");
            const size_t at = state.find(" mainpath=");
            ASSERT_NE(at, std::string::npos) << state;
            state.insert(at, " updateindexsigned=\"2026-04-01 12:00:00.5\"");
            ytest::WriteFile(product + "/setup.state", state);
        }
        // The last release installed.
        std::string time;
        for (const Release& r : c.installed)
            if (r.refusal.empty()) time = r.time;
        YXmlItem saved;
        saved.LoadFile(ytest::Text(product + "/setup.state"));
        EXPECT_EQ(ytest::Utf8(saved.GetAttribute(YString("time"), YString())), time);
        EXPECT_EQ(ytest::Utf8(saved.GetAttribute(YString("updateindexsigned"), YString())), "2026-04-01 12:00:00.5");
        EXPECT_EQ(ytest::Utf8(saved.GetAttribute(YString("updatekey"), YString())), c.key);
    }
}

}  // namespace
