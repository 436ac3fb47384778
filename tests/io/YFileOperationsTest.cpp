/*
 * Runs YFile's operations on real files below the test folder: times, modes, creating, renaming,
 * deleting, copying, moving and gzip output. The tests build small trees, make the calls and look
 * at the result with plain system calls or with Tree(), which lists a whole folder. Errors that
 * are hard to provoke are planted with FailFileOperation for one path and one operation, and Catch
 * turns an exception into a message and a code to compare. The copy and move tests share a
 * prepared source tree, and the tests that need a second user run only as root.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "tests/io/YFileTestUtil.h"

namespace {

using namespace yfiletest;
using YPlatform::FailFileOperation;
using YPlatform::FileOp;

class YFileOperationsTest : public FileTest {
protected:
    // mkdir makes a single level, so parents have to be made first; the mode is cut down by the
    // umask in force.
    void MakeFolder(const std::string& relative) { ASSERT_EQ(mkdir(P(relative).c_str(), 0755), 0) << relative; }
};

bool Exists(const std::string& relative) {
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is missing still counts as there.
    return lstat(P(relative).c_str(), &st) == 0;
}

unsigned Mode(const std::string& relative) {
    struct stat st;
    // The mask keeps the permission, set-id and sticky bits and drops the file type; a missing
    // entry gives 0.
    return lstat(P(relative).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every entry below a folder, relative, with "/" after folders and "@" after
// links, in name order.
std::vector<std::string> Tree(const std::string& relative) {
    YList<YString> list;
    YFile::GetFileList(true, true, S(P(relative)), S(P(relative)), true, list);
    std::vector<std::string> out;
    for (int32 i = 0; i < list.count; ++i) {
        const std::string name = Str(list[i]);
        struct stat st;
        // With lstat a link to a folder is marked "@" and not "/", which the tests for links
        // copied as links depend on.
        lstat(P(relative + "/" + name).c_str(), &st);
        out.push_back(name + (S_ISDIR(st.st_mode) ? "/" : S_ISLNK(st.st_mode) ? "@" : ""));
    }
    return out;
}

typedef std::vector<std::string> Names;

std::string Quote(const std::string& pattern, const std::string& path) {
    std::string s = pattern;
    // The pattern must contain "{0}": without it find gives npos and replace throws. Only the
    // first one is filled in.
    s.replace(s.find("{0}"), 3, path);
    return s;
}

TEST_F(YFileOperationsTest, TimesRoundTripAndOnlyRequestedOnesAreTouched) {
    ytest::WriteFile("f", "x");
    YDateTime modified = YDateTime::Parse("2004-01-10 13:37:04");
    YDateTime accessed = YDateTime::Parse("2001-09-09 01:46:40");
    YFile::SetFileTimes("f", nullptr, &modified, &accessed);
    struct stat st;
    ASSERT_EQ(stat(P("f").c_str(), &st), 0);
    // The text is read as UTC: 13:37:04 on 2004-01-10 is 2^30 seconds after the start of 1970, and
    // the access time is exactly 10^9.
    EXPECT_EQ(st.st_mtime, 1073741824);
    EXPECT_EQ(st.st_atime, 1000000000);

    YDateTime created = YDateTime::Parse("1999-01-01 00:00:00"), readBack, untouched;
    // One time is asked for alone, with null for the others, which shows that nulls are skipped.
    YFile::GetFileTimes("f", nullptr, &readBack, nullptr);
    EXPECT_EQ(Str(readBack.ToText()), "2004-01-10 13:37:04");
    YFile::GetFileTimes("f", nullptr, nullptr, &readBack);
    EXPECT_EQ(Str(readBack.ToText()), "2001-09-09 01:46:40");
    YFile::GetFileTimes("f", nullptr, nullptr, nullptr);
    EXPECT_EQ(Str(untouched.ToText()), "1980-01-01 00:00:00");

    // The two blanks before the name belong to the message.
    EXPECT_EQ(Catch([&] { YFile::GetFileTimes("missing", &readBack, nullptr, nullptr); }).message,
              "Cannot retrieve file time of  \"missing\".");
    EXPECT_EQ(Catch([&] { YFile::SetFileTimes("missing", &created, nullptr, nullptr); }).message,
              "Cannot change file time for \"missing\".");
}

TEST_F(YFileOperationsTest, Attributes) {
    ytest::WriteFile("f", "x");
    YFile::SetAttributes("f", 0640);
    EXPECT_EQ(Mode("f"), 0640u);
    EXPECT_EQ(YFile::GetAttributes("f"), 0640);
    // A missing file is no error and gives 0, whereas the EIO planted below on an existing file
    // makes the same call throw.
    EXPECT_EQ(YFile::GetAttributes("missing"), 0);
    YFile::SetAttributes("missing", 0600);  // nothing to change, nothing said
    EXPECT_FALSE(Exists("missing"));

    FailFileOperation(P("f"), EIO, FileOp::SetMode);
    const Thrown t = Catch([] { YFile::SetAttributes("f", 0600); });
    EXPECT_EQ(t.message, "Cannot change file attributes for \"f\".");
    EXPECT_EQ(t.code, 0);
    FailFileOperation(P("f"), EIO, FileOp::Stat);
    EXPECT_EQ(Catch([] { YFile::GetAttributes("f"); }).message, "Cannot get file attributes for \"f\".");
}

// What the framework creates is never group- or world-writable, even under a
// umask of 0, and a stricter umask takes away more.
TEST_F(YFileOperationsTest, CreatedFoldersAndFilesFollowTheUmaskWithoutWriteForOthers) {
    ytest::WriteFile("plain", "p");
    ytest::WriteFile("tool", "t");
    // The owner's execute bit makes "tool" a program for CopyFile, whose copy gets 0755 less the
    // umask and not the source's 0700.
    ASSERT_EQ(chmod(P("tool").c_str(), 0700), 0);
    // The expected modes are 0755 and 0644 with the umask's bits removed: under 077 that leaves
    // 0700 and 0600.
    struct Case {
        mode_t umask;
        unsigned folder;
        unsigned file;
        unsigned program;
    } cases[] = {{0, 0755, 0644, 0755}, {077, 0700, 0600, 0700}};
    for (const Case& c : cases) {
        // The number is written in decimal, so umask 077 uses the folder "m63", and the two rounds
        // do not share a folder.
        const std::string at = "m" + std::to_string(c.umask);
        // The umask belongs to the whole process, so it is put back before the checks, and the
        // gzip result is kept to be judged afterwards.
        const mode_t mask = umask(c.umask);
        YFile::CreatePath(S(P(at + "/sub")));
        { YFileStream created(S(P(at + "/stream")), YFileStream::kWrite | YFileStream::kCreate); }
        YFile::CopyFile("plain", S(at + "/copy"));
        YFile::CopyFile("tool", S(at + "/tool"));
        YMemoryStream bytes;
        bytes.Write("z", 1);
        const int32 gz = YFile::WriteGzipFile(bytes, S(at + "/z.gz"));
        umask(mask);
        EXPECT_EQ(gz, Z_OK);
        EXPECT_EQ(Mode(at), c.folder) << at;
        EXPECT_EQ(Mode(at + "/sub"), c.folder) << at;
        EXPECT_EQ(Mode(at + "/stream"), c.file) << at;
        EXPECT_EQ(Mode(at + "/copy"), c.file) << at;
        EXPECT_EQ(Mode(at + "/z.gz"), c.file) << at;
        EXPECT_EQ(Mode(at + "/tool"), c.program) << at;
    }
}

TEST_F(YFileOperationsTest, CreatePathMakesEveryLevelWithMode755) {
    MakeFolder("a");
    const mode_t mask = umask(0);  // never writable for others, even so
    YFile::CreatePath(S(P("a/b/c")));
    umask(mask);
    EXPECT_EQ(Mode("a/b"), 0755u);
    EXPECT_EQ(Mode("a/b/c"), 0755u);
    EXPECT_EQ(Mode("a"), 0755u);
    YFile::CreatePath(S(P("a/b/c")));  // again: nothing happens
    YFile::CreatePath("rel/x/");       // relative, trailing '/'
    EXPECT_EQ(Tree("rel"), (Names{"x/"}));
    YFile::CreateDir("rel/y");
    EXPECT_TRUE(YFile::IsDirectory("rel/y"));

    ytest::WriteFile("file", "x");
    struct Case {
        std::string path;
        std::string named;
    } cases[] = {
        {P("file/sub/deeper"), P("file")},  // the first prefix that could not be made
        {"q", "q"},                          // one character is never created
        {"", ""},
    };
    for (const Case& c : cases) {
        const Thrown t = Catch([&] { YFile::CreatePath(S(c.path)); });
        // An empty path is accepted and does nothing, so there is no message to compare.
        if (c.path.empty()) {
            EXPECT_FALSE(t.thrown);
            continue;
        }
        EXPECT_EQ(t.message, Quote("Could not create path \"{0}\".", c.named)) << c.path;
        EXPECT_EQ(t.code, 0);
    }
    // CreateDir makes one level only, and the message names the whole path it was given.
    EXPECT_EQ(Catch([] { YFile::CreateDir("no/parent"); }).message, "Could not create path \"no/parent\".");

    // A failure part-way keeps what was made.
    FailFileOperation(P("p/q"), EACCES, FileOp::CreateFolder);
    // "p" is made first and p/q then meets the planted error, so the message names the level that
    // failed, not the path asked for.
    EXPECT_EQ(Catch([] { YFile::CreatePath(S(P("p/q/r"))); }).message,
              Quote("Could not create path \"{0}\".", P("p/q")));
    EXPECT_TRUE(YFile::IsDirectory("p"));
    EXPECT_FALSE(Exists("p/q"));
}

TEST_F(YFileOperationsTest, RenameMovesAndRenamesInOneStep) {
    MakeFolder("x");
    MakeFolder("y");
    ytest::WriteFile("x/a.txt", "a");
    YFile::Rename(S(P("x/a.txt")), S(P("x/a.txt")));  // the same text: nothing
    YFile::Rename(S(P("x/a.txt")), S(P("x/A.txt")));  // a change of case renames
    EXPECT_EQ(Tree("x"), (Names{"A.txt"}));
    YFile::Rename(S(P("x/A.txt")), S(P("y/b")));
    EXPECT_EQ(Tree("x"), Names{});
    EXPECT_EQ(ytest::ReadFile(P("y/b")), "a");

    ytest::WriteFile("x/b", "other");
    struct Case {
        std::string from, to;
        int code;
    } cases[] = {
        {"y/b", "x/b", EEXIST},        // never replaces
        {"y/b", "x", EEXIST},          // nor a folder
        {"y/missing", "x/c", ENOENT},
        {"y/b", "nowhere/c", ENOENT},
    };
    // The errno value stands in the message text only; the exception's own code stays 0.
    for (const Case& c : cases) {
        const Thrown t = Catch([&] { YFile::Rename(c.from.c_str(), c.to.c_str()); });
        EXPECT_EQ(t.message, "Could not rename file \"" + c.from + "\" to \"" + c.to + "\" (code " +
                                 std::to_string(c.code) + ").");
        EXPECT_EQ(t.code, 0);
    }
    // After the refused renames both files must still hold their own bytes.
    EXPECT_EQ(ytest::ReadFile(P("y/b")), "a");
    EXPECT_EQ(ytest::ReadFile(P("x/b")), "other");
}

TEST_F(YFileOperationsTest, DeleteAndRemove) {
    MakeFolder("d");
    MakeFolder("full");
    ytest::WriteFile("full/f", "");
    ytest::WriteFile("f", "");
    ytest::WriteFile("s", "");
    ytest::WriteFile("s.url", "");
    YFile::Delete("f");
    YFile::RemoveDirectory("d");
    EXPECT_FALSE(Exists("f"));
    EXPECT_FALSE(Exists("d"));
    // The name with ".url" goes first: both files exist, so the first call removes s.url and the
    // second, finding none, removes s.
    YFile::DeleteShortcut("s");
    EXPECT_FALSE(Exists("s.url"));
    YFile::DeleteShortcut("s");
    EXPECT_FALSE(Exists("s"));

    // "full" still holds a file, so removing it as a folder fails. RemoveEntry's flag decides
    // between folder and file, which shows in the message.
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[] { YFile::Delete("f"); }, "Could not delete file \"f\"."},
        {[] { YFile::RemoveDirectory("full"); }, "Could not remove directory \"full\"."},
        {[] { YFile::RemoveEntry("full", true); }, "Could not remove directory \"full\"."},
        {[] { YFile::RemoveEntry("gone", false); }, "Could not delete file \"gone\"."},
    };
    for (const Case& c : cases) EXPECT_EQ(Catch(c.call).message, c.message);
}

TEST_F(YFileOperationsTest, DeleteTreeNeverFollowsLinks) {
    MakeFolder("outside");
    ytest::WriteFile("outside/keep", "k");
    MakeFolder("t");
    MakeFolder("t/sub");
    ytest::WriteFile("t/sub/f", "");
    ytest::WriteFile("t/g", "");
    // One link lies inside the tree, the other is itself the name passed to DeleteTree; both lead
    // to the same outside folder.
    ASSERT_EQ(symlink(P("outside").c_str(), P("t/sub/out").c_str()), 0);
    ASSERT_EQ(symlink(P("outside").c_str(), P("tree-link").c_str()), 0);

    // With the trailing "/" the system would resolve the link to its folder, so the slash must not
    // reach the calls that examine or remove it.
    YFile::DeleteTree("tree-link/");  // the link goes, not what it points to
    EXPECT_FALSE(Exists("tree-link"));
    YFile::DeleteTree("t");
    EXPECT_FALSE(Exists("t"));
    EXPECT_EQ(Tree("outside"), (Names{"keep"}));

    // A tree that is not there is treated as a file, hence the wording of the message.
    EXPECT_EQ(Catch([] { YFile::DeleteTree("t"); }).message, "Could not delete file \"t\".");
}

TEST_F(YFileOperationsTest, DeleteTreeStopsAtTheFirstFailure) {
    MakeFolder("t");
    MakeFolder("t/a");
    ytest::WriteFile("t/a/1", "");
    ytest::WriteFile("t/a/2", "");
    ytest::WriteFile("t/b", "");
    // Deletion runs backwards over t, t/a, t/a/1, t/a/2, t/b.
    FailFileOperation(P("t/a/1"), EACCES, FileOp::Remove);
    Thrown t = Catch([] { YFile::DeleteTree("t"); });
    EXPECT_EQ(t.message, Quote("Could not delete file \"{0}\".", P("t/a/1")));
    // t/b and t/a/2 were removed before the planted error struck. Folders go after their contents,
    // so t/a and t are still there.
    EXPECT_EQ(Tree("t"), (Names{"a/", "a/1"}));

    // The next call gets past t/a/1, because a planted error is used up once it has struck.
    FailFileOperation(P("t"), EACCES, FileOp::Remove);
    t = Catch([] { YFile::DeleteTree("t"); });
    EXPECT_EQ(t.message, "Could not remove directory \"t\".");
    EXPECT_EQ(Tree("t"), Names{});

    MakeFolder("t/c");
    // The whole tree is listed before the first removal, so a folder that cannot be read stops the
    // call while everything is still in place.
    FailFileOperation(P("t/c"), EIO, FileOp::List);
    EXPECT_EQ(Catch([] { YFile::DeleteTree("t"); }).message,
              Quote("Could not access path \"{0}\" to get file list.", P("t/c")));
    EXPECT_TRUE(Exists("t/c"));  // nothing was deleted
}

TEST_F(YFileOperationsTest, CopyFileReplacesAndReportsEachStep) {
    ytest::WriteFile("empty", "");
    ytest::WriteFile("data", "payload");
    ytest::WriteFile("target", "old old old");
    YFile::CopyFile("empty", "copy");
    EXPECT_EQ(ytest::ReadFile(P("copy")), "");
    // The exact modes in this test count on a umask that takes away nothing beyond 022.
    EXPECT_EQ(Mode("copy"), 0644u);
    ASSERT_EQ(chmod(P("empty").c_str(), 0700), 0);
    YFile::CopyFile("empty", "program");
    EXPECT_EQ(Mode("program"), 0755u);  // a program stays one, writable by its owner only
    // The old text has 11 bytes and the new one 7, so a leftover tail would show if the target
    // were not cut.
    YFile::CopyFile("data", "target");
    EXPECT_EQ(ytest::ReadFile(P("target")), "payload");
    // Copying a file onto itself must not empty it, as opening the target for writing before the
    // source is read would do.
    YFile::CopyFile("data", "data");
    EXPECT_EQ(ytest::ReadFile(P("data")), "payload");
    MakeFolder("folder");
    YFile::CopyToDirectory("data", "folder");
    EXPECT_EQ(ytest::ReadFile(P("folder/data")), "payload");

    // An empty failPath stands for a source that does not exist. Failing to open or create gives
    // code 257, failing to read or write 256.
    struct Case {
        std::string failPath;
        FileOp op;
        std::string message;
        int32 code;
    } cases[] = {
        {"", FileOp::Any, Quote("File \"{0}\" could not be open. Make sure it exists.", P("missing")), 257},
        {P("out"), FileOp::Open,
         Quote("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
               P("out")),
         257},
        {P("data"), FileOp::Read, Quote("Error reading from file \"{0}\".", P("data")), 256},
        {P("out"), FileOp::Write, Quote("Error writing to file \"{0}\". Probably disk full.", P("out")), 256},
    };
    for (const Case& c : cases) {
        if (!c.failPath.empty()) FailFileOperation(c.failPath, EIO, c.op);
        const std::string from = c.failPath.empty() ? "missing" : "data";
        const Thrown t = Catch([&] { YFile::CopyFile(S(from), "out"); });
        EXPECT_EQ(t.message, c.message);
        EXPECT_EQ(t.code, c.code);
        // Drops an error the call may not have reached, so that it cannot strike in the next
        // round.
        YPlatform::ClearFileFaults();
    }
    EXPECT_EQ(ytest::ReadFile(P("data")), "payload");
}

TEST_F(YFileOperationsTest, GzipFilesHoldTheWholeStream) {
    YMemoryStream stream;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    stream.Write(text.data(), static_cast<int32>(text.size()));
    // A position in the middle shows that packing starts at the beginning of the stream and puts
    // the position back afterwards.
    stream.Seek(10, 0);
    EXPECT_EQ(YFile::WriteGzipFile(stream, S(P("out.gz"))), 0);
    EXPECT_EQ(stream.GetPosition(), 10);

    gzFile file = gzopen(P("out.gz").c_str(), "r");
    ASSERT_NE(file, nullptr);
    // The ten spare bytes would show it if the file held more than the text.
    std::string back(text.size() + 10, '\0');
    const int got = gzread(file, &back[0], static_cast<unsigned>(back.size()));
    gzclose(file);
    back.resize(got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(back, text);

    // A failure comes back as a nonzero result here, not as an exception as in CopyFile.
    EXPECT_NE(YFile::WriteGzipFile(stream, S(P("no/folder/out.gz"))), 0);
}

// A file written over keeps the mode it had, a private one too; a new one
// is made 0644 less the umask.
TEST_F(YFileOperationsTest, AGzipFileWrittenOverAnotherKeepsItsMode) {
    // A fixed umask makes the 0644 expected of the new file exact, whatever umask the tests were
    // started with.
    const mode_t umaskBefore = umask(022);
    YMemoryStream stream;
    stream.Write("packed", 6);
    for (const unsigned mode : {0600u, 0640u, 0755u}) {
        SCOPED_TRACE(mode);
        ytest::WriteFile(P("private.gz"), "old");
        // The mode is set anew in each round, as the file stays from one round to the next.
        ASSERT_EQ(chmod(P("private.gz").c_str(), mode), 0);
        ASSERT_EQ(YFile::WriteGzipFile(stream, S(P("private.gz"))), 0);
        EXPECT_EQ(Mode("private.gz"), mode);
        gzFile file = gzopen(P("private.gz").c_str(), "r");
        ASSERT_NE(file, nullptr);
        char back[16] = {};
        EXPECT_EQ(gzread(file, back, sizeof back), 6);
        gzclose(file);
        EXPECT_EQ(std::string(back), "packed");
    }
    ASSERT_EQ(YFile::WriteGzipFile(stream, S(P("new.gz"))), 0);
    EXPECT_EQ(Mode("new.gz"), 0644u);
    umask(umaskBefore);
}

// An administrator's gzip file written into a person's folder where the
// person (a real second user) put a link by that name, to root's file in a
// folder only root may enter: root's file keeps its bytes and mode, and the
// gzip file is a new file of the person's in the link's place.
TEST_F(YFileOperationsTest, AGzipFileWrittenOverAPersonsLinkChangesNothingOfRoots) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    MakeFolder("closed");
    ASSERT_EQ(chmod(P("closed").c_str(), 0700), 0);
    ytest::WriteFile(P("closed/secret"), "root's own");
    ASSERT_EQ(chmod(P("closed/secret").c_str(), 0600), 0);
    MakeFolder("persons");
    // The person has to own this folder to be able to put a link into it.
    ASSERT_EQ(chown(P("persons").c_str(), kPerson, kPerson), 0);
    const std::string secret = P("closed/secret"), link = P("persons/out.gz");
    // Made as the person, the link belongs to them. symlink does not check its target, so a path
    // they cannot enter is no obstacle. An empty text means success.
    ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
        return symlink(secret.c_str(), link.c_str()) == 0 ? std::string() : std::string("no link");
    }));
    YMemoryStream stream;
    stream.Write("packed", 6);
    YFile::WriteGzipFile(stream, S(link));
    EXPECT_EQ(ytest::ReadFile(secret), "root's own");
    EXPECT_EQ(ytest::ModeAndOwner(secret), "0600 0");
    struct stat st;
    // lstat sees the entry itself; with stat, a link still in place would pass for the regular
    // file behind it.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, kPerson);
}

// Below a root folder others may write to, the administrator's looks tell
// what is there, and its folder operations in a person's folder there (a
// real second user's) are done as the person, as its file operations are.
// A link of root's there that a look would follow is refused: the look
// answers "not there" and says why.
TEST_F(YFileOperationsTest, BelowASharedRootFolderLooksTellWhatIsThereAndAPersonsFoldersAreMadeAsThem) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    // The second user must be able to pass through the test folder to reach "shared".
    ASSERT_EQ(chmod(ytest::TempDir().c_str(), 0755), 0);
    MakeFolder("shared");
    // MakeFolder asks for 0755, which would not let others write here.
    ASSERT_EQ(chmod(P("shared").c_str(), 0777), 0);
    MakeFolder("shared/roots");
    ytest::WriteFile(P("shared/roots/file"), "r");
    MakeFolder("shared/persons");
    ASSERT_EQ(chown(P("shared/persons").c_str(), kPerson, kPerson), 0);
    ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
        ytest::WriteFile(P("shared/persons/own"), "p");
        return std::string();
    }));
    MakeFolder("source");
    MakeFolder("source/sub");
    ytest::WriteFile(P("source/sub/file"), "s");

    EXPECT_TRUE(YFile::IsDirectory(S(P("shared/roots"))));
    EXPECT_TRUE(YFile::Exists(S(P("shared/roots/file"))));
    EXPECT_FALSE(YFile::IsDirectory(S(P("shared/roots/file"))));
    EXPECT_TRUE(YFile::IsDirectory(S(P("shared/persons"))));
    EXPECT_FALSE(YFile::Exists(S(P("shared/none"))));
    EXPECT_FALSE(YFile::Exists(S(P("shared/roots/none"))));
    EXPECT_EQ(Tree("shared"), (Names{"persons/", "persons/own", "roots/", "roots/file"}));

    YFile::CreateDir(S(P("shared/persons/dir")));
    YFile::CreatePath(S(P("shared/persons/path/deeper")));
    YFile::CopyDirectory(S(P("source")), S(P("shared/persons/copy")));
    // Owner 65534 shows that the folders were made as the person, though the caller is root.
    for (const char* made : {"dir", "path", "path/deeper", "copy", "copy/sub"})
        EXPECT_EQ(ytest::ModeAndOwner(P(std::string("shared/persons/") + made)), "0755 65534") << made;
    EXPECT_EQ(ytest::ModeAndOwner(P("shared/persons/copy/sub/file")), "0644 65534");
    EXPECT_EQ(ytest::ReadFile(P("shared/persons/copy/sub/file")), "s");

    ASSERT_EQ(symlink(P("source").c_str(), P("shared/link").c_str()), 0);
    for (const auto& look : std::vector<std::function<bool()>>{[] { return YFile::Exists(S(P("shared/link"))); },
                                                                [] { return YFile::IsDirectory(S(P("shared/link"))); }}) {
        // Starts as true, so that a false can only come from the look itself.
        bool answer = true;
        const Thrown thrown = Catch([&] { answer = look(); });
        EXPECT_FALSE(thrown.thrown) << thrown.message;
        EXPECT_FALSE(answer);
        const std::string failure = Str(YFile::GetLookFailure());
        // The reason given names the shared folder, not the link.
        EXPECT_NE(failure.find("\"" + P("shared") + "\""), std::string::npos) << failure;
    }
}

// source/Contents/{Info, MacOS/run, Resources/{setup.dat, more/x}}, a link
// to an outside folder and a link within the tree.
class YFileCopyTest : public YFileOperationsTest {
protected:
    void SetUp() override {
        for (const char* folder : {"outside", "src", "src/Contents", "src/Contents/MacOS", "src/Contents/Resources",
                                   "src/Contents/Resources/more"})
            MakeFolder(folder);
        ytest::WriteFile("outside/secret", "s");
        ytest::WriteFile("src/Contents/Info", "i");
        ytest::WriteFile("src/Contents/MacOS/run", "r");
        ytest::WriteFile("src/Contents/Resources/setup.dat", "d");
        ytest::WriteFile("src/Contents/Resources/more/x", "x");
        // One link has an absolute target and the other a relative one. Copies keep both texts, so
        // the first still leads to the original folder and the second to the copied Info.
        ASSERT_EQ(symlink(P("outside").c_str(), P("src/out").c_str()), 0);
        ASSERT_EQ(symlink("Contents/Info", P("src/info").c_str()), 0);
    }
    // Sorted as Tree() returns it. Tests depend on the positions: 7 is setup.dat, and 9 is where
    // "keep" goes in, between "info@" and "out@".
    const Names full_ = {"Contents/",
                         "Contents/Info",
                         "Contents/MacOS/",
                         "Contents/MacOS/run",
                         "Contents/Resources/",
                         "Contents/Resources/more/",
                         "Contents/Resources/more/x",
                         "Contents/Resources/setup.dat",
                         "info@",
                         "out@"};
};

TEST_F(YFileCopyTest, CopyLeavesOutExclusionsAndCopiesLinksAsLinks) {
    YList<YString> exclusions;
    // The lower-case spelling shows that exclusions are compared without regard to case.
    exclusions.Add("contents/resources/setup.dat");
    YFile::Copy("src", "dst", exclusions);
    Names expected = full_;
    expected.erase(expected.begin() + 7);
    EXPECT_EQ(Tree("dst"), expected);
    char text[256] = {};
    ASSERT_GT(readlink(P("dst/out").c_str(), text, sizeof(text)), 0);
    EXPECT_EQ(std::string(text), P("outside"));
    EXPECT_EQ(Tree("outside"), (Names{"secret"}));
    EXPECT_EQ(ytest::ReadFile(P("dst/info")), "i");  // the relative link works in the copy

    // Excluding a folder leaves out its own entry only; its files then fail.
    YList<YString> folderOnly;
    folderOnly.Add("Contents/MacOS");
    const Thrown t = Catch([&] { YFile::Copy("src", "dst2", folderOnly); });
    // Without its entry the MacOS folder is not made, so creating dst2/Contents/MacOS/run fails
    // with 257, the code for a file that cannot be created.
    EXPECT_EQ(t.code, 257);
    EXPECT_NE(t.message.find(P("dst2/Contents/MacOS/run")), std::string::npos);

    // A source that is a single file is copied alone under the new name.
    YFile::Copy("src/Contents/Info", "single", YList<YString>());
    EXPECT_EQ(ytest::ReadFile(P("single")), "i");
}

TEST_F(YFileCopyTest, CopyDirectoryAndCopyFileList) {
    YFile::CopyDirectory("src", "dst");
    EXPECT_EQ(Tree("dst"), full_);
    EXPECT_EQ(Tree("outside"), (Names{"secret"}));

    YList<YString> list;
    list.Add("Contents");
    list.Add("Contents/Info");
    YFile::CopyFileList("src", "partial", list);
    // Only what the list names is copied; the folder stands first in it, so it is there when Info
    // is written.
    EXPECT_EQ(Tree("partial"), (Names{"Contents/", "Contents/Info"}));
    YFile::CopyFileList("src/Contents/Info", "one", list);  // a file is copied alone
    EXPECT_EQ(ytest::ReadFile(P("one")), "i");

    // A failure part-way stops the copy with the stream's message.
    FailFileOperation(P("src/Contents/MacOS/run"), EIO, FileOp::Read);
    const Thrown t = Catch([] { YFile::CopyDirectory("src", "dst3"); });
    EXPECT_EQ(t.message, Quote("Error reading from file \"{0}\".", P("src/Contents/MacOS/run")));
    // Entries are copied in name order. The target "run" was created before reading its source
    // failed, so it stays, and Resources was not reached.
    EXPECT_EQ(Tree("dst3"), (Names{"Contents/", "Contents/Info", "Contents/MacOS/", "Contents/MacOS/run"}));
}

TEST_F(YFileCopyTest, MoveFoldersAndFiles) {
    MakeFolder("dst");
    ytest::WriteFile("dst/keep", "k");
    YFile::Move("src", "dst");  // merged into the existing folder
    Names expected = full_;
    expected.insert(expected.begin() + 9, "keep");
    EXPECT_EQ(Tree("dst"), expected);
    EXPECT_FALSE(Exists("src"));
    EXPECT_EQ(Tree("outside"), (Names{"secret"}));

    // A file never replaces an existing target, in another folder, in the
    // same folder, or a link: the move is refused and both stay.
    ytest::WriteFile("a", "new");
    ytest::WriteFile("dst/b", "b");
    // "kept" is the text the target must still give afterwards; for dst/info it is read through
    // the link.
    const struct {
        const char* from;
        const char* to;
        const char* kept;
    } refused[] = {{"a", "dst/keep", "k"}, {"dst/b", "dst/keep", "k"}, {"dst/b", "dst/info", "i"}};
    for (const auto& r : refused) {
        const Thrown t = Catch([&] { YFile::Move(r.from, r.to); });
        EXPECT_EQ(t.code, 257) << r.to;
        EXPECT_EQ(t.message,
                  Quote("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                        r.to));
        EXPECT_EQ(ytest::ReadFile(P(r.to)), r.kept);
    }
    EXPECT_EQ(ytest::ReadFile(P("a")), "new");
    EXPECT_EQ(ytest::ReadFile(P("dst/b")), "b");
    YFile::Move("a", "dst/new");  // a free name still takes it
    EXPECT_EQ(ytest::ReadFile(P("dst/new")), "new");
    EXPECT_FALSE(Exists("a"));
    // The link itself is moved. Its absolute target lets it work from the new place, and the
    // outside folder is left as it was.
    YFile::Move("dst/out", "moved-link");
    EXPECT_EQ(Tree("outside"), (Names{"secret"}));
    EXPECT_EQ(ytest::ReadFile(P("moved-link/secret")), "s");

    // A missing source gives the same code as in CopyFile.
    EXPECT_EQ(Catch([] { YFile::Move("missing", "x"); }).code, 257);
}

TEST_F(YFileCopyTest, AFolderIsNeverCopiedOrMovedIntoItself) {
    EXPECT_EQ(Catch([] { YFile::CopyDirectory("src", "src/Contents/again"); }).message,
              "Could not create path \"src/Contents/again\".");
    // EINVAL is the error that rename() itself gives for moving a folder into its own subfolder.
    EXPECT_EQ(Catch([] { YFile::Move("src", "src/inner"); }).message,
              "Could not rename file \"src\" to \"src/inner\" (code " + std::to_string(EINVAL) + ").");
    // One path is relative and the other absolute; they are recognised as the same folder though
    // the texts differ.
    YFile::Move("src", S(P("src")));  // onto itself: nothing to do
    EXPECT_EQ(Tree("src"), full_);
    YFile::CopyDirectory("src", "src-copy");  // a sibling whose name begins the same is no inside
    EXPECT_EQ(Tree("src-copy"), full_);
}

TEST_F(YFileCopyTest, AMoveThatCannotFinishLeavesTheSourceAndSaysSo) {
    ytest::WriteFile("f", "data");
    // EXDEV makes Move fall back to copying and then deleting. The delete fails too, so the source
    // stays and the message speaks of deletion.
    FailFileOperation(P("f"), EXDEV, FileOp::Rename);  // another file system: copied
    FailFileOperation(P("f"), EACCES, FileOp::Remove);
    const Thrown t = Catch([] { YFile::Move("f", "g"); });
    EXPECT_EQ(t.message, "Could not delete file \"f\".");
    EXPECT_EQ(ytest::ReadFile(P("f")), "data");

    // A folder whose entry stays behind is reported, not removed.
    FailFileOperation(P("src/Contents/Info"), EXDEV, FileOp::Rename);
    FailFileOperation(P("src/Contents/Info"), EACCES, FileOp::Remove);
    // The errors planted on one entry deep in the tree take effect because a folder is moved entry
    // by entry, not in a single rename.
    const Thrown u = Catch([] { YFile::Move("src", "dst"); });
    EXPECT_EQ(u.message, "Could not delete file \"src/Contents/Info\".");
    EXPECT_EQ(ytest::ReadFile(P("src/Contents/Info")), "i");

    // The folder itself is removed after its entries have been moved, so an error at that step is
    // reported under the folder's own name.
    FailFileOperation(P("src"), EACCES, FileOp::Remove);
    const Thrown v = Catch([] { YFile::Move("src", "dst2"); });
    EXPECT_EQ(v.message, "Could not remove directory \"src\".");
    EXPECT_TRUE(YFile::IsDirectory("src"));
    // Left by the earlier move to "dst": the copy had succeeded before the removal failed, so Info
    // was then in both places.
    EXPECT_EQ(ytest::ReadFile(P("dst/Contents/Info")), "i");
}

}  // namespace
