/*
 * Checks the stripping of extensions, the filtering of name lists by extension and the drive
 * figures for a path. Filtered() carries plain strings into a YList, runs the filter, which
 * changes the list in place, and brings the result back for comparison. The drive test takes its
 * expected size from statvfs on the same folder.
 */
#include "io/YFileNameFilter.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <string>
#include <vector>

#include "io/YDriveInfo.h"
#include "io/YPath.h"
#include "tests/io/YFileTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace yfiletest;

TEST(YPath, StripExtension) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a/b/song.wav", "/a/b/song"},
        {"/a.dir/file", "/a.dir/file"},  // the file name has no dot
        {"archive.tar.gz", "archive.tar"},
        {"/x/y.", "/x/y."},  // an empty extension leaves the path
        {".profile", ""},
        {"", ""},
    };
    // In ".profile" the leading dot is also the last one, so the whole name is taken as the
    // extension and nothing is left.
    for (const auto& c : cases) EXPECT_EQ(Str(YPath::StripExtension(c.path)), c.expected) << c.path;
}

std::vector<std::string> Filtered(std::vector<const char*> names, const char* extensions, bool strip) {
    YList<YString> list;
    for (const char* name : names) list.Add(YString::FromText(name));
    FilterByExtensions(list, YString(extensions), strip);
    std::vector<std::string> out;
    for (int32 i = 0; i < list.count; ++i) out.push_back(Str(list[i]));
    return out;
}

TEST(FilterByExtensions, KeepsMatchingEntriesInOrder) {
    typedef std::vector<std::string> Names;
    EXPECT_EQ(Filtered({"a.PNG", "b.txt", "c"}, "png;jpg", false), Names{"a.PNG"});
    EXPECT_EQ(Filtered({"a.PNG", "b.txt", "c"}, "png;jpg", true), Names{"a"});
    EXPECT_EQ(Filtered({"a.PNG", "b.txt", "c"}, "", true), (Names{"a.PNG", "b.txt", "c"}));
    // A lone ";" is not the same as no filter: "" keeps all names and strips none, but ";" holds
    // only empty pieces, so nothing matches.
    EXPECT_EQ(Filtered({"a.PNG", "b.txt", "c"}, ";", false), Names{});
    EXPECT_EQ(Filtered({"x.tar.gz"}, "gz", false), Names{"x.tar.gz"});
    EXPECT_EQ(Filtered({"x.tar.gz"}, "gz", true), Names{"x.tar"});
    // Empty pieces never match a name without an extension.
    EXPECT_EQ(Filtered({"c", "d.", "e.jpg"}, ";;JPG;", false), Names{"e.jpg"});
    // Case does not matter, but the whole extension has to match: "jpeg" is not "jpg". The dot in
    // the folder /p.q stays.
    EXPECT_EQ(Filtered({"z.jpg", "/p.q/a.txt", "m.JPG", "n.jpeg"}, "txt;jpg", true), (Names{"z", "/p.q/a", "m"}));
}

TEST(YGetDriveInfo, ReportsTheFileSystemOfThePath) {
    const std::string dir = ytest::TempDir();
    struct statvfs fs;
    ASSERT_EQ(0, statvfs(dir.c_str(), &fs));

    const YString path = YString::FromText(dir.c_str());
    const YDriveInfo info = YGetDriveInfo(path);
    EXPECT_EQ(Str(info.path), dir);
    EXPECT_EQ(0, info.name.Length());
    EXPECT_EQ(0, info.format.Length());
    EXPECT_EQ(5, info.kind);
    // Blocks are counted in units of f_frsize; both factors are widened before multiplying, so a
    // large drive does not overflow.
    EXPECT_EQ(int64(fs.f_blocks) * int64(fs.f_frsize), info.totalBytes);
    EXPECT_GT(info.freeBytes, 0);
    // Free space can change between the two calls, so only its bounds are checked.
    EXPECT_LE(info.freeBytes, info.totalBytes);

    // A folder that does not exist yet lies on the drive of its parent.
    const std::string missing = dir + "/not/yet/there";
    const YDriveInfo later = YGetDriveInfo(YString::FromText(missing.c_str()));
    EXPECT_EQ(Str(later.path), missing);
    EXPECT_EQ(info.totalBytes, later.totalBytes);
    EXPECT_GT(later.freeBytes, 0);
}

}  // namespace
