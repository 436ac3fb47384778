#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YFileStream.h"
#include "io/YReadAheadStream.h"
#include "io/YXmlItem.h"
#include "tests/io/YTestStreams.h"
#include "tests/io/YXmlTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

constexpr int32 kAheadBlock = YReadAheadStream::kBlock;

std::vector<uint8> AheadPattern(int32 size) {
    std::vector<uint8> bytes(size_t(size), 0);
    for (int32 i = 0; i < size; ++i) bytes[size_t(i)] = uint8((i * 7 + i / 251) & 0xFF);
    return bytes;
}

}  // namespace

// Whatever the sizes asked, the bytes come in order and whole, the inner
// stream is asked a block at a time (a request of a block or more passes
// straight through), and the end is a short read and then 0 without asking
// the inner stream again.
TEST(YReadAheadStreamTest, DeliversEveryByteInOrderAndAsksTheInnerStreamABlockAtATime) {
    struct Case {
        int32 size;
        std::vector<int32> requests;  // repeated until the end
    } cases[] = {
        {0, {1024}},
        {1, {1024}},
        {kAheadBlock, {1024}},
        {kAheadBlock + 1, {1024}},
        {3 * kAheadBlock + 17, {1, 1023, 5000}},
        {3 * kAheadBlock + 17, {kAheadBlock}},
        {3 * kAheadBlock + 17, {100, 2 * kAheadBlock + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.requests.size());
        const std::vector<uint8> bytes = AheadPattern(c.size);
        auto* inner = new YTestMemoryStream(bytes);
        YReadAheadStream stream{std::unique_ptr<YStream>(inner)};
        std::vector<uint8> got;
        for (size_t k = 0;; ++k) {
            const int32 asked = c.requests[k % c.requests.size()];
            std::vector<uint8> part(size_t(asked), 0);
            const int32 n = stream.Read(part.data(), asked);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, asked);
            got.insert(got.end(), part.begin(), part.begin() + n);
            EXPECT_EQ(int64(got.size()), stream.GetPosition());
            if (n < asked) break;
        }
        EXPECT_EQ(bytes, got);
        const size_t asks = inner->reads.size();
        char one;
        EXPECT_EQ(0, stream.Read(&one, 1));
        EXPECT_EQ(asks, inner->reads.size());
        for (int32 asked : inner->reads) EXPECT_GE(asked, kAheadBlock);
        EXPECT_LE(asks, size_t(c.size / kAheadBlock + 2));
    }
}

TEST(YReadAheadStreamTest, AFailureOfTheInnerStreamPassesThrough) {
    auto* inner = new YTestMemoryStream(AheadPattern(3 * kAheadBlock));
    inner->failReadAfter = 1;
    YReadAheadStream stream{std::unique_ptr<YStream>(inner)};
    std::vector<uint8> part(1024, 0);
    for (int32 i = 0; i < kAheadBlock / 1024; ++i) ASSERT_EQ(1024, stream.Read(part.data(), 1024));
    EXPECT_THROW(stream.Read(part.data(), 1024), YException);
}

// A document loaded from a file longer than many blocks, with a text that
// crosses block boundaries, is the one saved.
TEST(YReadAheadStreamTest, AFileDocumentAcrossManyBlocksLoadsAsSaved) {
    const std::string path = ytest::TempDir() + "/long.xml";
    YXmlItem saved;
    saved.SetName(YString("root"));
    std::string text;
    for (int32 i = 0; i < 3 * kAheadBlock; ++i) text.push_back(char('a' + i % 26));
    for (int32 i = 0; i < 2000; ++i) {
        YXmlItem* item = saved.AddSubItem(YString("item"));
        item->SetAttribute(YString("n"), YString::Printf("%d", int(i)));
        if (i == 1000) item->SetAttribute(YString("long"), YString(text.c_str()));
    }
    saved.SaveFile(YString(path.c_str()), false, YString("utf-8"));
    YXmlItem loaded;
    loaded.LoadFile(YString(path.c_str()));
    ASSERT_EQ(2000, loaded.ChildCount());
    EXPECT_EQ("1999", U8(loaded.Child(1999)->GetAttribute("n", "")));
    EXPECT_EQ(text, U8(loaded.Child(1000)->GetAttribute("long", "")));
}
