#include "io/YTarWriter.h"

#include <cerrno>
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
    b.resize((bytes.size() + 511) / 512 * 512, '\0');
    return b;
}

const std::string kEnd(1024, '\0');

std::string HeaderBytes(const YTarHeader& h) { return std::string(reinterpret_cast<const char*>(&h), sizeof(h)); }

class YTarWriterTest : public FileTest {
protected:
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
        h.SetChecksum();
        EXPECT_EQ(c.expect.substr(0, 257), HeaderBytes(h)) << c.name;
    }
    // A folder's size field is zero whatever size is given.
    YTarHeader h;
    h.Init(S("sub"), 77, true, "0100774");
    EXPECT_EQ(std::string("00000000000", 12), std::string(h.size, 12));
    // The largest size that fits eleven octal digits.
    h.Init(S("huge"), (int64(1) << 33) - 1, false, "0100774");
    EXPECT_EQ(std::string("77777777777", 12), std::string(h.size, 12));
}

TEST_F(YTarWriterTest, NamesAndSizesThatDoNotFitAreRefused) {
    YTarHeader h;
    h.Init(S("keep"), 1, false, "0100774");
    h.SetChecksum();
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
    const std::string member = Block("a", "00000000000", '5', "000000");
    ytest::WriteFile(P("old.tar"), member + kEnd);
    YFileStream s;
    YTarOpenForAppend(S(P("old.tar")), s);
    EXPECT_EQ(512, s.GetPosition());
}

TEST_F(YTarWriterTest, OpenForAppendRefusesWhatIsNoArchive) {
    struct Case {
        const char* what;
        std::string bytes;
    };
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
