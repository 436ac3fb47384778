#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YBufferingStream.h"
#include "tests/io/YTestStreams.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

typedef std::vector<uint8> Bytes;

// A visible block transform: each plain byte plus 0x10, mirrored, and (for
// unequal sizes) the coded block repeats the plain block.
class TestBlockStream : public YBufferingStream {
public:
    TestBlockStream(YStream* inner, int32 plain, int32 coded, bool cbc) : YBufferingStream(inner, true) {
        if (cbc)
            SetBlockModification(new CBCBlockModification);
        SetBlockSizes(plain, coded);
        plain_ = plain;
        coded_ = coded;
    }
    ~TestBlockStream() override { FlushPending(); }

    void EncryptBlock(const uint8* plain, uint8* coded) override {
        for (int32 i = 0; i < coded_; ++i)
            coded[i] = uint8(plain[(plain_ - 1) - (i % plain_)] + 0x10);
        ++encrypted;
    }
    void DecryptBlock(const uint8* coded, uint8* plain) override {
        for (int32 i = 0; i < plain_; ++i)
            plain[(plain_ - 1) - i] = uint8(coded[i] - 0x10);
    }
    static Bytes Transform(Bytes block) {
        Bytes out(block.rbegin(), block.rend());
        for (uint8& b : out) b = uint8(b + 0x10);
        return out;
    }

    int encrypted = 0;

private:
    int32 plain_;
    int32 coded_;
};

Bytes Sequence(int n, int start = 1) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(uint8(start + i));
    return b;
}

Bytes ReadAll(YStream& s, int32 piece) {
    Bytes out;
    uint8 buffer[64];
    for (;;) {
        const int32 n = s.Read(buffer, piece);
        out.insert(out.end(), buffer, buffer + n);
        if (n < piece) return out;
    }
}

TEST(YBufferingStreamTest, DefaultProcessorPadsTheLastBlockWithZeros) {
    YTestMemoryStream inner;
    TestBlockStream stream(&inner, 8, 8, false);
    const Bytes data = Sequence(5);
    stream.Write(data.data(), 5);
    EXPECT_TRUE(inner.Bytes().empty());
    stream.Flush();
    EXPECT_EQ(inner.Bytes(), TestBlockStream::Transform({1, 2, 3, 4, 5, 0, 0, 0}));
    stream.Flush();
    EXPECT_EQ(inner.Bytes().size(), 8u);

    YTestMemoryStream coded(inner.Bytes());
    TestBlockStream reader(&coded, 8, 8, false);
    EXPECT_EQ(ReadAll(reader, 3), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(YBufferingStreamTest, AFullBlockIsWrittenAtOnce) {
    YTestMemoryStream inner;
    TestBlockStream stream(&inner, 8, 8, false);
    const Bytes data = Sequence(8);
    stream.Write(data.data(), 8);
    EXPECT_EQ(inner.Bytes().size(), 8u);
    stream.Flush();
    EXPECT_EQ(inner.Bytes().size(), 8u);
    EXPECT_EQ(stream.encrypted, 1);
}

TEST(YBufferingStreamTest, ChainingKeepsTheLengthAndReadsBackInAnyPieces) {
    const Bytes data = Sequence(13);
    YTestMemoryStream inner;
    {
        TestBlockStream stream(&inner, 8, 8, true);
        stream.Write(data.data(), 13);
        stream.Flush();
    }
    ASSERT_EQ(inner.Bytes().size(), 13u);
    // One transformed block (zero vector), then the 5 bytes XORed with the
    // first plain block.
    const Bytes first = TestBlockStream::Transform(Sequence(8));
    EXPECT_EQ(Bytes(inner.Bytes().begin(), inner.Bytes().begin() + 8), first);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(inner.Bytes()[8 + i], uint8(data[8 + i] ^ data[i]));

    for (int32 piece : {1, 2, 5, 8, 13, 20}) {
        YTestMemoryStream coded(inner.Bytes());
        TestBlockStream reader(&coded, 8, 8, true);
        EXPECT_EQ(ReadAll(reader, piece), data) << piece;
        uint8 b;
        EXPECT_EQ(reader.Read(&b, 1), 0);
    }
}

TEST(YBufferingStreamTest, ChainingMakesEqualBlocksDiffer) {
    Bytes data(16, 7);
    YTestMemoryStream inner;
    TestBlockStream stream(&inner, 8, 8, true);
    stream.Write(data.data(), 16);
    const Bytes& out = inner.Bytes();
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), TestBlockStream::Transform(Bytes(8, 7)));
    EXPECT_NE(Bytes(out.begin(), out.begin() + 8), Bytes(out.begin() + 8, out.end()));

    YTestMemoryStream shortOnly;
    TestBlockStream five(&shortOnly, 8, 8, true);
    five.Write(data.data(), 5);
    five.Flush();
    EXPECT_EQ(shortOnly.Bytes(), Bytes(5, 7));
}

TEST(YBufferingStreamTest, DestroyingTheStreamWritesWhatItHolds) {
    YTestMemoryStream inner;
    {
        TestBlockStream stream(&inner, 8, 8, true);
        const Bytes data = Sequence(11);
        stream.Write(data.data(), 11);
        EXPECT_EQ(inner.Bytes().size(), 8u);
    }
    EXPECT_EQ(inner.Bytes().size(), 11u);

    // A failing inner stream does not make the destructor throw.
    YTestMemoryStream failing;
    {
        TestBlockStream stream(&failing, 8, 8, false);
        const Bytes data = Sequence(3);
        stream.Write(data.data(), 3);
        failing.failWrites = true;
    }
    EXPECT_TRUE(failing.Bytes().empty());

    // Reading leaves nothing to write.
    YTestMemoryStream coded(inner.Bytes());
    {
        TestBlockStream reader(&coded, 8, 8, true);
        uint8 b[3];
        EXPECT_EQ(reader.Read(b, 3), 3);
        reader.Flush();
    }
    EXPECT_EQ(coded.Bytes().size(), 11u);
}

TEST(YBufferingStreamTest, UnequalBlockSizesStayWithinTheChain) {
    // Plain blocks of 4 bytes become coded blocks of 8, as a block cipher with
    // a larger output does.
    YTestMemoryStream inner;
    const Bytes data = Sequence(10);
    {
        TestBlockStream stream(&inner, 4, 8, true);
        stream.Write(data.data(), 10);
        stream.Flush();
    }
    EXPECT_EQ(inner.Bytes().size(), 8u + 8u + 2u);
    YTestMemoryStream coded(inner.Bytes());
    TestBlockStream reader(&coded, 4, 8, true);
    EXPECT_EQ(ReadAll(reader, 3), data);
}

class BareBlockStream : public YBufferingStream {
public:
    explicit BareBlockStream(YStream* inner) : YBufferingStream(inner, false) {}
    void EncryptBlock(const uint8*, uint8*) override {}
    void DecryptBlock(const uint8*, uint8*) override {}
};

TEST(YBufferingStreamTest, NothingMovesBeforeTheSizesAreSet) {
    YTestMemoryStream inner(Bytes{1, 2, 3});
    BareBlockStream stream(&inner);
    uint8 b[4];
    try {
        stream.Read(b, 4);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 258);
        EXPECT_EQ(U8(e.Message()), "Buffering stream has not been initialized.");
    }
    EXPECT_THROW(stream.Write(b, 1), YException);
    stream.Flush();
    stream.SetBlockSizes(2, 2);
    EXPECT_EQ(stream.Read(b, 0), 0);
    EXPECT_TRUE(inner.reads.empty());
    EXPECT_THROW(stream.GetSize(), YException);
}

}  // namespace
