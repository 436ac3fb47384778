// The web downloader mode of setup.bin, run as a child process from a copy of
// the sample's SampleWeb.app whose definition lists loopback mirrors of the
// test; they serve the sample's complete installer definition. Boxes are
// console lines and the answers come on standard input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/support/YMirrorServer.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YTestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ytest::MirrorServer;

const std::string kFileName = "downloads/SampleProduct.dat";
const std::string kRunQuestion =
    "Question: The file has successfuly been downloaded. Do you want to run the installer now?\n";
const std::string kLost = "Error: Connection has been lost. Please check your internet connection or try later.\n";

const std::string& Product() {
    static const std::string bytes =
        ytest::ReadFile(std::string(YSAMPLE_BUILD_DIR) + "/server/mirror/" + kFileName);
    return bytes;
}

// A mirror of the sample's installer.
struct Mirror : MirrorServer {
    Mirror() { AddFile(kFileName, Product()); }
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

// SampleWeb.app in the folder "web" of the test, its mirrors given.
class WebBundle {
public:
    explicit WebBundle(const std::vector<std::string>& mirrors) : folder_(ytest::TempDir() + "/web") {
        fs::remove_all(folder_);
        const std::string macos = folder_ + "/SampleWeb.app/Contents/MacOS";
        fs::create_directories(macos);
        if (link(YSETUP_BIN, (macos + "/setup.bin").c_str()) != 0) fs::copy_file(YSETUP_BIN, macos + "/setup.bin");
        std::string xml = ytest::ReadFile(std::string(YSAMPLE_DEFINITION_DIR) + "/web.xml");
        std::string list;
        for (const std::string& m : mirrors) list += "<mirror>" + m + "</mirror>";
        xml = std::regex_replace(xml, std::regex("(<mirror>[^<]*</mirror>\\s*)+"), list);
        ytest::BuildDefinition(folder_ + "/SampleWeb.app/Contents/Resources/setup.dat", xml);
    }

    std::string Target() const { return folder_ + "/SampleProduct.dat"; }

    // The program's console, answers on its standard input (an exhausted
    // input answers Yes).
    std::string Run(const std::string& answers) const {
        ytest::WriteFile(folder_ + "/answers.txt", answers);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("YLIB_WS", 0) != 0 && entry.rfind("YLIB_ELEVATION=", 0) != 0)
                environment.push_back(entry);
        }
        environment.push_back("YLIB_WS=headless");
        environment.push_back("YLIB_ELEVATION=direct");
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::string program = folder_ + "/SampleWeb.app/Contents/MacOS/setup.bin";
        std::string root = "root";  // the relaunched run itself
        char* argv[] = {&program[0], &root[0], nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (folder_ + "/answers.txt").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = -1;
        const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) return "spawn failed";
        int status = 0;
        waitpid(child, &status, 0);
        return ytest::ReadFile(folder_ + "/out.txt");
    }

private:
    std::string folder_;
};

bool Has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

TEST(YWebDownloadRunTest, AFreshDownloadFromTheFasterMirrorLeadsIntoTheDownloadedDefinition) {
    Mirror slow, fast;
    slow.SetDelay(300);
    WebBundle bundle({slow.Url("/mirror"), fast.Address()});
    const std::string output = bundle.Run("yes\nyes\n");

    EXPECT_EQ(ytest::ReadFile(bundle.Target()), Product());
    EXPECT_EQ(slow.RequestCount(), 1);
    EXPECT_EQ(fast.Ranges(), Chunks(0));
    EXPECT_EQ(fast.Requests()[0].target, "/?filename=downloads%2FSampleProduct.dat");
    EXPECT_TRUE(Has(output, "Already downloaded: <cred>0B</cred> (0B)")) << output;
    EXPECT_TRUE(Has(output, "Progress: Verifying...\n")) << output;
    // Yes to the run question loads the downloaded definition for the wizard.
    const size_t run = output.find(kRunQuestion + "Answer: Yes\n");
    ASSERT_NE(run, std::string::npos) << output;
    const std::string after = output.substr(run + kRunQuestion.size());
    EXPECT_FALSE(Has(after, "Cannot load")) << after;
    EXPECT_FALSE(Has(after, "large resource library")) << after;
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

TEST(YWebDownloadRunTest, AnOversizedFileKeptEndsQuietly) {
    Mirror mirror;
    WebBundle bundle({mirror.Url("/")});
    const std::string local = Product() + "more";
    ytest::WriteFile(bundle.Target(), local);
    const std::string output = bundle.Run("no\nyes\n");
    EXPECT_TRUE(Has(output, "Question: The setup file is already downloaded, but it is probably corrupt. Do you "
                            "want to restart the download?\nAnswer: No\n"))
        << output;
    EXPECT_FALSE(Has(output, "Error:")) << output;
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

TEST(YWebDownloadRunTest, AMirrorCorruptingEveryReplyIsLeftForAGoodOne) {
    Mirror corrupt, good;
    corrupt.SetCorruptOffset(10);
    good.SetDelay(300);
    WebBundle bundle({corrupt.Url("/"), good.Url("/")});
    ytest::WriteFile(bundle.Target(), Damaged());
    const std::string output = bundle.Run("yes\nyes\nyes\nyes\nyes\nno\n");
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

}  // namespace
