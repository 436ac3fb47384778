/*
 * Pins the exact bytes of the tar archives the writer produces and what happens to an existing
 * archive when an append is refused or fails. Expected archives are assembled from hand-written
 * header fields and padded contents, with the clock fixed so that the time field is known.
 * Appending takes two steps: YTarOpenForAppend checks the archive and places the stream over its
 * end blocks, then YTarWriteDirectory writes the members and new end blocks from there. If the
 * second step throws, the earlier archive must be back byte for byte.
 */
#include "io/YTarWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "platform/YClock.h"
#include "platform/YFileSystem.h"
#include "tests/io/YFileTestUtil.h"

using namespace yfiletest;

namespace {

// 2023-03-08 20:26:40 UTC: 1678307200 seconds since 1970, 14402167600 in octal.
double FixedClock() { return 700000000.0; }

// One header block as an archive holds it, from the field texts.
std::string Block(const std::string& name, const std::string& size, char type, const std::string& checksum) {
    // Starting from zero bytes gives the texts their terminators: each numeric text is one byte
    // shorter than its field, and the checksum is six digits, a NUL and a space. The checksum is
    // the sum of the header bytes with its own eight bytes counted as spaces. For the folder "sub"
    // that sum is 2801, octal 5361, which includes the '0' at offset 157.
    std::string b(512, '\0');
    b.replace(0, name.size(), name);
    b.replace(100, 7, "0100774");
    b.replace(108, 7, "0000000");
    b.replace(116, 7, "0000000");
    b.replace(124, 11, size);
    b.replace(136, 11, "14402167600");
    b.replace(148, 6, checksum);
    b[155] = ' ';
    b[156] = type;
    b[157] = '0';
    return b;
}

std::string Content(const std::string& bytes) {
    std::string b = bytes;
    // Rounds up to whole blocks: 0 bytes stay 0, 3 become 512 and 513 become 1024. An empty file
    // therefore has a header and no content block.
    b.resize((bytes.size() + 511) / 512 * 512, '\0');
    return b;
}

const std::string kEnd(1024, '\0');

std::string HeaderBytes(const YTarHeader& h) { return std::string(reinterpret_cast<const char*>(&h), sizeof(h)); }

class YTarWriterTest : public FileTest {
protected:
    // The source counts seconds from the start of 2001, so 700000000 + 978307200 gives the
    // 1678307200 expected in the headers. Files made by these tests carry the real time on disk,
    // so the archive tests also show that the header time comes from this clock.
    void SetUp() override { YPlatform::SetAbsoluteTimeSource(FixedClock); }
    void TearDown() override {
        YPlatform::SetAbsoluteTimeSource(nullptr);
        FileTest::TearDown();
    }
};

}  // namespace

TEST_F(YTarWriterTest, HeaderRecords) {
    struct Case {
        const char* name;
        int64 size;
        bool folder;
        std::string expect;
    };
    // Sizes are written in octal, so 513 appears as 1001 (512 + 1). The empty name in the last
    // case stands for the 100-byte name built in the loop.
    const Case cases[] = {
        {"dir/file.txt", 3, false, Block("dir/file.txt", "00000000003", '0', "007101")},
        {"d/sub", 0, true, Block("d/sub", "00000000000", '5', "005604")},
        {"big", 513, false, Block("big", "00000001001", '0', "005326")},
        // A name of exactly 100 bytes fills its field without a terminator.
        {"", 1, false, Block(std::string(100, 'x'), "00000000001", '0', "034203")},
    };
    for (const Case& c : cases) {
        const YString name = c.name[0] ? S(c.name) : S(std::string(100, 'x'));
        YTarHeader h;
        h.Init(name, c.size, c.folder, "0100774");
        // The sum covers the fields that Init fills, so it has to be computed after them.
        h.SetChecksum();
        // This also fixes the size of YTarHeader at 257 bytes, ending with the type byte at offset
        // 156. The '0' at offset 157 lies behind the structure, yet the expected checksums count
        // it; the byte-for-byte folder test covers that byte itself.
        EXPECT_EQ(c.expect.substr(0, 257), HeaderBytes(h)) << c.name;
    }
    // A folder's size field is zero whatever size is given.
    YTarHeader h;
    h.Init(S("sub"), 77, true, "0100774");
    // Twelve bytes are compared so that the NUL behind the eleven digits is checked as well.
    EXPECT_EQ(std::string("00000000000", 12), std::string(h.size, 12));
    // The largest size that fits eleven octal digits.
    h.Init(S("huge"), (int64(1) << 33) - 1, false, "0100774");
    // The size is 2^33 - 1, which is 8^11 - 1 and so eleven sevens. One byte more is refused in
    // the next test.
    EXPECT_EQ(std::string("77777777777", 12), std::string(h.size, 12));
}

TEST_F(YTarWriterTest, NamesAndSizesThatDoNotFitAreRefused) {
    YTarHeader h;
    h.Init(S("keep"), 1, false, "0100774");
    h.SetChecksum();
    // Init must check the name and size before it changes any field, because a refused call has to
    // leave the earlier header, checksum included, as it was.
    const std::string before = HeaderBytes(h);
    struct Case {
        const char* what;
        YString name;
        int64 size;
    };
    const Case cases[] = {
        {"101-byte name", S(std::string(101, 'n')), 0},
        {"8 GiB", S("huge"), int64(1) << 33},
        {"negative size", S("neg"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Thrown t = Catch([&] { h.Init(c.name, c.size, false, "0100774"); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(0, t.code);
        EXPECT_EQ(before, HeaderBytes(h));
    }
}

TEST_F(YTarWriterTest, EndBlocks) {
    YMemoryStream s;
    YTarWriteEndBlocks(s);
    EXPECT_EQ(1024, s.GetSize());
    s.Seek(0, YStream::kBegin);
    char buffer[1100];
    EXPECT_EQ(1024, s.Read(buffer, 1100));
    EXPECT_EQ(kEnd, std::string(buffer, 1024));
}

TEST_F(YTarWriterTest, OpenForAppendPositionsOverTheEndBlocks) {
    // A missing file starts an empty archive.
    {
        YFileStream s;
        YTarOpenForAppend(S(P("new.tar")), s);
        EXPECT_TRUE(s.IsOpen());
        EXPECT_EQ(0, s.GetSize());
    }
    // The checksum here is not the real sum of the block, and the archive is still accepted:
    // opening does not verify the members' checksums.
    const std::string member = Block("a", "00000000000", '5', "000000");
    ytest::WriteFile(P("old.tar"), member + kEnd);
    YFileStream s;
    YTarOpenForAppend(S(P("old.tar")), s);
    // The file has 512 + 1024 bytes, so the next member starts at 512 and overwrites the old end
    // blocks.
    EXPECT_EQ(512, s.GetPosition());
}

TEST_F(YTarWriterTest, OpenForAppendRefusesWhatIsNoArchive) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // An existing empty file is refused, although a missing one starts a new archive. The last
    // case has the right length and a single nonzero byte at the very end, so the end blocks must
    // be checked to their last byte.
    const Case cases[] = {
        {"not whole blocks", std::string(1500, '\0')},
        {"shorter than the end blocks", std::string(512, '\0')},
        {"empty", ""},
        {"no end blocks", std::string(1536, 'x')},
        {"data in the last block", std::string(1535, '\0') + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ytest::WriteFile(P("bad.tar"), c.bytes);
        YFileStream s;
        const Thrown t = Catch([&] { YTarOpenForAppend(S(P("bad.tar")), s); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ("Invalid TAR archive to append.", t.message);
        EXPECT_EQ(0, t.code);
        s.Close();
        EXPECT_EQ(c.bytes, ytest::ReadFile(P("bad.tar")));
    }
}

namespace {

std::string ArchiveOf(const std::string& folder, bool includeFolderName) {
    YMemoryStream s;
    // YTarWriteDirectory writes the end blocks itself, so the bytes returned here are a complete
    // archive.
    YTarWriteDirectory(S(P(folder)), s, includeFolderName);
    s.Seek(0, YStream::kBegin);
    std::string bytes(size_t(s.GetSize()), '\0');
    s.Read(&bytes[0], int32(bytes.size()));
    return bytes;
}

// A failed assertion leaves only this helper; the calling test carries on.
void MakeFolder(const std::string& relative) { ASSERT_EQ(0, YPlatform::CreateFolder(P(relative), 0755)); }

}  // namespace

TEST_F(YTarWriterTest, FolderArchiveByteForByte) {
    MakeFolder("d");
    MakeFolder("d/sub");
    ytest::WriteFile(P("d/f.txt"), "abc");
    struct Case {
        bool includeFolderName;
        std::string expect;
    };
    // Including the folder name prefixes the members with "d/" but adds no entry for d itself.
    // Either way the size is 512 + 512 for the file, 512 for the subfolder and 1024 for the end:
    // 2560.
    const Case cases[] = {
        {false, Block("f.txt", "00000000003", '0', "005631") + Content("abc") +
                    Block("sub", "00000000000", '5', "005361") + kEnd},
        {true, Block("d/f.txt", "00000000003", '0', "006054") + Content("abc") +
                   Block("d/sub", "00000000000", '5', "005604") + kEnd},
    };
    for (const Case& c : cases) {
        const std::string archive = ArchiveOf("d", c.includeFolderName);
        EXPECT_EQ(2560u, archive.size());
        EXPECT_TRUE(archive == c.expect) << "include folder name: " << c.includeFolderName;
    }
}

TEST_F(YTarWriterTest, ContentIsPaddedToWholeBlocks) {
    struct Case {
        size_t size;
        size_t archiveSize;
    };
    // Each size is one header, the content rounded up to blocks, and the end blocks. For 513 bytes
    // that is 512 + 1024 + 1024.
    const Case cases[] = {{0, 512 + 1024}, {1, 1024 + 1024}, {512, 1024 + 1024}, {513, 1536 + 1024}};
    for (const Case& c : cases) {
        // The file goes first because a folder that still has entries cannot be removed, and
        // MakeFolder would then fail on the existing name.
        std::remove(P("p/file").c_str());
        std::remove(P("p").c_str());
        MakeFolder("p");
        std::string data(c.size, '\0');
        for (size_t i = 0; i < c.size; ++i) data[i] = char('A' + i % 26);
        ytest::WriteFile(P("p/file"), data);
        const std::string archive = ArchiveOf("p", false);
        ASSERT_EQ(c.archiveSize, archive.size()) << c.size;
        EXPECT_EQ(Content(data), archive.substr(512, archive.size() - 512 - 1024)) << c.size;
        EXPECT_EQ(kEnd, archive.substr(archive.size() - 1024));
    }
}

TEST_F(YTarWriterTest, AppendingAddsBehindTheMembersAlreadyThere) {
    MakeFolder("a");
    ytest::WriteFile(P("a/one"), "first");
    MakeFolder("b");
    MakeFolder("b/inner");
    ytest::WriteFile(P("b/inner/two"), std::string(700, 't'));
    const std::string archiveA = ArchiveOf("a", true);
    const std::string archiveB = ArchiveOf("b", true);
    // The stream is closed at the end of each round, so the second round reopens the finished
    // archive that the first one created.
    for (const char* folder : {"a", "b"}) {
        YFileStream s;
        YTarOpenForAppend(S(P("x.tar")), s);
        YTarWriteDirectory(S(P(folder)), s, true);
    }
    const std::string combined = ytest::ReadFile(P("x.tar"));
    // Only the first archive's end blocks disappear; the second archive follows whole and its end
    // blocks close the combined file.
    EXPECT_TRUE(combined == archiveA.substr(0, archiveA.size() - 1024) + archiveB);
}

TEST_F(YTarWriterTest, AFailedAppendLeavesTheArchiveAsItWas) {
    MakeFolder("a");
    ytest::WriteFile(P("a/one"), "first");
    {
        YFileStream s;
        YTarOpenForAppend(S(P("x.tar")), s);
        YTarWriteDirectory(S(P("a")), s, true);
    }
    const std::string before = ytest::ReadFile(P("x.tar"));

    // A file that cannot be read, after one that was written.
    MakeFolder("c");
    ytest::WriteFile(P("c/1"), std::string(600, '1'));
    ytest::WriteFile(P("c/2"), "second");
    // c/1 is meant to go out before c/2 fails to open, so the old end blocks are already
    // overwritten and have to be restored. A source that cannot be opened gives code 257, while
    // the write failure below gives 256.
    YPlatform::FailFileOperation(P("c/2"), EACCES, YPlatform::FileOp::Open);
    {
        YFileStream s;
        YTarOpenForAppend(S(P("x.tar")), s);
        const Thrown t = Catch([&] { YTarWriteDirectory(S(P("c")), s, true); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(257, t.code);
    }
    EXPECT_TRUE(ytest::ReadFile(P("x.tar")) == before);

    // The archive's device fails while a member's content goes out.
    YPlatform::ClearFileFaults();
    // The fault on c/2 has been lifted, so this failure comes from the archive's own writes, and
    // the old contents must still come back.
    YPlatform::FailFileOperation(P("x.tar"), ENOSPC, YPlatform::FileOp::Write, 3);
    {
        YFileStream s;
        YTarOpenForAppend(S(P("x.tar")), s);
        const Thrown t = Catch([&] { YTarWriteDirectory(S(P("c")), s, true); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(256, t.code);
    }
    EXPECT_TRUE(ytest::ReadFile(P("x.tar")) == before);

    // A file that yields more than the size it had when its header was made
    // (a system file whose reported size is 0).
    MakeFolder("g");
    // The link is followed and the target's bytes are read: the header promises 0 bytes, so any
    // content at all contradicts it. This needs a system that provides /proc.
    ASSERT_EQ(0, YPlatform::CreateSymlink("/proc/self/status", P("g/status")));
    {
        YFileStream s;
        YTarOpenForAppend(S(P("x.tar")), s);
        const Thrown t = Catch([&] { YTarWriteDirectory(S(P("g")), s, true); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(256, t.code);
        EXPECT_NE(std::string::npos, t.message.find("changed while it was archived"));
    }
    EXPECT_TRUE(ytest::ReadFile(P("x.tar")) == before);

    // A name too long for its field: refused before anything is written.
    MakeFolder("e");
    ytest::WriteFile(P("e/" + std::string(99, 'n')), "x");  // "e/" + 99 = 101 bytes
    {
        YFileStream s;
        YTarOpenForAppend(S(P("x.tar")), s);
        // The 99-byte file name would fit by itself; including the folder name is what takes it
        // past 100 bytes.
        const Thrown t = Catch([&] { YTarWriteDirectory(S(P("e")), s, true); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(0, t.code);
        EXPECT_NE(std::string::npos, t.message.find("longer than 100 bytes"));
    }
    EXPECT_TRUE(ytest::ReadFile(P("x.tar")) == before);

    // A new archive that fails is a properly ended empty one.
    {
        YFileStream s;
        YTarOpenForAppend(S(P("new.tar")), s);
        EXPECT_TRUE(Catch([&] { YTarWriteDirectory(S(P("e")), s, true); }).thrown);
    }
    // The end blocks matter here: YTarOpenForAppend refuses a file of 0 bytes, so without them a
    // later append to this archive would fail.
    EXPECT_TRUE(ytest::ReadFile(P("new.tar")) == kEnd);
}
