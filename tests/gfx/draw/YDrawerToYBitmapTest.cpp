#include "gfx/draw/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include "tests/gfx/draw/YDrawTestMaps.h"

using namespace ydrawtest;

TEST(YDrawerToYBitmap, Smoke) {
    YBitmap b;
    CoverageCanvas(b, 4, 3);
    YDrawerToYBitmap d(&b);
    d.FillRectangle(1, 1, 2, 1, kOpaque, YColorOp::Copy);
    EXPECT_EQ(CoverageRows(b), (std::vector<std::string>{"....", ".##.", "...."}));
}
