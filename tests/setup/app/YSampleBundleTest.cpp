// The sample product as the build writes it: its definition holds every
// element the installer reads, its bundles and update server files are laid
// out as the modes expect, and its components install and uninstall through
// the engine into the test's own folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "crypto/YHashStream.h"
#include "crypto/YMD5Stream.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YFile.h"
#include "io/YStream.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YSetupPathMacros.h"
#include "setup/engine/YUpdateInstaller.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/engine/YServerReplies.h"
#include "tests/setup/engine/YSetupTestFeedback.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUpdateServer.h"

namespace {

using ytest::Text;
using ytest::Utf8;

// Defined before kGenerated on purpose: namespace-scope strings in one file are built in the order
// they are written, so kGenerated may only be put together from kSamples below it.
const std::string kSamples = YSAMPLE_BUILD_DIR;
// Payload files that lie beside the definition are compared from here. What the build makes
// itself, such as licence.txt and run-sample.sh, is read from kGenerated instead.
const std::string kPayload = std::string(YSAMPLE_DEFINITION_DIR) + "/payload/";
const std::string kGenerated = kSamples + "/payload/";
// The MD5 of the generated 1.5 MiB "sample.bin", computed outside this
// project from the generator's definition (FNV-1a seed, xorshift64).
const char kSampleBinMd5[] = "456303CFE561411355DF7627348CCB5F";

// Uses lstat, so a symbolic link counts as present even when its target is gone, and folders count
// as well as files. Any lstat error reads as absent.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

using commandrun::Attr;

// Looks at direct children only and keeps their order, which the tests rely on when they index the
// result. The pointers refer to the tree's own items, so they are valid only as long as the tree
// is, and changes made through them, as in PrepareComponents, change the tree itself.
std::vector<YXmlItem*> Children(const YXmlItem& item, const char* name) {
    std::vector<YXmlItem*> out;
    for (int32 i = 0; i < item.ChildCount(); ++i)
        if (YXmlItem::CompareNames(item.Child(i)->Name(), YString(name)) == 0) out.push_back(item.Child(i));
    return out;
}

// Returns the first direct child with this element name and "name" attribute, or null when there
// is none. Deeper items need one call per level, as with "log" and then "archive".
YXmlItem* Named(const YXmlItem& item, const char* element, const std::string& name) {
    for (YXmlItem* child : Children(item, element))
        if (Attr(*child, "name") == name) return child;
    return nullptr;
}

// Reads a whole library entry into memory through the stream OpenResource returns, which this
// function owns and deletes. The loop ends at the first read of zero or less, so an entry larger
// than the 64 KiB buffer is gathered over several reads: the 1572864 bytes of sample.bin need at
// least 24.
std::string Entry(YLargeResourceLibrary& library, YXmlItem& item) {
    std::unique_ptr<YStream> stream(library.OpenResource(item, true));
    std::string out;
    char buffer[65536];
    int32 n;
    while ((n = stream->Read(buffer, sizeof(buffer))) > 0) out.append(buffer, size_t(n));
    return out;
}

// Opens the main setup.dat anew for each test, since gtest builds a fresh fixture every time. The
// attributes PrepareComponents writes into the tree therefore never reach another test.
class YSampleBundleTest : public ::testing::Test {
protected:
    void SetUp() override { library.OpenFile(Text(YSAMPLE_SETUP_DAT)); }

    // What the components and directories pages and the install worker
    // write before the engine runs: every component and copy of this
    // platform enabled, the folders chosen, the destinations expanded.
    void PrepareComponents() {
        // The built-in macros have to exist first, because the directory defaults refer to them,
        // as in "{programfiles}/Sample Product". Each default is expanded before it is stored
        // under its id, so a later directory can build on an earlier one.
        macros.CreatePathMacros();
        for (YXmlItem* directory : Children(library, "directory"))
            macros.AddPathMacro(directory->GetRequiredAttribute(YString("id")),
                                macros.ExpandPathMacros(directory->GetRequiredAttribute(YString("default"))));
        // Runs after the directory loop because the destinations use its ids: Core's is
        // "{sampledir}", which would have no value before then.
        for (YXmlItem* files : Children(library, "files")) {
            // Only an explicit "0" switches a component off. An absent attribute reads as "(none)"
            // and leaves it on, so Legacy, with mac="0", is the kind that gets disabled.
            const bool here = Attr(*files, "mac") != "0";
            files->SetAttribute(YString("enabled"), YString(here ? "1" : "0"));
            files->SetAttribute(YString("currentpath"),
                                macros.ExpandPathMacros(files->GetRequiredAttribute(YString("destination"))));
            // A copy has its own enabled flag and path, but takes the flag from its component; no
            // "mac" attribute of its own is consulted.
            for (YXmlItem* copy : Children(*files, "copy")) {
                copy->SetAttribute(YString("enabled"), YString(here ? "1" : "0"));
                copy->SetAttribute(YString("currentpath"),
                                   macros.ExpandPathMacros(copy->GetRequiredAttribute(YString("destination"))));
            }
        }
    }

    // Ids from the definition, such as {sampledir}, are known only once PrepareComponents has run.
    std::string Expand(const char* path) { return Utf8(macros.ExpandPathMacros(YString(path))); }

    YLargeResourceLibrary library;
    YSetupPathMacros macros;
};

// The build signs the update server's index and every package it names
// with the sample maker's key, whose public half the definition names.
TEST_F(YSampleBundleTest, TheServersUpdatesAreSignedWithTheKeyTheDefinitionNames) {
    std::string key;
    ASSERT_TRUE(YEd25519::KeyFromText(Text(Attr(library, "updatekey")), &key));
    const std::string folder = kSamples + "/server/updates/";
    // The index is signed like the packages, so it heads the list. With the three entries it
    // names, that makes the four files asserted below; the count also keeps an empty index from
    // passing without a package being checked.
    std::vector<std::string> files{"index.xml"};
    YXmlItem index;
    index.LoadFile(Text(folder + "index.xml"));
    for (int32 i = 0; i < index.ChildCount(); ++i) files.push_back(Attr(*index.Child(i), "filename"));
    ASSERT_EQ(files.size(), 4u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = ytest::ReadFile(folder + file);
        // The signature covers the file's raw bytes and lies beside it under the same name with
        // ".sig" added.
        EXPECT_TRUE(YEd25519::Verify(key, bytes.data(), bytes.size(), ytest::ReadFile(folder + file + ".sig")));
    }
}

TEST_F(YSampleBundleTest, RootNamesTheProductItsReleaseAndItsServers) {
    EXPECT_EQ(Attr(library, "name"), "Sample Product");
    EXPECT_EQ(Attr(library, "id"), "sampleproduct");
    EXPECT_EQ(Attr(library, "time"), "2026-01-15 10:00:00.000");
    EXPECT_EQ(Attr(library, "updateaddress"), "127.0.0.1:18481/sampleupdate");
    EXPECT_EQ(Attr(library, "noteaddress"), "127.0.0.1:18484");
    // Attr gives "(none)" for an attribute that is not there, so this form of check asks only for
    // presence and leaves the wording free.
    EXPECT_NE(Attr(library, "exitconfirm"), "(none)");

    const std::vector<YXmlItem*> uninstall = Children(library, "uninstall");
    // Two entries cover both forms: the first carries an Execute attribute and the second does
    // without. The count is asserted because both are indexed below.
    ASSERT_EQ(uninstall.size(), 2u);
    EXPECT_EQ(Utf8(uninstall[0]->Text()), "Sample Product Classic");
    EXPECT_NE(Attr(*uninstall[0], "Execute"), "(none)");
    EXPECT_EQ(Attr(*uninstall[1], "Execute"), "(none)");
}

TEST_F(YSampleBundleTest, PicturesAndLicenceAreEntriesOfTheLibrary) {
    struct Picture {
        const char* element;
        int32 width;
        int32 height;
    };
    for (const Picture& p : {Picture{"topimage", 480, 56}, Picture{"leftimage", 140, 320}}) {
        YXmlItem* item = library.FindSubItem(YString(p.element));
        ASSERT_NE(item, nullptr) << p.element;
        std::unique_ptr<YStream> stream(library.OpenResource(*item, true));
        YBitmap bitmap;
        // Decoding the entry as TGA shows that it is a readable picture, and not just that an
        // entry exists; the sizes are then taken from the decoded bitmap.
        YReadTGA(bitmap, *stream);
        EXPECT_EQ(bitmap.width, p.width) << p.element;
        EXPECT_EQ(bitmap.height, p.height) << p.element;
    }

    YXmlItem* licence = library.FindSubItem(YString("licence"));
    ASSERT_NE(licence, nullptr);
    EXPECT_NE(Attr(*licence, "agreetext"), "(none)");
    const std::string text = Entry(library, *licence);
    EXPECT_EQ(text, ytest::ReadFile(kGenerated + "licence.txt"));
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    // Exactly one byte above 127 means the licence holds one non-ASCII character in a single-byte
    // encoding, as UTF-8 would need at least two such bytes for it. The cast matters because plain
    // char may be signed and would then never exceed 127.
    int above127 = 0;
    for (char c : text) above127 += static_cast<unsigned char>(c) > 127;
    EXPECT_EQ(above127, 1);
}

TEST_F(YSampleBundleTest, ScriptsConfigurationsAndDirectoriesCoverTheirKeys) {
    YXmlItem* onstart = library.FindSubItem(YString("onstart"));
    ASSERT_NE(onstart, nullptr);
    EXPECT_EQ(Children(*onstart, "info").size(), 2u);
    EXPECT_EQ(Attr(*Children(*onstart, "info")[0], "type"), "introduction");
    EXPECT_NE(Attr(*Children(*onstart, "info")[1], "title"), "(none)");
    const std::vector<YXmlItem*> execute = Children(*onstart, "execute");
    ASSERT_EQ(execute.size(), 2u);
    // The two execute items cover a URL, recognised by "://", and a command that is waited for.
    EXPECT_NE(Attr(*execute[0], "destination").find("://"), std::string::npos);
    EXPECT_EQ(Attr(*execute[1], "wait"), "1");
    for (const char* page : {"onsuccess", "onabort", "onerror"})
        EXPECT_NE(library.FindSubItem(YString(page)), nullptr) << page;
    ASSERT_NE(library.FindSubItem(YString("executeupdate")), nullptr);

    struct Configuration {
        const char* id;
        const char* key;
        const char* value;
    };
    const std::vector<YXmlItem*> configurations = Children(library, "configuration");
    ASSERT_EQ(configurations.size(), 5u);
    // Each row names the one attribute that sets its configuration apart. "(none)" demands that
    // the attribute is absent, which differs from "0": "full" has no "setup" at all, while
    // "minimal" sets it to "0".
    const Configuration expected[] = {{"full", "setup", "(none)"},
                                      {"minimal", "setup", "0"},
                                      {"custom", "setup", "(none)"},
                                      {"x64", "x64", "1"},
                                      {"classic", "mac", "0"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Attr(*configurations[i], "id"), expected[i].id);
        EXPECT_EQ(Attr(*configurations[i], expected[i].key), expected[i].value) << expected[i].id;
    }

    const std::vector<YXmlItem*> directories = Children(library, "directory");
    ASSERT_EQ(directories.size(), 3u);
    EXPECT_EQ(Attr(*directories[0], "default"), "{programfiles}/Sample Product");
    EXPECT_EQ(Children(*directories[1], "defaultmac").size(), 1u);
    EXPECT_EQ(Attr(*directories[2], "mac"), "0");
}

TEST_F(YSampleBundleTest, ComponentsCoverEveryKindOfLogEntry) {
    // Goes through the definition in two passes: first the named components and the special cases
    // they stand for, then every file element at any depth, whose recorded MD5 is compared with
    // the bytes the library really returns.
    ASSERT_EQ(Children(library, "files").size(), 5u);
    YXmlItem* core = Named(library, "files", "Core");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(Attr(*core, "required"), "1");
    EXPECT_EQ(Attr(*core, "destination"), "{sampledir}");
    YXmlItem* big = Named(*core, "file", "sample.bin");
    ASSERT_NE(big, nullptr);
    // 1572864 is 1.5 * 1024 * 1024, the 1.5 MiB the generator writes.
    EXPECT_EQ(Attr(*big, "filesize"), "1572864");
    EXPECT_EQ(Attr(*big, "md5"), kSampleBinMd5);
    EXPECT_EQ(Attr(*Named(*core, "file", "obsolete.txt"), "op"), "delete");
    EXPECT_EQ(Attr(*Named(*core, "file", "user.cfg"), "op"), "leave");
    // A file marked "leave" has no "filestart", so there are no bytes for it in the library. The
    // MD5 loop below skips such files, and the install test expects no user.cfg on disk.
    EXPECT_EQ(Attr(*Named(*core, "file", "user.cfg"), "filestart"), "(none)");
    YXmlItem* log = Named(*core, "dir", "log");
    ASSERT_NE(log, nullptr);
    ASSERT_NE(Named(*log, "dir", "archive"), nullptr);
    EXPECT_NE(Named(*core, "dir", ".config"), nullptr);

    YXmlItem* examples = Named(library, "files", "Examples");
    ASSERT_NE(examples, nullptr);
    ASSERT_EQ(Children(*examples, "copy").size(), 1u);
    YXmlItem* extension = Children(*examples, "copy")[0]->FindSubItem(YString("extension"));
    ASSERT_NE(extension, nullptr);
    // Joins both attributes so that one comparison covers the pair. This mapping is why the
    // install test finds hello.txt again as hello.md in the copy.
    EXPECT_EQ(Attr(*extension, "src") + ">" + Attr(*extension, "dst"), "txt>md");
    // An empty value is not the same as a missing one: here the attribute must be present and list
    // nothing, otherwise Attr would give "(none)".
    EXPECT_EQ(Attr(*Named(library, "files", "Docs"), "configurations"), "");
    EXPECT_EQ(Attr(*Named(library, "files", "Legacy"), "mac"), "0");
    EXPECT_EQ(Attr(*Named(library, "files", "Presets"), "rewritable"), "0");

    // Every file with an entry carries the MD5 of its bytes; nothing of the
    // build ("source", "fill") is left in the index.
    std::vector<YXmlItem*> files;
    YXmlItem::ItemPointers all;
    library.CollectSubItemsRecursive(YString("file"), all);
    // Without a lower bound the loop could pass on an empty or nearly empty collection.
    ASSERT_GT(all.count, 10);
    for (int32 i = 0; i < all.count; ++i) {
        YXmlItem& file = *all.items[i];
        // The sum equals this text only when both attributes are absent.
        EXPECT_EQ(Attr(file, "source") + Attr(file, "fill"), "(none)(none)");
        if (Attr(file, "filestart") == "(none)") continue;
        EXPECT_EQ(Attr(file, "md5"), Md5Hex(Entry(library, file))) << Attr(file, "name");
    }
}

TEST_F(YSampleBundleTest, ShortcutsCoverPresetsUrlsMissingTargetsAndTheDesktop) {
    YXmlItem* folder = library.FindSubItem(YString("shortcutdirectory"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Attr(*Named(*folder, "shortcut", "Uninstall Sample Product"), "preset"), "uninstall");
    EXPECT_NE(Attr(*Named(*folder, "shortcut", "Sample Product web site"), "destination").find("://"),
              std::string::npos);
    EXPECT_EQ(Attr(*Named(*folder, "shortcut", "Manual"), "destination"), "{sampledir}/manual.pdf");
    YXmlItem* tools = Named(*folder, "shortcutdirectory", "Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(Attr(*Named(*tools, "shortcut", "Check for updates"), "preset"), "update");
    // Looked up directly below the root, since the desktop shortcut is not part of the shortcut
    // folder checked above.
    YXmlItem* desktop = Named(library, "shortcut", "Sample Product");
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(Attr(*desktop, "desktop"), "1");
}

// Installs into the folders PrepareComponents chose, compares the results with the payload
// sources, then uninstalls with the same context and checks what is gone and what has to stay.
TEST_F(YSampleBundleTest, ComponentsInstallAndUninstallBelowTheTestRoot) {
    PrepareComponents();
    YInstallContext context;
    context.scratch.SetSize(YInstallContext::kBlockSize);
    // The library serves both as the definition and as the source of the file data. The last
    // argument selects the direction: false installs, and the later call with true uninstalls and
    // needs no source, hence its null pointer.
    YInstallFiles(context, library, &library, false);

    const std::string program = Expand("{sampledir}") + "/";
    const std::string copies = program + "Markdown/";
    const std::string data = Expand("{sampledata}") + "/";
    // rfind with position 0 can match only at the start, which makes it a prefix test: both
    // folders must lie below the test's temporary folder.
    ASSERT_EQ(program.rfind(ytest::TempDir(), 0), 0u) << program;
    ASSERT_EQ(data.rfind(ytest::TempDir(), 0), 0u) << data;
    EXPECT_EQ(context.failures, 0);
    struct Installed {
        std::string path;
        std::string bytes;
    };
    // Pairs each installed path with the bytes of its source, so moves and renames show up here:
    // log/started.txt lands in log/archive, and examples/hello.txt appears once under its own name
    // and once as Markdown/Examples/hello.md.
    const std::vector<Installed> installed = {
        {program + "readme.txt", ytest::ReadFile(kPayload + "readme.txt")},
        {program + "settings.xml", ytest::ReadFile(kPayload + "settings.xml")},
        {program + "run-sample.sh", ytest::ReadFile(kGenerated + "run-sample.sh")},
        {program + "log/archive/started.txt", ytest::ReadFile(kPayload + "log/started.txt")},
        {program + ".config/state.ini", ytest::ReadFile(kPayload + "config/state.ini")},
        {program + "Examples/hello.txt", ytest::ReadFile(kPayload + "examples/hello.txt")},
        {copies + "Examples/hello.md", ytest::ReadFile(kPayload + "examples/hello.txt")},
        {copies + "Examples/notes.md", ytest::ReadFile(kPayload + "examples/notes.txt")},
        {program + "Docs/guide.txt", ytest::ReadFile(kPayload + "docs/guide.txt")},
        {data + "presets.xml", ytest::ReadFile(kPayload + "presets.xml")},
    };
    for (const Installed& file : installed) EXPECT_EQ(ytest::ReadFile(file.path), file.bytes) << file.path;
    EXPECT_EQ(Md5Hex(ytest::ReadFile(program + "sample.bin")), kSampleBinMd5);
    struct stat st;
    ASSERT_EQ(lstat((program + "run-sample.sh").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries. 0755 means the script was
    // installed executable.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_FALSE(Exists(program + "user.cfg"));
    // PrepareComponents disabled Legacy because of its mac="0".
    EXPECT_FALSE(Exists(program + "Legacy"));

    YInstallFiles(context, library, nullptr, true);
    // Files under the data folder are left out because they are expected to survive. That folder
    // lies inside the program folder, so the prefix has to be the longer data path; testing for
    // the program path would skip every file.
    for (const Installed& file : installed)
        if (file.path.rfind(data, 0) != 0) {
            EXPECT_FALSE(Exists(file.path)) << file.path;
        }
    // Folders the install created must go as well, not just the files in them.
    EXPECT_FALSE(Exists(copies));
    EXPECT_FALSE(Exists(program + "Examples"));
    // The component that is never written over is never deleted either, so
    // its folder keeps the program folder.
    EXPECT_TRUE(Exists(data + "presets.xml"));
    EXPECT_EQ(data, program + "Presets/");
}

// The installed sample asks the loopback update server for its index and
// installs both updates (the package stays unmarked) through the engine.
class SampleUpdater : public YUpdateInstaller {
public:
    explicit SampleUpdater(YSetupFeedback& feedback) : YUpdateInstaller(feedback) {}
    // Stops the work while the object is still a SampleUpdater. Once the base destructor runs,
    // virtual calls no longer reach the override of IsPackageMarked below.
    ~SampleUpdater() override { StopProcessing(); }
    bool IsPackageMarked(int32) override { return false; }
};

TEST_F(YSampleBundleTest, InstalledSampleTakesItsUpdatesFromTheUpdateServer) {
    // Turns a YException from the engine into a test failure that shows its message.
    try {
        PrepareComponents();
        YInstallContext context;
        context.scratch.SetSize(YInstallContext::kBlockSize);
        YInstallFiles(context, library, &library, false);
        ASSERT_EQ(context.failures, 0);
        const std::string program = Expand("{sampledir}");
        // The engine speaks to its server port; the address names the host.
        library.SetAttribute(YString("updateaddress"), YString("127.0.0.1/sampleupdate"));
        library.SetAttribute(YString("mainpath"), Text(program));
        // Saved after the attributes above are set, so the state file holds the enabled flags, the
        // paths and the new address. The updater is handed no path or library, so the state is
        // written and the current folder changed before it is created.
        library.SaveFile(Text(program + "/setup.state"), false, YString("utf-8"));
        YFile::SetCurrentDirectory(Text(program));

        ytest::UpdateServer server;
        ASSERT_TRUE(server.ServeFolder(kSamples + "/server/updates"));
        ytest::ScriptedFeedback feedback;
        // Declared after the server and the feedback, so it is destroyed before them and its
        // StopProcessing still finds both alive.
        SampleUpdater updater(feedback);
        updater.serverPort = server.Port();
        ASSERT_TRUE(updater.LoadUpdateIndex());
        // The index has three entries; the one marked as a package goes to its own list, which
        // leaves two updates.
        ASSERT_EQ(updater.updateList.count, 2);
        ASSERT_EQ(updater.packageList.count, 1);
        EXPECT_EQ(Attr(*updater.packageList[0], "name"), "Sample Sounds");

        EXPECT_EQ(updater.ProcessSelected(), 1);  // update 1.2 asks for a restart
        EXPECT_EQ(Utf8(updater.errorText), "");
        const std::string updates = std::string(YSAMPLE_DEFINITION_DIR) + "/../updates/payload/";
        // Update 1.1 has a readme.txt too, so finding the 1.2 text shows that the later update was
        // applied last. settings.xml, in contrast, must still be the 1.1 version after 1.2.
        EXPECT_EQ(ytest::ReadFile(program + "/readme.txt"), ytest::ReadFile(updates + "1.2/readme.txt"));
        EXPECT_EQ(ytest::ReadFile(program + "/settings.xml"), ytest::ReadFile(updates + "1.1/settings.xml"));
        EXPECT_EQ(ytest::ReadFile(program + "/Examples/more.txt"), ytest::ReadFile(updates + "1.2/more.txt"));
        // The large file must come through both updates unchanged.
        EXPECT_EQ(Md5Hex(ytest::ReadFile(program + "/sample.bin")), kSampleBinMd5);

        bool shownInfo = false;
        // The feedback records each call as text with its kind before the first "|"; one "info"
        // call naming version 1.1 is enough.
        for (const std::string& call : feedback.calls)
            shownInfo |= call.rfind("info|", 0) == 0 && call.find("Sample Product 1.1") != std::string::npos;
        EXPECT_TRUE(shownInfo);

        YXmlItem state;
        state.LoadFile(Text(program + "/setup.state"));
        // The updater has to write the new release time back to the state file, which was saved
        // with the definition's own time of 2026-01-15.
        EXPECT_EQ(Attr(state, "time"), "2026-04-01 12:00:00.000");
        // The whole list is compared, so order and number of requests count as well: a signature
        // directly follows the file it belongs to, 1.1 comes before 1.2, and the unmarked package
        // is never asked for. The path "sampleupdate" from the address arrives with "mac" added.
        std::vector<std::string> asked;
        for (const ytest::LoopbackRequest& request : server.Requests()) asked.push_back(request.target);
        // The sample's definition names its maker's key: the index and each
        // package come with their signatures.
        EXPECT_EQ(asked, (std::vector<std::string>{"/sampleupdatemac/?op=getindex",
                                                   "/sampleupdatemac/?op=getindexsignature",
                                                   "/sampleupdatemac/?op=getupdate&updatename=sample-1.1",
                                                   "/sampleupdatemac/?op=getupdatesignature&updatename=sample-1.1",
                                                   "/sampleupdatemac/?op=getupdate&updatename=sample-1.2",
                                                   "/sampleupdatemac/?op=getupdatesignature&updatename=sample-1.2"}));
    } catch (const YException& e) {
        FAIL() << Utf8(e.Message());
    }
}

// The bundles and server files beside Setup.app.
TEST(YSampleBundlesTest, ChecksumFilesMatchExceptInTheCorruptCopy) {
    struct Case {
        std::string library;
        bool matches;
    };
    const std::vector<Case> cases = {
        {YSAMPLE_SETUP_DAT, true},
        {kSamples + "/flat/setup.dat", true},
        {kSamples + "/corrupt/Setup.app/Contents/Resources/setup.dat", false},
        {kSamples + "/SampleUpdate.app/Contents/Resources/setup.dat", true},
        {kSamples + "/SampleWeb.app/Contents/Resources/setup.dat", true},
        {kSamples + "/SampleNine.app/Contents/Resources/setup.dat", true},
        {kSamples + "/updatesetup.app/Contents/Resources/setup.dat", true},
    };
    for (const Case& c : cases) {
        const std::string checksum = ytest::ReadFile(c.library + ".md5");
        // 32 hexadecimal digits and a newline. The size and the upper-case check apply to the
        // corrupt copy as well, so there the checksum file is well formed and only its value fails
        // to match.
        ASSERT_EQ(checksum.size(), 33u) << c.library;
        EXPECT_EQ(checksum.find_first_of("abcdef"), std::string::npos) << c.library;
        EXPECT_EQ(checksum == Md5Hex(ytest::ReadFile(c.library)) + "\n", c.matches) << c.library;
    }
    // In the flat layout setup.dat lies beside Setup.app, as the second case above reads it, so
    // the bundle must hold the program but no library.
    EXPECT_FALSE(Exists(kSamples + "/flat/Setup.app/Contents/Resources/setup.dat"));
    EXPECT_TRUE(Exists(kSamples + "/flat/Setup.app/Contents/MacOS/setup.bin"));
}

TEST(YSampleBundlesTest, SpecialInstallersCarryTheirElements) {
    YLargeResourceLibrary web;
    web.OpenFile(Text(kSamples + "/SampleWeb.app/Contents/Resources/setup.dat"));
    YXmlItem* download = web.FindSubItem(YString("downloadinformation"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(Attr(*download, "filename"), "downloads/SampleProduct.dat");
    EXPECT_EQ(Children(*download, "mirror").size(), 2u);
    // A downloader never sits beside the file it downloads.
    EXPECT_FALSE(Exists(kSamples + "/setup.dat"));
    EXPECT_FALSE(Exists(kSamples + "/SampleProduct.dat"));
    // The mirror offers the file under the same relative path that "filename" gives, and it is the
    // main setup.dat byte for byte.
    EXPECT_EQ(ytest::ReadFile(kSamples + "/server/mirror/downloads/SampleProduct.dat"),
              ytest::ReadFile(YSAMPLE_SETUP_DAT));

    YLargeResourceLibrary update;
    update.OpenFile(Text(kSamples + "/SampleUpdate.app/Contents/Resources/setup.dat"));
    YXmlItem* information = update.FindSubItem(YString("updateinformation"));
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(Attr(*information, "time"), "2026-03-01 12:00:00.000");
    EXPECT_NE(Attr(*information, "showinfo"), "(none)");
    EXPECT_EQ(Entry(update, *Named(*update.FindSubItem(YString("files")), "file", "readme.txt")),
              ytest::ReadFile(std::string(YSAMPLE_DEFINITION_DIR) + "/../updates/payload/1.1/readme.txt"));

    YLargeResourceLibrary nine;
    nine.OpenFile(Text(kSamples + "/SampleNine.app/Contents/Resources/setup.dat"));
    EXPECT_EQ(Children(nine, "files").size(), 9u);
    // A product of its own: what is signed for the sample binds by its id.
    EXPECT_EQ(Attr(nine, "id"), "sampleproductnine");
    // These three bytes are the UTF-8 byte order mark, so this licence covers the Unicode case
    // beside the sample's single-byte text.
    EXPECT_EQ(Entry(nine, *nine.FindSubItem(YString("licence"))).substr(0, 3), "\xEF\xBB\xBF");
}

TEST(YSampleBundlesTest, UpdateIndexOffersTwoUpdatesAndAPackageOfTheirSizes) {
    const std::string folder = kSamples + "/server/updates/";
    YXmlItem index;
    index.LoadFile(Text(folder + "index.xml"));
    const std::vector<YXmlItem*> updates = Children(index, "update");
    ASSERT_EQ(updates.size(), 3u);
    // 2 KiB, 20 KiB and 10 MiB. Each is compared both with the size the index states and with the
    // real length of the file, so the two cannot drift apart.
    const char* sizes[] = {"2048", "20480", "10485760"};
    const char* packages[] = {"(none)", "(none)", "1"};
    for (size_t i = 0; i < 3; ++i) {
        const std::string bytes = ytest::ReadFile(folder + Attr(*updates[i], "filename"));
        EXPECT_EQ(Attr(*updates[i], "size"), sizes[i]);
        EXPECT_EQ(std::to_string(bytes.size()), sizes[i]);
        EXPECT_EQ(Attr(*updates[i], "package"), packages[i]);
        // Comparing as text works because the times have a fixed width and run from year to
        // millisecond: "2026-04-01" is greater than "2026-01-15" at the second digit of the month.
        // A missing time fails too, as "(" sorts before "2".
        EXPECT_GT(Attr(*updates[i], "time"), "2026-01-15 10:00:00.000");
        YLargeResourceLibrary package;
        package.OpenFile(Text(folder + Attr(*updates[i], "filename")));
        // Components pair with the sample's in order, starting with Core.
        ASSERT_FALSE(Children(package, "files").empty());
        EXPECT_EQ(Attr(*Children(package, "files")[0], "name"), "Core");
    }
    EXPECT_NE(Attr(*updates[0], "showinfo"), "(none)");
    // The update test depends on this flag: it is why ProcessSelected is expected to return 1
    // there.
    EXPECT_EQ(Attr(*updates[1], "restart"), "1");
    EXPECT_EQ(Attr(*updates[1], "execute"), "run-sample.sh");
}

}  // namespace
