#include <gtest/gtest.h>

#include "io/YXmlAttributeCache.h"
#include "io/YXmlItem.h"

namespace {

TEST(YXmlAttributeCacheTest, ResetEmptiesTheIndexAndHandsTheDocumentBack) {
    YXmlItem kept;
    YXmlAttributeCache cache;
    cache.Hold(&kept, false);
    YXmlItem* a = kept.AddSubItem("a");
    YXmlItem* b = kept.AddSubItem("b");
    cache.Add("Main", a);
    cache.Add("other", b);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Find("MAIN"), a);
    EXPECT_EQ(cache.Find("missing"), nullptr);
    cache.Reset();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Find("main"), nullptr);
    EXPECT_EQ(cache.Document(), nullptr);
    EXPECT_EQ(kept.ChildCount(), 2);

    // An owned document goes with the reset (the sanitizer sees a leak
    // otherwise), and a second reset does nothing.
    YXmlItem* owned = new YXmlItem;
    owned->AddSubItem("x");
    cache.Hold(owned, true);
    cache.Add("x", owned->Child(0));
    cache.Reset();
    cache.Reset();
    EXPECT_EQ(cache.Count(), 0);
}

}  // namespace
