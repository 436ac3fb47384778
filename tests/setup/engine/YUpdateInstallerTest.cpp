/*
 * Drives an update installer against a scripted loopback HTTP server and a product folder in a
 * sandbox, and judges it by its messages, its requests and what it leaves on disk. A test first
 * writes a state file, which also makes the product the current folder, then builds an Installer,
 * which reads that state, and then gives it the server's port. From there it loads an index,
 * downloads one answer, installs one package or runs the whole processing thread. Replies are
 * handed out in the order they were queued, so each table row lists them in the order of the
 * requests it expects.
 */
#include "setup/engine/YUpdateInstaller.h"

#include <gmock/gmock.h>

#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <vector>

#include "tests/setup/engine/YEngineFixture.h"
#include "tests/setup/engine/YFailingProgress.h"
#include "tests/setup/engine/YProgressLog.h"
#include "tests/setup/engine/YServerReplies.h"
#include "tests/setup/engine/YSetupTestFeedback.h"
#include "tests/setup/engine/YThreadEndListener.h"
#include "platform/YActingUser.h"
#include "platform/YClock.h"
#include "crypto/YSHA256.h"
#include "platform/YFileFaults.h"
#include "setup/engine/YInstallRun.h"
#include "tests/support/YMakerKey.h"
#include "tests/support/YPeakHeap.h"
#include "tests/support/YRefusedReplies.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YTestSupport.h"

using namespace enginetest;

namespace {

using ytest::HttpServer;
using ytest::ScriptedFeedback;

// The release WriteState records. Several tests search the saved file for exactly this text and
// put another time in its place, so the state has to hold it unchanged.
const std::string kInstalled = "2024-01-10 12:00:00.0";
// Expected where an answer arrived but is no readable XML: plain words, an empty body or a
// document that breaks off.
const std::string kConnect = "Could not connect the server. Please try again later.";
// Expected where the server gave no usable answer: a status of 404, or one redirection too many.
const std::string kDownload = "Could not download a file from the update server.";

// A person's own run on their own product: the thread acts as an account
// without administrator rights, so a product without a key keeps the
// protocol without signatures.
struct AsPerson {
    // Constructing this object is what changes the account, so tests declare it last, once the
    // state is written and the installer built, and leave its scope before the next row writes its
    // own files.
    const YPlatform::ActingUser acting{65534, 65534, {}};
};

// The length is computed from the body, so an empty body announces 0 and zero bytes inside a
// package are counted. Rows that need a false, doubled or absent length write their own header
// instead.
std::string Ok(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Copies by the stream's length and not up to a zero byte, as downloaded packages are binary.
std::string Bytes(const YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer().Data()), size_t(stream.GetLength()));
}

// "setup.state" in the product's main folder "product", which becomes the
// current folder: the root's attributes, then the children.
void WriteState(const std::string& attributes, const std::string& children = "") {
    // The folder has to exist before it can become the current one and before the state can be
    // written into it.
    YFile::CreatePath(Text(T("product")));
    // The system's /run below the root holds the lock of the product, which
    // lies outside the root and home folders.
    YFile::CreatePath(Text(ytest::RootDir() + "/run"));
    // An Installer is built from a feedback object alone, with no path, so the current folder is
    // what leads it to this state.
    YFile::SetCurrentDirectory(Text(T("product")));
    // The caller's attributes follow the fixed name, mainpath and time in the same tag. They must
    // not repeat one of these, as a doubled attribute is not well-formed XML. "$T" is replaced in
    // them and in the children too.
    ytest::WriteFile(T("product/setup.state"), WithTemp("<setup name=\"Product\" mainpath=\"$T/product\" time=\"" + kInstalled +
                                                "\" " + attributes + ">" + children + "</setup>"));
}

// The bytes of an update package: a library made from the definition.
std::string Package(const std::string& xml) {
    // Flags of 0 leave the entries' data stored as it is, so a test can find a file's text inside
    // the package. The build file has one fixed name for all packages, so its bytes are taken out
    // at once.
    BuildLibrary(xml, 0, "package.build");
    return Read("package.build");
}

// The window's part: the marks of its packages list box.
class Installer : public YUpdateInstaller {
public:
    // The base constructor reads the state and throws where its release time has another form, so
    // WriteState must have run before this.
    explicit Installer(YSetupFeedback& feedback) : YUpdateInstaller(feedback) {}
    // The thread is stopped here and not left to the base class: processing asks IsPackageMarked,
    // and by the time a base destructor runs this override and its set are already gone.
    ~Installer() override { StopProcessing(); }
    // The index counts places in packageList, not in the index document. In ProcessingIndex the
    // entry P1 stands fourth, but it is the second package, so marking 1 chooses it.
    bool IsPackageMarked(int32 index) override { return marked.count(index) > 0; }
    std::set<int32> marked;

    // Points the requests at the loopback server.
    void UseServer(HttpServer& server) {
        // The order matters: FindServerAddress sets host, path and port from the state, with port
        // 80 where the address names none. Called after the assignment it would put 80 back over
        // the loopback server's port.
        FindServerAddress();
        serverPort = server.Port();
    }
    // Joins the names in list order with commas, such as "New,Newer". An empty list gives an empty
    // string, which is how the tests say that nothing is offered.
    std::string Names(const YList<YXmlItem*>& list) const {
        std::string out;
        for (int32 i = 0; i < list.count; ++i)
            out += (i ? "," : "") + Utf8(list[i]->GetAttribute(YString("name"), YString()));
        return out;
    }
    std::string Attribute(const char* name) const {
        return Utf8(stateDocument.GetAttribute(YString(name), YString("(none)")));
    }
};

// --- Server address and index ------------------------------------------------

TEST(YUpdateInstallerTest, TheServerAddressComesFromTheState) {
    // Up to the first slash the address is the host, the rest is the path. With the plain
    // attribute "mac" is appended to the path ("/products/tool" gives "/products/toolmac/?") or,
    // where there is no path, to the host. A given updateaddressmac is preferred to it and taken
    // as it stands. The row with an id has no plain address: it goes to the default server by
    // name, and its updateaddressmac is not used.
    const struct {
        const char* attributes;
        const char* host;
        const char* path;
        // The HTTP default. Rows that leave it out expect it, the two whose port text is refused
        // among them.
        int port = 80;
    } cases[] = {
        {R"(updateaddress="updates.example/products/tool")", "updates.example", "/products/toolmac/?"},
        {R"(updateaddress="ignored" updateaddressmac="updates.example/tool/")", "updates.example", "/tool/?"},
        {R"(updateaddress="updates.example")", "updates.examplemac", "/?"},
        {R"(id="synth" updateaddressmac="unused/")", YUpdateInstaller::kDefaultServer,
         "/downloadupdate/?name=synthmac&"},
        // A port after the host is the server's port; anything else stays
        // part of the host.
        {R"(updateaddress="127.0.0.1:18481/sample")", "127.0.0.1", "/samplemac/?", 18481},
        {R"(updateaddress="127.0.0.1:99999/sample")", "127.0.0.1:99999", "/samplemac/?"},
        {R"(updateaddress="127.0.0.1:x/sample")", "127.0.0.1:x", "/samplemac/?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        WriteState(c.attributes);
        ScriptedFeedback feedback;
        Installer installer(feedback);
        installer.FindServerAddress();
        EXPECT_EQ(c.host, Utf8(installer.serverHost));
        EXPECT_EQ(c.path, Utf8(installer.requestPath));
        // 18481 is split off as a port. 99999 exceeds the largest port number, 65535, and "x" is
        // no number, so both stay in the host and the port remains 80.
        EXPECT_EQ(c.port, installer.serverPort);
    }
}

TEST(YUpdateInstallerTest, AStateWithoutServerOrIdSaysUpdatesAreNotSupported) {
    // Neither an address nor an id: there is nothing to build a request from, so no server is set
    // up either.
    WriteState("");
    ScriptedFeedback feedback;
    Installer installer(feedback);
    // This outcome is told in a box and by returning false. It is not thrown, unlike the failures
    // of a search that was really started.
    EXPECT_FALSE(installer.LoadUpdateIndex());
    EXPECT_EQ(std::vector<std::string>{"error|2|Sorry. This software does not support automatic updates."},
              feedback.calls);
    // Both counts are added up, so one check covers updates and packages.
    EXPECT_EQ(0, installer.updateList.count + installer.packageList.count);
}

TEST(YUpdateInstallerTest, OffersLaterUpdatesAndPackagesNotYetInstalled) {
    HttpServer server;
    // An update must be strictly later than the installed release: Same is not offered, New, half
    // a second later, is. Packages are judged against the packages recorded in the state instead,
    // so NewPkg is offered although it is older than the release. HavePkg is left out because its
    // time equals the recorded one, though the names differ. A package value of 0 means an update,
    // "Update" counts like "update", and an element of another name is passed over however late
    // its time.
    server.AddReply(Ok(R"(<index>
      <update name="Old" time="2024-01-01 00:00:00.0"/>
      <update name="Same" time="2024-01-10 12:00:00.0"/>
      <update name="New" time="2024-01-10 12:00:00.5" package="0" size="1"/>
      <Update name="Newer" time="2024-03-01 00:00:00.0" size="2">Faster</Update>
      <update name="HavePkg" package="1" time="2023-05-05 10:00:00.5"/>
      <update name="NewPkg" package="2" time="2023-06-06 10:00:00.0" size="3"/>
      <other name="Other" time="2030-01-01 00:00:00.0"/>
    </index>)"));
    WriteState(R"(updateaddress="127.0.0.1/products/tool")",
               R"(<package name="Installed" time="2023-05-05 10:00:00.5"/>)");
    ScriptedFeedback feedback;
    Installer installer(feedback);
    installer.FindServerAddress();
    installer.serverPort = server.Port();
    const AsPerson person;
    EXPECT_TRUE(installer.LoadUpdateIndex());
    EXPECT_EQ("New,Newer", installer.Names(installer.updateList));
    EXPECT_EQ("NewPkg", installer.Names(installer.packageList));
    // Offering something is silent: the lists alone carry the result to the window.
    EXPECT_TRUE(feedback.calls.empty());
    EXPECT_EQ(std::vector<std::string>{"GET /products/toolmac/?op=getindex HTTP/1.0"}, RequestLines(server));
    // The port is not 80, so the Host header has to name it after the host.
    EXPECT_NE(std::string::npos, server.Requests()[0].find("Host: 127.0.0.1:" + std::to_string(server.Port())));
}

TEST(YUpdateInstallerTest, NothingToOfferIsSaid) {
    HttpServer server;
    server.AddReply(Ok(R"(<index><update name="Old" time="2020-01-01 00:00:00.0"/>
      <update name="HavePkg" package="1" time="2023-05-05 10:00:00.5"/></index>)"));
    // The recorded package has no name. Its time alone is enough here to keep HavePkg from being
    // offered.
    WriteState(R"(updateaddress="127.0.0.1/p")", R"(<package time="2023-05-05 10:00:00.5"/>)");
    ScriptedFeedback feedback;
    Installer installer(feedback);
    installer.FindServerAddress();
    installer.serverPort = server.Port();
    const AsPerson person;
    // Finding nothing is no error: the result is false and the box is an information, where a
    // missing server address gives an error box.
    EXPECT_FALSE(installer.LoadUpdateIndex());
    EXPECT_EQ(std::vector<std::string>{"info|2|0|No updates or packages are available at the moment."},
              feedback.calls);
}

// The installed release is read in the index writer's one form: a state
// naming it otherwise is refused, naming it, before anything is asked.
TEST(YUpdateInstallerTest, AStateWhoseReleaseIsOfAnotherFormIsRefusedNamingIt) {
    // Three different misses: words, the right shape with a month, day and hour that do not exist,
    // and a "T" where the form wants a blank.
    for (const char* time : {"yesterday noon", "2026-13-45 99:99:99", "2026-01-15T10:00:00"}) {
        SCOPED_TRACE(time);
        WriteState(R"(updateaddress="127.0.0.1/p")");
        std::string state = ytest::ReadFile(T("product/setup.state"));
        const size_t at = state.find(kInstalled);
        // The time is exchanged in the saved text, so the search has to succeed first; replacing
        // at a position that was not found would throw out of the test.
        ASSERT_NE(std::string::npos, at);
        state.replace(at, kInstalled.size(), time);
        ytest::WriteFile(T("product/setup.state"), state);
        ScriptedFeedback feedback;
        // Building the object is all that is done, so the refusal has to come from reading the
        // state, before a server address is even looked for.
        const std::string message = MessageOf([&] { Installer installer(feedback); });
        EXPECT_EQ("The installation state names the time \"" + std::string(time) +
                      "\" (\"time\"), and a time is read only in the form YYYY-MM-DD HH:MM:SS (UTC), as the index "
                      "writer writes it. Nothing is installed.",
                  message);
    }
}

// The clock the indexes are judged by, pinned: no row rests on the day it
// runs.
double g_now = 0;
// A plain function over a global, because the time source is handed over as a function pointer,
// which cannot carry a captured value.
double PinnedNow() { return g_now; }
struct PinnedClock {
    explicit PinnedClock(const char* now = "2026-06-01 12:00:00") {
        // The time is set before the source is installed, so no reading through PinnedNow can see
        // the value of an earlier test.
        g_now = ytest::AbsoluteSeconds(now);
        YPlatform::SetAbsoluteTimeSource(&PinnedNow);
    }
    // Takes the source away again, so later tests are not judged by this time. Pins do not nest:
    // there is one global time, and the first pin destroyed removes the source for the others too.
    ~PinnedClock() { YPlatform::SetAbsoluteTimeSource(nullptr); }
};

// A release the product had, dated ahead of the clock, keeps counting. In a
// person's run it hides every update dated before it: the words say so and
// how to mend it, as the search's failure where nothing is offered, and in
// a box before the offer where a package still is. With administrator
// rights nothing is asked for over it: the words name both times and both
// ways out.
TEST(YUpdateInstallerTest, AReleaseInstalledAheadOfTheClockIsSaidWhereverItHidesUpdates) {
    const PinnedClock clock;
    const std::string ahead = "2031-01-01 00:00:00.0";
    const std::string words =
        "The release installed (the state's \"time\") is dated " + ahead +
        " UTC, more than 5 minutes after this computer's clock (2026-06-01 12:00:00 UTC). No update dated before it "
        "is offered. If this computer's clock is behind, set it right and try again; otherwise, to mend it, install "
        "the product's current release over it with the product's own installer, or uninstall the product and "
        "install it again.";
    // Later than the release WriteState records but earlier than the one put in its place, so only
    // the release dated ahead hides it. The package below is not measured against the release and
    // stays on offer to a person.
    const std::string update = R"(<update name="New" time="2026-01-01 00:00:00.0" size="1"/>)";
    const std::string package = R"(<update name="Pkg" package="1" time="2025-01-01 00:00:00.0" size="1"/>)";
    const struct {
        const char* name;
        bool person;
        // Begins inside the quotes of the time attribute and closes them itself. That lets the
        // last row keep the usual time and add a newestrelease attribute behind it.
        std::string state;    // the release installed, then attributes
        std::string entries;
        // Compared as a beginning, so the last row can give just the first part of its message.
        std::string message;  // the search's failure ("(none)": it offered)
        std::string offered;  // the packages
        std::vector<std::string> calls;
    } cases[] = {
        {"nothing else offered", true, ahead + "\"", update, words, "", {}},
        {"a package still offered", true, ahead + "\"", update + package, "(none)", "Pkg", {"info|2|0|" + words}},
        {"with administrator rights", false, ahead + "\"", update + package,
         "The release of Product installed in \"" + T("product") + "\" (its state's \"time\") is dated " + ahead +
             " UTC, more than 5 minutes after this computer's clock (2026-06-01 12:00:00 UTC). What a product had "
             "keeps counting, so an installer with administrator rights installs and updates nothing over it while "
             "the clock is behind it. If this computer's clock is behind, set it right and try again; if its maker "
             "dated that release ahead, uninstall the product and install its current release. Nothing is installed.",
         "", {}},
        {"a newest release recorded ahead, with administrator rights", false,
         std::string(kInstalled) + "\" newestrelease=\"" + ahead + "\"", update + package,
         "The newest release Product had in \"" + T("product") + "\" (its state's \"newestrelease\") is dated " +
             ahead + " UTC, more than 5 minutes after this computer's clock",
         "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without administrator rights every run is a person's.
        if (!c.person && geteuid() != 0) continue;
        HttpServer server;
        server.AddReply(Ok("<index>" + c.entries + "</index>"));
        WriteState(R"(updateaddress="127.0.0.1/p")");
        std::string state = ytest::ReadFile(T("product/setup.state"));
        // One character more than the time is replaced, its closing quote, because each row's text
        // brings its own. Without the + 1 the tag would hold a stray quote and could not be read.
        state.replace(state.find(kInstalled), kInstalled.size() + 1, c.state);
        ytest::WriteFile(T("product/setup.state"), state);
        ScriptedFeedback feedback;
        Installer installer(feedback);
        installer.UseServer(server);
        // Held by pointer because only some rows act as a person. It is made after the files and
        // the installer, and it lasts until the end of the row, so the search itself runs under
        // the changed account.
        std::unique_ptr<AsPerson> person(c.person ? new AsPerson : nullptr);
        const std::string message = MessageOf([&] { installer.LoadUpdateIndex(); });
        // Position 0 means the message starts with the expected words. MessageOf gives "(none)"
        // where nothing was thrown, so a search that succeeds is compared in the same way.
        EXPECT_EQ(0u, message.find(c.message)) << message;
        // No row lists the update, whichever way the run ends. What differs is whether the package
        // survives and where the words appear.
        EXPECT_EQ("", installer.Names(installer.updateList));
        EXPECT_EQ(c.offered, installer.Names(installer.packageList));
        EXPECT_EQ(c.calls, feedback.calls);
        // An administrator's run asks for nothing.
        EXPECT_EQ(c.person ? 1u : 0u, RequestLines(server).size());
    }
}

TEST(YUpdateInstallerTest, IndexFailures) {
    const PinnedClock clock;
    // Filled from a server that is opened and closed again at once: a port number the system had
    // free, on which nothing listens any more.
    uint16 closedPort = 0;
    {
        HttpServer gone;
        closedPort = gone.Port();
    }
    const std::string unreachable = std::string("Could not connect to the update server. The computer probably does "
                                                "not have internet access. Please check ") +
                                    YUpdateInstaller::kWebSite + " for potential updates.";
    const struct {
        const char* name;
        std::string reply;
        std::string message;
        // Empty in every row. In "no time" the first entry is whole, yet it is not listed, because
        // the second one fails.
        const char* updates;  // listed before the failure
    } cases[] = {
        {"no server", "", unreachable, ""},
        {"not found", "HTTP/1.0 404 Not Found\r\n\r\n<index/>", kDownload, ""},
        {"no XML", Ok("this is not an index"), kConnect, ""},
        {"empty", Ok(""), kConnect, ""},
        {"broken XML", Ok("<index><update name=\"A\""), kConnect, ""},
        // Every entry's time is read before any is listed.
        {"no time", Ok(R"(<index><update name="A" time="2025-01-01 00:00:00.0" size="1"/><update name="B"/></index>)"),
         "Could not find required attribute (time).", ""},
        // Nothing says when an index without a signature was made: the clock
        // judges its entries, offered or not, five minutes aside.
        {"an entry dated after the clock",
         Ok(R"(<index><update name="A" time="2026-06-01 12:05:00.0" size="1"/>)"
            R"(<update name="P" package="1" time="2026-06-01 12:05:00.1" size="1"/></index>)"),
         "The update \"P\" is dated 2026-06-01 12:05:00.1 UTC, more than 5 minutes after this computer's clock "
         "(2026-06-01 12:00:00 UTC): that time has not come yet, so it is not taken. If this computer's clock is "
         "behind, set it right and try again. Nothing is installed.",
         ""},
        {"bad time", Ok(R"(<index><update name="A" time="yesterday"/></index>)"),
         "An entry of the index of updates names the time \"yesterday\" (\"time\"), and a time is read only in the "
         "form YYYY-MM-DD HH:MM:SS (UTC), as the index writer writes it. Nothing is installed.",
         ""},
        {"installed package without time", Ok(R"(<index><update name="P" package="1" time="2025-01-01 00:00:00.0"/></index>)"),
         "Could not find required attribute (time).", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        // The row without a server queues an empty reply that is never fetched, as its request
        // goes to the closed port.
        server.AddReply(c.reply);
        // One row needs a package recorded without a time. It is picked by its name, so whoever
        // renames the row has to change the text here as well.
        WriteState(R"(updateaddress="127.0.0.1/p")", std::string(c.name) == "installed package without time"
                                                         ? "<package name=\"P\"/>"
                                                         : "");
        ScriptedFeedback feedback;
        Installer installer(feedback);
        installer.FindServerAddress();
        // An empty reply in the table stands for no server at all. A server that answers with an
        // empty body is a different row, written with Ok.
        installer.serverPort = c.reply.empty() ? closedPort : server.Port();
        const AsPerson person;
        EXPECT_EQ(c.message, MessageOf([&] { installer.LoadUpdateIndex(); }));
        EXPECT_EQ(c.updates, installer.Names(installer.updateList));
        EXPECT_TRUE(feedback.calls.empty());
    }
}

// What the window shows of an offered entry, its name and its download's
// size, is required of every entry the index offers, in the protocol
// without signatures too: an entry without them is refused, naming it,
// before the window could be shown a row it cannot make. Entries that are
// not offered (an older update, an installed package) need neither.
TEST(YUpdateInstallerTest, AnOfferedEntryWithoutANameOrAReadableSizeIsRefusedNamingIt) {
    // Each refused size uses the entry name New, so one message fits every such row, whether the
    // size is absent, empty or badly written.
    const std::string noSize = "The index of updates gives no size in bytes of New (\"size\": decimal digits, at most "
                               "18), so it cannot be shown. Nothing is installed.";
    const std::string noName = "The index of updates offers an entry of 2025-01-01 00:00:00.0 without a name "
                               "(\"name\"), so it cannot be shown. Nothing is installed.";
    // Put in front of every row's entries, so the refused rows show too that the message comes
    // from the entry behind them. The first is older than the release, and the second has the time
    // of the recorded package.
    const std::string notOffered = R"(<update time="2020-01-01 00:00:00.0"/>)"
                                   R"(<update package="1" time="2023-05-05 10:00:00.5" size="many"/>)";
    const struct {
        const char* name;
        std::string entries;
        std::string message;  // empty: offered
        const char* updates;
        // The limit counts digits, not value. The size with leading zeros has exactly 18 digits
        // and reads as 2048. The largest signed 64-bit number would fit its type but has 19
        // digits, so it is refused.
        int64 size;  // of the last offered entry
    } cases[] = {
        {"sizes of 0 and 18 digits", R"(<update name="Zero" time="2025-01-01 00:00:00.0" size="0"/>)"
                                     R"(<update name="New" time="2025-01-02 00:00:00.0" size="999999999999999999"/>)",
         "", "Zero,New", 999999999999999999},
        {"leading zeros", R"(<update name="New" time="2025-01-01 00:00:00.0" size="000000000000002048"/>)", "", "New",
         2048},
        {"no size", R"(<update name="New" time="2025-01-01 00:00:00.0"/>)", noSize, "", 0},
        {"an empty size", R"(<update name="New" time="2025-01-01 00:00:00.0" size=""/>)", noSize, "", 0},
        {"a size with a unit", R"(<update name="New" time="2025-01-01 00:00:00.0" size="2048B"/>)", noSize, "", 0},
        {"a size with blanks", R"(<update name="New" time="2025-01-01 00:00:00.0" size=" 2048"/>)", noSize, "", 0},
        {"a negative size", R"(<update name="New" time="2025-01-01 00:00:00.0" size="-1"/>)", noSize, "", 0},
        {"a size of 19 digits", R"(<update name="New" time="2025-01-01 00:00:00.0" size="9223372036854775807"/>)",
         noSize, "", 0},
        {"a package without a size", R"(<update name="New" package="1" time="2025-01-01 00:00:00.0"/>)", noSize, "",
         0},
        {"no name", R"(<update time="2025-01-01 00:00:00.0" size="1"/>)", noName, "", 0},
        {"an empty name", R"(<update name="" package="1" time="2025-01-01 00:00:00.0" size="1"/>)", noName, "", 0},
        {"after an entry offered", R"(<update name="One" time="2024-12-01 00:00:00.0" size="1"/>)"
                                   R"(<update name="New" time="2025-01-01 00:00:00.0" size="1.5"/>)",
         noSize, "One", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.AddReply(Ok("<index>" + notOffered + c.entries + "</index>"));
        WriteState(R"(updateaddress="127.0.0.1/p")", R"(<package name="Installed" time="2023-05-05 10:00:00.5"/>)");
        ScriptedFeedback feedback;
        Installer installer(feedback);
        installer.UseServer(server);
        const AsPerson person;
        if (c.message.empty()) {
            EXPECT_TRUE(installer.LoadUpdateIndex());
            // Stops the test before the next line would index an empty list at -1.
            ASSERT_GT(installer.updateList.count, 0);
            EXPECT_EQ(c.size, YUpdateInstaller::ListedSize(*installer.updateList[installer.updateList.count - 1]));
        } else {
            EXPECT_EQ(c.message, MessageOf([&] { installer.LoadUpdateIndex(); }));
        }
        // Entries are checked one after another while the list is built, so in the last row One is
        // already listed when New fails. Times are different: all of them are read before anything
        // is listed.
        EXPECT_EQ(c.updates, installer.Names(installer.updateList));
        EXPECT_TRUE(feedback.calls.empty());
    }
}

// The state's "updatekey": the tests' maker's public key.
std::string KeyAttribute(const std::string& secret = ytest::MakerSecret()) {
    // Starts with a blank so that it can be appended directly to other attributes. Given the
    // second maker's secret it yields a key of the proper form for which the tests' usual
    // signatures do not hold.
    return R"( updatekey=")" + ytest::MakerKeyText(secret) + "\"";
}

// What the maker's index writer binds an entry to: its package's exact
// size and SHA-256 digest.
std::string Bound(const std::string& package) {
    // Starts with a blank, to follow an entry's last attribute, and leaves the tag open. Some rows
    // cut the result at " sha256" to get an entry with a digest and no size.
    return " size=\"" + std::to_string(package.size()) + "\" sha256=\"" +
           Utf8(YSHA256::HexText(YSHA256::Digest(package.data(), package.size()))) + "\"";
}

// An index root's binding: the product "Product" of WriteState, signed a
// month before the pinned clock and valid a month after it.
std::string Root(const std::string& product = "Product", const std::string& signedAt = "2026-05-01 00:00:00.0",
                 const std::string& expires = "2026-07-01 00:00:00.0") {
    // Returns the opening tag alone: the caller adds the entries and closes the element. The three
    // arguments are put in unchecked, so rows can pass times that contradict each other.
    return "<index product=\"" + product + "\" signed=\"" + signedAt + "\" expires=\"" + expires + "\">";
}

// These three are fragments looked for inside longer messages, as the text around them names what
// was checked, the index or an update.
const char* const kNotShown = "so it is not shown to come from the product's maker";
const char* const kNotHeld = "does not hold for the key of the product's maker";
// Expected for 63 bytes and for none at all. An answer of more than 64 bytes gets other words,
// since the download itself is cut off.
const char* const kNotSignature = "is no signature: it is not 64 bytes long";

TEST(YUpdateInstallerTest, WhereTheDefinitionNamesAKeyTheIndexIsReadOnlyWithItsMakersSignature) {
    const PinnedClock clock;
    const std::string index =
        Root() + R"(<update name="New" time="2025-01-01 00:00:00.0" filename="new" size="1"/></index>)";
    // Differs from the first index in one filename only. Paired with the signature of the first,
    // it shows that a change in a single attribute is noticed.
    const std::string changed =
        Root() + R"(<update name="New" time="2025-01-01 00:00:00.0" filename="evil" size="1"/></index>)";
    // The first reply has a length that is no length, the second a transfer coding. Both carry the
    // right signature, so they are refused for the way they arrive and not for what they say.
    const std::vector<ytest::RefusedReply> refused = ytest::RefusedReplies(ytest::Signature(index));
    const std::string refusedWords = "The update server's answer for the signature of the index of updates was "
                                     "refused, so it is not shown to come from the product's maker: ";
    const struct {
        const char* name;
        std::string key;
        std::string body;
        std::string signatureReply;
        // The refusals are compared as fragments. The successful row expects no exception, the
        // update in the list and both requests.
        std::string message;  // empty: read and offered
    } cases[] = {
        {"signed", KeyAttribute(), index, Ok(ytest::Signature(index)), ""},
        {refused[0].name, KeyAttribute(), index, refused[0].bytes, refusedWords + refused[0].words},
        {refused[1].name, KeyAttribute(), index, refused[1].bytes, refusedWords + refused[1].words},
        {"no signature on the server", KeyAttribute(), index, "HTTP/1.0 404 Not Found\r\n\r\n", kNotShown},
        {"signed with another key", KeyAttribute(), index, Ok(ytest::Signature(index, ytest::OtherMakerSecret())),
         kNotHeld},
        {"changed after signing", KeyAttribute(), changed, Ok(ytest::Signature(index)), kNotHeld},
        {"a signature one byte short", KeyAttribute(), index, Ok(ytest::Signature(index).substr(1)), kNotSignature},
        {"an empty signature", KeyAttribute(), index, Ok(""), kNotSignature},
        {"a reply far longer than a signature", KeyAttribute(), index, Ok(std::string(1 << 20, 's')),
         "was cut off, so it is not shown to come from the product's maker: The update server announced an answer of "
         "1048576 bytes, more than the 64 allowed for it: it was not read."},
        {"a key that is no key", R"( updatekey="not a key")", index, Ok(ytest::Signature(index)),
         "names its maker's key (\"updatekey\") in a form that is not one"},
        // The neutral point: R the neutral point and S zero hold over any bytes.
        {"a key of small order, with the signature anyone can make for it",
         " updatekey=\"01" + std::string(62, '0') + "\"", index, Ok("\x01" + std::string(63, '\0')),
         "names its maker's key (\"updatekey\") of small order (as 64 zero digits are): no key, since anyone can "
         "make signatures that hold for such a key. No update is installed: get the current installer of Product "
         "from its maker and install it over the product"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        // The index is queued before its signature, because it is requested first. Swapped, the
        // signature would be read as the index.
        server.AddReply(Ok(c.body));
        server.AddReply(c.signatureReply);
        WriteState(R"(updateaddress="127.0.0.1/p")" + c.key);
        // No account is changed here: once the state names a key the signature is required of
        // every run, so the rows hold whoever runs the test.
        ScriptedFeedback feedback;
        Installer installer(feedback);
        installer.UseServer(server);
        const std::string message = MessageOf([&] { installer.LoadUpdateIndex(); });
        if (c.message.empty()) {
            EXPECT_EQ("(none)", message);
            // The mark is what the later installation relies on: with administrator rights, an
            // update from an index without it is refused before any request.
            EXPECT_TRUE(installer.indexSigned);
            EXPECT_EQ("New", installer.Names(installer.updateList));
            EXPECT_EQ((std::vector<std::string>{"GET /pmac/?op=getindex HTTP/1.0",
                                                "GET /pmac/?op=getindexsignature HTTP/1.0"}),
                      RequestLines(server));
        } else {
            EXPECT_THAT(message, testing::HasSubstr(c.message));
            // Refused indexes leave neither the mark nor a listed entry, so nothing of them can
            // reach the processing.
            EXPECT_FALSE(installer.indexSigned);
            EXPECT_EQ("", installer.Names(installer.updateList));
        }
    }
}

// The maker's signature of an index holds only for the product it names,
// until it expires, and never for one older than the index the product
// installed from last; a package entry older than the one of its name that
// is installed is not offered. Refused indexes list nothing.
TEST(YUpdateInstallerTest, ASignedIndexHoldsOnlyForItsProductUntilItExpiresAndNeverBeforeTheLastOneUsed) {
    // The tail of every row's index, with the closing tag. A row may put entries of its own in
    // front. In the row with Now, that entry comes first in the document and yet "New,Now" is
    // expected: the updates are listed from the oldest to the newest.
    const std::string entries = R"(<update name="New" time="2025-01-01 00:00:00.0" filename="new" size="1"/>)"
                                R"(<update name="Sounds" package="1" time="2026-01-01 00:00:00.0" filename="s1" size="1"/>)"
                                R"(<update name="Voices" package="1" time="2026-01-01 00:00:00.0" filename="v" size="1"/>)"
                                "</index>";
    // One second later than the signing time Root gives by default, the smallest step that makes
    // the usual index older than the last one used.
    const std::string accepted = R"( updateindexsigned="2026-05-01 00:00:01.0")";
    // The recorded Sounds is a month later than the one the index offers. Voices has no record and
    // stays on offer, so the comparison goes by the package's name.
    const std::string sounds = R"(<package name="Sounds" time="2026-02-01 00:00:00.0"/>)";
    const struct {
        const char* name;
        std::string root;
        // The expiry rows move the clock: at the very second of expiry the index is still taken,
        // one second later it is refused. The allowance for signing times ends in the same way, at
        // five minutes exactly, and a tenth of a second more is too much.
        const char* now;
        std::string state;     // besides the key and the server
        std::string packages;  // recorded in the state
        const char* message;   // empty: read
        // Both lists in one text, split by a bar, such as "New|Sounds,Voices". Empty means that
        // both lists have to be empty.
        const char* offered;   // updates, then packages
    } cases[] = {
        {"bound to this product", Root(), "2026-06-01 12:00:00", "", "", "", "New|Sounds,Voices"},
        {"signed for another product", Root("Other"), "2026-06-01 12:00:00", "", "",
         "was signed for the product \"Other\", not for this one (\"Product\")", ""},
        {"naming no product", "<index signed=\"2026-05-01 00:00:00.0\" expires=\"2026-07-01 00:00:00.0\">",
         "2026-06-01 12:00:00", "", "", "was signed for the product \"\", not for this one", ""},
        {"for the product's id where it has one", Root("product-id"), "2026-06-01 12:00:00", R"( id="product-id")",
         "", "", "New|Sounds,Voices"},
        {"without its validity", "<index product=\"Product\" signed=\"2026-05-01 00:00:00.0\">",
         "2026-06-01 12:00:00", "", "", "does not say when it was signed and until when it is valid", ""},
        {"without its signing time", "<index product=\"Product\" expires=\"2026-07-01 00:00:00.0\">",
         "2026-06-01 12:00:00", "", "", "does not say when it was signed and until when it is valid", ""},
        {"at its expiry", Root(), "2026-07-01 00:00:00", "", "", "", "New|Sounds,Voices"},
        {"a second past its expiry", Root(), "2026-07-01 00:00:01", "", "",
         "was valid until 2026-07-01 00:00:00.0 UTC, and it is now 2026-07-01 00:00:01 UTC", ""},
        {"signed when the last one used was", Root(), "2026-06-01 12:00:00",
         R"( updateindexsigned="2026-05-01 00:00:00.0")", "", "", "New|Sounds,Voices"},
        {"older than the last one used", Root(), "2026-06-01 12:00:00", accepted, "",
         "was signed at 2026-05-01 00:00:00.0 UTC, before the index this product last installed from "
         "(2026-05-01 00:00:01.0 UTC)",
         ""},
        {"a record of the last one used that is no time", Root(), "2026-06-01 12:00:00",
         R"( updateindexsigned="yesterday")", "", "in a form that is no time (\"updateindexsigned\": \"yesterday\")",
         ""},
        // Nothing dated after the clock is taken, five minutes aside, nor
        // anything an index names dated after it was signed.
        {"signed five minutes after the clock", Root("Product", "2026-06-01 12:05:00.0"), "2026-06-01 12:00:00",
         "", "", "", "New|Sounds,Voices"},
        {"signed more than five minutes after the clock", Root("Product", "2026-06-01 12:05:00.1"),
         "2026-06-01 12:00:00", "", "",
         "The index of updates was signed at 2026-06-01 12:05:00.1 UTC, more than 5 minutes after this computer's "
         "clock (2026-06-01 12:00:00 UTC): that time has not come yet, so it is not taken. If this computer's "
         "clock is behind, set it right and try again. Nothing is installed.",
         ""},
        {"signed years after the clock", Root("Product", "2031-05-01 00:00:00.0", "2031-07-01 00:00:00.0"),
         "2026-06-01 12:00:00", "", "",
         "was signed at 2031-05-01 00:00:00.0 UTC, more than 5 minutes after this computer's clock", ""},
        {"valid until it was signed", Root("Product", "2026-05-01 00:00:00.0", "2026-05-01 00:00:00.0"),
         "2026-05-01 00:00:00", "", "",
         "The index of updates was signed at 2026-05-01 00:00:00.0 UTC and is valid until 2026-05-01 00:00:00.0 "
         "UTC, no later than it was signed: it was never valid, so it is not taken. Nothing is installed.",
         ""},
        {"valid until before it was signed", Root("Product", "2026-05-01 00:00:00.0", "2025-07-01 00:00:00.0"),
         "2026-06-01 12:00:00", "", "", "and is valid until 2025-07-01 00:00:00.0 UTC, no later than it was signed",
         ""},
        {"an update dated when it was signed",
         Root() + R"(<update name="Now" time="2026-05-01 00:00:00.0" filename="now" size="1"/>)",
         "2026-06-01 12:00:00", "", "", "", "New,Now|Sounds,Voices"},
        {"an update dated after it was signed",
         Root() + R"(<update name="Ahead" time="2026-05-01 00:00:00.1" filename="ahead" size="1"/>)",
         "2026-06-01 12:00:00", "", "",
         "The update \"Ahead\" is dated 2026-05-01 00:00:00.1 UTC, after the index of updates was signed "
         "(2026-05-01 00:00:00.0 UTC): nothing signed names a time that had not come when it was signed, so it is "
         "not taken. Nothing is installed.",
         ""},
        {"a package not offered dated after it was signed", Root() + R"(<update name="Voices" package="1" )"
                                                                     R"(time="2031-01-01 00:00:00.0" filename="v2"/>)",
         "2026-06-01 12:00:00", "", "",
         "The update \"Voices\" is dated 2031-01-01 00:00:00.0 UTC, after the index of updates was signed", ""},
        // A record ahead of the clock holds every genuine index back: the
        // words say how to mend it, as for a record that is no time.
        {"a record of the last one used after the clock", Root(), "2026-06-01 12:00:00",
         R"( updateindexsigned="2031-05-01 00:00:00.0")", "",
         "The index of updates this product last installed from (its state's \"updateindexsigned\") is dated "
         "2031-05-01 00:00:00.0 UTC, more than 5 minutes after this computer's clock (2026-06-01 12:00:00 UTC)",
         ""},
        {"a record of the last one used out of the calendar", Root(), "2026-06-01 12:00:00",
         R"( updateindexsigned="2026-13-45 99:99:99")", "",
         "in a form that is no time (\"updateindexsigned\": \"2026-13-45 99:99:99\")", ""},
        {"signed at a time in words",
         "<index product=\"Product\" signed=\"yesterday noon\" expires=\"2026-07-01 00:00:00.0\">",
         "2026-06-01 12:00:00", "", "",
         "The index of updates names the time \"yesterday noon\" (\"signed\"), and a time is read only in the form "
         "YYYY-MM-DD HH:MM:SS (UTC)",
         ""},
        {"expiring at a time of another form",
         "<index product=\"Product\" signed=\"2026-05-01 00:00:00.0\" expires=\"2026-07-01T00:00:00\">",
         "2026-06-01 12:00:00", "", "", "names the time \"2026-07-01T00:00:00\" (\"expires\")", ""},

        {"a package older than the one installed", Root(), "2026-06-01 12:00:00", "", sounds, "", "New|Voices"},
        // A package recorded ahead of the clock was taken: it keeps
        // counting, release against release.
        {"a package recorded after the clock", Root(), "2026-06-01 12:00:00", "",
         R"(<package name="Sounds" time="2031-01-01 00:00:00.0"/>)", "", "New|Voices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pinned inside the loop, as each row has its own time, and before the installer is built,
        // since the release it reads is judged by the same clock.
        const PinnedClock clock(c.now);
        const std::string index = c.root + entries;
        HttpServer server;
        server.AddReply(Ok(index));
        // The signature is made over the row's finished text, so it holds in every row. A refusal
        // therefore comes from what the index says and never from a broken signature.
        server.AddReply(Ok(ytest::Signature(index)));
        WriteState(R"(updateaddress="127.0.0.1/p")" + KeyAttribute() + c.state, c.packages);
        ScriptedFeedback feedback;
        Installer installer(feedback);
        installer.UseServer(server);
        const std::string message = MessageOf([&] { installer.LoadUpdateIndex(); });
        // The bar is added only where the row expects an offer. A refused row compares the bare
        // lists with an empty string, and any entry left in either of them makes it fail.
        EXPECT_EQ(c.offered, installer.Names(installer.updateList) + (*c.offered ? "|" : "") +
                                 installer.Names(installer.packageList));
        if (*c.message == 0) {
            EXPECT_EQ("(none)", message);
            EXPECT_TRUE(installer.indexSigned);
            // Eight characters is the length of the word signed with its equals sign and opening
            // quote, so the position is the first character of the time. The time is then cut out
            // up to the next quote and compared as text, because the installer keeps it as the
            // index wrote it.
            const size_t at = c.root.find("signed=\"") + 8;
            EXPECT_EQ(c.root.substr(at, c.root.find('"', at) - at), Utf8(installer.indexSignedTime));
            continue;
        }
        EXPECT_THAT(message, testing::HasSubstr(c.message));
        EXPECT_THAT(message, testing::HasSubstr("Nothing is installed."));
        // A record that holds every index back names how to mend it.
        if (std::string(c.message).find("\"updateindexsigned\"") != std::string::npos) {
            EXPECT_THAT(message, testing::HasSubstr("removes the attribute \"updateindexsigned\" from \"" +
                                                    T("product/setup.state") + "\", or uninstalls the product and "
                                                    "installs it again"));
        }
        // A valid signature is not enough for the mark: it is set only once product, times and
        // record have passed as well.
        EXPECT_FALSE(installer.indexSigned);
    }
}

// --- One request --------------------------------------------------------------

TEST(YUpdateInstallerTest, DownloadCopiesTheWholeBodyAndFollowsRedirections) {
    WriteState(R"(updateaddress="127.0.0.1/p")");
    ScriptedFeedback feedback;
    // One installer serves all the requests of this test. Only the port changes between them, so
    // each download has to work without anything left over from the one before.
    Installer installer(feedback);
    installer.FindServerAddress();

    const std::string block(1024, 'x');
    // The last row announces 100 bytes and closes after 5. The download hands over what came
    // without an error, so a shortened package has to be noticed later, by its binding to the
    // index or when it is read as a library.
    const struct {
        const char* name;
        std::string reply;
        std::string body;
    } cases[] = {
        {"one block", Ok(block), block},
        {"empty", Ok(""), ""},
        {"no length, in pieces", "HTTP/1.0 200 OK\r\n\r\n" + block + "tail", block + "tail"},
        {"cut short", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort", "short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        ytest::HttpReply reply;
        reply.bytes = c.reply;
        // A piece of 300 does not divide the block of 1024, so header and body are spread over
        // several sends and no read can count on getting a whole block.
        reply.pieceSize = 300;
        server.AddReply(reply);
        installer.serverPort = server.Port();
        YMemoryStream out;
        // Shows that a download writes behind what the stream already holds and does not clear it.
        // A caller that wants the answer alone has to pass an empty stream.
        out.Write("old", 3);
        installer.DownloadFromServer(YString("op=getupdate&updatename=a&b"), out);
        EXPECT_EQ("old" + c.body, Bytes(out));
        EXPECT_EQ(std::vector<std::string>{"GET /pmac/?op=getupdate&updatename=a&b HTTP/1.0"}, RequestLines(server));
    }

    // A redirection to another server is followed; the sixth in a row is not.
    HttpServer other, server;
    other.AddReply(Ok("moved body"));
    const std::string moved = "HTTP/1.0 302 Found\r\nLocation: " + other.Url("/elsewhere") + "\r\n\r\n";
    server.AddReply(moved);
    // The second download uses up all six: its first request and the five redirections it follows.
    // The sixth answer points on once more, and there it gives up.
    for (int i = 0; i < 6; ++i) server.AddReply("HTTP/1.0 301 Moved\r\nLocation: /again\r\n\r\n");
    installer.serverPort = server.Port();
    YMemoryStream out;
    installer.DownloadFromServer(YString("op=getindex"), out);
    EXPECT_EQ("moved body", Bytes(out));
    // The other server gets the path of the Location alone, without the product's path or query.
    EXPECT_EQ(std::vector<std::string>{"GET /elsewhere HTTP/1.0"}, RequestLines(other));
    YMemoryStream none;
    EXPECT_EQ(kDownload, MessageOf([&] { installer.DownloadFromServer(YString("op=getindex"), none); }));
    // The bodies of redirections are not written out, and a failed download leaves the stream
    // empty.
    EXPECT_EQ(0, none.GetLength());
    // One request from the first download, which then went on to the other server, and six from
    // the second.
    EXPECT_EQ(7u, RequestLines(server).size());
}

// An answer whose announced length is no length cannot be told whole: it
// is refused, naming what was announced, and nothing of it is kept.
TEST(YUpdateInstallerTest, AnAnswerWhoseLengthIsNoLengthIsRefused) {
    WriteState(R"(updateaddress="127.0.0.1/p")");
    ScriptedFeedback feedback;
    Installer installer(feedback);
    installer.FindServerAddress();
    // A named type, so that the list can be a vector: the third case is built from a shared reply
    // and appended afterwards.
    struct Case {
        std::string reply;
        std::string words;
    };
    // A sign is not accepted although the rest would read as 5, and of two differing lengths
    // neither is chosen. Taking the smaller one would cut the answer without a word.
    std::vector<Case> cases = {
        {"HTTP/1.0 200 OK\r\nContent-Length: +5\r\n\r\n<index>",
         "The server announced the length of its answer as \"+5\", which is no length"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\nContent-Length: 5\r\n\r\n<index>",
         "The server announced two lengths of its answer, \"100\" and \"5\": the answer is refused."},
    };
    // A length is no length here; a transfer coding is none either.
    const ytest::RefusedReply coded = ytest::RefusedReplies("<index>")[1];
    cases.push_back({coded.bytes, coded.words});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        HttpServer server;
        server.AddReply(c.reply);
        installer.serverPort = server.Port();
        YMemoryStream out;
        EXPECT_THAT(MessageOf([&] { installer.DownloadFromServer(YString("op=getindex"), out); }),
                    testing::HasSubstr(c.words));
        // The body's first bytes arrive together with the header, so this shows that the length is
        // judged before anything is written.
        EXPECT_EQ(0, out.GetLength());
    }
}

namespace {

// The file bar as a download moves it.
class FileBarLog : public ProgressLog {
public:
    // Holds what changes from call to call. The minimum is checked to be 0 on the spot and not
    // kept.
    struct Step {
        int64 maximum, position;
    };
    std::vector<Step> steps;
    void SetFileBar(int64 minimum, int64 maximum, int64 position) override {
        EXPECT_EQ(0, minimum);
        steps.push_back({maximum, position});
    }
};

}  // namespace

TEST(YUpdateInstallerTest, TheFileBarMovesWithTheBytesOfTheDownload) {
    WriteState(R"(updateaddress="127.0.0.1/p")");
    ScriptedFeedback feedback;
    Installer installer(feedback);
    installer.FindServerAddress();
    std::string body;
    // The letters repeat every 26 bytes and the pieces are 700 long, which 26 does not divide. A
    // piece that is lost, doubled or swapped shifts the letters and shows in the comparison.
    for (int i = 0; i < 3000; ++i) body += char('a' + i % 26);
    const struct {
        const char* name;
        std::string reply;
        // With no announced length the maximum stays 0 for the whole body, while the position
        // still counts the bytes.
        int64 maximum;  // the bar's maximum while the body arrives
    } cases[] = {
        {"with a length", Ok(body), 3000},
        {"without a length", "HTTP/1.0 200 OK\r\n\r\n" + body, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        ytest::HttpReply reply;
        reply.bytes = c.reply;
        // Pieces that arrive one by one: the bar takes a step for each read.
        reply.pieceSize = 700;
        // Without the pause between pieces several could be joined in one read, and the bar would
        // take too few steps for the checks below.
        reply.pieceDelay = 20;
        server.AddReply(reply);
        installer.serverPort = server.Port();
        FileBarLog bar;
        YMemoryStream out;
        installer.DownloadFromServer(YString("op=getupdate&updatename=x"), out, &bar);
        EXPECT_EQ(body, Bytes(out));
        // The opening step and at least three reads. The header and 3000 bytes make five pieces,
        // so two of them may still run together.
        ASSERT_GE(bar.steps.size(), 4u);
        // The first call comes before any length is known and sets the bar to 0 of 100. For this
        // reason the loop below starts at the second step.
        EXPECT_EQ(100, bar.steps[0].maximum);
        EXPECT_EQ(0, bar.steps[0].position);
        for (size_t i = 1; i < bar.steps.size(); ++i) {
            EXPECT_EQ(c.maximum, bar.steps[i].maximum) << i;
            const int64 step = bar.steps[i].position - bar.steps[i - 1].position;
            // The bar never stands still or goes back, and a single step is no larger than one
            // read.
            EXPECT_GT(step, 0) << i;
            EXPECT_LE(step, YUpdateInstaller::kReadBlock) << i;
        }
        // Reached in both rows, so the number of bytes is right even where the server never said
        // how many would come.
        EXPECT_EQ(3000, bar.steps.back().position);
    }
}

// --- Installing one package -----------------------------------------------------

namespace install {

// Three groups that a package's groups meet by position. The first has a disabled copy and a note
// that must survive, the second a path that ends in a bundle's name, and the third is disabled and
// has no partner in kPackage. Their file entries are the log of the earlier installation, which an
// update replaces where it brings a tree.
const char* const kState = R"(
  <files enabled="1" currentpath="$T/product/main">
    <file name="old.txt" op="create" filesize="3" filestart="0"/>
    <copy enabled="0" currentpath="$T/copyoff"/>
    <note keep="1"/>
  </files>
  <files enabled="1" currentpath="$T/product/plugins/Synth.component">
    <copy enabled="1" currentpath="$T/product/copyon/Synth.component"/>
  </files>
  <files enabled="0" currentpath="$T/product/third"><file name="t.txt" op="leave"/></files>)";

// Two groups for the three of kState. The copy in the first group must not reach the state, since
// copies belong to the installed product. The second group asks for the last part of the path to
// be dropped, so its file lands in "plugins" and not below "Synth.component".
const char* const kPackage = R"(<setup>
  <files>
    <file name="new.txt" op="create" data="fresh"/>
    <dir name="d" op="create"><file name="x.txt" op="update" data="xx"/></dir>
    <copy enabled="1" destination="nowhere"/>
    <readme>text</readme>
  </files>
  <files removelastfilefrompath="1"><file name="Synth.component" op="create" data="bundle"/></files>
</setup>)";

// Direct children only, in document order, so a comparison shows both what was merged and where it
// was put.
std::string ChildNames(const YXmlItem& item) {
    std::string out;
    for (int32 i = 0; i < item.ChildCount(); ++i) out += (i ? "," : "") + Utf8(item.Child(i)->Name());
    return out;
}

struct Run {
    // Declared before the installer, which is built on it by reference, so that it is destroyed
    // after it.
    ScriptedFeedback feedback;
    std::unique_ptr<Installer> installer;
    YXmlItem item;

    explicit Run(const std::string& itemXml, const std::string& state = kState) {
        WriteState(R"(updateaddress="127.0.0.1/p")", WithTemp(state));
        // Held by pointer because it can be built only once the state is written, and that happens
        // in the body of this constructor.
        installer.reset(new Installer(feedback));
        Parse(item, itemXml);
    }
    // The stream is passed on with its position at the end, as a download leaves it. The result is
    // true when the installed update wants the installer to exit.
    bool Install(const std::string& package) {
        YMemoryStream stream;
        stream.Write(package.data(), int32(package.size()));
        return installer->InstallUpdate(item, stream);
    }
};

}  // namespace install

TEST(YUpdateInstallerTest, AnUpdateMergesItsTreesInstallsThemAndRecordsItsTime) {
    install::Run run(R"(<update name="Fix" time="2024-02-02 08:00:00.25" filename="fix.dat"/>)");
    // False, since the item has no restart attribute. A thrown failure would end the test here.
    EXPECT_FALSE(run.Install(Package(install::kPackage)));
    EXPECT_TRUE(run.feedback.calls.empty());

    EXPECT_EQ("fresh", Read("product/main/new.txt"));
    EXPECT_EQ("xx", Read("product/main/d/x.txt"));
    // The last component named a file: the folder above it receives it,
    // and so does the enabled copy.
    EXPECT_EQ("bundle", Read("product/plugins/Synth.component"));
    EXPECT_EQ("bundle", Read("product/copyon/Synth.component"));
    // The file is named only in the old log and was never put on disk here. That it is still
    // absent shows that the old entry is not replayed with the package's data.
    EXPECT_FALSE(Exists("product/main/old.txt"));

    YXmlItem saved;
    saved.LoadFile(Text(T("product/setup.state")));
    EXPECT_EQ("2024-02-02 08:00:00.25", Utf8(saved.GetAttribute(YString("time"), YString())));
    // The state keeps its own children but the install log; the package's
    // copies stay out; the third group has no partner and keeps its tree.
    EXPECT_EQ("copy,note,file,dir,readme", install::ChildNames(*saved.Child(0)));
    // A disabled copy stays in the state with its path unchanged, ready for whoever enables it.
    EXPECT_EQ(T("copyoff"), Utf8(saved.Child(0)->Child(0)->GetAttribute(YString("currentpath"), YString())));
    // The shortened path is saved, for the group and for its enabled copy. The next update starts
    // from the folder and has no file name left to drop.
    EXPECT_EQ(T("product/plugins"), Utf8(saved.Child(1)->GetAttribute(YString("currentpath"), YString())));
    EXPECT_EQ(T("product/copyon"), Utf8(saved.Child(1)->Child(0)->GetAttribute(YString("currentpath"), YString())));
    // Position three has no tree in the package, so the disabled group keeps its own log entry.
    EXPECT_EQ("file", install::ChildNames(*saved.Child(2)));
    EXPECT_EQ("t.txt", Utf8(saved.Child(2)->Child(0)->GetAttribute(YString("name"), YString())));
    // The next update of this run is judged against the release it left.
    EXPECT_EQ(YDateTime::Parse(YString("2024-02-02 08:00:00.25")).ToMicroseconds(),
              run.installer->installedTime.ToMicroseconds());
}

TEST(YUpdateInstallerTest, AnUpdateShowsItsProgressInOrder) {
    install::Run run(R"(<update name="Fix" time="2024-02-02 08:00:00.25"/>)");
    ProgressLog log;
    // Attached once the installer exists, as the window does. The other tests of single items run
    // without any progress object, so it is optional.
    run.installer->progress = &log;
    EXPECT_FALSE(run.Install(Package(install::kPackage)));
    const std::string main = T("product/main");
    // The number counts the files finished before the step. Folders do not add to it, so the
    // folder "d" and the file inside it both show 1 of 4.
    EXPECT_EQ((std::vector<std::string>{
                  "markup <b>Installing <i>Fix</i>...",
                  "item Installing Fix...",
                  // Four files: the enabled copy's counts too.
                  "item creating file " + main + "/new.txt (0 of 4)",
                  "item creating directory " + main + "/d (1 of 4)",
                  "item creating file " + main + "/d/x.txt (1 of 4)",
                  "item creating file " + T("product/plugins") + "/Synth.component (2 of 4)",
                  "item creating file " + T("product/copyon") + "/Synth.component (3 of 4)",
                  "item Updating installation state...",
              }),
              log.texts);
    EXPECT_LT(0, log.bars);
}

TEST(YUpdateInstallerTest, AComponentThePackageHasNoTreeForIsNotRewrittenFromItsData) {
    // The second component's entry lies in the installer's library; read
    // from the package, the same offsets would give other bytes.
    install::Run run(R"(<update name="Fix" time="2025-01-10 12:00:00.0"/>)",
                     R"(<files enabled="1" currentpath="$T/product/main"/>
                        <files enabled="1" currentpath="$T/product/other">
                          <file name="keep.txt" op="create" filesize="8" filestart="0"/></files>)");
    // Exactly as long as the entry's filesize, so nothing but the contents could reveal that the
    // file was rewritten.
    ytest::WriteFile(T("product/other/keep.txt"), "original");
    // The data is longer than the eight bytes of the other entry, so a mistaken read from this
    // package would yield wrong bytes and not simply fail.
    run.Install(Package(R"(<setup><files><file name="new.txt" op="create" data="fresh and new"/></files></setup>)"));
    EXPECT_EQ("fresh and new", Read("product/main/new.txt"));
    EXPECT_EQ("original", Read("product/other/keep.txt"));
    // One file is counted, the package's own: the second component is left out of the total as
    // well as out of the work.
    EXPECT_EQ(1, run.installer->context.totalItems);
}

TEST(YUpdateInstallerTest, APackageIsRecordedWholeEveryTimeItIsInstalled) {
    // Dated years before the installed release. An update of that age would be refused, but a
    // package is not measured against the release.
    install::Run run(R"(<update name="Sounds" package="1" time="2020-01-01 00:00:00.0" size="5">Extra<part id="a"/></update>)");
    const std::string package = Package(install::kPackage);
    run.Install(package);
    // Installed again on purpose: the second run neither fails nor replaces the first record.
    run.Install(package);
    YXmlItem saved;
    saved.LoadFile(Text(T("product/setup.state")));
    // A package leaves the product's own release time alone, so updates are still judged by the
    // release.
    EXPECT_EQ(kInstalled, Utf8(saved.GetAttribute(YString("time"), YString())));
    // The three groups of kState and one record for each installation. Without this stop a missing
    // record would be read through a child that does not exist.
    ASSERT_EQ(5, saved.ChildCount());
    for (int32 i : {3, 4}) {
        const YXmlItem& record = *saved.Child(i);
        EXPECT_EQ("package", Utf8(record.Name()));
        EXPECT_EQ("Sounds", Utf8(record.GetAttribute(YString("name"), YString())));
        EXPECT_EQ("2020-01-01 00:00:00.0", Utf8(record.GetAttribute(YString("time"), YString())));
        EXPECT_EQ("5", Utf8(record.GetAttribute(YString("size"), YString())));
        EXPECT_EQ("Extra", Utf8(record.Text()));
        // The record keeps the entry's text and its child elements, not just the attributes the
        // installer uses.
        EXPECT_EQ("part", install::ChildNames(record));
    }
}

// A package whose compressed index nests far deeper than a document may.
std::string DeeplyNestedPackage() {
    // The document is built in memory and never parsed, so the parser's limit on nesting cannot
    // stop the test from making it.
    YXmlItem definition;
    definition.SetName("setup");
    YXmlItem* last = &definition;
    // Each element is added to the one before it and becomes the next parent, which gives 100000
    // levels and not 100000 siblings.
    for (int i = 0; i < 100000; ++i) last = last->AddSubItem("files");
    YMemoryStream out;
    // Nothing in this definition has file data, so an empty resolver is enough to write it.
    YLargeResourceLibrary::ItemResolver none;
    // Compression makes such a repeating index small. The size of the package therefore gives no
    // hint of its depth, and the limit has to hold while the unpacked index is read.
    YLargeResourceLibrary::Write(YString(), definition, out, none, YLargeResourceLibrary::kIndexCompressed);
    return Bytes(out);
}

TEST(YUpdateInstallerTest, ARefusedItemLeavesTheStateFileAlone) {
    const std::string good = Package(install::kPackage);
    // An update with the installed release's own time counts as installed: it has to be strictly
    // later. The last three packages fail in different places, in the header, at a lost end and in
    // the index, and all give the words for a bad download.
    const struct {
        const char* name;
        const char* item;
        std::string package;
        const char* message;
    } cases[] = {
        {"same release", R"(<update name="Fix" time="2024-01-10 12:00:00.0"/>)", good,
         "This update is already installed."},
        {"older release", R"(<update name="Fix" time="2023-01-10 12:00:00.0"/>)", good,
         "This update is already installed."},
        {"no time", R"(<update name="Fix"/>)", good, "Could not find required attribute (time)."},
        {"no name", R"(<update time="2025-01-10 12:00:00.0"/>)", good, "Could not find required attribute (name)."},
        {"not a library", R"(<update name="Fix" time="2025-01-10 12:00:00.0"/>)", "HTTP/1.0 garbage",
         "The update has not been downloaded correctly. Please try again."},
        {"cut short", R"(<update name="Fix" time="2025-01-10 12:00:00.0"/>)", good.substr(0, good.size() - 10),
         "The update has not been downloaded correctly. Please try again."},
        {"nested too deeply", R"(<update name="Fix" time="2025-01-10 12:00:00.0"/>)", DeeplyNestedPackage(),
         "The update has not been downloaded correctly. Please try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for every row, so no row can pass because of what an earlier one left
        // behind.
        install::Run run(c.item);
        const std::string before = Read("product/setup.state");
        EXPECT_EQ(c.message, MessageOf([&] { run.Install(c.package); }));
        // The refusal comes before anything is written: the state is the same byte for byte and
        // the first file of the package is not there.
        EXPECT_EQ(before, Read("product/setup.state"));
        EXPECT_FALSE(Exists("product/main/new.txt"));
        EXPECT_TRUE(run.feedback.calls.empty());
    }
}

TEST(YUpdateInstallerTest, RemoveLastFileFromPathShortensOnlyFileNamesOfEnabledPaths) {
    // A last part with an extension is taken for a file and dropped, while "folder" has none and
    // stays. "/Tool.app" leaves nothing below the product folder, so the path becomes the folder
    // itself.
    const struct {
        const char* enabled;
        const char* path;
        const char* expected;
        const char* copyExpected;
    } cases[] = {
        {"1", "/a/b/Plugin.component", "/a/b", "/a/b"},
        {"1", "/a/b/folder", "/a/b/folder", "/a/b/folder"},
        {"1", "/Tool.app", "", ""},
        {"0", "/a/b/Plugin.component", "/a/b/Plugin.component", "/a/b"},
    };
    std::string state, package = "<setup>";
    // State and package are built in the same loop because their groups meet by position: the
    // third group of one belongs to the third of the other.
    for (const auto& c : cases) {
        // Nothing is created: the groups have no items and ask for no folders.
        const std::string path = T("product") + c.path;
        state += std::string("<files createpath=\"0\" enabled=\"") + c.enabled + "\" currentpath=\"" + path +
                 "\"><copy createpath=\"0\" enabled=\"1\" currentpath=\"" + path + "\"/><copy enabled=\"0\" currentpath=\"" +
                 path + "\"/></files>";
        package += R"(<files removelastfilefrompath="1"/>)";
    }
    package += "</setup>";
    install::Run run(R"(<update name="Fix" time="2025-01-10 12:00:00.0"/>)", state);
    run.Install(Package(package));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].path);
        // The groups are the state's only children, and no package record is added by an update,
        // so the row's index is also the child's index.
        const YXmlItem& group = *run.installer->stateDocument.Child(int32(i));
        EXPECT_EQ(T("product") + cases[i].expected, Utf8(group.GetAttribute(YString("currentpath"), YString())));
        // An enabled copy is shortened whether or not its group is enabled;
        // a disabled one never.
        EXPECT_EQ(T("product") + cases[i].copyExpected,
                  Utf8(group.Child(0)->GetAttribute(YString("currentpath"), YString())));
        EXPECT_EQ(T("product") + cases[i].path, Utf8(group.Child(1)->GetAttribute(YString("currentpath"), YString())));
    }
}

TEST(YUpdateInstallerTest, AnExecuteLeavingTheMainFolderIsRefusedBeforeAnythingChanges) {
    // Placed beside the product folder, where two of the paths below lead. Had it been started, it
    // would leave "ran.txt" behind as proof.
    ytest::WriteFile(T("x"), "#!/bin/sh\ntouch '" + T("ran.txt") + "'\n");
    chmod(T("x").c_str(), 0755);
    const std::string package = Package(install::kPackage);
    // Climbing directly, climbing further, an absolute path, and a climb hidden behind a folder
    // that lies inside. From the product folder the last one leads to the same script as the
    // first.
    for (const char* execute : {"../x", "../../x", "/bin/sh", "bin/../../x"}) {
        SCOPED_TRACE(execute);
        install::Run run(std::string(R"(<update name="A" time="2025-01-01 00:00:00.0" execute=")") + execute + "\"/>");
        const std::string before = Read("product/setup.state");
        EXPECT_EQ(std::string("Invalid file name \"") + execute + "\" in the installation log.",
                  MessageOf([&] { run.Install(package); }));
        // The path is checked before the installation begins. If it were looked at only when the
        // program is due to start, the files and the new state would already be in place.
        EXPECT_EQ(before, Read("product/setup.state"));
        EXPECT_FALSE(Exists("product/main/new.txt"));
        EXPECT_FALSE(Exists("ran.txt"));
    }
}

TEST(YUpdateInstallerTest, ADamagedEntryLeavesTheInstalledFileAsItWas) {
    // The damaged entry comes second, so a sound file is handled before the fault is met, and
    // undoing it can be checked as well.
    const std::string xml = R"(<setup><files>
      <file name="other.txt" op="create" data="written first"/>
      <file name="new.txt" op="update" data="fresh content" md5="6743fb7b3c64f768f831ec6748956368"/>
    </files></setup>)";
    // Stored data is changed within its text, and the entry's checksum has to tell. With
    // compressed entries a byte of the packed stream is changed instead, which may already break
    // the unpacking.
    for (uint32 flags : {0u, uint32(YLargeResourceLibrary::kEntriesCompressed)}) {
        SCOPED_TRACE(flags);
        BuildLibrary(xml, flags, "package.build");
        std::string package = Read("package.build");
        // A byte of the entries' data, stored (the second entry) or
        // compressed.
        const size_t at = flags == 0 ? package.find("fresh content") + 3 : 20;
        ASSERT_LT(at, package.size());
        package[at] = char(package[at] ^ 0x55);
        install::Run run(R"(<update name="Fix" time="2025-02-02 08:00:00.0"/>)");
        ytest::WriteFile(T("product/main/new.txt"), "previous");
        const std::string state = Read("product/setup.state");
        // That there is some message is enough, as the stored and the compressed entry may fail in
        // different words.
        EXPECT_NE("(none)", MessageOf([&] { run.Install(package); }));
        EXPECT_EQ("previous", Read("product/main/new.txt"));
        // The sound file goes too: an item is installed as a whole or not at all.
        EXPECT_FALSE(Exists("product/main/other.txt"));
        // Neither the name a new file is written under before the exchange nor the one that keeps
        // the old file may be left behind.
        EXPECT_FALSE(Exists("product/main/new.txt.ysetup-new"));
        EXPECT_FALSE(Exists("product/main/new.txt.ysetup-old"));
        EXPECT_EQ(state, Read("product/setup.state"));
    }
}

TEST(YUpdateInstallerTest, AKilledUpdateIsUndoneByTheNextRun) {
    const std::string package = Package(install::kPackage);
    // Killed while writing a file into a folder the run made, and as the
    // state is put in place.
    const struct {
        const char* step;
        YPlatform::FileOp op;
    } points[] = {{"product/main/d/x.txt", YPlatform::FileOp::Write}, {"product/setup.state", YPlatform::FileOp::Rename}};
    for (const auto& point : points) {
        const char* const step = point.step;
        SCOPED_TRACE(step);
        install::Run run(R"(<update name="Fix" time="2025-02-02 08:00:00.0"/>)");
        ytest::WriteFile(T("product/main/new.txt"), "previous");
        const std::string state = Read("product/setup.state");
        // The update runs in a child process, because the fault kills the process it happens in.
        // The test goes on and looks at the same folders.
        const pid_t child = fork();
        if (child == 0) {
            // Set after the fork, so the fault exists only in the child, and the recovery below
            // works without it.
            YPlatform::FailFileOperation(T(step), YPlatform::kKillProcess, point.op);
            try {
                run.Install(package);
            } catch (...) {
            }
            // Leaves without destructors or the test framework's own ending, which belong to the
            // parent. Getting here means that the kill did not happen, and the check for a signal
            // then fails.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Guards the rest: if the step was never reached, the child ended normally and there would
        // be nothing to recover.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Looked at before the recovery: even when the kill meets the renaming of the state, the
        // file still holds the old release.
        EXPECT_EQ(state, Read("product/setup.state"));
        // Called directly here, with nothing but the folder: what it needs to undo the run has to
        // be on disk, as the process that knew it is gone.
        YInstallRun::Recover(Text(T("product")));
        EXPECT_EQ("previous", Read("product/main/new.txt"));
        // The folder did not exist before the update, so undoing it means removing the folder and
        // not just emptying it.
        EXPECT_FALSE(Exists("product/main/d"));
        EXPECT_FALSE(Exists("product/main/new.txt.ysetup-new"));
        EXPECT_FALSE(Exists("product/main/new.txt.ysetup-old"));
        EXPECT_FALSE(Exists("product/.ysetup-journal"));
        EXPECT_EQ(state, Read("product/setup.state"));
    }
}

TEST(YUpdateInstallerTest, NoFileIsReplacedBeforeEveryEntryHasBeenReadAndChecked) {
    // Killed while the last entry's data is being written: the files before
    // it are written and checked, but none that replaces a file is in place
    // yet; a new one in a folder the run made is written under its name.
    install::Run run(R"(<update name="Fix" time="2025-02-02 08:00:00.0"/>)");
    ytest::WriteFile(T("product/main/new.txt"), "previous");
    const pid_t child = fork();
    if (child == 0) {
        // The enabled copy is the last file written, so opening it marks the moment when all the
        // others are written and no exchange has begun.
        YPlatform::FailFileOperation(T("product/copyon/Synth.component"), YPlatform::kKillProcess,
                                     YPlatform::FileOp::Open);
        try {
            run.Install(Package(install::kPackage));
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ("previous", Read("product/main/new.txt"));
    // The replacement lies finished beside the file it is meant for. "x.txt" replaces nothing, so
    // it already has its final name.
    EXPECT_EQ("fresh", Read("product/main/new.txt.ysetup-new"));
    EXPECT_EQ("xx", Read("product/main/d/x.txt"));
    YInstallRun::Recover(Text(T("product")));
    // Recovery keeps the old file and drops the finished replacement: a run that was cut off is
    // taken back, not completed.
    EXPECT_EQ("previous", Read("product/main/new.txt"));
    EXPECT_FALSE(Exists("product/main/new.txt.ysetup-new"));
    EXPECT_FALSE(Exists("product/main/d"));
}

TEST(YUpdateInstallerTest, AStopRequestBetweenEntriesUndoesTheItemAndSaysSo) {
    install::Run run(R"(<update name="Fix" time="2025-02-02 08:00:00.0"/>)");
    ytest::WriteFile(T("product/main/new.txt"), "previous");
    const std::string state = Read("product/setup.state");
    // The thread is never started in this test. The request is only left on the thread object, and
    // InstallUpdate, called here directly, has to look for it there.
    run.installer->processingThread.Terminate();
    EXPECT_EQ("The installation of updates has been stopped.",
              MessageOf([&] { run.Install(Package(install::kPackage)); }));
    // The request is there from the start, yet the outcome must be that of an undone item: the old
    // file, the old state and a message.
    EXPECT_EQ("previous", Read("product/main/new.txt"));
    EXPECT_EQ(state, Read("product/setup.state"));
}

// A reply that never ends: the head at once, then a piece now and then (or
// as fast as it is read, without a pause) for as long as the client reads;
// with an empty piece, the head alone.
ytest::HttpReply Endless(const std::string& head, const std::string& piece, int pause) {
    ytest::HttpReply reply;
    reply.bytes = head;
    reply.tail = piece;
    // The largest count the type can hold, which no client in these tests outlasts. The reply ends
    // when the client closes the connection.
    reply.tailRepeats = ~uint64_t(0);
    reply.tailDelay = pause;
    return reply;
}

// However a server trickles, the request ends at its deadline, and the
// words say how far the reply had come: of its header, or of its body (of
// how many bytes, where it said).
TEST(YUpdateInstallerTest, AServerThatTricklesIsCutOffAtTheDeadlineSayingWhatArrived) {
    ytest::HttpReply header;
    // A byte every 100 ms keeps each wait short, but not the whole request:
    // the header alone takes a minute.
    header.bytes = "HTTP/1.0 200 OK\r\nX-Padding: " + std::string(600, 'x') + "\r\nContent-Length: 7\r\n\r\n<index>";
    // Over 600 bytes at ten a second take more than a minute, against the two seconds set below. A
    // limit on single reads would never fire.
    header.pieceSize = 1;
    header.pieceDelay = 100;
    ytest::HttpReply stalls;
    stalls.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n<index>";
    // Seven bytes of the promised 1000 are sent, and then the connection stays open in silence.
    // Closing it would be the case of an answer cut short, which is no timeout.
    stalls.stall = true;
    // The stalled body's bytes come in the header's segment: they arrived
    // whenever the header did. A trickle's count is whatever had come.
    const struct {
        const char* name;
        ytest::HttpReply reply;
        // Patterns and not plain text, since the number of bytes that arrive in time varies. The
        // full stop stands in brackets so that it matches only itself.
        const char* words;
    } cases[] = {
        {"its header trickles", header, "the header of the answer was not complete, [0-9]+ bytes of it arrived[.]"},
        {"it stalls after part of its body", stalls, "7 of 1000 bytes arrived[.]"},
        {"its body trickles", Endless("HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n", "<", 20),
         "[0-9]+ of 1000000 bytes arrived[.]"},
        {"its body trickles without a length", Endless("HTTP/1.0 200 OK\r\n\r\n", "<", 20),
         "[0-9]+ bytes arrived, and it did not say how many would come[.]"},
    };
    WriteState(R"(updateaddress="127.0.0.1/p")");
    ScriptedFeedback feedback;
    Installer installer(feedback);
    installer.FindServerAddress();
    // Set once on the installer and used for each request, so a case cannot use up the time of the
    // next.
    installer.requestDeadline = 2000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.AddReply(c.reply);
        installer.serverPort = server.Port();
        YMemoryStream output;
        const uint64_t start = YPlatform::MonotonicMilliseconds();
        const std::string message = MessageOf([&] { installer.DownloadFromServer(YString("op=getindex"), output); });
        // The pattern has to match the whole message, so words added behind the count would be
        // noticed too.
        EXPECT_THAT(message, testing::MatchesRegex(std::string("The update server did not send its answer within "
                                                               "2000 ms: ") + c.words));
        EXPECT_LT(YPlatform::MonotonicMilliseconds() - start, 30000u);  // not the 30 s wait, not the minute
    }
}

// What a server sends beyond the bound of its answer is never held: the
// index at its bound, a signature at 64 bytes, each refused with words that
// name the bound and what arrived, in a few MiB however long the reply.
TEST(YUpdateInstallerTest, AnAnswerLongerThanItsBoundIsCutOffInBoundedMemory) {
    const std::string index = R"(<index><update name="New" time="2025-01-01 00:00:00.0" filename="new"/></index>)";
    // Computed in 64 bits and written as text: the server announces this length but never has to
    // hold that many bytes.
    const std::string gib = std::to_string(int64(1) << 30);
    const std::string limit = std::to_string(YUpdateInstaller::kIndexLimit);
    // Blanks are allowed inside an XML document, so the endless index is refused for its length
    // and not for a character it contains.
    const std::string piece(65536, ' ');
    const struct {
        const char* name;
        std::vector<ytest::HttpReply> replies;
        std::string words;
        // An index that is cut off ends the search, so its signature is not asked for. Only the
        // last row gets as far as a second request.
        size_t requests;
    } cases[] = {
        {"an index that announces 1 GiB",
         {Endless("HTTP/1.0 200 OK\r\nContent-Length: " + gib + "\r\n\r\n", piece, 0)},
         "announced an answer of " + gib + " bytes, more than the " + limit + " allowed for it: it was not read.",
         1},
        {"an index of endless bytes without a length",
         {Endless("HTTP/1.0 200 OK\r\n\r\n<index>", piece, 0)},
         // Read no further than the byte that passes the bound.
         "sent more than the " + limit + " bytes allowed for its answer: " +
             std::to_string(YUpdateInstaller::kIndexLimit + 1) + " bytes arrived before it was cut off.",
         1},
        // Whole at its announced length: what follows is never read.
        {"an index that says less than it sends",
         {Endless("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n<index>", piece, 0)},
         "The update server sent no signature of the index of updates",
         1},
        {"an endless signature of the index",
         {Endless(Ok(index), std::string(), 0), Endless("HTTP/1.0 200 OK\r\n\r\n", piece, 0)},
         "The update server's answer for the signature of the index of updates was cut off, so it is not shown to "
         "come from the product's maker: The update server sent more than the 64 bytes allowed for its answer: 65 "
         "bytes arrived before it was cut off.",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        for (const ytest::HttpReply& reply : c.replies) server.AddReply(reply);
        WriteState(R"(updateaddress="127.0.0.1/p")" + KeyAttribute());
        ScriptedFeedback feedback;
        Installer installer(feedback);
        installer.UseServer(server);
        std::string message;
        // The message is caught inside the measured call, so the peak covers the download, the
        // refusal and the making of its words.
        const size_t peak = ytest::PeakHeap::Of([&] { message = MessageOf([&] { installer.LoadUpdateIndex(); }); });
        EXPECT_THAT(message, testing::HasSubstr(c.words));
        // 16 MiB, against a reply of 1 GiB or one without an end. Holding even a small part of
        // those would pass it.
        EXPECT_LT(peak, size_t(16) << 20);
        EXPECT_EQ(0, installer.updateList.count);
        EXPECT_EQ(c.requests, RequestLines(server).size());
    }
}

// With administrator rights a product without its maker's key gets nothing
// from a server: it is not even asked.
TEST(YUpdateInstallerTest, WithAdministratorRightsAndNoKeyTheServerIsNeverAsked) {
    if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
    HttpServer server;
    server.AddReply(Ok(R"(<index><update name="New" time="2025-01-01 00:00:00.0" filename="new"/></index>)"));
    WriteState(R"(updateaddress="127.0.0.1/p")");
    ScriptedFeedback feedback;
    Installer installer(feedback);
    installer.UseServer(server);
    EXPECT_EQ("The product's definition names no key of its maker (\"updatekey\"), so nothing could show that an "
              "update comes from its maker, and an installer with administrator rights neither searches for nor "
              "installs such updates. Install the product's new version with its own installer.",
              MessageOf([&] { installer.LoadUpdateIndex(); }));
    EXPECT_EQ(0, installer.updateList.count);
    // Counts connections, which says more than an empty list of requests: the refusal comes before
    // the server is even contacted.
    EXPECT_EQ(0, server.Connections());
    EXPECT_TRUE(feedback.calls.empty());
}

TEST(YUpdateInstallerTest, AfterInstallingTheItemSpeaksRunsAndMayAskForAnExit) {
    // The script writes its working folder to a file outside the product, which shows that it ran
    // and from where.
    ytest::WriteFile(T("product/bin/run.sh"), "#!/bin/sh\npwd > '" + T("ran.txt") + "'\n");
    // Without the execute permission the start itself would fail, and the row would give the words
    // for a program that cannot run.
    chmod(T("product/bin/run.sh").c_str(), 0755);
    const std::string package = Package(install::kPackage);
    const std::string exitNote =
        "info|2|0|The update requires the installer to exit. Please run the update installer again later.";
    // Any restart value but 0 asks for the exit: both 1 and 2 return true. In the carried case the
    // result is still true but no note is shown. The information box comes before the exit note.
    const struct {
        const char* name;
        const char* item;
        bool local;
        bool restart;
        std::vector<std::string> calls;
        bool ran;
    } cases[] = {
        {"info, then the exit note", R"(<update name="A" time="2025-01-01 00:00:00.0" showinfo="&lt;b&gt;New&lt;/b&gt;" restart="1"/>)",
         false, true, {"info|2|1|<b>New</b>", exitNote}, false},
        {"carried update: no exit note", R"(<update name="A" time="2025-01-01 00:00:00.0" restart="2"/>)", true, true,
         {}, false},
        {"program waited for", R"(<update name="A" time="2025-01-01 00:00:00.0" restart="0" execute="bin/run.sh"/>)",
         false, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of an earlier row would otherwise make this row look as if its program had run.
        if (Exists("ran.txt")) YFile::Delete(Text(T("ran.txt")));
        install::Run run(c.item);
        // That the pointer is set is what marks the update as carried by the installer itself.
        // Here it points at the very item being installed.
        if (c.local) run.installer->localUpdateInformation = &run.item;
        EXPECT_EQ(c.restart, run.Install(package));
        EXPECT_EQ(c.calls, run.feedback.calls);
        // Waited for: it has run in the main folder by the time the call returns.
        EXPECT_EQ(c.ran ? T("product") + "\n" : "(none)", Exists("ran.txt") ? Read("ran.txt") : "(none)");
        EXPECT_EQ("fresh", Read("product/main/new.txt"));
    }
    // A program that cannot start fails the item after its state is written.
    install::Run run(R"(<update name="A" time="2025-01-01 00:00:00.0" execute="bin/missing"/>)");
    // The update counts as installed although its program never started. Offered again it would be
    // refused as already installed, so the program gets no second chance through this item.
    EXPECT_EQ("Could not execute file \"" + T("product/bin/missing") + "\".", MessageOf([&] { run.Install(package); }));
    YXmlItem saved;
    saved.LoadFile(Text(T("product/setup.state")));
    EXPECT_EQ("2025-01-01 00:00:00.0", Utf8(saved.GetAttribute(YString("time"), YString())));
}

// --- The processing thread ------------------------------------------------------

// The chosen items: update packages served in the order requested.
std::string PackageFor(const std::string& file) {
    // The file contains its own name, so reading it tells which package was installed. The same
    // call is repeated to bind the entry and to serve the package, so two builds of one definition
    // have to give the same bytes, or the digest would not fit.
    return Package(R"(<setup><files><file name=")" + file + R"(" op="create" data=")" + file + R"("/></files>
                      <files/></setup>)");
}

// Each entry bound to the package of PackageFor(<its name's file>.txt).
std::string ProcessingIndex() {
    // The filenames differ from the packages' files on purpose: a folder with two dots, a bare
    // name, a plain extension and a name that starts with a dot each show how the requested name
    // is cut.
    return R"(<index>
  <update name="One" time="2025-01-01 00:00:00.0" filename="updates/one.v1.dat")" + Bound(PackageFor("one.txt")) + R"(/>
  <update name="Two" time="2025-02-01 00:00:00.0" filename="two")" + Bound(PackageFor("two.txt")) + R"(/>
  <update name="P0" package="1" time="2020-01-01 00:00:00.0" filename="p0.dat")" + Bound(PackageFor("p0.txt")) + R"(/>
  <update name="P1" package="1" time="2020-02-01 00:00:00.0" filename=".hidden")" + Bound(PackageFor("p1.txt")) + R"(/>
</index>)";
}

// Stops the thread from within the first box it shows, as the user's
// close request would while an update is in hand.
class StoppingFeedback : public ScriptedFeedback {
public:
    // Left null the class behaves like its base, so the same fixture serves the tests that do not
    // stop anything.
    YThread* thread = nullptr;
    void ShowInformation(const YString& text, Owner owner, bool markup) override {
        // Runs on the processing thread itself, from inside the box. The call leaves a request and
        // comes back, so the item in hand is finished before the request is obeyed.
        if (thread != nullptr) thread->Terminate();
        ScriptedFeedback::ShowInformation(text, owner, markup);
    }
};

struct Processing {
    HttpServer server;
    StoppingFeedback feedback;
    std::unique_ptr<Installer> installer;
    // Declared last so that it is destroyed first: its destructor takes the handler off the
    // processing thread, which is a part of the installer above.
    std::unique_ptr<ThreadEndListener<YUpdateInstaller::YProcessingThread>> window;
    // A value no test expects. Together with the error text below it tells a handler that never
    // ran from a run that ended with 0 and no error.
    int32 resultSeen = -9;
    std::string errorSeen = "(not read)";

    // The definition names the tests' maker's key (key: the state's
    // attribute) and the index came signed, as LoadUpdateIndex leaves it.
    explicit Processing(const std::string& index = ProcessingIndex(), const std::string& key = KeyAttribute(),
                        bool indexSigned = true) {
        WriteState(R"(updateaddress="127.0.0.1/p")" + key, WithTemp(install::kState));
        installer.reset(new Installer(feedback));
        installer->UseServer(server);
        // Set by hand because no index is loaded in these tests. Left false, it is how a test
        // plays an index whose signature was not shown.
        installer->indexSigned = indexSigned;
        // The lists filled below hold pointers to this document's children, so the document has to
        // be parsed first and left unchanged while they are in use.
        Parse(installer->indexDocument, index);
        for (int32 i = 0; i < installer->indexDocument.ChildCount(); ++i) {
            YXmlItem* item = installer->indexDocument.Child(i);
            (item->GetIntAttribute(YString("package"), 0) ? installer->packageList : installer->updateList).Add(item);
        }
        // The processing asks this object which packages are marked, so it has to be set before
        // the thread is started.
        installer->processingThread.window = installer.get();
        window.reset(new ThreadEndListener<YUpdateInstaller::YProcessingThread>(installer->processingThread));
        // Called on the test's own thread when the end notification is delivered, so the exit code
        // and the error text are read where the window would read them.
        window->onEnd = [this](YUpdateInstaller::YProcessingThread& t) {
            resultSeen = t.ExitCode();
            errorSeen = Utf8(installer->errorText);
        };
    }
    void Run() { window->Run(); }
    // The package's reply and its maker's signature's.
    void Serve(const std::string& package) {
        // The package is requested before its signature. A refusal of the package leaves the
        // second reply unused.
        server.AddReply(Ok(package));
        server.AddReply(Ok(ytest::Signature(package)));
    }
    // Reads the file anew on each call, so it shows what was saved and not what the installer
    // holds in memory. A missing attribute gives an empty string.
    std::string StateTime(const char* name = "time") {
        YXmlItem saved;
        saved.LoadFile(Text(T("product/setup.state")));
        return Utf8(saved.GetAttribute(YString(name), YString()));
    }
};

TEST(YUpdateInstallerTest, ProcessingInstallsEveryUpdateThenTheMarkedPackages) {
    Processing p;
    // No reply is queued for P0, which is not marked. Had it been requested, it would take the
    // reply meant for P1, and the list of requests would differ.
    for (const char* file : {"one.txt", "two.txt", "p1.txt"}) p.Serve(PackageFor(file));
    p.installer->marked = {1};
    p.Run();
    EXPECT_EQ(1, p.window->ends);
    EXPECT_TRUE(p.window->onThisThread);
    // The exit code is 1 only where an installed update asks the installer to exit; 0 goes with an
    // empty error text for a run that is complete.
    EXPECT_EQ(0, p.resultSeen);
    EXPECT_EQ("", p.errorSeen);
    // Folders and extensions are not part of the update name; a file name
    // that is all extension leaves none.
    EXPECT_EQ((std::vector<std::string>{"GET /pmac/?op=getupdate&updatename=one.v1 HTTP/1.0",
                                        "GET /pmac/?op=getupdatesignature&updatename=one.v1 HTTP/1.0",
                                        "GET /pmac/?op=getupdate&updatename=two HTTP/1.0",
                                        "GET /pmac/?op=getupdatesignature&updatename=two HTTP/1.0",
                                        "GET /pmac/?op=getupdate&updatename= HTTP/1.0",
                                        "GET /pmac/?op=getupdatesignature&updatename= HTTP/1.0"}),
              RequestLines(p.server));
    for (const char* file : {"one.txt", "two.txt", "p1.txt"}) EXPECT_EQ(file, Read(std::string("product/main/") + file));
    // The time of the last update, not of the last item installed: P1 came after it and is older.
    EXPECT_EQ("2025-02-01 00:00:00.0", p.StateTime());
}

TEST(YUpdateInstallerTest, ProcessingStopsOnRequestAfterExitRequestsAndAtTheFirstFailure) {
    const std::string one = PackageFor("one.txt");
    const std::string signedOne = Ok(ytest::Signature(one));
    // Size and digest of bytes that are no library. The item passes the check against the index
    // and its signature, and fails only when it is opened as a package.
    const std::string two = Bound(std::string("not a package"));
    // The text to show makes the first update open a box, and it is from this box that the stop
    // request is made.
    const std::string stopShow = R"(<index>
      <update name="One" time="2025-01-01 00:00:00.0" filename="one" showinfo="Installed")" + Bound(one) + R"(/>
      <update name="Two" time="2025-02-01 00:00:00.0" filename="two")" + two + R"(/>
      <update name="P0" package="1" time="2020-01-01 00:00:00.0" filename="p0")" + two + R"(/></index>)";
    const std::string restart = R"(<index>
      <update name="One" time="2025-01-01 00:00:00.0" filename="one" restart="1")" + Bound(one) + R"(/>
      <update name="Two" time="2025-02-01 00:00:00.0" filename="two")" + two + R"(/></index>)";
    const std::string failing = R"(<index>
      <update name="One" time="2025-01-01 00:00:00.0" filename="one")" + Bound(one) + R"(/>
      <update name="Two" time="2025-02-01 00:00:00.0" filename="two")" + two + R"(/>
      <update name="Three" time="2025-03-01 00:00:00.0" filename="three")" + two + R"(/></index>)";
    // The first entry is older than the installed release, as if the list had gone out of date.
    // The second would be fit to ask for, and must not be asked for after the failure.
    const std::string old = R"(<index>
      <update name="Old" time="2020-01-01 00:00:00.0" filename="old")" + Bound(one) + R"(/>
      <update name="Two" time="2025-02-01 00:00:00.0" filename="two")" + two + R"(/></index>)";
    const struct {
        const char* name;
        std::string index;
        std::vector<std::string> replies;
        bool stopInBox;
        int32 result;
        std::string error;
        // Two for each item, the package and its signature, so 2 proves that the second item was
        // never requested. A package the server does not have costs one request, as its signature
        // is then not asked for, which gives 3.
        size_t requests;
        std::string time;
    } cases[] = {
        {"stop during the first", stopShow, {Ok(one), signedOne}, true, 0,
         "The installation of updates has been stopped.", 2, "2025-01-01 00:00:00.0"},
        {"exit requested", restart, {Ok(one), signedOne}, false, 1, "", 2, "2025-01-01 00:00:00.0"},
        {"broken second", failing,
         {Ok(one), signedOne, Ok("not a package"), Ok(ytest::Signature("not a package"))}, false, 0,
         "The update has not been downloaded correctly. Please try again.", 4, "2025-01-01 00:00:00.0"},
        {"missing on the server", failing, {Ok(one), signedOne, "HTTP/1.0 404 Not Found\r\n\r\n"}, false, 0,
         kDownload, 3, "2025-01-01 00:00:00.0"},
        {"already installed", old, {Ok(one), signedOne}, false, 0, "This update is already installed.", 2,
         kInstalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Processing p(c.index);
        // P0 is marked, so a run that went on past the stop would ask for it and raise the number
        // of requests.
        p.installer->marked = {0};
        if (c.stopInBox) p.feedback.thread = &p.installer->processingThread;
        for (const std::string& reply : c.replies) p.server.AddReply(reply);
        p.Run();
        EXPECT_EQ(1, p.window->ends);
        EXPECT_EQ(c.result, p.resultSeen);
        EXPECT_EQ(c.error, p.errorSeen);
        EXPECT_EQ(c.requests, RequestLines(p.server).size());
        // Items finished before the end stay installed. Even in the row that is stopped, the first
        // update's time is recorded.
        EXPECT_EQ(c.time, p.StateTime());
    }
}

// Whatever ends the processing (running out of memory, a thread the system
// would not start, an exception of no standard class) reaches the window as
// the end notification with a message: the item in hand is undone and the
// next one is not asked for.
TEST(YUpdateInstallerTest, EveryFailureOfTheProcessingReachesTheWindowAndTheItemIsUndone) {
    // The failures are thrown from the progress display at a chosen text, once after all files are
    // copied and once while the state is recorded. Both are late enough for much to be undone.
    const FailureCase cases[] = {
        {"out of memory once every file is written", FailingProgress::kCopied, FailingProgress::OutOfMemory,
         "Setup ran out of memory."},
        {"no thread while the state is recorded", FailingProgress::kRecording, FailingProgress::NoThread,
         "Setup failed: Resource temporarily unavailable"},
        {"no exception class", FailingProgress::kCopied, FailingProgress::NoExceptionClass,
         "Setup failed for an unknown reason."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Processing p;
        // The second update is served too, so a run that wrongly went on would find its replies
        // and show four requests.
        for (const char* file : {"one.txt", "two.txt"}) p.Serve(PackageFor(file));
        FailingProgress progress(c.at, c.failure);
        p.installer->progress = &progress;
        Snapshot before;
        // Taken after the fixture has written the state, so whatever is different later comes from
        // the run.
        ListTree(T("product"), "", before);
        // Used instead of Run because a lost notification is one of the faults looked for here:
        // this way it shows as a count of 0 and not as a test that hangs.
        p.window->RunToEnd();
        // An unchanged folder proves nothing if the failure was never thrown, for example because
        // the progress texts had changed.
        EXPECT_TRUE(progress.failed);
        EXPECT_EQ(1, p.window->ends);
        EXPECT_EQ(c.message, p.errorSeen);
        EXPECT_EQ(2u, RequestLines(p.server).size());
        Snapshot after;
        ListTree(T("product"), "", after);
        // Compares the whole tree, so leftover folders, working files or a journal would be
        // noticed, not just the files the package names.
        EXPECT_TRUE(before == after);
        EXPECT_EQ(kInstalled, p.StateTime());
    }
}

// With administrator rights an update is installed only with its maker's
// signature, over the package's exact bytes, under the key the product's
// definition names; whatever is refused leaves the product as it was.
TEST(YUpdateInstallerTest, WithAdministratorRightsOnlyAnUpdateItsMakerSignedIsInstalled) {
    if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
    const std::string one = PackageFor("one.txt");
    // Stops in the middle of the tag, behind the filename. Each row adds the size and digest it
    // wants, right, wrong or missing, and closes the element.
    const std::string entry = R"(<index><update name="One" time="2025-01-01 00:00:00.0" filename="one")";
    const std::string index = entry + Bound(one) + "/></index>";
    std::string tampered = one;
    // One bit in the middle is turned over, so the length stays right and only the digest can tell
    // the packages apart.
    tampered[tampered.size() / 2] ^= 1;
    // Another package its maker signed, as the server may serve it under
    // this entry's name.
    const std::string two = PackageFor("two.txt");
    const std::string notFound = "HTTP/1.0 404 Not Found\r\n\r\n";
    const std::string notBound = "The package of One that the update server sent is not the one the signed index "
                                 "names: it has ";
    const std::string size = std::to_string(one.size());
    // Expected where either value is missing or has no proper form. These rows make no request, as
    // there is nothing the package could be compared with.
    const std::string noBinding = "The signed index names no exact size and SHA-256 digest of One";
    // The shared reply with a transfer coding, made here over the package itself, so that the same
    // refusal is tested on a download and on its signature.
    const ytest::RefusedReply codedPackage = ytest::RefusedReplies(one)[1];
    const std::vector<ytest::RefusedReply> refusedSignature = ytest::RefusedReplies(ytest::Signature(one));
    const std::string refusedOne = "The update server's answer for the signature of One was refused, so it is not "
                                   "shown to come from the product's maker: ";
    const struct {
        const char* name;
        std::string key;
        bool indexSigned;
        std::vector<std::string> replies;
        std::string error;  // empty: installed
        // Tells how far each row gets: 0 where the key, the index's mark or the binding already
        // fails, 1 where the package itself is refused, and 2 where the signature decides.
        size_t requests;
        std::string index = "";  // empty: the entry bound to one
    } cases[] = {
        {"the definition names no key", "", true, {Ok(one), Ok(ytest::Signature(one))},
         "The product's definition names no key of its maker (\"updatekey\"), so nothing shows that One comes from "
         "its maker, and an installer with administrator rights installs no such update.",
         0},
        {"the index was not signed", KeyAttribute(), false, {Ok(one), Ok(ytest::Signature(one))},
         "The index of updates that offered One was not shown to come from the product's maker.", 0},
        {"unsigned", KeyAttribute(), true, {Ok(one), notFound}, kNotShown, 2},
        {"signed with another key", KeyAttribute(), true,
         {Ok(one), Ok(ytest::Signature(one, ytest::OtherMakerSecret()))}, kNotHeld, 2},
        {"the key names another maker", KeyAttribute(ytest::OtherMakerSecret()), true,
         {Ok(one), Ok(ytest::Signature(one))}, kNotHeld, 2},
        {"changed after signing", KeyAttribute(), true, {Ok(tampered), Ok(ytest::Signature(one))}, notBound + size,
         1},
        {"another package its maker signed", KeyAttribute(), true, {Ok(two), Ok(ytest::Signature(two))},
         notBound + std::to_string(two.size()), 1},
        {"its package one byte short", KeyAttribute(), true,
         {Ok(one.substr(0, one.size() - 1)), Ok(ytest::Signature(one.substr(0, one.size() - 1)))},
         notBound + std::to_string(one.size() - 1), 1},
        {"its package and one byte more", KeyAttribute(), true, {"HTTP/1.0 200 OK\r\n\r\n" + one + "x"},
         "The package of One is larger than its signed entry names, so it is not the one its maker signed for it. "
         "The update server sent more than the " + size + " bytes allowed for its answer: " +
             std::to_string(one.size() + 1) + " bytes arrived before it was cut off. Nothing of it is used. Nothing "
             "is installed.",
         1},
        {"a larger package announced", KeyAttribute(), true, {Ok(one + std::string(1 << 20, 'x'))},
         "announced an answer of " + std::to_string(one.size() + (1 << 20)) + " bytes, more than the " + size +
             " allowed for it: it was not read.",
         1},
        {"an entry without digest", KeyAttribute(), true, {Ok(one), Ok(ytest::Signature(one))}, noBinding, 0,
         entry + " size=\"" + size + "\"/></index>"},
        {"an entry without size", KeyAttribute(), true, {Ok(one), Ok(ytest::Signature(one))}, noBinding, 0,
         entry + Bound(one).substr(Bound(one).find(" sha256")) + "/></index>"},
        {"a digest that is none", KeyAttribute(), true, {Ok(one), Ok(ytest::Signature(one))}, noBinding, 0,
         entry + " size=\"" + size + "\" sha256=\"0123\"/></index>"},
        {"a size that is none", KeyAttribute(), true, {Ok(one), Ok(ytest::Signature(one))}, noBinding, 0,
         entry + " size=\"-1\"" + Bound(one).substr(Bound(one).find(" sha256")) + "/></index>"},
        {"the signature of the index", KeyAttribute(), true, {Ok(one), Ok(ytest::Signature(index))}, kNotHeld, 2},
        {"a signature one byte long", KeyAttribute(), true, {Ok(one), Ok(ytest::Signature(one) + "x")},
         "The update server's answer for the signature of One was cut off, so it is not shown to come from the "
         "product's maker: The update server announced an answer of 65 bytes, more than the 64 allowed for it: it "
         "was not read.",
         2},
        {"an empty signature", KeyAttribute(), true, {Ok(one), Ok("")}, kNotSignature, 2},
        {"its package in a transfer coding", KeyAttribute(), true, {codedPackage.bytes}, codedPackage.words, 1},
        {"its signature's length is no length", KeyAttribute(), true, {Ok(one), refusedSignature[0].bytes},
         refusedOne + refusedSignature[0].words, 2},
        {"its signature in a transfer coding", KeyAttribute(), true, {Ok(one), refusedSignature[1].bytes},
         refusedOne + refusedSignature[1].words, 2},
        // Last: it changes the product.
        {"signed by its maker", KeyAttribute(), true, {Ok(one), Ok(ytest::Signature(one))}, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Processing p(c.index.empty() ? index : c.index, c.key, c.indexSigned);
        // Set by hand, as no index is loaded. The successful row expects this text in the saved
        // state, and the refused rows expect no such attribute.
        p.installer->indexSignedTime = YString("2026-05-01 00:00:00.0");
        for (const std::string& reply : c.replies) p.server.AddReply(reply);
        p.Run();
        EXPECT_EQ(1, p.window->ends);
        EXPECT_EQ(c.requests, RequestLines(p.server).size());
        if (c.error.empty()) {
            EXPECT_EQ("", p.errorSeen);
            EXPECT_EQ("one.txt", Read("product/main/one.txt"));
            EXPECT_EQ("2025-01-01 00:00:00.0", p.StateTime());
            // The index it came from is the oldest the product takes from now on.
            EXPECT_EQ("2026-05-01 00:00:00.0", p.StateTime("updateindexsigned"));
            // The checks below are those for a refusal, which this row would fail.
            continue;
        }
        EXPECT_THAT(p.errorSeen, testing::HasSubstr(c.error));
        EXPECT_FALSE(enginetest::Exists("product/main/one.txt"));
        EXPECT_EQ(kInstalled, p.StateTime());
        // A refused update must not move this record: otherwise an index that installed nothing
        // could shut out an older one that is still good.
        EXPECT_EQ("", p.StateTime("updateindexsigned"));
    }
}

// A server that goes on sending past the package's signed size is cut off
// within a block of it: the download holds no more than the size, whatever
// the server sends.
TEST(YUpdateInstallerTest, APackageLongerThanItsEntryIsCutOffInBoundedMemory) {
    const std::string one = PackageFor("one.txt");
    Processing p(R"(<index><update name="One" time="2025-01-01 00:00:00.0" filename="one")" + Bound(one) + "/></index>");
    // No length is announced, so the excess cannot be refused from the header and is noticed only
    // while the body is read. What follows the sound package is 32 MiB.
    const std::string reply = "HTTP/1.0 200 OK\r\n\r\n" + one + std::string(32 << 20, 'x');
    p.server.AddReply(reply);
    const size_t peak = ytest::PeakHeap::Of([&] { p.Run(); });
    const std::string cut = "The update server sent more than the " + std::to_string(one.size()) +
                            " bytes allowed for its answer: ";
    ASSERT_EQ(0u, p.errorSeen.find("The package of One is larger than its signed entry names")) << p.errorSeen;
    const size_t at = p.errorSeen.find(cut);
    ASSERT_NE(std::string::npos, at) << p.errorSeen;
    // Reads the digits behind the fixed words and stops at the blank after them. The count depends
    // on how the bytes arrive, so only its range is checked.
    const long long arrived = std::stoll(p.errorSeen.substr(at + cut.size()));
    EXPECT_GT(arrived, (long long)one.size());
    // Reading stops with the block that passes the limit: at least one byte more than the
    // package's size and at most one block more.
    EXPECT_LE(arrived, (long long)(one.size() + YUpdateInstaller::kReadBlock));
    // The server's own copy of its reply aside.
    if (ytest::PeakHeap::Measurable()) {
        // The server runs in this process and its reply is counted as well. Besides it 8 MiB are
        // allowed, a quarter of the excess, so a download that kept everything would not pass.
        EXPECT_LT(peak, reply.size() + (8u << 20));
    }
    EXPECT_FALSE(enginetest::Exists("product/main/one.txt"));
    EXPECT_EQ(kInstalled, p.StateTime());
}

// Runs the update a local installer carries (its information) from the
// installer's own bytes over the installed release.
void RunCarried(Processing& p, const std::string& installed, const std::string& information) {
    // The release is kept twice, as text in the document and as a parsed time, and the installer
    // read both when it was built. Changing one alone would leave them in disagreement.
    p.installer->stateDocument.SetAttribute(YString("time"), Text(installed));
    p.installer->installedTime = YDateTime::Parse(Text(installed));
    const std::string bytes = PackageFor("local.txt");
    YMemoryStream own;
    own.Write(bytes.data(), int32(bytes.size()));
    // The information and the stream above live only in this function. That is enough, because Run
    // returns only after the thread has been joined.
    YXmlItem item;
    Parse(item, information);
    p.installer->localUpdateInformation = &item;
    p.installer->localPackageStream = &own;
    p.Run();
    // Both pointers are taken back before the objects they name are destroyed, as the installer
    // outlives this call.
    p.installer->localUpdateInformation = nullptr;
    p.installer->localPackageStream = nullptr;
}

// The update a local installer carries installs over a release no later
// than its own.
TEST(YUpdateInstallerTest, TheCarriedUpdateIsInstalledAloneFromTheInstallersOwnData) {
    const PinnedClock clock;
    Processing p;
    // The information asks for a restart, and the result is 0 all the same: a carried update does
    // not end the run with the request to exit.
    RunCarried(p, kInstalled, R"(<updateinformation name="Carried" time="2025-05-05 00:00:00.0" restart="1"/>)");
    EXPECT_EQ(0, p.resultSeen);
    EXPECT_EQ("", p.errorSeen);
    // The fixture's lists still hold four entries with a working server behind them, so none of
    // them is looked at while a carried update is present.
    EXPECT_EQ(0u, RequestLines(p.server).size());
    EXPECT_EQ("local.txt", Read("product/main/local.txt"));
    EXPECT_EQ("2025-05-05 00:00:00.0", p.StateTime());
    EXPECT_TRUE(p.feedback.calls.empty());
}

// The update a local installer carries installs over no later release the
// product had, whatever the clock says: with the clock right it is already
// installed, and with the clock behind that release an administrator's run
// installs nothing, naming both times. Nothing is installed either way.
TEST(YUpdateInstallerTest, TheCarriedUpdateInstallsOverNoLaterReleaseWhateverTheClock) {
    if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
    // Later than the carried update in both rows. In the second the clock stands between the two:
    // the carried update's own time has come, and only the installed release lies ahead of it.
    const std::string installed = "2026-04-01 12:00:00.0";
    const struct {
        const char* name;
        const char* clock;
        std::string error;
    } cases[] = {
        {"the clock right", "2026-06-01 12:00:00", "This update is already installed."},
        {"the clock behind the installed release", "2026-03-20 00:00:00",
         "The release of Product installed in \"" + T("product") + "\" (its state's \"time\") is dated " +
             installed + " UTC, more than 5 minutes after this computer's clock (2026-03-20 00:00:00 UTC). What a "
             "product had keeps counting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PinnedClock clock(c.clock);
        Processing p;
        std::string state = ytest::ReadFile(T("product/setup.state"));
        state.replace(state.find(kInstalled), kInstalled.size(), installed);
        // The file is changed here, and RunCarried changes what the installer already holds in
        // memory. Both have to name the same release for the run to be that of one product.
        ytest::WriteFile(T("product/setup.state"), state);
        RunCarried(p, installed, R"(<updateinformation name="Carried" time="2026-03-01 12:00:00.0"/>)");
        EXPECT_EQ(0u, p.errorSeen.find(c.error)) << p.errorSeen;
        EXPECT_FALSE(enginetest::Exists("product/main/local.txt"));
        // Compared with the text as edited here, so the check covers the later release as well as
        // everything else in the state.
        EXPECT_EQ(state, ytest::ReadFile(T("product/setup.state")));
    }
}

}  // namespace
