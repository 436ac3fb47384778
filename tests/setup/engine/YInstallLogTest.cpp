/*
 * Checks what replaying an installation log does to the disk. A test describes the log as XML, the
 * fixture builds a resource library from it, and Replay passes its "files" element to
 * YApplyInstallLog with a context and options. The replay works below $T/inst, so files put there
 * beforehand play the part of an existing installation. Results are read from the disk, from the
 * counters in the context and from the text of the error that ends a replay. Installing and then
 * uninstalling with one Replay uses the same log, options and counters for both runs.
 */
#include "setup/engine/YInstallLog.h"

#include "platform/YFileFaults.h"
#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

// Replays the first "files" element of the library's index into $T/inst.
struct Replay {
    // Shared by all replays, so a test that builds several of them gets a different library file
    // for each, such as setup1.dat and then setup2.dat.
    static inline int made = 0;
    std::unique_ptr<YLargeResourceLibrary> library;
    YInstallContext context;
    YInstallLogOptions options;

    explicit Replay(const std::string& xml, uint32 flags = 0)
        : library(BuildLibrary(xml, flags, "setup" + std::to_string(++made) + ".dat")) {
        // The context only borrows the library. It stays valid because the library member is
        // declared first and so is destroyed last.
        context.library = library.get();
        context.scratch.SetSize(YInstallContext::kBlockSize);
    }
    // The search result is dereferenced unchecked, so the XML of a test must contain a "files"
    // element.
    YXmlItem& Files() { return *library->FindSubItem(YString("files")); }
    // Does not reset the context, so a test that runs twice and wants the counts of the second run
    // alone must clear them in between.
    void Run(bool uninstall = false, const std::string& base = "inst") {
        options.uninstall = uninstall;
        YApplyInstallLog(context, Text(T(base)), Files(), true, options);
    }
};

// The mixed case of "Create" and "UPDATE" is deliberate: operations are matched without regard to
// case. An installation writes three files here; keep.txt is skipped because of its operation and
// the note because it is neither a file nor a folder.
const char* const kTree = R"(<setup><files>
  <dir name="App" op="create">
    <file name="a.txt" op="create" data="alpha"/>
    <dir name="Sub" op="Create">
      <file name="b.txt" op="UPDATE" data="beta!"/>
    </dir>
  </dir>
  <file name="top.txt" op="create" data="top"/>
  <file name="keep.txt" op="leave" data="never"/>
  <note name="ignored" op="create"/>
</files></setup>)";

TEST(YInstallLogTest, InstallsFoldersAndFilesWithTheirDataAndMode) {
    Replay r(kTree);
    r.context.totalItems = 3;
    r.Run();
    EXPECT_EQ("alpha", Read("inst/App/a.txt"));
    EXPECT_EQ("beta!", Read("inst/App/Sub/b.txt"));
    EXPECT_EQ("top", Read("inst/top.txt"));
    EXPECT_FALSE(Exists("inst/keep.txt"));
    EXPECT_FALSE(Exists("inst/ignored"));
    EXPECT_EQ(0644, Mode("inst/App/a.txt"));
    EXPECT_EQ(0755, Mode("inst/App/Sub"));
    EXPECT_EQ(3, r.context.doneItems);
    // alpha and beta! are 5 bytes each and top is 3, which makes 13; the data of keep.txt is not
    // counted.
    EXPECT_EQ(13, r.context.doneBytes);
    EXPECT_EQ(0, r.context.failures);
}

TEST(YInstallLogTest, CopiesFilesLargerThanOneBlockWhole) {
    // 2.5 blocks of a 10-byte pattern.
    Replay r(R"(<setup><files><file name="big.bin" op="create" data="0123456789" repeat="262144"/></files></setup>)",
             YLargeResourceLibrary::kEntriesCompressed);
    r.Run();
    EXPECT_EQ(Repeat("0123456789", 262144), Read("inst/big.bin"));
    EXPECT_EQ(2621440, r.context.doneBytes);
    // The buffer must still be one block long, so a large file is copied in pieces and not by
    // growing the buffer to its size.
    EXPECT_EQ(YInstallContext::kBlockSize, r.context.scratch.GetLength());
}

TEST(YInstallLogTest, ScratchBufferTooSmallIsSizedOnce) {
    Replay r(R"(<setup><files><file name="f" op="create" data="xyz" repeat="1000"/></files></setup>)");
    // Undoes the sizing done by the Replay constructor. The 3000 bytes would fit a smaller buffer,
    // yet a whole block is expected afterwards.
    r.context.scratch.Clear();
    r.Run();
    EXPECT_EQ(3000u, Read("inst/f").size());
    EXPECT_EQ(YInstallContext::kBlockSize, r.context.scratch.GetLength());
}

// Protection is inherited and cannot be lifted further down: inner asks for rewritable="1" but
// stays protected by shut. Protection only keeps files that exist, so missing is still written.
// The folder open has no attribute and follows the true that Run passes.
TEST(YInstallLogTest, RewritableTreesRewriteAndProtectedTreesKeepExistingFiles) {
    const char* xml = R"(<setup><files>
      <dir name="open" op="create"><file name="f" op="create" data="new"/></dir>
      <dir name="shut" op="create" rewritable="0">
        <dir name="inner" op="create" rewritable="1">
          <file name="old" op="update" data="new"/>
          <file name="missing" op="create" data="new"/>
        </dir>
      </dir>
    </files></setup>)";
    ytest::WriteFile(T("inst/open/f"), "old");
    ytest::WriteFile(T("inst/shut/inner/old"), "old");
    Replay r(xml);
    r.Run();
    EXPECT_EQ("new", Read("inst/open/f"));
    EXPECT_EQ("old", Read("inst/shut/inner/old"));
    EXPECT_EQ("new", Read("inst/shut/inner/missing"));
    // The kept file is not counted.
    EXPECT_EQ(2, r.context.doneItems);
    EXPECT_EQ(6, r.context.doneBytes);
}

// The attribute on the "files" element itself overrides the true passed by Run, and the "1" on the
// folder below does not bring rewriting back.
TEST(YInstallLogTest, ProtectedFilesElementProtectsEverything) {
    ytest::WriteFile(T("inst/d/f"), "old");
    Replay r(R"(<setup><files rewritable="0"><dir name="d" op="create" rewritable="1">
      <file name="f" op="create" data="new"/></dir></files></setup>)");
    r.Run();
    EXPECT_EQ("old", Read("inst/d/f"));
    // ... and deletes nothing when uninstalling.
    r.Run(true);
    EXPECT_EQ("old", Read("inst/d/f"));
    EXPECT_EQ(1, r.context.failures);  // the folder still holds the file
}

// A missing file or folder is no failure when it is to be deleted. The contents of olddir go
// before the folder itself, which is why it can be removed; full still holds a file that the log
// does not name, so it stays and is the one failure.
TEST(YInstallLogTest, DeleteOperationsAtInstallation) {
    ytest::WriteFile(T("inst/gone.txt"), "x");
    ytest::WriteFile(T("inst/olddir/stale"), "x");
    ytest::WriteFile(T("inst/full/user"), "x");
    Replay r(R"(<setup><files>
      <file name="gone.txt" op="delete"/>
      <file name="absent.txt" op="delete"/>
      <dir name="olddir" op="delete"><file name="stale" op="delete"/></dir>
      <dir name="full" op="delete"/>
      <dir name="neverthere" op="delete"/>
    </files></setup>)");
    r.Run();
    EXPECT_FALSE(Exists("inst/gone.txt"));
    EXPECT_FALSE(Exists("inst/olddir"));
    EXPECT_TRUE(Exists("inst/full/user"));
    EXPECT_EQ(1, r.context.failures);
    // Counts gone.txt, absent.txt and stale, so a file that was already absent counts as done.
    EXPECT_EQ(3, r.context.doneItems);  // file items only
}

TEST(YInstallLogTest, UninstallRemovesFilesThenFoldersAndCountsWhatStays) {
    Replay r(kTree);
    r.Run();
    ytest::WriteFile(T("inst/keep.txt"), "left by an earlier version");
    ytest::WriteFile(T("inst/App/Sub/user.doc"), "the user's");
    // The installation has already counted 3 items, which would otherwise be added to the 4
    // expected below.
    r.context.doneItems = 0;
    r.Run(true);
    EXPECT_FALSE(Exists("inst/App/a.txt"));
    EXPECT_FALSE(Exists("inst/App/Sub/b.txt"));
    EXPECT_FALSE(Exists("inst/top.txt"));
    EXPECT_FALSE(Exists("inst/keep.txt"));  // "leave" files go at uninstallation
    EXPECT_TRUE(Exists("inst/App/Sub/user.doc"));
    // Sub cannot be removed because of user.doc, and App cannot because Sub is still in it, so one
    // foreign file gives two failures.
    EXPECT_EQ(2, r.context.failures);  // Sub and App
    EXPECT_EQ(4, r.context.doneItems);
}

TEST(YInstallLogTest, FailedDeletionsAreCounted) {
    Replay r(kTree);
    r.Run();
    // The fault is set on renaming, so this test depends on the deletion moving the file. Unlike a
    // failed write, a failed deletion is counted and does not end the replay.
    YPlatform::FailFileOperation(T("inst/top.txt"), EACCES, YPlatform::FileOp::Rename);
    r.Run(true);
    YPlatform::ClearFileFaults();
    EXPECT_TRUE(Exists("inst/top.txt"));
    EXPECT_FALSE(Exists("inst/App"));
    EXPECT_EQ(1, r.context.failures);
}

// The levels one and two are dropped and flat.txt lands directly in inst. A folder with a bundle
// extension keeps its own level and those below it, so the option has to be off while its contents
// are handled.
TEST(YInstallLogTest, IgnoringSubdirectoriesFlattensAllButBundles) {
    Replay r(R"(<setup><files>
      <dir name="one" op="create"><dir name="two" op="create"><file name="flat.txt" op="create" data="f"/></dir></dir>
      <dir name="Synth.component" op="create"><dir name="Contents" op="create">
        <file name="deep.txt" op="create" data="d"/></dir></dir>
    </files></setup>)");
    r.options.ignoreSubdirectories = true;
    r.Run();
    EXPECT_EQ("f", Read("inst/flat.txt"));
    EXPECT_FALSE(Exists("inst/one"));
    EXPECT_EQ("d", Read("inst/Synth.component/Contents/deep.txt"));
    EXPECT_TRUE(r.options.ignoreSubdirectories);  // restored after the bundle
    // Uninstalling needs the same options to arrive at the same paths. The folders one and two
    // were never made, and their absence must not count as failures.
    r.Run(true);
    EXPECT_FALSE(Exists("inst/flat.txt"));
    EXPECT_FALSE(Exists("inst/Synth.component"));
    EXPECT_EQ(0, r.context.failures);
}

TEST(YInstallLogTest, ExtensionMappingRenamesFilesAndFolders) {
    Replay r(R"(<setup><files>
      <dir name="Synth.VST" op="create"><file name="Inner.vst" op="create" data="i"/></dir>
      <file name="Other.VsT" op="create" data="o"/>
      <file name="plain" op="create" data="p"/>
      <file name="doc.txt" op="create" data="t"/>
    </files></setup>)");
    r.options.sourceExtensions.Add(YString("vst"));
    r.options.targetExtensions.Add(YString("component"));
    // Source and target extensions pair up by position and compare without regard to case. Both
    // pairs match .vst, so this second one shows that the first match wins.
    r.options.sourceExtensions.Add(YString("VST"));
    r.options.targetExtensions.Add(YString("never"));
    r.Run();
    EXPECT_EQ("i", Read("inst/Synth.component/Inner.component"));
    EXPECT_EQ("o", Read("inst/Other.component"));
    EXPECT_EQ("p", Read("inst/plain"));
    EXPECT_EQ("t", Read("inst/doc.txt"));
}

// One source extension against no target: the lists are found to be unequal before a.vst is
// written.
TEST(YInstallLogTest, ExtensionWithoutReplacementIsRefused) {
    Replay r(R"(<setup><files><file name="a.vst" op="create" data="x"/></files></setup>)");
    r.options.sourceExtensions.Add(YString("vst"));
    EXPECT_EQ("Extension mappings do not pair up.", MessageOf([&] { r.Run(); }));
    EXPECT_FALSE(Exists("inst/a.vst"));
}

// An empty name takes the last part of the path attribute of the enclosing element, with slash and
// backslash both separating, so x\y\Inner.bin gives Inner.bin. An empty name differs from an
// absent one, which is an error of its own.
TEST(YInstallLogTest, EmptyNamesComeFromThePathOfTheirElement) {
    Replay r(R"(<setup><files path="somewhere/Product.pkg"><file name="" op="create" data="p"/>
      <dir name="d" op="create" path="x\y\Inner.bin"><file name="" op="create" data="i"/></dir>
      </files></setup>)");
    r.Run();
    EXPECT_EQ("p", Read("inst/Product.pkg"));
    EXPECT_EQ("i", Read("inst/d/Inner.bin"));

    Replay missing(R"(<setup><files><dir name="d" op="create"><file name="" op="create" data="x"/></dir></files></setup>)");
    EXPECT_EQ("Could not find required attribute (path).", MessageOf([&] { missing.Run(); }));
    EXPECT_TRUE(Exists("inst/d"));  // the first replay made it
}

// The last case has a name and an operation but no data, so its item carries no filestart and
// fails only when its content is needed.
TEST(YInstallLogTest, RequiredAttributesEndTheReplay) {
    const char* cases[][2] = {
        {R"(<setup><files><file op="create" data="x"/></files></setup>)", "Could not find required attribute (name)."},
        {R"(<setup><files><file name="a" data="x"/></files></setup>)", "Could not find required attribute (op)."},
        {R"(<setup><files><dir name="a"/></files></setup>)", "Could not find required attribute (op)."},
        {R"(<setup><files><file name="a" op="create"/></files></setup>)",
         "Could not find required attribute (filestart)."},
    };
    for (const auto& c : cases) {
        Replay r(c[0]);
        EXPECT_EQ(c[1], MessageOf([&] { r.Run(); })) << c[0];
    }
}

TEST(YInstallLogTest, NamesThatLeaveTheirFolderAreRefused) {
    // A name is refused if it climbs out at any depth: a/../../escape.txt enters one folder and
    // leaves two. Backslashes count as separators, and "." is refused because it names the folder
    // itself.
    const char* names[] = {"..", "../escape.txt", "a/../../escape.txt", "/etc/escape.txt", "a\\..\\..\\e", "."};
    for (const char* name : names) {
        Replay r(std::string(R"(<setup><files><file name=")") + name + R"(" op="create" data="x"/></files></setup>)");
        EXPECT_EQ(std::string("Invalid file name \"") + name + "\" in the installation log.", MessageOf([&] { r.Run(); }));
        // Uninstalling refuses them as well.
        EXPECT_NE("(none)", MessageOf([&] { r.Run(true); }));
    }
    EXPECT_FALSE(Exists("escape.txt"));
    // Nothing follows the last slash, so the name derived from the path is empty too and is
    // refused like a bad name in the log.
    Replay r(R"(<setup><files path="ends/with/"><file name="" op="create" data="x"/></files></setup>)");
    EXPECT_EQ("Invalid file name \"\" in the installation log.", MessageOf([&] { r.Run(); }));
    // A mapped extension may not climb either.
    Replay m(R"(<setup><files><file name="a.vst" op="create" data="x"/></files></setup>)");
    m.options.sourceExtensions.Add(YString("vst"));
    // Gives a.x/../../up, which would end up beside inst. The name itself is harmless, so the
    // check has to cover the result of the mapping.
    m.options.targetExtensions.Add(YString("x/../../up"));
    EXPECT_NE("(none)", MessageOf([&] { m.Run(); }));
}

TEST(YInstallLogTest, AnEntryThatEndsEarlyFailsInsteadOfLeavingAShortFile) {
    Replay r(R"(<setup><files><file name="short.bin" op="create" data="abc" short="1"/></files></setup>)",
             YLargeResourceLibrary::kEntriesCompressed);
    EXPECT_EQ("Resource library file is corrupt.", MessageOf([&] { r.Run(); }));
    // An item is counted only once its file is complete.
    EXPECT_EQ(0, r.context.doneItems);
    EXPECT_FALSE(Exists("inst/short.bin"));
    EXPECT_FALSE(Exists("inst/short.bin.ysetup-new"));
}

// The entry has a size but no filestart, and the error must come before the existing file is
// touched.
TEST(YInstallLogTest, AnEntryThatCannotBeOpenedLeavesTheExistingFile) {
    ytest::WriteFile(T("inst/cfg"), "existing");
    Replay r(R"(<setup><files><file name="cfg" op="update" filesize="5"/></files></setup>)");
    EXPECT_EQ("Could not find required attribute (filestart).", MessageOf([&] { r.Run(); }));
    EXPECT_EQ("existing", Read("inst/cfg"));
}

TEST(YInstallLogTest, WritingWithoutLibraryIsAClearError) {
    Replay r(kTree);
    // Clears only the borrowed pointer; the Replay still owns the library, so Files() keeps
    // working.
    r.context.library = nullptr;
    EXPECT_NE(std::string::npos, MessageOf([&] { r.Run(); }).find("There is no setup data to install"));
    // Uninstalling needs none.
    r.Run(true);
}

TEST(YInstallLogTest, WriteFailuresEndTheReplay) {
    Replay r(kTree);
    YPlatform::FailFileOperation(T("inst/top.txt"), ENOSPC, YPlatform::FileOp::Write);
    const std::string message = MessageOf([&] { r.Run(); });
    // The faults are not part of the Replay and would outlast it, so they are cleared before the
    // checks. MessageOf catches the error, which ensures this line is reached.
    YPlatform::ClearFileFaults();
    EXPECT_EQ("Error writing to file \"" + T("inst/top.txt") + "\". Probably disk full.", message);
    // The whole replay is undone, the folders it made included.
    EXPECT_FALSE(Exists("inst/App"));
    EXPECT_FALSE(Exists("inst/top.txt.ysetup-new"));
    // a.txt and b.txt were finished before top.txt failed. Undoing the replay removes them from
    // the disk but does not take back the count.
    EXPECT_EQ(2, r.context.doneItems);
}

}  // namespace
