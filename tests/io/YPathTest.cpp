/*
 * Checks the path functions of YFile, YPath and their helpers: those that split, join and rewrite
 * path text, and those that ask the system what exists, what is a folder and what can be entered.
 * The text rules run through tables of input and expected result. The others work on real files,
 * folders and links and depend on the current folder, which belongs to the whole process, so a
 * test that changes it puts it back. Entering a folder reports failure by throwing, while a look
 * answers false and leaves its reason in the thread's look failure.
 */
#include "io/YPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "tests/io/YFileTestUtil.h"

namespace {

using namespace yfiletest;

// The fields a and b are passed in that order, so in RelativePaths b is the folder from which the
// path is seen.
struct TextCase {
    const char* a;
    const char* b;
    const char* expected;
};

TEST(YPath, AbsolutePaths) {
    const std::string cwd = ytest::TempDir();
    const std::string home = ytest::HomeDir();
    // The rules are textual: an empty path is the root, '\' becomes '/', a "." segment stays, and
    // a leading '~' is replaced by the home folder even when a name follows directly, so "~x"
    // gives the home path with an x on its end.
    struct Case {
        const char* path;
        std::string expected;
    } cases[] = {
        {"", "/"},
        {"/", "/"},
        {"//", "/"},
        {"/Users/x/", "/Users/x"},
        {"/a//", "/a/"},  // only one trailing '/' goes
        {"a\\b\\", cwd + "/a/b"},
        {"a/./b", cwd + "/a/./b"},
        {"~", home},
        {"~/Documents", home + "/Documents"},
        {"~x", home + "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(YFile::GetAbsolutePath(c.path)), c.expected) << c.path;
}

TEST(YPath, RelativePathsFromTheRootFolderGetOneSeparator) {
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    // Putting a '/' between the current folder and the name would give "//etc" here, as the root
    // already ends in one.
    const std::string result = Str(YFile::GetAbsolutePath("etc"));
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(result, "/etc");
}

TEST(YPath, AVanishedCurrentFolderIsReportedNotGuessed) {
    ASSERT_EQ(mkdir(P("gone").c_str(), 0755), 0);
    ASSERT_EQ(chdir(P("gone").c_str()), 0);
    ASSERT_EQ(rmdir(P("gone").c_str()), 0);
    // The results are gathered first and checked after the process is back in a folder that
    // exists. An absolute path needs no current folder, so it still resolves.
    const Thrown t = Catch([] { YFile::GetAbsolutePath("x"); });
    const bool exists = YFile::Exists("x");
    const std::string absolute = Str(YFile::GetAbsolutePath("/abs"));
    ASSERT_EQ(chdir(ytest::TempDir().c_str()), 0);
    EXPECT_EQ(t.message, "Could not get the current directory.");
    EXPECT_FALSE(exists);
    EXPECT_EQ(absolute, "/abs");
}

TEST(YPath, JoinFoldsDotDotOnlyAtTheJunction) {
    // Each leading ".." of the second path takes the last name off the first. "/a" with "../../d"
    // loses "a" to the first one and keeps the second, giving "/../d". A first path that ends in
    // ".." has no name to give up, so "a/.." with "../b" keeps both. A "." segment stays, and
    // "..x" is an ordinary name.
    const TextCase cases[] = {
        {"/a/b", "../d", "/a/d"},    {"/a/b", "..", "/a/"},         {"a", "../c", "c"},
        {"/a", "../../d", "/../d"},  {"..", "..", "../.."},         {"/a/b/", "/c", "/a/b/c"},
        {"/a", "", "/a"},            {"", "c", "c"},                {"a/..", "../b", "a/../../b"},
        {"/a/b", "./c", "/a/b/./c"}, {"/a/b/c", "../../x", "/a/x"}, {"/a/b", "..x", "/a/b/..x"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(Str(YFile::JoinPath(c.a, c.b)), c.expected) << c.a << " + " << c.b;
}

TEST(YPath, ParentNameAndExtension) {
    // The extension starts at the last dot of the last name, so the dot in "/x.d/y" does not count
    // and "/x/y." has an empty one. RemoveExtension drops the folder as well. A path with a single
    // name has "/" as its parent, even without a leading slash.
    struct Case {
        const char* path;
        const char* parent;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"/a", "/", "", "a"},
        {"a", "/", "", "a"},
        {"a\\b/c", "a", "", "b/c"},  // a '\' anywhere wins over a later '/'
        {"/x/y.tar.gz", "/x", "gz", "y.tar"},
        {"/x.d/y", "/x.d", "", "y"},
        {"/x/y.txt", "/x", "txt", "y"},
        {"/x/y.", "/x", "", "y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Str(YPath::GetParent(c.path)), c.parent) << c.path;
        EXPECT_EQ(Str(YPath::GetExtension(c.path)), c.extension) << c.path;
        EXPECT_EQ(Str(YPath::RemoveExtension(c.path)), c.withoutExtension) << c.path;
    }
    // The sibling replaces the whole last name, extension included.
    EXPECT_EQ(Str(YPath::GetSibling("/x/y.txt", "z")), "/x/z");
    EXPECT_EQ(Str(YExtractFileName("/x/y.txt")), "y.txt");
}

TEST(YPath, SetExtension) {
    // A dot before the last separator belongs to a folder, so "d" gains an extension instead of
    // "b.c" losing one. The '\' counts as a separator here but is left as written.
    const TextCase cases[] = {
        {"/x/y.txt", "xml", "/x/y.xml"},
        {"/x.d/y", "xml", "/x.d/y.xml"},
        {"y", "xml", "y.xml"},
        {"a\\b.c\\d", "e", "a\\b.c\\d.e"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Str(YSetFileExtension(c.a, c.b)), c.expected) << c.a;
}

TEST(YPath, RelativePaths) {
    // From "/a/b/d" the shared part is "/a/b": one ".." leaves "d", then "c/f" follows. The
    // comparison ignores case, so "/A/b" from "/a" is "b". A relative path or an empty base
    // returns the path unchanged.
    const TextCase cases[] = {
        {"/a/b/c/f", "/a/b/d", "../c/f"}, {"/a/b", "/a/b", ""}, {"/a", "/a/x/y", "../.."},
        {"x/y", "/a", "x/y"},             {"/A/b", "/a", "b"},  {"/a/b", "", "/a/b"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(Str(YFile::GetRelativePath(c.a, c.b)), c.expected) << c.a << " from " << c.b;
}

TEST(YPath, ExistenceFollowsLinksAndCurrentFolder) {
    ytest::WriteFile("f", "x");
    ASSERT_EQ(mkdir(P("d").c_str(), 0755), 0);
    ASSERT_EQ(symlink(P("d").c_str(), P("ld").c_str()), 0);
    struct Case {
        const char* path;
        bool exists;
        bool folder;
    } cases[] = {{"f", true, false}, {"d", true, true}, {"ld", true, true}, {"missing", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(YFile::Exists(c.path), c.exists) << c.path;
        EXPECT_EQ(YFile::IsDirectory(c.path), c.folder) << c.path;
    }

    EXPECT_EQ(Str(YFile::GetCurrentDirectory()), ytest::TempDir());
    YFile::SetCurrentDirectory("d");
    EXPECT_EQ(Str(YFile::GetCurrentDirectory()), P("d"));
    YFile::SetCurrentDirectory(S(ytest::TempDir()));

    // The first folder does not exist and the second holds no "f", so the search goes on to the
    // third. A name found nowhere comes back as it was given.
    YList<YString> folders;
    folders.Add("nowhere");
    folders.Add(S(P("d")));
    folders.Add(S(ytest::TempDir()));
    EXPECT_EQ(Str(YFile::FindInDirectories("f", folders)), ytest::TempDir() + "/f");
    EXPECT_EQ(Str(YFile::FindInDirectories("g", folders)), "g");
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F under the same one.
class YPathFaultTest : public FileTest {};

// A folder that cannot be entered throws with the path as given and the
// system's reason, and the process stays where it was.
TEST_F(YPathFaultTest, AFolderThatCannotBeEnteredThrows) {
    ytest::WriteFile("f", "x");
    ASSERT_EQ(mkdir(P("d").c_str(), 0755), 0);
    // Tests may run as root, whom permissions do not stop.
    YPlatform::FailFileOperation(P("d"), EACCES, YPlatform::FileOp::Enter);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"no such folder", "No such file or directory"},
        {"f", "Not a directory"},
        {P("d"), "Permission denied"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const Thrown t = Catch([&] { YFile::SetCurrentDirectory(S(c.path)); });
        EXPECT_TRUE(t.thrown) << c.path;
        EXPECT_EQ(t.message, "Could not enter the folder \"" + c.path + "\": " + c.reason + ".");
        EXPECT_EQ(t.code, 0);
        EXPECT_EQ(Str(YFile::GetCurrentDirectory()), ytest::TempDir());
    }
    // The rule was spent on the refused attempt.
    YFile::SetCurrentDirectory(S(P("d")));
    EXPECT_EQ(Str(YFile::GetCurrentDirectory()), P("d"));
    YFile::SetCurrentDirectory(S(ytest::TempDir()));
}

TEST(YPath, PathListsNameFoldersAndFiles) {
    ASSERT_EQ(mkdir(P("d").c_str(), 0755), 0);
    ytest::WriteFile("f", "x");
    YList<YString> paths;
    // Whatever is not an existing folder is listed as a file, the missing path included. The path
    // attribute keeps the text as given, so "d/" keeps its slash.
    for (const char* p : {"d", "f", "missing", "d/"}) paths.Add(p);
    YXmlItem root;
    YFile::WritePathList(paths, root);
    ASSERT_EQ(root.ChildCount(), 4);
    const char* names[] = {"dir", "file", "file", "dir"};
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(Str(root.Child(i)->Name()), names[i]);
        EXPECT_EQ(Str(root.Child(i)->GetAttribute("path", "")), Str(paths[i]));
    }
}

// The looks answer and never throw. Where they cannot tell (the file layer
// refuses the administrator's look at a link of root's below a root folder
// others may write to; the system refuses a person's look) the answer is
// "not there" and the thread's look failure says why; a look that could tell
// leaves no failure behind. A sticky folder lets nobody else swap root's
// link, so the look follows it.
TEST(YPath, TheLooksNeverThrowAndKeepWhyTheyCouldNotTell) {
    if (geteuid() != 0) GTEST_SKIP() << "a shared root folder and a second user need root";
    ytest::WriteFile("f", "x");
    ASSERT_EQ(mkdir(P("d").c_str(), 0755), 0);
    ASSERT_EQ(symlink(P("gone").c_str(), P("dangling").c_str()), 0);
    // The modes that matter are set by chmod, because mkdir's mode is reduced by the process's
    // umask.
    for (const char* folder : {"sticky", "shared"}) ASSERT_EQ(mkdir(P(folder).c_str(), 0700), 0);
    ASSERT_EQ(chmod(P("sticky").c_str(), 01777), 0);
    ASSERT_EQ(chmod(P("shared").c_str(), 0777), 0);
    ytest::WriteFile("shared/file", "x");
    for (const char* link : {"sticky/link", "shared/link"}) ASSERT_EQ(symlink(P("d").c_str(), P(link).c_str()), 0);
    ASSERT_EQ(symlink(P("f").c_str(), P("shared/filelink").c_str()), 0);
    const std::string refusal = "others than the administrator may write to the folder \"" + P("shared") + "\"";
    // Refused looks stand between looks that can tell, so a reason left over from an earlier look
    // would show in the next row. "f/below" has no reason: a file in the middle of a path is a
    // definite "not there".
    struct Case {
        const char* path;
        bool exists;
        bool folder;
        std::string failure;  // what the look failure holds; empty for none
    } cases[] = {
        {"f", true, false, ""},
        {"shared/link", false, false, refusal},
        {"d", true, true, ""},
        {"shared/filelink", false, false, refusal},
        {"missing", false, false, ""},
        {"shared/link/below", false, false, refusal},
        {"f/below", false, false, ""},
        {"shared/link", false, false, refusal},
        {"dangling", false, false, ""},
        {"shared/file", true, false, ""},
        {"sticky/link", true, true, ""},
    };
    for (const Case& c : cases) {
        // Look 0 is Exists and look 1 is IsDirectory.
        for (int look = 0; look < 2; ++look) {
            SCOPED_TRACE(std::string(c.path) + (look == 0 ? " exists" : " is a folder"));
            const bool expected = look == 0 ? c.exists : c.folder;
            // Starts as the wrong answer, so a call that throws before assigning cannot pass.
            bool answer = !expected;
            const Thrown thrown =
                Catch([&] { answer = look == 0 ? YFile::Exists(c.path) : YFile::IsDirectory(c.path); });
            EXPECT_FALSE(thrown.thrown) << thrown.message;
            EXPECT_EQ(answer, expected);
            const std::string failure = Str(YFile::GetLookFailure());
            if (c.failure.empty()) {
                EXPECT_EQ(failure, "");
            } else {
                EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
                // The message must begin with the path as it was asked for; the refusal follows
                // further on.
                EXPECT_EQ(failure.find("Could not look at \"" + std::string(c.path) + "\": "), 0u) << failure;
            }
        }
    }

    // The looks' users answer the same way.
    YList<YString> folders;
    // This link leads to d, which holds "g", so following it would give a hit under shared/link.
    // The refused look has to count as a miss for the search to reach d itself.
    folders.Add(S(P("shared/link")));
    folders.Add(S(P("d")));
    folders.Add(S(ytest::TempDir()));
    ytest::WriteFile("d/g", "x");
    const Thrown found = Catch([&] { EXPECT_EQ(Str(YFile::FindInDirectories("g", folders)), P("d/g")); });
    EXPECT_FALSE(found.thrown) << found.message;
    YList<YString> paths;
    paths.Add(S(P("shared/link")));
    paths.Add(S(P("d")));
    YXmlItem root;
    const Thrown listed = Catch([&] { YFile::WritePathList(paths, root); });
    EXPECT_FALSE(listed.thrown) << listed.message;
    ASSERT_EQ(root.ChildCount(), 2);
    // The look could not tell that this link leads to a folder, so it is listed as a file.
    EXPECT_EQ(Str(root.Child(0)->Name()), "file");
    EXPECT_EQ(Str(root.Child(1)->Name()), "dir");

    // A person's look that the system refuses.
    ASSERT_EQ(mkdir(P("closed").c_str(), 0700), 0);
    ytest::WriteFile("closed/file", "x");
    // The folder has mode 0700 and belongs to root, so the other user cannot search it. Answer and
    // reason come back joined in one string, the reason read right after the look.
    EXPECT_EQ(ytest::RunAsUser(65534, 65534,
                               [] {
                                   const bool exists = YFile::Exists(S(P("closed/file")));
                                   return std::string(exists ? "there" : "not there") + ", " +
                                          Str(YFile::GetLookFailure());
                               }),
              "not there, Could not look at \"" + P("closed/file") + "\": Permission denied.");
}

TEST(YPath, NonAsciiNamesReachTheDiskAsUtf8) {
    // The bytes C3 A9 are "é" in UTF-8. The plain "ete.txt" must not match, so accents are not
    // dropped on the way to the disk.
    ytest::WriteFile("\xC3\xA9t\xC3\xA9.txt", "x");
    EXPECT_TRUE(YFile::Exists(S("\xC3\xA9t\xC3\xA9.txt")));
    EXPECT_FALSE(YFile::Exists("ete.txt"));
}

}  // namespace
