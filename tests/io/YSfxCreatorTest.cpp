/*
 * Checks how an archive is built from an optional stub, a payload behind it and a closing trailer.
 * Open takes what the file already holds as the stub, Write appends to it, and the trailer is
 * added by Close, by a second Open or by destruction. The expected files are spelled out byte for
 * byte and compared with what is on disk.
 */
#include "io/YSfxCreator.h"

#include <cerrno>
#include <cstdio>

#include "tests/io/YFileTestUtil.h"

using namespace yfiletest;

namespace {

// Sixteen bytes: the eight-character mark, then the payload length with its lowest byte first, so
// Trailer(5) ends in 05 and seven zero bytes.
std::string Trailer(uint64 length) {
    std::string t = "YSFXYSFX";
    for (int i = 0; i < 8; ++i) t.push_back(char(uint8(length >> (8 * i))));
    return t;
}

class YSfxCreatorTest : public FileTest {};

}  // namespace

TEST_F(YSfxCreatorTest, StubPayloadAndTrailer) {
    struct Case {
        const char* what;
        bool stubExists;
        std::string stub;
        std::string payload;
        std::string expect;
    };
    const Case cases[] = {
        {"10-byte stub, 5-byte payload", true, "0123456789", "abcde", "0123456789abcde" + Trailer(5)},
        {"missing file: payload and trailer only", false, "", "abcde", "abcde" + Trailer(5)},
        {"closed right after open: no trailer", true, "0123456789", "", "0123456789"},
        {"empty stub", true, "", "xyz", "xyz" + Trailer(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = P("archive.bin");
        // The cases share one path; without this the missing-file case would take the previous
        // archive as its stub.
        std::remove(path.c_str());
        if (c.stubExists) ytest::WriteFile(path, c.stub);
        YSfxCreator creator;
        creator.Open(S(path));
        EXPECT_EQ(int64(c.stub.size()), creator.PayloadStart());
        if (!c.payload.empty()) creator.Write(c.payload.data(), int32(c.payload.size()));
        creator.Close();
        EXPECT_FALSE(creator.IsOpen());
        EXPECT_EQ(c.expect, ytest::ReadFile(path));
        creator.Close();  // closing again writes nothing
        EXPECT_EQ(c.expect, ytest::ReadFile(path));
    }
}

TEST_F(YSfxCreatorTest, ReopeningAndDestructionFinishTheArchive) {
    ytest::WriteFile(P("one"), "S1");
    {
        YSfxCreator creator;
        creator.Open(S(P("one")));
        creator.Write("p1", 2);
        creator.Open(S(P("two")));  // finishes "one", starts "two" empty
        EXPECT_EQ("S1p1" + Trailer(2), ytest::ReadFile(P("one")));
        EXPECT_EQ(0, creator.PayloadStart());
        creator.Write("payload", 7);
    }
    EXPECT_EQ("payload" + Trailer(7), ytest::ReadFile(P("two")));
}

TEST_F(YSfxCreatorTest, TrailerGoesBehindThePayloadAfterASeekBack) {
    ytest::WriteFile(P("a"), "stub");
    YSfxCreator creator;
    creator.Open(S(P("a")));
    creator.Write("abcdef", 6);
    // The offset counts from the start of the file, so 5 is the 'b' behind the 4-byte stub. The
    // trailer must still say 6, not the 2 payload bytes that lie before the new position.
    creator.Seek(5, YStream::kBegin);
    creator.Write("X", 1);
    creator.Close();
    EXPECT_EQ("stubaXcdef" + Trailer(6), ytest::ReadFile(P("a")));
}

TEST_F(YSfxCreatorTest, AnExistingStubThatCannotBeOpenedIsKept) {
    ytest::WriteFile(P("locked"), "program");
    // A file that exists but can't be opened must not be taken for a missing one and started anew.
    YPlatform::FailFileOperation(P("locked"), EACCES, YPlatform::FileOp::Open);
    YSfxCreator creator;
    const Thrown t = Catch([&] { creator.Open(S(P("locked"))); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(257, t.code);
    EXPECT_FALSE(creator.IsOpen());
    EXPECT_EQ("program", ytest::ReadFile(P("locked")));
}

TEST_F(YSfxCreatorTest, AFailedTrailerWriteIsReportedAndTheFileClosed) {
    YSfxCreator creator;
    creator.Open(S(P("b")));
    creator.Write("data", 4);
    // Set only after Write has returned, so the error has to come out of Close, which must still
    // end up closed.
    YPlatform::FailFileOperation(P("b"), ENOSPC, YPlatform::FileOp::Write);
    const Thrown t = Catch([&] { creator.Close(); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(256, t.code);
    EXPECT_FALSE(creator.IsOpen());
}
