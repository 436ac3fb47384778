/*
 * Exercises block coding between a caller and an inner stream, with a transform simple enough to
 * check by hand. TestBlockStream supplies the transform, and the processor set on it decides what
 * happens around a block: the default pads a short last block with zeros, chaining keeps the
 * length, and PassThrough skips the transform. A typical test writes through one stream into a
 * memory stream, then compares the stored bytes or reads them back through a fresh stream with the
 * same sizes and processor. Bytes short of a block wait in the writing stream until Flush or its
 * destruction, so their order matters to the checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
    // The flush has to run in this destructor: once the base destructor is reached, the overrides
    // of EncryptBlock and DecryptBlock can no longer be called, and pending bytes would have no
    // transform to go through.
    ~TestBlockStream() override { FlushPending(); }

    void EncryptBlock(const uint8* plain, uint8* coded) override {
        // With 4 plain and 8 coded bytes, plain 1 2 3 4 becomes 14 13 12 11 14 13 12 11 in hex: i
        // % plain_ starts again at the last plain byte once the block is used up.
        for (int32 i = 0; i < coded_; ++i)
            coded[i] = uint8(plain[(plain_ - 1) - (i % plain_)] + 0x10);
        ++encrypted;
    }
    void DecryptBlock(const uint8* coded, uint8* plain) override {
        // Only the first plain_ coded bytes are needed, as the rest repeat them. This relies on
        // coded_ being at least plain_.
        for (int32 i = 0; i < plain_; ++i)
            plain[(plain_ - 1) - i] = uint8(coded[i] - 0x10);
    }
    // Works out the expected coded block without the stream. It fits equal block sizes only, since
    // it never repeats the block, and the caller must include any padding in the argument.
    static Bytes Transform(Bytes block) {
        Bytes out(block.rbegin(), block.rend());
        for (uint8& b : out) b = uint8(b + 0x10);
        return out;
    }

    // Counts the calls of EncryptBlock, which tells transformed blocks from those a processor let
    // through.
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

// Reads until a call returns less than was asked for, which marks the end. When the length is a
// multiple of piece, that takes one more call returning 0. The piece must not exceed the 64 bytes
// of the buffer.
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
    // Five bytes do not fill a block of 8, so nothing may reach the inner stream yet.
    EXPECT_TRUE(inner.Bytes().empty());
    stream.Flush();
    EXPECT_EQ(inner.Bytes(), TestBlockStream::Transform({1, 2, 3, 4, 5, 0, 0, 0}));
    // A second flush has nothing pending and must not add a block of padding.
    stream.Flush();
    EXPECT_EQ(inner.Bytes().size(), 8u);

    YTestMemoryStream coded(inner.Bytes());
    TestBlockStream reader(&coded, 8, 8, false);
    // The zeros come back as data: the default processor does not record the real length, so 5
    // bytes written are 8 bytes read.
    EXPECT_EQ(ReadAll(reader, 3), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(YBufferingStreamTest, AFullBlockIsWrittenAtOnce) {
    YTestMemoryStream inner;
    TestBlockStream stream(&inner, 8, 8, false);
    const Bytes data = Sequence(8);
    stream.Write(data.data(), 8);
    EXPECT_EQ(inner.Bytes().size(), 8u);
    // The block already went out in Write, so flushing at a block boundary adds neither bytes nor
    // another call of EncryptBlock.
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
    // The second run is 9 to 13 and the first block starts 1 to 5, so each of these bytes is 8: 9
    // ^ 1, 10 ^ 2 and so on. They are only XORed, not transformed, which is how 13 bytes stay 13.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(inner.Bytes()[8 + i], uint8(data[8 + i] ^ data[i]));

    // The sizes read less than a block, exactly a block, across a boundary, exactly the whole data
    // and more than there is.
    for (int32 piece : {1, 2, 5, 8, 13, 20}) {
        YTestMemoryStream coded(inner.Bytes());
        TestBlockStream reader(&coded, 8, 8, true);
        EXPECT_EQ(ReadAll(reader, piece), data) << piece;
        uint8 b;
        // Reading on after the end keeps returning 0.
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
    // The zero vector leaves the first block as it is, so it is stored as eight bytes of 7 + 0x10
    // = 0x17.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), TestBlockStream::Transform(Bytes(8, 7)));
    EXPECT_NE(Bytes(out.begin(), out.begin() + 8), Bytes(out.begin() + 8, out.end()));

    YTestMemoryStream shortOnly;
    TestBlockStream five(&shortOnly, 8, 8, true);
    five.Write(data.data(), 5);
    five.Flush();
    // Without a full block before them, the bytes are XORed with the zero vector only and are
    // stored unchanged.
    EXPECT_EQ(shortOnly.Bytes(), Bytes(5, 7));
}

TEST(YBufferingStreamTest, DestroyingTheStreamWritesWhatItHolds) {
    YTestMemoryStream inner;
    {
        TestBlockStream stream(&inner, 8, 8, true);
        const Bytes data = Sequence(11);
        stream.Write(data.data(), 11);
        // Eight of the 11 bytes are out; the last 3 are left for the destructor.
        EXPECT_EQ(inner.Bytes().size(), 8u);
    }
    EXPECT_EQ(inner.Bytes().size(), 11u);

    // A failing inner stream does not make the destructor throw.
    YTestMemoryStream failing;
    {
        TestBlockStream stream(&failing, 8, 8, false);
        const Bytes data = Sequence(3);
        stream.Write(data.data(), 3);
        // Set only after the write, so the 3 bytes are already pending and the destructor is the
        // first to meet the failure. An exception leaving it would end the whole test program.
        failing.failWrites = true;
    }
    EXPECT_TRUE(failing.Bytes().empty());

    // Reading leaves nothing to write.
    YTestMemoryStream coded(inner.Bytes());
    {
        TestBlockStream reader(&coded, 8, 8, true);
        uint8 b[3];
        EXPECT_EQ(reader.Read(b, 3), 3);
        // The reader holds decoded bytes it has not handed out yet; writing them would make the 11
        // bytes grow.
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
    // Two full blocks of 4 become 8 bytes each, while the 2 left over keep their length.
    EXPECT_EQ(inner.Bytes().size(), 8u + 8u + 2u);
    YTestMemoryStream coded(inner.Bytes());
    TestBlockStream reader(&coded, 4, 8, true);
    EXPECT_EQ(ReadAll(reader, 3), data);
}

// Writes data in pieces of the given sizes, cycling through them.
Bytes WriteInPieces(int32 plain, int32 coded, bool cbc, const Bytes& data, const std::vector<int32>& pieces) {
    // The inner stream is declared outside the block so that it outlives the coding stream and
    // holds everything once that one is gone. The pieces must be positive, or the loop would not
    // advance.
    YTestMemoryStream inner;
    {
        TestBlockStream stream(&inner, plain, coded, cbc);
        size_t at = 0;
        for (size_t i = 0; at < data.size(); ++i) {
            const size_t n = std::min(size_t(pieces[i % pieces.size()]), data.size() - at);
            stream.Write(data.data() + at, int32(n));
            at += n;
        }
        stream.Flush();
    }
    return inner.Bytes();
}

Bytes ReadInPieces(int32 plain, int32 coded, bool cbc, const Bytes& stored, const std::vector<int32>& pieces) {
    YTestMemoryStream inner(stored);
    TestBlockStream stream(&inner, plain, coded, cbc);
    Bytes out;
    // Sized for the largest piece, as one buffer serves all the calls.
    std::vector<uint8> buffer(size_t(*std::max_element(pieces.begin(), pieces.end())));
    for (size_t i = 0;; ++i) {
        const int32 piece = pieces[i % pieces.size()];
        const int32 n = stream.Read(buffer.data(), piece);
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        if (n < piece) return out;
    }
}

TEST(YBufferingStreamTest, WholeRunsGiveTheBytesOfBlockByBlock) {
    // Pieces shorter than a block go block by block; large pieces are coded
    // in runs of many blocks; mixed pieces switch between the two in mid-chain.
    const std::vector<int32> whole{20000}, mixed{3, 4096, 1, 20000, 7, 8, 999};
    struct Case {
        int32 plain, coded;
        bool cbc;
    };
    const Case cases[] = {{8, 8, false}, {8, 8, true}, {4, 8, true}, {4, 8, false}, {16, 16, true}};
    for (const Case& c : cases) {
        // One byte less than a plain block, so no single call covers a block.
        const std::vector<int32> single{c.plain - 1};
        for (int32 length : {0, 5, 8, 23, 64 * 8 + 3, 16384 + 37}) {
            SCOPED_TRACE(testing::Message() << c.plain << "/" << c.coded << (c.cbc ? " chained, " : ", ") << length);
            Bytes data(static_cast<size_t>(length));
            // i * 13 alone repeats every 256 bytes; adding i / 256 shifts each such stretch, so
            // that blocks taken from the wrong place show up.
            for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i * 13 + i / 256);
            const Bytes stored = WriteInPieces(c.plain, c.coded, c.cbc, data, single);
            EXPECT_EQ(WriteInPieces(c.plain, c.coded, c.cbc, data, whole), stored);
            EXPECT_EQ(WriteInPieces(c.plain, c.coded, c.cbc, data, mixed), stored);

            // Reading back, also from data cut in the middle of its last
            // block: a short block is the last one, whichever way it is read.
            for (size_t cut : {size_t(0), size_t(3)}) {
                // Length 0 stores nothing, so there are no 3 bytes to cut.
                if (stored.size() < cut) continue;
                const Bytes input(stored.begin(), stored.end() - std::ptrdiff_t(cut));
                const Bytes back = ReadInPieces(c.plain, c.coded, c.cbc, input, single);
                if (cut == 0) {
                    // Only the front is compared, because the default processor returns padding
                    // too: 5 bytes come back as 8.
                    EXPECT_EQ(Bytes(back.begin(), back.begin() + std::ptrdiff_t(std::min(back.size(), data.size()))), data);
                }
                EXPECT_EQ(ReadInPieces(c.plain, c.coded, c.cbc, input, whole), back) << "cut " << cut;
                EXPECT_EQ(ReadInPieces(c.plain, c.coded, c.cbc, input, mixed), back) << "cut " << cut;
            }
        }
    }
}

// A processor of another kind: it lets every block through untransformed.
class PassThrough : public YBufferingStream::BlockModificationProcessor {
public:
    // Returning false keeps the stream from calling EncryptBlock for the block, so its bytes go on
    // as they are.
    bool PrepareEncode(uint8* block, int32& length) override { return false; }
    bool PrepareDecode(uint8* block, int32& length) override { return false; }
};

TEST(YBufferingStreamTest, ProcessorsOfOtherKindsAreAskedForEveryBlock) {
    const Bytes data = Sequence(8 * 40);
    YTestMemoryStream inner;
    TestBlockStream stream(&inner, 8, 8, false);
    stream.SetBlockModification(new PassThrough);
    stream.Write(data.data(), int32(data.size()));
    EXPECT_EQ(inner.Bytes(), data);
    EXPECT_EQ(stream.encrypted, 0);

    YTestMemoryStream coded(data);
    TestBlockStream reader(&coded, 8, 8, false);
    reader.SetBlockModification(new PassThrough);
    Bytes back(data.size());
    EXPECT_EQ(reader.Read(back.data(), int32(back.size())), int32(data.size()));
    EXPECT_EQ(back, data);
}

class BareBlockStream : public YBufferingStream {
public:
    explicit BareBlockStream(YStream* inner) : YBufferingStream(inner, false) {}
    void EncryptBlock(const uint8*, uint8*) override {}
    void DecryptBlock(const uint8*, uint8*) override {}
};

// Without block sizes Read and Write throw, while Flush, having nothing pending, passes quietly.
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
    // Neither the refused read nor the read of 0 bytes touched the inner stream.
    EXPECT_TRUE(inner.reads.empty());
    // The size stays unavailable even after the block sizes are set.
    EXPECT_THROW(stream.GetSize(), YException);
}

}  // namespace
