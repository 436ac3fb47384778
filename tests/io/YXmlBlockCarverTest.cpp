#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/YXmlBlockCarver.h"
#include "io/YXmlItem.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

using YLibraryInternals::YXmlBlockCarver;

std::string Elements(int n, const std::string& element) {
    std::string doc = "<r>";
    for (int i = 0; i < n; ++i)
        doc += element;
    return doc + "</r>";
}

// An empty element's item takes over a hundred bytes: these many carve
// more than the pool may keep.
constexpr int kBeyondTheLimit = 400000;

TEST(YXmlBlockCarverTest, FreedTreesWaitForTheNextReaderUpToTheLimit) {
    const std::string big = Elements(kBeyondTheLimit, "<a/>");
    {
        YXmlItem root;
        ASSERT_TRUE(LoadBytes(root, big));
        ASSERT_EQ(root.ChildCount(), kBeyondTheLimit);
    }
    // The rest went back to the heap.
    EXPECT_EQ(YXmlBlockCarver::KeptBytes(), YXmlBlockCarver::KeptBytesLimit());

    YXmlItem small;
    ASSERT_TRUE(LoadBytes(small, Elements(4000, "<b k=\"v\"/>")));
    const size_t taken = YXmlBlockCarver::KeptBytesLimit() - YXmlBlockCarver::KeptBytes();
    EXPECT_GT(taken, size_t(0));
    small.Clear();
    EXPECT_EQ(YXmlBlockCarver::KeptBytes(), YXmlBlockCarver::KeptBytesLimit());

    // A tree read over a kept one's memory is whole.
    YXmlItem again;
    ASSERT_TRUE(LoadBytes(again, Elements(3, "<b k=\"v\">t</b>")));
    ASSERT_EQ(again.ChildCount(), 3);
    EXPECT_EQ(U8(again.Child(2)->GetAttribute("k", "")), "v");
    EXPECT_EQ(U8(again.Child(2)->Text()), "t");
}

// A block stays while anything carved from it lives, whoever holds it now.
TEST(YXmlBlockCarverTest, ItemsTakenOutOfALoadedTreeOutliveIt) {
    std::unique_ptr<YXmlItem> kept;
    YXmlItem other;
    {
        YXmlItem root;
        ASSERT_TRUE(LoadBytes(root, Elements(3000, "<a x=\"1\" y=\"2\"><b z=\"3\"/></a>")));
        kept.reset(root.DetachSubItem(1500));
        other.AppendSubItem(root.DetachSubItem(10));
        std::unique_ptr<YAttribute> attribute(new YAttribute("w", "4"));
        root.Child(0)->InsertAttributeSorted(attribute.release());
    }
    EXPECT_EQ(U8(kept->GetAttribute("y", "")), "2");
    EXPECT_EQ(U8(kept->Child(0)->GetAttribute("z", "")), "3");
    kept->RemoveAttribute("x");
    kept.reset();
    EXPECT_EQ(U8(other.Child(0)->Child(0)->Name()), "b");
}

// Trees read, cut up and freed on several threads at once, each freeing
// pieces of trees another one read.
TEST(YXmlBlockCarverTest, TreesAreReadAndFreedOnSeveralThreadsAtOnce) {
    const std::string doc = Elements(1500, "<a x=\"1\"><b/></a>");
    std::mutex lock;
    std::vector<std::unique_ptr<YXmlItem>> shared;
    std::vector<std::string> faults;
    auto work = [&] {
        for (int round = 0; round < 8; ++round) {
            YXmlItem root;
            if (!LoadBytes(root, doc) || root.ChildCount() != 1500 ||
                U8(root.Child(1499)->GetAttribute("x", "")) != "1") {
                std::lock_guard<std::mutex> hold(lock);
                faults.push_back("a tree was not read whole");
                return;
            }
            std::vector<std::unique_ptr<YXmlItem>> mine;
            for (int32 i = root.ChildCount() - 1; i >= 0; i -= 2)
                mine.emplace_back(root.DetachSubItem(i));
            std::lock_guard<std::mutex> hold(lock);
            shared.swap(mine);
            // mine, another thread's pieces, goes when the lock is released.
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(faults.empty()) << faults.front();
    for (const std::unique_ptr<YXmlItem>& item : shared)
        EXPECT_EQ(U8(item->Child(0)->Name()), "b");
}

#if defined(__SANITIZE_ADDRESS__)
// The memory of a freed item stays with the pool, poisoned, so that the
// sanitizer still catches its use.
TEST(YXmlBlockCarverDeathTest, UseOfAFreedItemOrAttributeIsCaught) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    YXmlItem root;
    // Enough items that the last ones lie in a block of the size the pool keeps.
    ASSERT_TRUE(LoadBytes(root, Elements(2000, "<a x=\"1\" y=\"2\"/>")));
    YXmlItem* first = root.Child(0);
    YXmlItem* last = root.Child(1999);
    YAttribute* x = last->Attribute(0);
    last->RemoveAttribute("x");
    EXPECT_DEATH(
        {
            volatile int32 n = x->name.Length();
            (void)n;
        },
        "use-after-poison");
    root.DeleteSubItem(0);
    EXPECT_DEATH(
        {
            volatile int32 depth = first->Depth();
            (void)depth;
        },
        "use-after-poison");
    root.Clear();
    EXPECT_DEATH(
        {
            volatile int32 depth = last->Depth();
            (void)depth;
        },
        "use-after-poison");
}
#endif

}  // namespace
