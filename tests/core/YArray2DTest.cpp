/*
 * Checks how a resizable two-dimensional array treats its cells when Resize changes the shape,
 * leaves it as it was, or is given a negative size. Fill stamps each cell with its own column and
 * row, so a cell that lands in the wrong place shows up as a mismatch.
 */
#include "core/YArray2D.h"

#include <gtest/gtest.h>

namespace {

struct Cell {
  int32_t width;
  int32_t height;
  void* control;
};

void Fill(YArray2D<Cell>& a) {
  for (int32_t y = 0; y < a.height; ++y)
    for (int32_t x = 0; x < a.width; ++x) a.At(x, y) = Cell{x, y, nullptr};
}

TEST(YArray2D, StartsEmptyAndResizingToTheSameShapeDoesNothing) {
  YArray2D<Cell> a;
  EXPECT_EQ(a.rows, nullptr);
  EXPECT_EQ(a.width, 0);
  EXPECT_EQ(a.height, 0);
  a.Resize(2, 2);
  Fill(a);
  Cell** table = a.rows;
  Cell* row0 = a.rows[0];
  a.Resize(2, 2);
  EXPECT_EQ(a.rows, table);
  EXPECT_EQ(a.rows[0], row0);
}

TEST(YArray2D, GrowingAndShrinkingKeepCellsInBothShapes) {
  YArray2D<Cell> a;
  a.Resize(2, 2);
  Fill(a);
  a.Resize(3, 3);
  ASSERT_EQ(a.width, 3);
  ASSERT_EQ(a.height, 3);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) {
      EXPECT_EQ(a.At(x, y).width, x);
      EXPECT_EQ(a.At(x, y).height, y);
    }
  Fill(a);  // the owner writes the new cells before use
  a.Resize(1, 2);
  ASSERT_EQ(a.width, 1);
  ASSERT_EQ(a.height, 2);
  // Cells must survive by coordinates, not by position in one run: if the first cells were simply
  // kept in order, (0, 1) would hold the old (1, 0), with width 1 and height 0.
  EXPECT_EQ(a.At(0, 0).height, 0);
  EXPECT_EQ(a.At(0, 1).height, 1);
  EXPECT_EQ(a.At(0, 1).width, 0);

  // Empty, then grown again from nothing.
  a.Resize(0, 0);
  EXPECT_EQ(a.width, 0);
  EXPECT_EQ(a.height, 0);
  a.Resize(4, 1);
  Fill(a);
  EXPECT_EQ(a.At(3, 0).width, 3);
}

TEST(YArray2D, RefusesNegativeSizes) {
  YArray2D<int32_t> a;
  a.Resize(2, 1);
  a.At(1, 0) = 7;
  EXPECT_THROW(a.Resize(-1, 1), YException);
  EXPECT_THROW(a.Resize(1, -1), YException);
  EXPECT_EQ(a.width, 2);
  EXPECT_EQ(a.At(1, 0), 7);
}

}  // namespace
