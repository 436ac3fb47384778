/*
 * Checks the listing, walking, tree and search functions of YFile, and YDirectoryIterator beneath
 * them, against small folder trees made on disk for each test. Results are turned into plain
 * strings and compared whole, so the order of entries is tested along with their names. Files are
 * made by relative path and folders through P(), so the current directory has to be the one P()
 * builds on. Failures that a real disk would rarely give are injected through
 * YPlatform::FailFileOperation.
 */
#include "io/YDirectoryIterator.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "io/YFile.h"
#include "tests/io/YFileTestUtil.h"

namespace {

using namespace yfiletest;

class YDirectoryTest : public FileTest {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so later steps still
    // run and may fail as well.
    void MakeFolder(const std::string& relative) { ASSERT_EQ(mkdir(P(relative).c_str(), 0755), 0) << relative; }
    // a/x, a/B/y
    void MakeSample() {
        // mkdir makes one level at a time, so the parent has to come first. The five bytes in x
        // are relied on by the size checks further down.
        MakeFolder("a");
        MakeFolder("a/B");
        ytest::WriteFile("a/x", "12345");
        ytest::WriteFile("a/B/y", "");
    }
};

std::vector<std::string> Texts(const YList<YString>& list) {
    std::vector<std::string> out;
    for (int32 i = 0; i < list.count; ++i) out.push_back(Str(list[i]));
    return out;
}

// The flags choose whether folders and files are reported. Results are given relative to base:
// with a as base, a/x becomes x, and with a/B it becomes ../x.
std::vector<std::string> List(bool folders, bool files, const std::string& base, const std::string& path,
                              bool recursive, const YFileTypeFilterList* filter = nullptr) {
    YList<YString> list;
    YFile::GetFileList(folders, files, S(base), S(path), recursive, list, filter);
    return Texts(list);
}

typedef std::vector<std::string> Names;

TEST_F(YDirectoryTest, FileListsFlatRecursiveAndRelative) {
    MakeSample();
    const std::string a = P("a");
    // With a/B as base, B itself is written ../B. Leaving folders out of the result does not stop
    // the walk from entering them, and a missing path gives an empty list, not an error.
    struct Case {
        bool folders, files;
        std::string base, path;
        bool recursive;
        Names expected;
    } cases[] = {
        {true, true, "", a, false, {a + "/B", a + "/x"}},
        {true, true, "", a, true, {a + "/B", a + "/B/y", a + "/x"}},
        {true, true, a, a, false, {"B", "x"}},
        {true, true, a + "/B", a, false, {"../B", "../x"}},
        {false, true, "", a, true, {a + "/B/y", a + "/x"}},  // folders still walked
        {true, false, "", a, true, {a + "/B"}},
        {false, true, "", a, false, {a + "/x"}},
        {true, true, "", "a", false, {a + "/B", a + "/x"}},  // relative paths are made absolute
        {true, true, "", a + "/x", false, {a + "/x"}},       // a single file
        {true, true, a, a + "/x", false, {"x"}},
        {true, false, "", a + "/x", false, {}},
        {true, true, "", P("missing"), true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.folders, c.files, c.base, c.path, c.recursive), c.expected)
            << c.base << " | " << c.path << " " << c.recursive;
}

TEST_F(YDirectoryTest, FlatListsSortOldEntriesWithTheNew) {
    MakeSample();
    YList<YString> list;
    // These two stand for entries from an earlier call. The flat listing sorts the whole list and
    // moves them, while the recursive one appends its finds behind them.
    list.Add("zeta");
    list.Add("Alpha");
    YFile::GetFileList(true, true, S(P("a")), S(P("a")), false, list);
    EXPECT_EQ(Texts(list), (Names{"Alpha", "B", "x", "zeta"}));
    YList<YString> walk;
    walk.Add("zeta");
    YFile::GetFileList(true, true, S(P("a")), S(P("a")), true, walk);
    EXPECT_EQ(Texts(walk), (Names{"zeta", "B", "B/y", "x"}));  // a walk keeps its order
}

TEST_F(YDirectoryTest, LinksAreListedAsFilesAndNeverEntered) {
    MakeSample();
    MakeFolder("outside");
    ytest::WriteFile("outside/secret", "s");
    ASSERT_EQ(symlink(P("outside").c_str(), P("a/link").c_str()), 0);
    // This link points back at its own ancestor, so a walk that followed links would never end.
    ASSERT_EQ(symlink(P("a").c_str(), P("a/B/loop").c_str()), 0);
    EXPECT_EQ(List(true, true, P("a"), P("a"), true), (Names{"B", "B/loop", "B/y", "link", "x"}));
    // With files switched off both links vanish, although each points at a folder.
    EXPECT_EQ(List(true, false, P("a"), P("a"), true), (Names{"B"}));

    // A folder reached through a link is listed when it is the one asked for.
    EXPECT_EQ(List(true, true, "", P("a/link"), false), (Names{P("a/link/secret")}));
}

TEST_F(YDirectoryTest, UnreadableFoldersAreReported) {
    MakeSample();
    // Listing a itself still works, so the error arises in the middle of the walk and must name
    // the subfolder, not the path asked for.
    YPlatform::FailFileOperation(P("a/B"), EIO, YPlatform::FileOp::List);
    const Thrown t = Catch([&] { List(true, true, "", P("a"), true); });
    EXPECT_EQ(t.message, "Could not access path \"" + P("a/B") + "\" to get file list.");
    EXPECT_EQ(t.code, 0);
    // The iterator refuses a path that is a file, where GetFileList accepts one. The message
    // repeats the path as it was given, without making it absolute.
    EXPECT_EQ(Catch([] { YDirectoryIterator it("a/x", true, true); }).message,
              "Could not access path \"a/x\" to get file list.");
}

TEST_F(YDirectoryTest, FiltersByExtension) {
    MakeFolder("f");
    // A folder with a font's extension, to show that it is listed whatever the filter says.
    MakeFolder("f/sub.ttf");
    for (const char* name : {"Font.TTF", "font.pfb", "plain", "b.otf"}) ytest::WriteFile(std::string("f/") + name, "");
    // Extensions match without regard to case: ttf finds Font.TTF and OTF finds b.otf.
    YFileTypeFilter fonts("Fonts", "ttf;OTF");
    YFileTypeFilter everything("All", "");
    YFileTypeFilter none("None", "");
    none.AddExtension("");
    // The lists take the addresses of the filters above, which must therefore live as long as the
    // lists are used. A file passes if one filter in the list accepts it, so a list without
    // filters lets no file through, unlike a null pointer.
    YFileTypeFilterList onlyFonts, all, empty, withEmpty;
    onlyFonts.Add(&fonts);
    all.Add(&fonts);
    all.Add(&everything);
    withEmpty.Add(&none);
    EXPECT_EQ(fonts.extensions.count, 2);
    EXPECT_EQ(Str(fonts.extensions[0]), "OTF");  // kept sorted without case
    // Empty pieces between semicolons are dropped, leaving png and jpg.
    EXPECT_EQ(YFileTypeFilter("Gaps", ";png;;jpg;").extensions.count, 2);
    struct Case {
        const YFileTypeFilterList* filter;
        Names expected;
    } cases[] = {
        {nullptr, {"b.otf", "font.pfb", "Font.TTF", "plain", "sub.ttf"}},
        {&onlyFonts, {"b.otf", "Font.TTF", "sub.ttf"}},
        {&all, {"b.otf", "font.pfb", "Font.TTF", "plain", "sub.ttf"}},
        {&empty, {"sub.ttf"}},         // folders are never filtered
        {&withEmpty, {"plain", "sub.ttf"}},  // the empty extension names files without one
    };
    for (const Case& c : cases) EXPECT_EQ(List(true, true, P("f"), P("f"), false, c.filter), c.expected);
    // The filter also applies when the path names a single file.
    EXPECT_EQ(List(true, true, "", P("f/font.pfb"), false, &onlyFonts), Names{});
}

TEST_F(YDirectoryTest, IteratorKindsAndFlags) {
    MakeFolder("d");
    MakeFolder("d/sub");
    ytest::WriteFile("d/a.TXT", "");
    ytest::WriteFile("d/b.doc", "");
    YFileTypeFilter text("Text", "txt");
    YFileTypeFilterList filter;
    filter.Add(&text);
    {
        // The first flag asks for folders, the second for files. The filter drops b.doc and the
        // flag drops sub, so one entry is left and the next call returns false.
        YDirectoryIterator it("d", false, true, &filter);
        YDirectoryEntry entry;
        ASSERT_TRUE(it.Next(entry));
        EXPECT_EQ(Str(entry.name), "a.TXT");
        EXPECT_FALSE(entry.folder);
        EXPECT_FALSE(it.Next(entry));
    }
    {
        YDirectoryIterator it("d", true, false);
        YDirectoryEntry entry;
        ASSERT_TRUE(it.Next(entry));
        EXPECT_EQ(Str(entry.name), "sub");
        EXPECT_TRUE(entry.folder);
        EXPECT_FALSE(it.Next(entry));
    }
    // With both flags off there is nothing to report, even though the folder has entries.
    YDirectoryIterator none("d", false, false);
    YDirectoryEntryInfo info;
    EXPECT_FALSE(none.NextWithInfo(info));
}

TEST_F(YDirectoryTest, EntriesCarrySizesAndTimes) {
    MakeSample();
    // 2001-09-09 01:46:40 and 2004-01-10 13:37:04 UTC.
    struct utimbuf times = {1100000000 - 100000000, 1073741824};
    ASSERT_EQ(utime(P("a/x").c_str(), &times), 0);

    YList<YDirectoryEntryInfo> list;
    YFile::GetFileInfoList(true, true, S(P("a")), S(P("a")), false, list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(Str(list[0].name), "B");
    EXPECT_TRUE(list[0].folder);
    EXPECT_EQ(list[0].size, 0);
    EXPECT_EQ(Str(list[1].name), "x");
    EXPECT_FALSE(list[1].folder);
    EXPECT_EQ(list[1].size, 5);
    EXPECT_EQ(Str(list[1].accessed.ToText()), "2001-09-09 01:46:40");
    EXPECT_EQ(Str(list[1].modified.ToText()), "2004-01-10 13:37:04");

    // A path to a file gives one entry, named relative to the base like the entries of a folder.
    YList<YDirectoryEntryInfo> single;
    YFile::GetFileInfoList(true, true, S(P("a")), S(P("a/x")), false, single);
    ASSERT_EQ(single.count, 1);
    EXPECT_EQ(Str(single[0].name), "x");
    EXPECT_FALSE(single[0].folder);
    EXPECT_EQ(single[0].size, 5);
    EXPECT_EQ(Str(single[0].modified.ToText()), "2004-01-10 13:37:04");

    YPlatform::FailFileOperation(P("a/x"), EIO, YPlatform::FileOp::Stat, 2);
    YList<YDirectoryEntryInfo> failed;
    const Thrown t = Catch([&] { YFile::GetFileInfoList(true, true, "", S(P("a/x")), false, failed); });
    EXPECT_EQ(t.message, "Cannot retrieve file time of  \"" + P("a/x") + "\".");
    // The entry whose times could not be read must not be left half filled in the list.
    EXPECT_EQ(failed.count, 0);

    // A missing path and a folder both give -1, which keeps them apart from an empty file of size
    // 0.
    EXPECT_EQ(YGetFileSize(S(P("a/x"))), 5);
    EXPECT_EQ(YGetFileSize("missing"), -1);
    EXPECT_EQ(YGetFileSize(S(P("a"))), -1);
}

// user is the pointer handed to ForEachFile and must be a vector of strings, since the cast cannot
// check it.
void Record(const YString& path, void* user, bool folder) {
    static_cast<std::vector<std::string>*>(user)->push_back(Str(path) + (folder ? " (folder)" : ""));
}

TEST_F(YDirectoryTest, ForEachFileReportsFilesBeforeTheirFolder) {
    MakeSample();
    ASSERT_EQ(symlink(P("a").c_str(), P("a/B/up").c_str()), 0);
    std::vector<std::string> seen;
    // The last argument false asks for folders too. Each folder comes after everything inside it,
    // so a itself is last, and the link up is reported as a file and not entered.
    YFile::ForEachFile(S(P("a")), Record, &seen, false);
    const std::string a = P("a");
    EXPECT_EQ(seen, (Names{a + "/B/up", a + "/B/y", a + "/B (folder)", a + "/x", a + " (folder)"}));
    seen.clear();
    // With true only files are reported, so the closing entry for a is gone and a/x is last.
    YFile::ForEachFile(S(P("a")), Record, &seen, true);
    EXPECT_EQ(seen.back(), a + "/x");
    seen.clear();
    YFile::ForEachFile(S(P("a/x")), Record, &seen, false);
    EXPECT_EQ(seen, (Names{a + "/x"}));
}

// Checks the parent, depth and neighbour links of each child while it builds the text. Kind 0 gets
// a slash, the children of a node stand in brackets, and each child ends with a space, so a folder
// Sub holding c.doc gives "Sub/[c.doc ] ".
std::string Describe(const YTreeNode& node) {
    std::string out;
    for (int32 i = 0; i < node.children.count; ++i) {
        const YTreeNode* child = node.children[i];
        EXPECT_EQ(child->parent, &node);
        EXPECT_EQ(child->depth, node.depth + 1);
        EXPECT_EQ(child->previous, i > 0 ? node.children[i - 1] : nullptr);
        EXPECT_EQ(child->next, i + 1 < node.children.count ? node.children[i + 1] : nullptr);
        out += Str(child->name) + (child->kind == 0 ? "/" : "");
        if (child->children.count > 0) out += "[" + Describe(*child) + "]";
        out += " ";
    }
    return out;
}

TEST_F(YDirectoryTest, FileTreesFilterOnlyTheTopLevel) {
    MakeFolder("t");
    MakeFolder("t/Sub");
    ytest::WriteFile("t/b.txt", "");
    ytest::WriteFile("t/a.doc", "");
    ytest::WriteFile("t/Sub/c.doc", "");
    ASSERT_EQ(symlink(P("t").c_str(), P("t/Sub/back").c_str()), 0);
    YFileTypeFilter text("Text", "txt");
    YFileTypeFilterList filter;
    filter.Add(&text);

    YTreeNode root;
    // The filter drops a.doc at the top but not c.doc inside Sub. The link back is a leaf, which
    // keeps the tree finite.
    YFile::BuildFileTree(true, S(P("t")), root, &filter);
    EXPECT_EQ(Describe(root), "b.txt Sub/[back c.doc ] ");
    YTreeNode foldersOnly;
    // Sub has no brackets here because the link inside it counts as a file and is left out.
    YFile::BuildFileTree(false, S(P("t")), foldersOnly, nullptr);
    EXPECT_EQ(Describe(foldersOnly), "Sub/ ");
}

TEST_F(YDirectoryTest, FindFirstFilePrefersTheFolderOwnFiles) {
    MakeFolder("s");
    MakeFolder("s/sub");
    ytest::WriteFile("s/sub/a.ttf", "");
    YFileTypeFilter fonts("Fonts", "ttf");
    YFileTypeFilterList filter;
    filter.Add(&fonts);
    // The folder has no font of its own yet, so the search goes down into sub. Once b.ttf exists
    // it wins over sub/a.ttf, and the result is absolute although the path given was not.
    EXPECT_EQ(Str(YFile::FindFirstFile("s", &filter)), P("s/sub/a.ttf"));
    ytest::WriteFile("s/b.ttf", "");
    EXPECT_EQ(Str(YFile::FindFirstFile("s", &filter)), P("s/b.ttf"));
    YFileTypeFilter other("Other", "otf");
    YFileTypeFilterList none;
    none.Add(&other);
    EXPECT_EQ(Str(YFile::FindFirstFile("s", &none)), "");
}

TEST_F(YDirectoryTest, FolderCallbackSkipsFolders) {
    MakeSample();
    // Returning false keeps the walk out of a folder but does not remove the folder from the list:
    // B is there, B/y is not. The starting folder is asked about as well.
    struct SkipB : YFolderCallback {
        std::vector<std::string> asked;
        bool ReadFolder(const YString& path) override {
            asked.push_back(Str(path));
            return Str(YExtractFileName(path)) != "B";
        }
    } callback;
    YList<YString> list;
    YFile::GetFileList(true, true, S(P("a")), S(P("a")), true, list, nullptr, &callback);
    EXPECT_EQ(Texts(list), (Names{"B", "x"}));
    EXPECT_EQ(callback.asked, (Names{P("a"), P("a/B")}));
}

}  // namespace
