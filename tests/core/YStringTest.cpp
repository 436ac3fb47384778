#include "core/YString.h"

#include <gtest/gtest.h>

#include "core/YException.h"
#include "tests/core/YStringTestUtil.h"

TEST(YString, BorrowsLiteralWithoutCopy) {
    static const char kText[] = "abc";
    YString s(kText);
    EXPECT_TRUE(s.IsBorrowed());
    EXPECT_EQ(s.BorrowedText(), kText);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(U16(s), u"abc");
}
