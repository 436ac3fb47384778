/*
 * Runs the MD5, SHA-1 and RIPEMD-160 streams against known digests, then checks the buffering and
 * errors they take from YHashStream. Data goes in through Feed, whole or in pieces, then Finish
 * closes the digest and Hex reads it; a stream used again needs Reset first. The table in Vectors
 * holds a column per algorithm, and Kind picks the column and makes the stream. The SHA-1 path
 * tests also swap the process-wide current processor, which decides between the portable code and
 * the SHA instructions, and must put it back.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YRIPEMDStream.h"
#include "crypto/YSHA1Stream.h"
#include "io/YMemoryStream.h"
#include "platform/YProcessor.h"
#include "tests/core/YStringTestUtil.h"

namespace {

const std::string kMessage =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// The message is 112 characters long, so doubling it serves any n up to 224; Prefix(119) takes the
// whole message and 7 characters of the second copy.
std::string Prefix(size_t n) { return (kMessage + kMessage).substr(0, n); }

struct Vector {
    const char* name;
    std::string data;
    const char* md5;
    const char* sha1;
    const char* ripemd;
};

// The lengths sit around the 64-byte block. Padding takes at least 9 bytes, one marker and eight
// for the length: 55 + 9 = 64 just fits one block, 56 spills into a second, and 119 + 9 = 128 just
// fits two. Other tests take entry 1 for "abc", so new entries belong after it.
const std::vector<Vector>& Vectors() {
    static const std::vector<Vector> vectors = {
        {"empty", "", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
         "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
        {"abc", "abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D",
         "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
        {"55", Prefix(55), "23DEF6A97678E481A5F6C5AFE9C60988", "D1F25EB768B9AD5948D40E7B0F4BDEC072C71921",
         "9C35A928717BDBF943F0639BF167A04868EFA493"},
        {"56", Prefix(56), "2A745E5E842E564A443A717111991C3A", "C01FBFBC822046B03C598E28D43D56A4906E22AD",
         "C6C7319867D881E7F727E65163372C14AD9042E9"},
        {"63", Prefix(63), "54A2FBB6D9B09B5F91760DC621CA4FB1", "4033D44AA30AC265E16FB2C8807EA510B33E19EC",
         "08A05F374D1A81D53A477092DC175137FC2C0E56"},
        {"64", Prefix(64), "2782E38354C31D1B1D6DFB6F4CCB2D2E", "B85D6468BD3A73794BCEAF812239CC1FE460AB95",
         "E0B62C9952C259E438BBBF82F643203F94E57550"},
        {"65", Prefix(65), "981AAB497CEC65145748F248D4FE5B37", "0E4BD71C2A1153F088E517AAECD04E984BE48464",
         "88C37D3CCFD9EA85BA184F9AA80D1224723DE5E4"},
        {"119", Prefix(119), "9FA47E5E9D20E2FB5F64005BCFA3A760", "1D6F6C7A38103204DF811D33E528D41CF13CC776",
         "9D3E61E09AC75052BD40338084138EDFF9BCDDC0"},
        {"million a", std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21",
         "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F", "52783243C1697BDBE16D37F97F68F08325DC1528"},
    };
    return vectors;
}

struct Kind {
    const char* name;
    std::function<std::unique_ptr<YHashStream>()> make;
    // A pointer to the member of Vector that holds this algorithm's digest; v.*kind.expected reads
    // it, so one loop serves all three algorithms.
    const char* Vector::*expected;
    int32 digestSize;
};

const Kind kKinds[] = {
    {"MD5", [] { return std::unique_ptr<YHashStream>(new YMD5Stream(0)); }, &Vector::md5, 16},
    {"SHA-1", [] { return std::unique_ptr<YHashStream>(new YSHA1Stream()); }, &Vector::sha1, 20},
    {"RIPEMD-160", [] { return std::unique_ptr<YHashStream>(new YRIPEMDStream()); }, &Vector::ripemd, 20},
};

// Writes the data in pieces of the given sizes, repeated; none means at once.
void Feed(YHashStream& hash, const std::string& data, const std::vector<int32>& pieces) {
    // With no pieces, empty data still makes one Write of 0 bytes; with pieces, empty data makes
    // no Write at all. Both must give the same digest.
    if (pieces.empty()) {
        hash.Write(data.data(), static_cast<int32>(data.size()));
        return;
    }
    size_t done = 0;
    for (size_t i = 0; done < data.size(); ++i) {
        // The last piece is cut to what is left. For 119 bytes in pieces {1, 63, 64, 7, 65}, the
        // writes are 1, 63 and 55: the first two fill a block exactly, the third leaves a partial
        // one. A list needs at least one piece above 0, or the loop would not advance.
        const size_t piece = std::min<size_t>(pieces[i % pieces.size()], data.size() - done);
        hash.Write(data.data() + done, static_cast<int32>(piece));
        hash.Write(data.data(), 0);  // writing nothing changes nothing
        done += piece;
    }
}

// Reads the digest of any of the hash streams, not only MD5. Narrowing char16 to char loses
// nothing here, as hexadecimal digits are ASCII. Call it after Finish.
std::string Hex(YHashStream& hash) {
    const std::u16string text = U16(YMD5StreamHex(hash));
    return std::string(text.begin(), text.end());
}

TEST(YHashStream, StandardVectorsAtOnceAndInPieces) {
    // The splits go in turn through one write, single bytes, a mix that crosses block edges, exact
    // blocks, and many blocks followed by a short tail. A failure prints the number of sizes in
    // the split, 0 meaning one write.
    const std::vector<std::vector<int32>> splits = {{}, {1}, {1, 63, 64, 7, 65}, {64}, {4096, 3}};
    for (const Kind& kind : kKinds) {
        for (const Vector& v : Vectors()) {
            for (const std::vector<int32>& split : splits) {
                if (split == std::vector<int32>{1} && v.data.size() > 1000) continue;  // slow and adds nothing
                auto hash = kind.make();
                Feed(*hash, v.data, split);
                hash->Finish();
                EXPECT_EQ(Hex(*hash), v.*kind.expected) << kind.name << " " << v.name << " pieces " << split.size();
            }
        }
        EXPECT_EQ(kind.make()->GetDigestSize(), kind.digestSize);
    }
}

// SHA-1 on a processor presented by a test: the probe is forgotten on the
// way in and out, so that the next user asks the real processor again.
class YSHA1PathTest : public testing::Test {
protected:
    // The processor is set before the probe is forgotten, so that a new probe can only see the new
    // processor. The pointer is kept, not the object, so a fake has to live as long as SHA-1 may
    // ask it.
    void Present(YPlatform::Processor* processor) {
        YPlatform::SetCurrentProcessor(processor);
        YSHA1ForgetProcessorProbe();
    }
    // Runs even when a failed ASSERT leaves the test early, so no pointer to a test's local fake
    // is left for the next test.
    void TearDown() override { Present(nullptr); }

    // A processor with SSSE3 and SSE4.1 and, on request, the SHA instructions.
    static void Describe(YPlatform::FakeProcessor& p, uint32 maxLeaf, bool sha, bool sse41) {
        p.SetVendor("AuthenticAMD", maxLeaf);
        YPlatform::CpuRegisters leaf1;
        // In leaf 1, ECX bit 9 reports SSSE3 and bit 19 SSE4.1; in leaf 7, EBX bit 29 reports the
        // SHA instructions.
        leaf1.ecx = (1u << 9) | (sse41 ? 1u << 19 : 0);
        p.SetLeaf(1, leaf1);
        YPlatform::CpuRegisters leaf7;
        leaf7.ebx = sha ? 1u << 29 : 0;
        // Leaf 7 is filled in whatever maxLeaf says. With maxLeaf 6 the SHA bit is therefore there
        // to be read, and only a check of the highest leaf keeps the answer false.
        p.SetLeaf(7, leaf7);
    }
};

TEST_F(YSHA1PathTest, TheInstructionsAreUsedOnlyWhenTheProcessorReportsThem) {
    struct Case {
        const char* what;
        uint32 maxLeaf;
        bool sha, sse41, expect;
    };
    const Case cases[] = {
        {"all of them", 7, true, true, true},
        {"no SHA", 16, false, true, false},
        {"no SSE4.1", 7, true, false, false},
        {"leaf 7 beyond the highest leaf", 6, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YPlatform::FakeProcessor fake;
        Describe(fake, c.maxLeaf, c.sha, c.sse41);
        Present(&fake);
        EXPECT_EQ(c.expect, YSHA1UsesInstructions());
    }
    YPlatform::FakeProcessor none;
    // A processor without the CPUID instruction has no leaves to ask, so the answer must be false
    // without them.
    none.hasCpuid = false;
    Present(&none);
    EXPECT_FALSE(YSHA1UsesInstructions());
}

TEST_F(YSHA1PathTest, BothPathsGiveTheStandardDigests) {
    // The portable path on a processor without the instructions, and the
    // path this machine takes (the instructions where it has them).
    YPlatform::FakeProcessor plain;
    Describe(plain, 7, false, true);
    // The casts give both list elements one type, which the braced list needs. On a machine
    // without the instructions both rounds take the portable path, and the trace text tells which
    // one ran.
    for (YPlatform::Processor* processor : {static_cast<YPlatform::Processor*>(&plain), static_cast<YPlatform::Processor*>(nullptr)}) {
        Present(processor);
        SCOPED_TRACE(YSHA1UsesInstructions() ? "instructions" : "portable");
        for (const Vector& v : Vectors()) {
            for (const std::vector<int32>& split : {std::vector<int32>{}, std::vector<int32>{1, 63, 64, 7, 65}}) {
                YSHA1Stream hash;
                Feed(hash, v.data, split);
                hash.Finish();
                EXPECT_EQ(Hex(hash), v.sha1) << v.name;
            }
        }
    }
}

TEST_F(YSHA1PathTest, BothPathsAgreeOnRandomLengths) {
    // A fixed seed repeats the same trials in every run, so a failing length can be reproduced.
    std::mt19937 rng(1);
    std::string data(70000, '\0');
    for (char& c : data) c = char(rng());
    YPlatform::FakeProcessor plain;
    Describe(plain, 7, false, true);
    for (int trial = 0; trial < 300; ++trial) {
        // The first 290 trials stay below 1500 bytes, and the last ten may reach nearly the whole
        // buffer. Near its end, substr cuts the message short, so the length printed on failure is
        // an upper bound.
        const size_t length = trial < 290 ? rng() % 1500 : rng() % data.size();
        const size_t start = rng() % 16;  // unaligned blocks too
        const std::string message = data.substr(start, length);
        // The first size is at least 1, so Feed advances even when the second comes out as 0.
        // Braces evaluate from left to right, which keeps the order of the draws fixed.
        const std::vector<int32> split{int32(1 + rng() % 200), int32(rng() % 5000)};
        std::string digests[2];
        for (int path = 0; path < 2; ++path) {
            Present(path == 0 ? &plain : nullptr);
            YSHA1Stream hash;
            Feed(hash, message, split);
            hash.Finish();
            digests[path] = Hex(hash);
        }
        ASSERT_EQ(digests[0], digests[1]) << "length " << length;
    }
    // The two compression functions side by side, where this machine has both.
    Present(nullptr);
    // Calling the instruction version on a processor without those instructions would stop the
    // process, so the rest runs only where the real processor reports them.
    if (!YSHA1UsesInstructions()) return;
    for (int32 blocks : {1, 2, 17}) {
        // SHA-1's standard starting state. Both functions update their state in place, so each
        // gets its own copy of the same start.
        uint32 portable[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
        uint32 instructions[5];
        std::copy(portable, portable + 5, instructions);
        const uint8* bytes = reinterpret_cast<const uint8*>(data.data()) + 3;
        // The portable function takes one block a call and the other takes a count, so 2 and 17
        // blocks also check that the state is carried from block to block. The largest run ends at
        // byte 3 + 17 * 64 = 1091, well inside the data.
        for (int32 i = 0; i < blocks; ++i) YSHA1Transform(portable, bytes + 64 * i);
        YSHA1TransformWithInstructions(instructions, bytes, blocks);
        EXPECT_TRUE(std::equal(portable, portable + 5, instructions)) << blocks;
    }
}

TEST(YHashStream, ResetStartsOverAndFinishIsNoReset) {
    for (const Kind& kind : kKinds) {
        auto hash = kind.make();
        Feed(*hash, "some earlier data", {});
        hash->Finish();
        hash->Reset();
        Feed(*hash, "abc", {});
        hash->Finish();
        EXPECT_EQ(Hex(*hash), Vectors()[1].*kind.expected) << kind.name;
        // Writing on after Finish does not give the digest of all the data.
        Feed(*hash, "def", {});
        hash->Finish();
        auto whole = kind.make();
        Feed(*whole, "abcdef", {});
        whole->Finish();
        EXPECT_NE(Hex(*hash), Hex(*whole)) << kind.name;
    }
}

// Seed 0 must give ordinary MD5, as its digest for "abc" is the one in Vectors. The other digests
// pin the seeded results, including a negative seed.
TEST(YHashStream, SeededMD5) {
    struct Case {
        int32 seed;
        std::string data;
        const char* digest;
    } cases[] = {
        {0, "abc", "900150983CD24FB0D6963F7D28E17F72"},
        {1, "", "BE5AA15EBEA0C46D617E34AD1C0922D9"},
        {1, "abc", "F40369B74D214588DF6DE5783CE6AFF1"},
        {-1, "abc", "C6CF42190DB35D278F06F1140E695EA6"},
        {123456789, "", "EF5AADCC9C948FCC2A3C0967D392AA26"},
        {123456789, "abc", "78561910585D6DF619855B682D533348"},
    };
    for (const Case& c : cases) {
        YMD5Stream md5(c.seed);
        Feed(md5, c.data, {});
        md5.Finish();
        EXPECT_EQ(Hex(md5), c.digest) << c.seed;
        // Reset keeps the seed.
        md5.Reset();
        // The second pass goes in byte by byte, so it checks the seed after Reset and the
        // buffering together.
        Feed(md5, c.data, {1});
        md5.Finish();
        EXPECT_EQ(Hex(md5), c.digest) << c.seed;
    }
}

TEST(YHashStream, HexTexts) {
    EXPECT_EQ(U16(YMD5TextHex("")), u"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(U16(YMD5TextHex("abc")), u"900150983CD24FB0D6963F7D28E17F72");
    // The 8-bit form of the text is hashed: the accent folds to its base letter.
    const char16 accented[] = {'a', 'b', 0xE7, 0};
    EXPECT_EQ(U16(YMD5TextHex(YString::FromWide(accented))), u"900150983CD24FB0D6963F7D28E17F72");

    // The whole content of a memory stream, whatever its position.
    YMemoryStream memory;
    memory.Write("abc", 3);
    YMD5Stream md5;
    // The write left the position at 3, the end, so reading on from there would hash nothing.
    // Finish is still the caller's to call.
    YMD5OfStream(md5, memory);
    md5.Finish();
    EXPECT_EQ(Hex(md5), "900150983CD24FB0D6963F7D28E17F72");

    // The digest bytes go out with one Write, in digest order.
    YSHA1Stream sha1;
    sha1.Write("abc", 3);
    sha1.Finish();
    YMemoryStream digest;
    sha1.WriteDigest(digest);
    ASSERT_EQ(digest.GetSize(), 20);
    // The digest starts with A9 and ends with 9D, so checking both ends catches reversed bytes.
    EXPECT_EQ(digest.GetBuffer().Data()[0], 0xA9);
    EXPECT_EQ(digest.GetBuffer().Data()[19], 0x9D);
}

TEST(YHashStream, BlockBufferingOfTheBase) {
    // A digest of the block contents: a plain sum of every processed byte.
    struct SumStream : YHashStream {
        std::vector<int32> fills;
        uint32 sum = 0;
        int32 blocks = 0;
        void ProcessBlock(const uint8* block) override {
            ++blocks;
            // Multiplying by 31 before each addition makes the order of the bytes count, so
            // swapped or shifted bytes change the result, which a bare total would miss. The
            // unsigned sum simply wraps.
            for (int32 i = 0; i < blockSize_; ++i) sum = sum * 31 + block[i];
        }
        void WriteDigest(YStream& target) override { target.Write(&sum, 4); }
        int32 GetDigestSize() override { return 4; }
        int32 Fill() const { return fill_; }
    };
    SumStream bare;
    try {
        // No block size has been set yet, so Write has to throw rather than buffer. The try block
        // is used because the message and code are checked too.
        bare.Write("x", 1);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Cryptographic hash stream has not been initialized.");
        EXPECT_EQ(e.Code(), 0);
    }
    bare.SetBlockSize(8);
    bare.Write("12345", 5);
    EXPECT_EQ(bare.blocks, 0);
    // The 5 bytes pending and these 19 make 24, which is three blocks of 8: one completed from the
    // buffer and two more.
    bare.Write("678abcdefghABCDEFGH", 19);  // ends exactly on a block boundary
    EXPECT_EQ(bare.blocks, 3);
    EXPECT_EQ(bare.Fill(), 0);
    bare.Write("xy", 2);
    bare.Finish();  // the partial block goes out padded with zeros
    EXPECT_EQ(bare.blocks, 4);
    EXPECT_EQ(bare.Fill(), 0);

    SumStream expected;
    expected.SetBlockSize(8);
    const char all[] = "12345678abcdefghABCDEFGHxy\0\0\0\0\0\0";
    // Calls ProcessBlock directly, past the buffering under test. The 26 characters and 6 zeros
    // make 32 bytes, the four blocks that Write and Finish should have produced.
    for (int i = 0; i < 4; ++i) expected.ProcessBlock(reinterpret_cast<const uint8*>(all) + 8 * i);
    EXPECT_EQ(bare.sum, expected.sum);

    // The block size survives Reset, which drops a pending partial block.
    bare.Write("abc", 3);
    bare.Reset();
    EXPECT_EQ(bare.Fill(), 0);
    bare.Finish();
    // The count is the test's own and Reset leaves it alone. With nothing pending Finish passes on
    // no block, so it stays at 4; had "abc" survived, it would be 5.
    EXPECT_EQ(bare.blocks, 4);
}

TEST(YHashStream, OnlyWritingIsImplemented) {
    for (const Kind& kind : kKinds) {
        auto hash = kind.make();
        char c;
        try {
            hash->Read(&c, 1);
            ADD_FAILURE();
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.Message()), u"Service \"read from stream\" is not implemented.");
            EXPECT_EQ(e.Code(), 1);
        }
        EXPECT_THROW(hash->GetPosition(), YException);
        EXPECT_THROW(hash->Seek(1, YStream::kCurrent), YException);
        // A negative count must be refused, not taken as a huge unsigned size.
        EXPECT_THROW(hash->Write("x", -1), YException);
        EXPECT_TRUE(hash->IsOpen());
    }
}

}  // namespace
