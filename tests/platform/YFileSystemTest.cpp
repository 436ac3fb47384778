/*
 * Runs the platform's file calls against real files below ytest::TempDir() and checks both the
 * returned code and what is on disk afterwards. Most calls answer 0 or an errno value, while
 * DeleteTree and CopyFileData answer an FsError that counts as true on failure, so EXPECT_FALSE
 * around them means success. Errors that a real disk will not give on demand are planted with
 * FailFileOperation, which names a path, an error, a kind of operation and how many matches to let
 * pass. The ytest helpers take names relative to the temporary folder or full paths, but the calls
 * under test are given full paths through P().
 */
#include "platform/YFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/YFileHandle.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace YPlatform;

// Shared by the tests below. The only state it cleans up is the list of planted faults, which
// lives outside the fixture.
class FileSystem : public ::testing::Test {
 protected:
  // A planted rule stays until it fires, so one left over by a failed test would otherwise hit an
  // operation of a later test.
  void TearDown() override { ClearFileFaults(); }
  std::string P(const std::string& relative) { return ytest::TempDir() + "/" + relative; }
  // Names in the order ListFolder gave them, so callers can check the sorting too. It uses EXPECT
  // because gtest's ASSERT macros cannot be used in a function that returns a value; after a
  // failed listing the result is whatever had been collected.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<DirEntry> entries;
    EXPECT_EQ(ListFolder(folder, &entries), 0);
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.name);
    return names;
  }
};

TEST_F(FileSystem, InfoTellsKindsAndFollowsLinksOnlyWhenAsked) {
  ytest::WriteFile("f", "12345");
  ASSERT_EQ(mkdir(P("d").c_str(), 0755), 0);
  ASSERT_EQ(CreateSymlink(P("d"), P("ld")), 0);
  // The target is never made. Followed, this link gives ENOENT; looked at itself, it is there.
  // Exists follows links and therefore says false for it.
  ASSERT_EQ(CreateSymlink(P("missing"), P("dangling")), 0);

  FileInfo info;
  ASSERT_EQ(GetFileInfo(P("f"), &info), 0);
  EXPECT_EQ(info.kind, FileKind::File);
  EXPECT_EQ(info.size, 5);
  ASSERT_EQ(GetFileInfo(P("ld"), &info), 0);
  EXPECT_TRUE(info.IsFolder());
  ASSERT_EQ(GetFileInfo(P("ld"), &info, false), 0);
  EXPECT_EQ(info.kind, FileKind::Link);
  EXPECT_EQ(GetFileInfo(P("dangling"), &info), ENOENT);
  EXPECT_EQ(GetFileInfo(P("dangling"), &info, false), 0);

  EXPECT_TRUE(Exists(P("f")));
  EXPECT_FALSE(IsFolder(P("f")));
  EXPECT_TRUE(IsFolder(P("ld")));
  EXPECT_FALSE(Exists(P("dangling")));
  EXPECT_FALSE(Exists(P("nothing")));
  // A NUL would cut the path the kernel sees: refused, not shortened.
  EXPECT_EQ(GetFileInfo(P("f") + std::string("\0x", 2), &info), EINVAL);
  // An empty path gets the same answer as a missing file, whereas ResolvePath and CleanPath refuse
  // it with EINVAL.
  EXPECT_EQ(GetFileInfo("", &info), ENOENT);
}

TEST_F(FileSystem, TimesAndModesRoundTrip) {
  ytest::WriteFile("f", "x");
  const int64_t modified = 1000000000, accessed = 1100000000;
  // Times go in as pointers so that a null one can mean "leave this time as it is", which the
  // second call relies on.
  ASSERT_EQ(SetFileTimes(P("f"), nullptr, &modified, &accessed), 0);
  FileInfo info;
  ASSERT_EQ(GetFileInfo(P("f"), &info), 0);
  EXPECT_EQ(info.modified, modified);
  EXPECT_EQ(info.accessed, accessed);

  // Only the given time changes.
  const int64_t later = 1200000000;
  ASSERT_EQ(SetFileTimes(P("f"), nullptr, nullptr, &later), 0);
  ASSERT_EQ(GetFileInfo(P("f"), &info), 0);
  EXPECT_EQ(info.modified, modified);
  EXPECT_EQ(info.accessed, later);

  // 0400 takes the owner's write permission away, yet the next change still succeeds because chmod
  // asks for ownership, not write access. 04755 shows that the set-user-ID bit survives the round
  // trip along with the nine permission bits.
  for (uint16_t mode : {0777, 0640, 0400, 04755}) {
    ASSERT_EQ(SetFileMode(P("f"), mode), 0);
    uint16_t read = 0;
    ASSERT_EQ(GetFileMode(P("f"), &read), 0);
    EXPECT_EQ(read, mode);
  }
  uint16_t mode;
  EXPECT_EQ(GetFileMode(P("none"), &mode), ENOENT);
  EXPECT_EQ(SetFileMode(P("none"), 0777), ENOENT);
  EXPECT_EQ(SetFileTimes(P("none"), nullptr, &modified, nullptr), ENOENT);
}

TEST_F(FileSystem, SetFileSizeCutsAndExtends) {
  ytest::WriteFile("f", "abcdef");
  ASSERT_EQ(SetFileSize(P("f"), 2), 0);
  EXPECT_EQ(ytest::ReadFile("f"), "ab");
  ASSERT_EQ(SetFileSize(P("f"), 4), 0);
  // The grown part reads as zero bytes. The length 4 must be given, since a string made from the
  // bare literal would end at the first NUL and hold only "ab".
  EXPECT_EQ(ytest::ReadFile("f"), std::string("ab\0\0", 4));
  EXPECT_EQ(SetFileSize(P("f"), -1), EINVAL);
  EXPECT_EQ(SetFileSize(P("none"), 0), ENOENT);
  EXPECT_EQ(SetFileSize(ytest::TempDir(), 0), EISDIR);
  // The planted error comes instead of the truncation, so the file must keep the 4 bytes it had.
  FailFileOperation(P("f"), EROFS, FileOp::Truncate);
  EXPECT_EQ(SetFileSize(P("f"), 0), EROFS);
  EXPECT_EQ(ytest::ReadFile("f").size(), 4u);
}

TEST_F(FileSystem, CreateFolderIgnoresUmaskAndCreateFoldersMakesEveryLevel) {
  // With this umask a plain mkdir of 0777 would give 0755 (0777 without 022), so getting 0777
  // proves that the mode is set apart from the umask. The umask belongs to the whole process and
  // is put back before anything else is checked.
  mode_t old = umask(022);
  ASSERT_EQ(CreateFolder(P("a"), 0777), 0);
  umask(old);
  uint16_t mode = 0;
  ASSERT_EQ(GetFileMode(P("a"), &mode), 0);
  EXPECT_EQ(mode, 0777);
  EXPECT_EQ(CreateFolder(P("a"), 0777), EEXIST);
  EXPECT_EQ(CreateFolder(P("x/y"), 0777), ENOENT);
  // A run with administrator rights goes below no folder of root's that
  // others may write to.
  ASSERT_EQ(SetFileMode(P("a"), 0755), 0);

  // Two levels are missing here, b and c, and the trailing slash must not count as a third. The
  // mode goes to the levels in between as well, which the check of a/b shows.
  ASSERT_EQ(CreateFolders(P("a/b/c/"), 0750), 0);
  EXPECT_TRUE(IsFolder(P("a/b/c")));
  ASSERT_EQ(GetFileMode(P("a/b"), &mode), 0);
  EXPECT_EQ(mode, 0750);
  EXPECT_EQ(CreateFolders(P("a/b/c"), 0750), 0);  // nothing left to do

  ytest::WriteFile("file", "");
  std::string failed;
  // A file in the way is the level that cannot be made.
  EXPECT_EQ(CreateFolders(P("file/sub/deeper"), 0777, &failed), EEXIST);
  EXPECT_EQ(failed, P("file"));

  // The rule names the middle level only, so q is made, q/r fails and s is never tried. Levels
  // made before the failure stay; nothing is rolled back.
  FailFileOperation(P("q/r"), EACCES, FileOp::CreateFolder);
  EXPECT_EQ(CreateFolders(P("q/r/s"), 0777, &failed), EACCES);
  EXPECT_EQ(failed, P("q/r"));
  EXPECT_TRUE(IsFolder(P("q")));
  EXPECT_FALSE(Exists(P("q/r")));
}

TEST_F(FileSystem, RemoveTakesFilesLinksAndEmptyFoldersOnly) {
  ASSERT_EQ(CreateFolders(P("full/inner"), 0755), 0);
  ASSERT_EQ(CreateFolder(P("empty"), 0777), 0);
  ytest::WriteFile("target/keep", "k");
  // Remove must take the link and not the folder behind it. Had it followed the link, it would
  // have met a folder that is not empty and failed.
  ASSERT_EQ(CreateSymlink(P("target"), P("link")), 0);

  EXPECT_EQ(Remove(P("link")), 0);
  EXPECT_EQ(ytest::ReadFile("target/keep"), "k");
  EXPECT_EQ(Remove(P("empty")), 0);
  EXPECT_EQ(Remove(P("full")), ENOTEMPTY);
  EXPECT_EQ(RemoveFolder(P("target/keep")), ENOTDIR);
  EXPECT_EQ(Remove(P("target/keep")), 0);
  EXPECT_EQ(Remove(P("target/keep")), ENOENT);
}

TEST_F(FileSystem, RenameNeverReplaces) {
  struct Case {
    const char* from;
    const char* to;
    int error;
    const char* present;  // what must exist afterwards, besides untouched items
    // Whether the source name must be missing afterwards. It is also true for the last case, where
    // the source never existed.
    bool fromGone;
  } cases[] = {
      {"a.txt", "b.txt", 0, "b.txt", true},             // plain rename
      {"a.txt", "A.txt", 0, "A.txt", true},             // only the case changes
      {"a.txt", "other/a.txt", 0, "other/a.txt", true}, // move
      {"a.txt", "other/c.txt", 0, "other/c.txt", true}, // move and rename in one step
      {"a.txt", "taken.txt", EEXIST, "a.txt", false},
      {"a.txt", "other/taken.txt", EEXIST, "a.txt", false},
      {"a.txt", "other", EEXIST, "a.txt", false},       // onto a folder
      {"folder", "taken.txt", EEXIST, "folder/in", false},
      {"folder", "moved", 0, "moved/in", true},
      {"none", "x", ENOENT, "a.txt", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Each case gets its own folder with a fresh set of files, so a move in one case cannot change
    // the start of the next.
    std::string base = "case" + std::to_string(n++) + "/";
    ytest::WriteFile(base + "a.txt", "A");
    ytest::WriteFile(base + "taken.txt", "T");
    ytest::WriteFile(base + "other/taken.txt", "OT");
    ytest::WriteFile(base + "folder/in", "I");
    EXPECT_EQ(Rename(P(base + c.from), P(base + c.to)), c.error);
    EXPECT_TRUE(Exists(P(base + c.present)));
    // For a.txt to A.txt this expects the old spelling to be gone, which holds only on a file
    // system that tells upper from lower case.
    EXPECT_EQ(Exists(P(base + c.from)), !c.fromGone);
    // The system's plain rename would replace an existing file without a word, so the contents of
    // both taken files are compared after every case, not just their presence.
    EXPECT_EQ(ytest::ReadFile(base + "taken.txt"), "T");
    EXPECT_EQ(ytest::ReadFile(base + "other/taken.txt"), "OT");
  }
}

TEST_F(FileSystem, ListingIsSortedAndShowsLinksAsLinks) {
  for (const char* name : {"b", "A", "a", "C", "_x", "10", "9"}) ytest::WriteFile(std::string("list/") + name, name);
  ASSERT_EQ(CreateFolders(P("list/Sub"), 0777), 0);
  ASSERT_EQ(CreateSymlink(P("list/Sub"), P("list/linkToSub")), 0);
  // The order ignores case, with the capital first when only case differs: A, a, b, C. The
  // underscore comes before the letters, as it does when they are compared in lower case. Digits
  // compare as text, so "10" precedes "9".
  EXPECT_EQ(Names(P("list")),
            (std::vector<std::string>{"10", "9", "_x", "A", "a", "b", "C", "linkToSub", "Sub"}));

  std::vector<DirEntry> entries;
  ASSERT_EQ(ListFolder(P("list"), &entries), 0);
  for (const DirEntry& e : entries) {
    FileKind expected = e.name == "Sub" ? FileKind::Folder : e.name == "linkToSub" ? FileKind::Link : FileKind::File;
    EXPECT_EQ(e.info.kind, expected) << e.name;
  }
  // Appends to what the list held.
  ASSERT_EQ(ListFolder(P("list/Sub"), &entries), 0);
  // Seven files, one folder and one link make 9. Sub is empty and adds nothing; a call that
  // cleared the vector first would leave 0.
  EXPECT_EQ(entries.size(), 9u);

  // The folder itself may be reached through a link.
  ASSERT_EQ(CreateSymlink(P("list"), P("viaLink")), 0);
  EXPECT_EQ(Names(P("viaLink")).size(), 9u);

  EXPECT_EQ(ListFolder(P("list/b"), &entries), ENOTDIR);
  EXPECT_EQ(ListFolder(P("nothing"), &entries), ENOENT);
}

TEST_F(FileSystem, ListingReportsAnEntryThatCannotBeRead) {
  ytest::WriteFile("l/a", "");
  ytest::WriteFile("l/b", "");
  FailFileOperation(P("l/b"), EIO, FileOp::Stat);
  std::vector<DirEntry> entries;
  // One unreadable entry fails the whole listing, and the caller's vector gets nothing, not even
  // l/a, which could be read. A caller never mistakes part of a folder for all of it.
  EXPECT_EQ(ListFolder(P("l"), &entries), EIO);
  EXPECT_TRUE(entries.empty());
  FailFileOperation(P("l"), EACCES, FileOp::List);
  EXPECT_EQ(ListFolder(P("l"), &entries), EACCES);
  // The rule was used up by the call before, so the same listing now succeeds. The count of 2 also
  // shows that neither failure left entries behind.
  EXPECT_EQ(ListFolder(P("l"), &entries), 0);
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(FileSystem, DeleteTreeNeverFollowsLinks) {
  ytest::WriteFile("outside/precious", "keep");
  ytest::WriteFile("tree/a/deep/file", "1");
  ytest::WriteFile("tree/b", "2");
  ASSERT_EQ(CreateSymlink(P("outside"), P("tree/a/linkToOutside")), 0);
  ASSERT_EQ(CreateSymlink(P("outside/precious"), P("tree/linkToFile")), 0);

  EXPECT_FALSE(DeleteTree(P("tree")));
  EXPECT_FALSE(Exists(P("tree")));
  EXPECT_EQ(ytest::ReadFile("outside/precious"), "keep");

  // A link given as the tree itself goes alone; its target stays whole.
  for (const char* given : {"treeLink", "treeLink/", "treeLink//"}) {
    // Made again in each round because the round before deleted it. The forms with slashes matter
    // most: the kernel follows a link whose name ends in "/", so the slashes have to go before the
    // path is looked at, or the walk would enter the target.
    ASSERT_EQ(CreateSymlink(P("outside"), P("treeLink")), 0);
    EXPECT_FALSE(DeleteTree(P(given))) << given;
    FileInfo info;
    EXPECT_EQ(GetFileInfo(P("treeLink"), &info, false), ENOENT);
    EXPECT_EQ(ytest::ReadFile("outside/precious"), "keep");
  }

  // A single file is deleted; a missing path is an error.
  EXPECT_FALSE(DeleteTree(P("outside/precious")));
  FsError missing = DeleteTree(P("outside/precious"));
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(missing.path, P("outside/precious"));
}

TEST_F(FileSystem, DeleteTreeStopsAtTheFirstFailure) {
  // Walk order: t, t/a, t/a/x, t/b, t/c; deletion runs backwards from t/c.
  ytest::WriteFile("t/a/x", "");
  ytest::WriteFile("t/b", "");
  ytest::WriteFile("t/c", "");
  FailFileOperation(P("t/b"), EPERM, FileOp::Remove);
  FsError error = DeleteTree(P("t"));
  EXPECT_EQ(error.code, EPERM);
  EXPECT_EQ(error.path, P("t/b"));
  EXPECT_EQ(error.op, FileOp::Remove);
  EXPECT_FALSE(Exists(P("t/c")));   // later in the walk: already gone
  EXPECT_TRUE(Exists(P("t/b")));
  EXPECT_TRUE(Exists(P("t/a/x")));  // earlier: still there

  // A folder that cannot be read stops the walk before anything is deleted.
  FailFileOperation(P("t/a"), EACCES, FileOp::List);
  error = DeleteTree(P("t"));
  EXPECT_EQ(error.code, EACCES);
  EXPECT_EQ(error.path, P("t/a"));
  EXPECT_TRUE(Exists(P("t/b")));

  // Both rules have fired by now, so a repeated call picks up what the earlier ones left and
  // finishes the tree.
  EXPECT_FALSE(DeleteTree(P("t")));
  EXPECT_FALSE(Exists(P("t")));
}

TEST_F(FileSystem, CopyFileDataCopiesAndReplaces) {
  std::string big(200000, '\0');
  // The first term alone repeats every 256 bytes, which would make all 64 KiB blocks alike. Adding
  // i / 251 shifts the pattern: one block further on it has grown by 261 or 262, so the bytes
  // differ by 5 or 6 and a repeated or misplaced block shows.
  for (size_t i = 0; i < big.size(); ++i) big[i] = (char)(i * 7 + i / 251);
  ytest::WriteFile("src", big);
  ytest::WriteFile("dst", "old content that is longer than nothing");
  ytest::WriteFile("empty", "");
  EXPECT_FALSE(CopyFileData(P("src"), P("dst")));
  EXPECT_EQ(ytest::ReadFile("dst"), big);
  // Copying a file onto itself keeps its data.
  EXPECT_FALSE(CopyFileData(P("src"), P("src")));
  EXPECT_EQ(ytest::ReadFile("src"), big);
  EXPECT_FALSE(CopyFileData(P("empty"), P("dst")));
  EXPECT_EQ(ytest::ReadFile("dst"), "");

  FsError error = CopyFileData(P("none"), P("dst2"));
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_EQ(error.path, P("none"));
  // The source is opened before the target is created, so a missing source leaves no empty target
  // behind.
  EXPECT_FALSE(Exists(P("dst2")));
  error = CopyFileData(P("src"), P("no/such/folder/dst"));
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_EQ(error.op, FileOp::Open);
  EXPECT_EQ(error.path, P("no/such/folder/dst"));

  // The disk fills after the first block: the failure names the target.
  FailFileOperation(P("dst"), ENOSPC, FileOp::Write, 1);
  error = CopyFileData(P("src"), P("dst"));
  EXPECT_EQ(error.code, ENOSPC);
  EXPECT_EQ(error.op, FileOp::Write);
  EXPECT_EQ(error.path, P("dst"));
  // One write is let pass and the second of four fails (200000 bytes are three blocks of 65536 and
  // a rest of 3392). The target keeps the first block; removing a half-written file is left to the
  // caller.
  EXPECT_EQ(ytest::ReadFile("dst").size(), 65536u);
}

TEST_F(FileSystem, LinksKeepTheirTextWhole) {
  // The name is longer than the 255 bytes a Linux file name may have, but a link's text is not
  // checked against that and its target need not exist. It must come back uncut, whatever buffer
  // ReadLink starts with.
  std::string longTarget = P(std::string(600, 'n'));
  ASSERT_EQ(CreateSymlink(longTarget, P("long")), 0);
  ASSERT_EQ(CreateSymlink("relative/ü.txt", P("rel")), 0);
  std::string text;
  ASSERT_EQ(ReadLink(P("long"), &text), 0);
  EXPECT_EQ(text, longTarget);
  ASSERT_EQ(ReadLink(P("rel"), &text), 0);
  EXPECT_EQ(text, "relative/ü.txt");
  EXPECT_EQ(CreateSymlink("x", P("rel")), EEXIST);
  ytest::WriteFile("plain", "");
  EXPECT_EQ(ReadLink(P("plain"), &text), EINVAL);
  FailFileOperation(P("l2"), EROFS, FileOp::Link);
  EXPECT_EQ(CreateSymlink("x", P("l2")), EROFS);
}

// Every text of one folder comes to the same one: links resolved where they
// exist, dots and doubled slashes gone, what does not exist yet kept as text.
TEST_F(FileSystem, EveryTextOfAFolderResolvesToOne) {
  ASSERT_EQ(CreateFolders(P("real/a/b"), 0755), 0);
  ASSERT_EQ(CreateSymlink(P("real"), P("abs")), 0);
  ASSERT_EQ(CreateSymlink("real/a", P("rel")), 0);
  // Read from real/a/b, the three ".." lead up to the temporary folder, where abs points back to
  // real. So rel/b/up/a becomes real/a/b/up/a, then abs/a, and ends as real/a.
  ASSERT_EQ(CreateSymlink("../../../abs", P("real/a/b/up")), 0);
  // The two links name each other, so following them never ends; ResolvePath must give up with
  // ELOOP.
  ASSERT_EQ(CreateSymlink("loop2", P("loop1")), 0);
  ASSERT_EQ(CreateSymlink("loop1", P("loop2")), 0);
  ASSERT_EQ(CreateSymlink(P("nowhere/x"), P("dangling")), 0);
  // Expected values start with the text of the temporary folder, so they match only if no part of
  // that folder's own path is a link.
  const std::string real = P("real");
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {real + "/a/b", real + "/a/b"},
      {P("abs") + "/a/b", real + "/a/b"},
      {P("abs") + "//a///b/", real + "/a/b"},
      {P("abs") + "/./a/./b/.", real + "/a/b"},
      {P("rel") + "/b", real + "/a/b"},
      {P("rel") + "/b/up/a", real + "/a"},
      // ".." after a link leaves the link's target, not the text.
      {P("rel") + "/..", real},
      {P("abs") + "/a/missing/../b", real + "/a/b"},
      {P("abs") + "/a/new//Product/", real + "/a/new/Product"},
      {P("dangling") + "/Product", P("nowhere/x/Product")},
      {"/", "/"},
      {"//", "/"},
      {"/..", "/"},
  };
  for (const auto& c : cases) {
    std::string resolved;
    ASSERT_EQ(ResolvePath(c.text, &resolved), 0) << c.text;
    EXPECT_EQ(resolved, c.expected) << c.text;
  }
  std::string resolved;
  EXPECT_EQ(ResolvePath(P("loop1") + "/x", &resolved), ELOOP);
  EXPECT_EQ(ResolvePath("relative/path", &resolved), EINVAL);
  EXPECT_EQ(ResolvePath("", &resolved), EINVAL);
}

TEST_F(FileSystem, CurrentFolderOfAnyLength) {
  std::string deep = ytest::TempDir();
  // Six names of 60 characters, each with its slash, add 366 characters to the temporary folder.
  // Each name stays within the limit for one name while the whole path grows long.
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(60, (char)('a' + i));
  ASSERT_EQ(CreateFolders(deep, 0755), 0);
  ASSERT_EQ(SetCurrentFolder(deep), 0);
  std::string current;
  ASSERT_EQ(GetCurrentFolder(&current), 0);
  EXPECT_EQ(current, deep);
  EXPECT_EQ(SetCurrentFolder(P("none")), ENOENT);
}

TEST_F(FileSystem, TemporaryNames) {
  // Stands in for the number source where names are tried in fixed order: setup.tmp, setup1.tmp,
  // setup2.tmp. Any draw fails the test.
  auto never = []() -> uint32_t { ADD_FAILURE() << "no draw expected"; return 0; };
  std::string name;
  ASSERT_EQ(TemporaryName(P("setup"), ".tmp", true, never, &name), 0);
  EXPECT_EQ(name, P("setup.tmp"));

  // A leftover is deleted and its name reused; one that cannot be deleted
  // makes the next number come.
  ytest::WriteFile("setup.tmp", "old");
  ASSERT_EQ(TemporaryName(P("setup"), ".tmp", true, never, &name), 0);
  EXPECT_EQ(name, P("setup.tmp"));
  // TemporaryName only finds a free name and does not create the file, so after the leftover is
  // deleted nothing exists under it.
  EXPECT_FALSE(Exists(P("setup.tmp")));
  ytest::WriteFile("setup.tmp", "old");
  ytest::WriteFile("setup1.tmp", "old");
  FailFileOperation(P("setup.tmp"), EBUSY, FileOp::Remove);
  FailFileOperation(P("setup1.tmp"), EBUSY, FileOp::Remove);
  ASSERT_EQ(TemporaryName(P("setup"), ".tmp", true, never, &name), 0);
  EXPECT_EQ(name, P("setup2.tmp"));
  EXPECT_TRUE(Exists(P("setup.tmp")));

  // Drawn names skip taken ones and delete nothing.
  std::vector<uint32_t> draws{7, 7, 12};
  size_t next = 0;
  auto draw = [&]() { return draws[next++]; };
  ytest::WriteFile("r7", "");
  ASSERT_EQ(TemporaryName(P("r"), "", false, draw, &name), 0);
  EXPECT_EQ(name, P("r12"));
  EXPECT_TRUE(Exists(P("r7")));
  // Every name of the range taken: an error, not an endless loop.
  EXPECT_EQ(TemporaryName(P("r"), "", false, [] { return 7u; }, &name), EEXIST);
}

TEST_F(FileSystem, FaultRulesFireOnceAfterTheirSkips) {
  ytest::WriteFile("f", "");
  FailFileOperation(P("f"), EIO, FileOp::Stat, 2);
  FileInfo info;
  EXPECT_EQ(GetFileInfo(P("f"), &info), 0);
  EXPECT_EQ(Remove(P("other")), ENOENT);  // other paths and kinds do not count
  // With the slash the path still counts as f, so this is the second match to be let pass and the
  // kernel's own ENOTDIR comes through. The next look is the third match and gets EIO; the one
  // after finds the rule gone.
  EXPECT_EQ(GetFileInfo(P("f") + "/", &info), ENOTDIR);
  EXPECT_EQ(GetFileInfo(P("f"), &info), EIO);
  EXPECT_EQ(GetFileInfo(P("f"), &info), 0);

  // Any kind matches the next operation, whatever it is; a rename checks
  // both of its paths.
  FailFileOperation(P("g"), EXDEV);
  EXPECT_EQ(Rename(P("f"), P("g")), EXDEV);
  EXPECT_TRUE(Exists(P("f")));
  FailFileOperation(P("f"), ENOSPC);
  // Drops the rule on f before it fires; otherwise the rename below would fail with ENOSPC.
  ClearFileFaults();
  EXPECT_EQ(Rename(P("f"), P("g")), 0);

  FILE* file = nullptr;
  FailFileOperation(P("g"), EMFILE, FileOp::Open);
  EXPECT_EQ(OpenStdioFile(P("g"), "rb", &file), EMFILE);
  // A failed open leaves the caller's pointer null, so there is nothing to close. After a
  // successful one the caller owns the stream and must fclose it.
  EXPECT_EQ(file, nullptr);
  ASSERT_EQ(OpenStdioFile(P("g"), "rb", &file), 0);
  fclose(file);
}

TEST_F(FileSystem, ReplaceFilePutsTheNewFileInPlaceOfTheOld) {
  ytest::WriteFile(P("new"), "new");
  ytest::WriteFile(P("old"), "old");
  // Unlike Rename, which answers EEXIST, this call is meant to take the place of an existing file.
  // It works just as well when there is no old one.
  EXPECT_EQ(ReplaceFile(P("new"), P("old")), 0);
  EXPECT_EQ(ytest::ReadFile(P("old")), "new");
  EXPECT_FALSE(Exists(P("new")));
  ytest::WriteFile(P("second"), "second");
  EXPECT_EQ(ReplaceFile(P("second"), P("fresh")), 0);
  EXPECT_EQ(ytest::ReadFile(P("fresh")), "second");
  EXPECT_EQ(ReplaceFile(P("missing"), P("old")), ENOENT);
  FailFileOperation(P("old"), EIO, FileOp::Rename);
  ytest::WriteFile(P("third"), "third");
  EXPECT_EQ(ReplaceFile(P("third"), P("old")), EIO);
  // Covers both failures above, the missing source and the planted error: the old file must come
  // through whole, never emptied or removed first.
  EXPECT_EQ(ytest::ReadFile(P("old")), "new");
}

// One form of a path's text with its links kept: repeated '/', "." and a
// trailing '/' go, ".." takes the component before it away, unless that one
// is a link, whose folder's parent it names.
TEST_F(FileSystem, CleanPathGivesOneFormAndKeepsLinks) {
  ASSERT_EQ(mkdir(P("real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(P("real/in").c_str(), 0755), 0);
  ASSERT_EQ(CreateSymlink(P("real/in"), P("link")), 0);
  const std::string t = ytest::TempDir();
  // The results for ".." depend on what is on disk. link/x/.. gives link, since x is no link and
  // just drops out, but link/.. gives real, the parent of real/in. In link/../in/.. the first step
  // gives real, then in is added and taken away again.
  const struct {
    std::string path;
    std::string clean;
  } cases[] = {
      {"/", "/"},
      {"//", "/"},
      {t + "//link//x/", t + "/link/x"},
      {t + "/./link/./x/.", t + "/link/x"},
      {t + "/missing/../link/x", t + "/link/x"},
      {t + "/link/x/..", t + "/link"},
      {t + "/link/..", t + "/real"},
      {t + "/link/../in/..", t + "/real"},
      {"/..", "/"},
  };
  for (const auto& c : cases) {
    std::string clean;
    EXPECT_EQ(CleanPath(c.path, &clean), 0) << c.path;
    EXPECT_EQ(clean, c.clean) << c.path;
  }
  // A refused path must leave the output untouched, so a caller may pass a variable that already
  // holds a good value.
  std::string clean = "kept";
  EXPECT_EQ(CleanPath("relative//x", &clean), EINVAL);
  EXPECT_EQ(CleanPath("", &clean), EINVAL);
  EXPECT_EQ(clean, "kept");
}

}  // namespace
