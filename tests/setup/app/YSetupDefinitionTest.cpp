/*
 * Covers the reading of setup definitions in two halves. The first writes small XML items to a
 * scratch file and calls the static YSetupDefinition helpers on them: platform variants, integers,
 * the mac switch and folder macros. The second builds definition libraries in and around a
 * Setup.app in the temporary directory and takes a YSetupApplication through loading and
 * downloading them. A download test first queues the mirror's replies, then loads a small
 * downloader definition, and after DownloadInstaller expects Definition() to hold the full one.
 */
#include "setup/app/YSetupDefinition.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedDownload.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YXmlItem.h"
#include "platform/YElevation.h"
#include "setup/app/YSetupApplication.h"
#include "tests/setup/engine/YServerReplies.h"
#include "tests/setup/engine/YSetupTestFeedback.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/support/YMakerKey.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YTestSupport.h"

namespace {

using ytest::Text;
using ytest::Utf8;

// Turns the outcome into one string, so a single comparison covers both success and the text of a
// YException. Exceptions of other types pass through.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        return Utf8(e.Message());
    }
    return "no exception";
}

// Reads blocks of up to 512 bytes until Read returns zero or less, so the 3000-byte resource needs
// at least six reads. A negative result would end the loop like the end of the stream and show
// only as a shorter string.
std::string ReadAll(YStream& stream) {
    std::string out;
    char buffer[512];
    int32 n;
    while ((n = stream.Read(buffer, sizeof(buffer))) > 0) out.append(buffer, size_t(n));
    return out;
}

using ytest::BuildDefinition;

// The src names are the resources that the loading tests read back: the licence terms and 3000
// letters a. The signed test inserts an attribute at the first blank of this text, so the root's
// tag has to stay first, with a blank after its name.
const char* const kDefinition =
    "<setup name=\"Product\" updateaddress=\"http://updates.example\">"
    "<licence src=\"licence.txt\" agreetext=\"Yes\"/>"
    "<files destination=\"{programfiles}/Product\">"
    "<file name=\"app.bin\" op=\"create\" src=\"app.bin\"/>"
    "</files>"
    "</setup>";

// --- Keys ----------------------------------------------------------------------

TEST(YSetupDefinitionTest, PlatformVariantWinsWheneverPresent) {
    // The presence of the mac variant decides, not its value: an empty destinationmac gives an
    // empty string and not "/plain". The default is used only when neither form is there.
    struct Case {
        std::string attributes;
        std::string expected;
    } cases[] = {
        {"destination=\"/plain\"", "/plain"},
        {"destination=\"/plain\" destinationmac=\"/mac\"", "/mac"},
        {"destination=\"/plain\" destinationmac=\"\"", ""},  // empty but present
        {"DestinationMAC=\"/upper\"", "/upper"},             // names ignore case
        {"", "default"},
    };
    for (const Case& c : cases) {
        YXmlItem parsed;
        ytest::WriteFile("item.xml", "<files " + c.attributes + "/>");
        parsed.LoadFile("item.xml");
        EXPECT_EQ(Utf8(YSetupDefinition::GetPlatformAttribute(parsed, "destination", "default")), c.expected)
            << c.attributes;
        // Each case except the last has at least one form of the key, so an empty attribute string
        // doubles as the expected absence.
        EXPECT_EQ(YSetupDefinition::HasPlatformAttribute(parsed, "destination"), !c.attributes.empty());
    }
}

// The variant alone satisfies a required key. When both forms are missing, the message names the
// key as it was passed in, without the mac suffix.
TEST(YSetupDefinitionTest, RequiredKeysNameThePlainAttribute) {
    ytest::WriteFile("item.xml", "<files destinationmac=\"/mac\"/>");
    YXmlItem withVariant;
    withVariant.LoadFile("item.xml");
    EXPECT_EQ(Utf8(YSetupDefinition::GetRequiredPlatformAttribute(withVariant, "destination")), "/mac");

    ytest::WriteFile("item.xml", "<files name=\"x\"/>");
    YXmlItem without;
    without.LoadFile("item.xml");
    EXPECT_EQ(Message([&] { YSetupDefinition::GetRequiredPlatformAttribute(without, "destination"); }),
              "Could not find required attribute (destination).");
}

// The default 7 stands in for a missing attribute only; text that does not start with a number
// gives 0. Digits count up to the first other character, so "12abc" is 12. The value 8589934592 is
// 2 to the power of 33 and would be lost in a 32-bit conversion.
TEST(YSetupDefinitionTest, IntegersAreDecimalSixtyFourBit) {
    struct Case {
        std::string attributes;
        int64 plain;
        int64 platform;
    } cases[] = {
        {"", 7, 7},
        {"required=\"1\"", 1, 1},
        {"required=\"1\" requiredmac=\"0\"", 1, 0},
        {"required=\"0\" requiredmac=\"5\"", 0, 5},
        {"required=\"-12\"", -12, -12},
        {"required=\"12abc\"", 12, 12},
        {"required=\"abc\"", 0, 0},
        {"required=\"8589934592\"", 8589934592LL, 8589934592LL},
    };
    for (const Case& c : cases) {
        ytest::WriteFile("item.xml", "<files " + c.attributes + "/>");
        YXmlItem item;
        item.LoadFile("item.xml");
        EXPECT_EQ(YSetupDefinition::GetInteger(item, "required", 7), c.plain) << c.attributes;
        EXPECT_EQ(YSetupDefinition::GetPlatformInteger(item, "required", 7), c.platform) << c.attributes;
    }
}

// The value 0 alone switches an element off: a missing attribute, 1 and 2 leave it on. The
// attribute's name is matched without case.
TEST(YSetupDefinitionTest, MacZeroRemovesAnElementFromThisPlatform) {
    struct Case {
        std::string attributes;
        bool on;
    } cases[] = {{"", true}, {"mac=\"1\"", true}, {"mac=\"0\"", false}, {"MAC=\"0\"", false}, {"mac=\"2\"", true}};
    for (const Case& c : cases) {
        ytest::WriteFile("item.xml", "<configuration " + c.attributes + "/>");
        YXmlItem item;
        item.LoadFile("item.xml");
        EXPECT_EQ(YSetupDefinition::IsOnPlatform(item), c.on) << c.attributes;
    }
}

TEST(YSetupDefinitionTest, PathsThatNameAFolderNothingDefinesAreRefused) {
    // The common start of the refusals. The cases append the macro, the attribute that supplied
    // the path, and the element with its id or name.
    const std::string no = "The setup definition cannot be used: the macro ";
    // Macro names are matched without case, so {PROGRAMFILES} and {DATA} pass. The default of a
    // directory may start from a system folder but not from a directory's id, not even its own,
    // whereas files and copies may use the ids of directories that are on this platform.
    struct Case {
        const char* name;
        std::string children;
        std::string message;  // empty: accepted
    } cases[] = {
        {"system folders and shown directories",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"/>"
         "<directory id=\"data\" name=\"D\" default=\"{PROGRAMFILES}/P/Data\"><defaultmac>{userdata}/P</defaultmac>"
         "</directory>"
         "<files name=\"A\" destination=\"{main}/a\"><copy name=\"C\" destination=\"{DATA}\"/></files>",
         ""},
        {"a directory default naming another directory",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"/>"
         "<directory id=\"data\" name=\"D\" default=\"{main}/Data\"/>",
         no + "\"{main}\" in \"default\" of the directory \"data\" names no folder."},
        {"the platform's default wins and is checked",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\" defaultmac=\"{nowhere}/P\"/>",
         no + "\"{nowhere}\" in \"defaultmac\" of the directory \"main\" names no folder."},
        {"an alternative default",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"><defaultmac>{main}/Old</defaultmac>"
         "</directory>",
         no + "\"{main}\" in \"defaultmac\" of the directory \"main\" names no folder."},
        {"a component's destination",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"/>"
         "<files name=\"Presets\" destination=\"{presets}\"/>",
         no + "\"{presets}\" in \"destination\" of the files \"Presets\" names no folder."},
        {"a copy's destination",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"/>"
         "<files name=\"A\" destination=\"{main}\"><copy name=\"Twin\" destinationmac=\"{main}/{twin}\"/></files>",
         no + "\"{twin}\" in \"destinationmac\" of the copy \"Twin\" names no folder."},
        {"a directory of another platform defines nothing",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"/>"
         "<directory id=\"old\" name=\"O\" mac=\"0\" default=\"{old}\"/>"
         "<files name=\"A\" destination=\"{old}\"/>",
         no + "\"{old}\" in \"destination\" of the files \"A\" names no folder."},
        {"elements of another platform are not checked",
         "<directory id=\"main\" name=\"M\" default=\"{programfiles}/P\"/>"
         "<files name=\"A\" mac=\"0\" destination=\"{old}\"/>"
         "<files name=\"B\" destination=\"{main}\"><copy name=\"C\" mac=\"0\" destination=\"{old}\"/></files>",
         ""},
    };
    for (const Case& c : cases) {
        ytest::WriteFile("definition.xml", "<setup name=\"P\">" + c.children + "</setup>");
        YXmlItem root;
        root.LoadFile("definition.xml");
        // The check works on the parsed tree alone, so no folder has to exist. The message quotes
        // the attribute really used: with both default and defaultmac present it names defaultmac.
        const std::string message = Message([&] { YSetupDefinition::CheckPathMacros(root); });
        EXPECT_EQ(message, c.message.empty() ? "no exception" : c.message) << c.name;
    }
}

// --- Loading -------------------------------------------------------------------

class YSetupLoadTest : public ::testing::Test {
protected:
    // A person's run: the unsigned download of the protocol is theirs to make.
    void SetUp() override {
        // This path places both candidates: Contents/Resources/setup.dat inside the bundle, and
        // setup.dat in the folder that holds the bundle.
        app.SetPath(Text(ytest::TempDir() + "/Setup.app"));
        YPlatform::SetRunsAsRootForTesting(0);
    }
    // The override does not belong to app and would outlast the fixture, so it is taken back after
    // each test.
    void TearDown() override { YPlatform::SetRunsAsRootForTesting(-1); }
    YSetupApplication app;
};

TEST_F(YSetupLoadTest, LoadsTheDefinitionInsideTheBundleAndKeepsItOpen) {
    BuildDefinition(ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat", kDefinition);
    // The second definition differs in its name, so reading "Product" below shows that the one in
    // the bundle wins.
    BuildDefinition(ytest::TempDir() + "/setup.dat", "<other name=\"Beside\"/>");
    app.LoadSetupDefinition();

    YLargeResourceLibrary& definition = app.Definition();
    EXPECT_EQ(Utf8(definition.GetRequiredAttribute("name")), "Product");
    // The addresses are compared, not the contents: the stream is the application's own file
    // object, which therefore has to stay open for as long as resources are read.
    EXPECT_EQ(app.DefinitionStream(), &app.DefinitionFile());
    EXPECT_TRUE(app.DefinitionFile().IsOpen());
    // The installed files are read from the same open file.
    YXmlItem* licence = definition.GetRequiredSubItem("licence");
    YStream* text = definition.OpenResource(*licence, false);
    EXPECT_EQ(ReadAll(*text), "Licence terms");
    // A stream from OpenResource goes back through ReleaseResource together with the item it was
    // opened for; the caller does not delete it.
    definition.ReleaseResource(licence, text);
    YXmlItem* file = definition.GetRequiredSubItem("files")->GetRequiredSubItem("file");
    YStream* data = definition.OpenResource(*file, false);
    EXPECT_EQ(ReadAll(*data), std::string(3000, 'a'));
    definition.ReleaseResource(file, data);
}

TEST_F(YSetupLoadTest, FallsBackToTheDefinitionBesideTheBundle) {
    BuildDefinition(ytest::TempDir() + "/setup.dat", kDefinition);
    app.LoadSetupDefinition();
    EXPECT_EQ(Utf8(app.Definition().GetRequiredAttribute("name")), "Product");
}

// A missing file and a file of the wrong format are told apart by their messages. The text for the
// missing one is fixed and names no path.
TEST_F(YSetupLoadTest, ReportsAMissingOrBrokenDefinition) {
    EXPECT_EQ(Message([&] { app.LoadSetupDefinition(); }),
              "Cannot load setup definition. The installer is corrupt. Please download it again or contact "
              "support.");

    // Plain XML without the library trailer.
    ytest::WriteFile("Setup.app/Contents/Resources/setup.dat", std::string(kDefinition) + std::string(40, ' '));
    EXPECT_EQ(Message([&] { app.LoadSetupDefinition(); }), "Invalid large resource library format.");
    // After the failed load the definition has no children, although the file held well-formed
    // elements such as licence and files.
    EXPECT_EQ(app.Definition().ChildCount(), 0);
}

TEST_F(YSetupLoadTest, LoadsADownloadedDefinitionFromItsOwnPath) {
    BuildDefinition(ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat",
                    "<setup name=\"Downloader\"><downloadinformation filename=\"x\"/></setup>");
    app.LoadSetupDefinition();
    const YString path = Text(ytest::TempDir() + "/Product.dat");
    // The file does not exist yet at this call. Just its name is looked for in the message, so the
    // rest of the wording may change.
    EXPECT_NE(Message([&] { app.LoadDownloadedDefinition(path); }).find("Product.dat"), std::string::npos);

    BuildDefinition(ytest::TempDir() + "/Product.dat", kDefinition);
    app.LoadDownloadedDefinition(path);
    EXPECT_EQ(Utf8(app.Definition().GetRequiredAttribute("name")), "Product");
    // The item came with the downloader definition. Its absence shows that a load replaces the
    // earlier tree and does not add to it.
    EXPECT_EQ(app.Definition().FindSubItem("downloadinformation"), nullptr);
    YXmlItem* licence = app.Definition().GetRequiredSubItem("licence");
    YStream* text = app.Definition().OpenResource(*licence, false);
    EXPECT_EQ(ReadAll(*text), "Licence terms");
    app.Definition().ReleaseResource(licence, text);
}

// A downloader definition inside the bundle whose mirror offers the full
// definition under the given name; the full definition's bytes.
std::string PrepareDownload(ytest::HttpServer& mirror, const std::string& name) {
    // The library is built on disk first because the mirror's first reply has to state the exact
    // length and MD5 of the bytes sent in the second.
    BuildDefinition(ytest::TempDir() + "/full.dat", kDefinition);
    const std::string content = ytest::ReadFile("full.dat");
    // The scratch file is removed, so a full definition found beside the bundle later can only
    // have been written by the download.
    std::remove((ytest::TempDir() + "/full.dat").c_str());
    // The replies are added in the order of the exchange, information with size, name and digest
    // first and the data second. In the other order the content would answer the question for the
    // information.
    mirror.AddReply(InfoReply(int64(content.size()), name, Md5Hex(content)));
    mirror.AddReply(DataReply(content));
    BuildDefinition(ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat",
                    "<setup name=\"Downloader\"><downloadinformation filename=\"full.dat\"><mirror>" +
                        mirror.Url("/") + "</mirror></downloadinformation></setup>");
    return content;
}

TEST_F(YSetupLoadTest, RunsADownloadedDefinitionInThisProcess) {
    ytest::HttpServer mirror;
    const std::string full = PrepareDownload(mirror, "setup.dat");
    app.LoadSetupDefinition();
    ytest::ScriptedFeedback feedback;  // yes to everything

    EXPECT_TRUE(app.DownloadInstaller(feedback));
    EXPECT_TRUE(feedback.Calls("error|").empty());
    EXPECT_TRUE(feedback.open);  // shown while the wizard runs
    // The file is stored under the name in the mirror's reply, "setup.dat", and not under the
    // "full.dat" that the downloader definition gives.
    EXPECT_EQ(ytest::ReadFile("setup.dat"), full);
    EXPECT_EQ(Utf8(app.Definition().GetRequiredAttribute("name")), "Product");
    // After the download the stream is again the application's own file object, so the wizard
    // reads resources the same way as from a definition found at the start.
    EXPECT_EQ(app.DefinitionStream(), &app.DefinitionFile());
    YXmlItem* licence = app.Definition().GetRequiredSubItem("licence");
    YStream* text = app.Definition().OpenResource(*licence, false);
    EXPECT_EQ(ReadAll(*text), "Licence terms");
    app.Definition().ReleaseResource(licence, text);
}

// Answers yes; at the question whether to run the installer, a second user
// writes other bytes into the kept copy of the download.
class RewritingFeedback : public ytest::ScriptedFeedback {
public:
    RewritingFeedback(std::string path, std::string bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {}
    // The file is first given to user 65534 and then rewritten as that user, before the question
    // is answered. That puts the change after the check of the download and before its loading.
    // Other questions go straight to the scripted answers.
    bool AskYesNo(const YString& question, Owner owner, bool markup) override {
        if (Utf8(question).find("run the installer") != std::string::npos && chown(path_.c_str(), 65534, 65534) == 0)
            rewritten = ytest::RunAsUser(65534, 65534, [this] {
                std::ofstream out(path_, std::ios::binary | std::ios::trunc);
                out << bytes_;
                return out ? std::string() : std::string("no write");
            });
        return ScriptedFeedback::AskYesNo(question, owner, markup);
    }
    // Keeps "not asked" if the question never came or chown failed, and otherwise holds what
    // RunAsUser returned: empty after a successful write.
    std::string rewritten = "not asked";

private:
    std::string path_, bytes_;
};

// The maker's signed definition is loaded as it was checked: what its copy
// beside the installer holds by then, which others may be able to change,
// is not what the run reads.
TEST_F(YSetupLoadTest, ASignedDefinitionIsLoadedAsItWasCheckedNotFromItsCopy) {
    // geteuid asks the system itself, so the fixture's override, which makes the application take
    // the run for a person's, does not influence this test.
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    // The release its statement names.
    std::string timed = kDefinition;
    // The first blank is at index 6, right after "<setup", so the root becomes <setup time="..."
    // name="Product" with the rest unchanged.
    timed.insert(timed.find(' '), " time=\"" + ytest::DownloadStatement().release + "\"");
    // Both libraries are built in a subfolder, so the full.dat beside the installer comes from the
    // download alone.
    BuildDefinition(ytest::TempDir() + "/build/full.dat", timed);
    const std::string full = ytest::ReadFile("build/full.dat");
    BuildDefinition(ytest::TempDir() + "/build/other.dat", "<setup name=\"Other\"/>");
    ytest::HttpServer mirror;
    // This exchange is one reply longer than the one in PrepareDownload: the statement over the
    // name and bytes of full.dat comes between the information and the data.
    mirror.AddReply(InfoReply(int64(full.size()), "full.dat", Md5Hex(full)));
    mirror.AddReply(kOk + ytest::DownloadStatement().Of("full.dat", full));
    mirror.AddReply(DataReply(full));
    BuildDefinition(ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat",
                    "<setup name=\"Downloader\" id=\"Product\" updatekey=\"" + ytest::MakerKeyText() +
                        "\"><downloadinformation filename=\"full.dat\"><mirror>" + mirror.Url("/") +
                        "</mirror></downloadinformation></setup>");
    app.LoadSetupDefinition();
    RewritingFeedback feedback(ytest::TempDir() + "/full.dat", ytest::ReadFile("build/other.dat"));

    EXPECT_TRUE(app.DownloadInstaller(feedback));
    // An empty string shows that the other user's write took place. Without this check the test
    // would also pass with an untouched file, and would prove nothing.
    EXPECT_EQ(feedback.rewritten, "");
    EXPECT_TRUE(feedback.Calls("error|").empty());
    // The file beside the installer holds "Other" by now, so "Product" can only come from the
    // bytes that were checked.
    EXPECT_EQ(Utf8(app.Definition().GetRequiredAttribute("name")), "Product");
    YXmlItem* licence = app.Definition().GetRequiredSubItem("licence");
    YStream* text = app.Definition().OpenResource(*licence, false);
    // Resources are read later than the tree is parsed, so they need their own check: a definition
    // parsed from checked bytes could still fetch its files from the changed copy.
    EXPECT_EQ(ReadAll(*text), "Licence terms");
    app.Definition().ReleaseResource(licence, text);
}

TEST_F(YSetupLoadTest, ADefinitionUnderAnotherNameIsOpenedFromItself) {
    ytest::HttpServer mirror;
    const std::string full = PrepareDownload(mirror, "Product.DAT");
    app.LoadSetupDefinition();
    ytest::ScriptedFeedback feedback;

    EXPECT_TRUE(app.DownloadInstaller(feedback));
    EXPECT_EQ(ytest::ReadFile("Product.DAT"), full);
    // The download keeps the name the mirror gave it, and no second copy under the usual name is
    // made for loading.
    EXPECT_FALSE(std::filesystem::exists(ytest::TempDir() + "/setup.dat"));
    EXPECT_TRUE(feedback.Calls("error|").empty());
    EXPECT_EQ(Utf8(app.Definition().GetRequiredAttribute("name")), "Product");
    EXPECT_TRUE(feedback.open);
}

}  // namespace
