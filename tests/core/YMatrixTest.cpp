/*
 * Exercises YMatrix arithmetic, elimination and solving, then the polynomial fit whose
 * coefficients are held in a matrix. Small matrices are filled row by row through Make, and
 * results are compared with values worked out by hand or with a plain loop. Two kinds of failure
 * are kept apart: mismatched shapes and bad arguments throw a YException, whose text MessageOf
 * captures, while a matrix that cannot be solved or inverted is reported by a return value of 1.
 * Several tests also check what a refused or in-place call leaves in its operands.
 */
#include "core/YMatrix.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "core/YException.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// Fills the matrix in row-major order, so {1, 2, 3, 4} as 2 x 2 puts 3 at (1, 0). The list must
// hold exactly rows * columns values, because they are stored before the count is compared.
YMatrix Make(int32_t rows, int32_t columns, std::initializer_list<double> values) {
  YMatrix m;
  m.Init(rows, columns);
  int32_t i = 0;
  for (double v : values) m.data[i++] = v;
  EXPECT_EQ(i, rows * columns);
  return m;
}

// Returns the text of a YException thrown by f; other exception types pass through. The marker
// returned when nothing is thrown equals no expected message, so a missing exception fails the
// comparison.
std::u16string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const YException& e) {
    return U16(e.Message());
  }
  return u"<no exception>";
}

const char16_t* const kDimensions = u"Matrices do not have corresponding dimensions.";

TEST(YMatrix, ResizeKeepsContentsOnlyForEqualSizes) {
  YMatrix m = Make(2, 2, {1, 2, 3, 4});
  double* before = m.data;
  m.Resize(2, 2);
  // The same pointer proves that an equal size keeps the buffer. After the change to 3 x 1 only
  // the shape and a non-null buffer are checked, so callers should not count on the old values.
  EXPECT_EQ(m.data, before);
  EXPECT_EQ(m(1, 1), 4.0);
  m.Resize(3, 1);
  EXPECT_EQ(m.rows, 3);
  EXPECT_EQ(m.columns, 1);
  EXPECT_NE(m.data, nullptr);
  EXPECT_EQ(MessageOf([&] { m.Init(-1, 2); }), u"Invalid matrix size.");
  EXPECT_EQ(m.rows, 3);  // a refused size leaves the matrix as it was
}

TEST(YMatrix, TransposeAndProduct) {
  YMatrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
  YMatrix t;
  t.Transpose(a);
  ASSERT_EQ(t.rows, 3);
  ASSERT_EQ(t.columns, 2);
  EXPECT_EQ(t(2, 0), 3.0);
  EXPECT_EQ(t(0, 1), 4.0);

  YMatrix p;
  // By hand: 1*1 + 2*2 + 3*3 = 14, 1*4 + 2*5 + 3*6 = 32 and 4*4 + 5*5 + 6*6 = 77.
  p.Multiply(a, t);  // [[14, 32], [32, 77]]
  ASSERT_EQ(p.rows, 2);
  ASSERT_EQ(p.columns, 2);
  EXPECT_EQ(p(0, 0), 14.0);
  EXPECT_EQ(p(0, 1), 32.0);
  EXPECT_EQ(p(1, 0), 32.0);
  EXPECT_EQ(p(1, 1), 77.0);

  // The target may be one of the factors.
  a.Multiply(a, t);
  // The target shrinks from 2 x 3 to 2 x 2 while its old values are still needed as a factor, so
  // the product must not overwrite them early.
  EXPECT_EQ(a.rows, 2);
  EXPECT_EQ(a(1, 1), 77.0);

  EXPECT_EQ(MessageOf([&] { p.Multiply(Make(2, 3, {0, 0, 0, 0, 0, 0}), Make(2, 3, {0, 0, 0, 0, 0, 0})); }),
            kDimensions);
}

TEST(YMatrix, TiledProductEqualsDirectSum) {
  // 1 x 70 by 70 x 1 goes through the tiles; the sum must equal the sequential one exactly.
  YMatrix row, column;
  row.Init(1, 70);
  column.Init(70, 1);
  double expected = 0.0;
  for (int32_t k = 0; k < 70; ++k) {
    // Most of these fractions have no exact binary form, so the rounded sum depends on the order
    // of the additions. The exact comparison below holds only if Multiply adds the terms as this
    // loop does, from k = 0 upwards.
    row.data[k] = 1.0 / (k + 1);
    column.data[k] = 0.1 * (k + 3);
    expected = expected + row.data[k] * column.data[k];
  }
  YMatrix dot;
  dot.Multiply(row, column);
  ASSERT_EQ(dot.rows, 1);
  ASSERT_EQ(dot.columns, 1);
  EXPECT_EQ(dot(0, 0), expected);

  // A larger product over several tiles in every direction against a plain loop.
  YMatrix a, b, c;
  a.Init(70, 40);
  b.Init(40, 75);
  // These entries are multiples of 0.5 and those of b multiples of 0.25, so products and sums are
  // exact in any order. A difference here therefore points to wrong indexing, not to rounding.
  for (int32_t i = 0; i < 70 * 40; ++i) a.data[i] = (i % 13) - 6.5;
  for (int32_t i = 0; i < 40 * 75; ++i) b.data[i] = (i % 7) * 0.25;
  c.Multiply(a, b);
  for (int32_t r = 0; r < 70; r += 23)
    for (int32_t col = 0; col < 75; col += 17) {
      double sum = 0.0;
      for (int32_t k = 0; k < 40; ++k) sum = sum + a(r, k) * b(k, col);
      EXPECT_EQ(c(r, col), sum) << r << "," << col;
    }
}

TEST(YMatrix, SwapRowsChecksIndexes) {
  YMatrix m = Make(2, 2, {1, 2, 3, 4});
  m.SwapRows(0, 1);
  EXPECT_EQ(m(0, 0), 3.0);
  EXPECT_EQ(m(1, 1), 2.0);
  // Valid row indexes run from 0 to rows - 1, so 2 is refused for a matrix of two rows, just like
  // -1.
  EXPECT_EQ(MessageOf([&] { m.SwapRows(0, 2); }), kDimensions);
  EXPECT_EQ(MessageOf([&] { m.SwapRows(-1, 0); }), kDimensions);
}

TEST(YMatrix, EliminateFlagsAColumnWithoutPivot) {
  // Column 0 is entirely zero, so no row exchange can supply a pivot and the result is true.
  YMatrix m = Make(3, 3, {0, 1, 2, 0, 3, 4, 0, 5, 6});
  EXPECT_TRUE(m.Eliminate());
  // Without row exchanges, subtracting 2 and 4 times the first row leaves {0, 1, 1} and {0, 3, 5};
  // three times the second from the third leaves {0, 0, 2}. Every pivot is nonzero, hence false.
  YMatrix regular = Make(3, 3, {2, 1, 1, 4, 3, 3, 8, 7, 9});
  EXPECT_FALSE(regular.Eliminate());
  EXPECT_EQ(regular(1, 0), 0.0);
  EXPECT_EQ(regular(2, 0), 0.0);
  EXPECT_EQ(regular(2, 1), 0.0);
}

// One linear system, with a in row-major order. For a result of 1 the expected x stays empty, so
// the loop over solution values checks nothing.
struct SolveCase {
  const char* name;
  int32_t rows, columns;
  std::vector<double> a;
  std::vector<double> b;  // rows x 1
  int32_t result;
  std::vector<double> x;  // expected solution when result is 0
};

TEST(YMatrix, Solve) {
  // In the first system 2y = 4 and 3x + y = 5, so y = 2 and x = 1. A non-square matrix counts as
  // unsolvable and returns 1; it does not throw.
  const SolveCase cases[] = {
      {"zero first pivot swaps rows", 2, 2, {0, 2, 3, 1}, {4, 5}, 0, {1, 2}},
      {"regular 3x3", 3, 3, {2, 1, -1, -3, -1, 2, -2, 1, 2}, {8, -11, -3}, 0, {2, 3, -1}},
      {"singular in the last pivot", 2, 2, {1, 1, 1, 1}, {2, 2}, 1, {}},
      {"zero column", 2, 2, {0, 1, 0, 1}, {1, 1}, 1, {}},
      {"not square", 2, 3, {1, 0, 0, 0, 1, 0}, {1, 2}, 1, {}},
  };
  for (const SolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    YMatrix a, b, x;
    a.Init(c.rows, c.columns);
    b.Init(c.rows, 1);
    for (size_t i = 0; i < c.a.size(); ++i) a.data[i] = c.a[i];
    for (size_t i = 0; i < c.b.size(); ++i) b.data[i] = c.b[i];
    EXPECT_EQ(x.Solve(a, b), c.result);
    // X is filled in every case, with B's shape.
    EXPECT_EQ(x.rows, c.rows);
    EXPECT_EQ(x.columns, 1);
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(x.data[i], c.x[i], 1e-12);
  }
  YMatrix x;
  // The right-hand side needs as many rows as the matrix. Here 2 meets 3, which is an error of the
  // call and throws.
  EXPECT_EQ(MessageOf([&] { x.Solve(Make(2, 2, {1, 0, 0, 1}), Make(3, 1, {1, 2, 3})); }),
            kDimensions);
}

TEST(YMatrix, Inverse) {
  YMatrix a = Make(3, 3, {4, 7, 2, 3, 6, 1, 2, 5, 3});
  YMatrix inv, product;
  ASSERT_EQ(inv.Inverse(a), 0);
  product.Multiply(a, inv);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0 : 0.0, 1e-12);

  // In place.
  ASSERT_EQ(a.Inverse(a), 0);
  EXPECT_NEAR(a(0, 0), inv(0, 0), 1e-15);

  YMatrix tall = Make(3, 2, {1, 2, 3, 4, 5, 6});
  YMatrix untouched = Make(1, 1, {9});
  // The shape must be refused before the target is resized or written, which the surviving 9
  // shows.
  EXPECT_EQ(MessageOf([&] { untouched.Inverse(tall); }), kDimensions);
  EXPECT_EQ(untouched(0, 0), 9.0);

  // The second row is twice the first, so the determinant 1*4 - 2*2 is 0 and the return value is
  // 1.
  YMatrix singular = Make(2, 2, {1, 2, 2, 4});
  EXPECT_EQ(inv.Inverse(singular), 1);
}

TEST(YMatrix, EvaluatePolynomial) {
  EXPECT_EQ(Make(1, 1, {4}).EvaluatePolynomial(123.0), 4.0);
  // Coefficients run from the constant upwards, in a single column or a single row: 1 + 2*2 + 3*4
  // = 17, and at -1 the sum is 1 - 2 + 3 = 2. An empty matrix counts as the zero polynomial.
  EXPECT_EQ(Make(3, 1, {1, 2, 3}).EvaluatePolynomial(2.0), 1 + 4 + 12.0);
  EXPECT_EQ(Make(1, 3, {1, 2, 3}).EvaluatePolynomial(-1.0), 2.0);
  YMatrix empty;
  EXPECT_EQ(empty.EvaluatePolynomial(5.0), 0.0);
  EXPECT_EQ(MessageOf([] { Make(2, 2, {1, 2, 3, 4}).EvaluatePolynomial(1.0); }),
            u"The matrix does not have appropriate dimensions.");
}

TEST(YPolynomialFit, RecoversALine) {
  const double xs[] = {0, 1, 2};
  const double ys[] = {1, 3, 5};
  YPolynomialFit fit;
  fit.Init(3, xs, ys, 1);
  // Degree 1 gives two coefficients in one column, the constant first; the points lie on y = 1 +
  // 2x.
  ASSERT_EQ(fit.coefficients.rows, 2);
  ASSERT_EQ(fit.coefficients.columns, 1);
  EXPECT_NEAR(fit.coefficients(0, 0), 1.0, 1e-12);
  EXPECT_NEAR(fit.coefficients(1, 0), 2.0, 1e-12);
  EXPECT_NEAR(fit.Evaluate(3.0), 7.0, 1e-12);
}

TEST(YPolynomialFit, LeastSquares) {
  // Exact parabola y = 2 - x + 0.5 x^2 over six points.
  double xs[6], ys[6];
  for (int i = 0; i < 6; ++i) {
    xs[i] = i;
    ys[i] = 2 - i + 0.5 * i * i;
  }
  YPolynomialFit fit;
  fit.Init(6, xs, ys, 2);
  EXPECT_NEAR(fit.coefficients(0, 0), 2.0, 1e-9);
  EXPECT_NEAR(fit.coefficients(1, 0), -1.0, 1e-9);
  EXPECT_NEAR(fit.coefficients(2, 0), 0.5, 1e-9);

  // Points off any line: the least-squares line is 0.1 + 0.6 x.
  const double lx[] = {0, 1, 2, 3};
  const double ly[] = {0, 1, 1, 2};
  // With n = 4, the sums of x, y, x*x and x*y are 6, 4, 14 and 9. The slope is (4*9 - 6*4) / (4*14
  // - 6*6) = 0.6 and the constant (4 - 0.6*6) / 4 = 0.1. Reusing fit also shows that a second Init
  // replaces the earlier parabola.
  fit.Init(4, lx, ly, 1);
  EXPECT_NEAR(fit.coefficients(0, 0), 0.1, 1e-12);
  EXPECT_NEAR(fit.coefficients(1, 0), 0.6, 1e-12);
}

TEST(YPolynomialFit, InitNormalizedRewritesAbscissas) {
  double xs[] = {10, 20, 30};
  const double ys[] = {1, 3, 5};
  YPolynomialFit fit;
  // Maps the abscissas to 0..1 in the caller's array: the offset is the smallest, 10, the scale is
  // 1 / (30 - 10) = 0.05, and 20 becomes (20 - 10) * 0.05 = 0.5.
  fit.InitNormalized(3, xs, ys, 1);
  EXPECT_EQ(fit.offset, 10.0);
  EXPECT_EQ(fit.scale, 0.05);
  EXPECT_EQ(xs[0], 0.0);
  EXPECT_EQ(xs[1], 0.5);
  EXPECT_EQ(xs[2], 1.0);
  // Evaluate takes the original abscissa and applies offset and scale itself: 25 becomes 0.75, and
  // the fitted 1 + 4 * 0.75 gives 4.
  EXPECT_NEAR(fit.Evaluate(25.0), 4.0, 1e-12);
}

TEST(YPolynomialFit, PointsThatCannotDetermineThePolynomialFail) {
  const char16_t* const kFail =
      u"The sample points do not determine a polynomial of the requested degree.";
  YPolynomialFit fit;
  // 0.1 has no exact binary form, so sums over it may leave a tiny remainder where exact
  // arithmetic gives zero. The fit must be refused all the same.
  const double sameX[] = {0.1, 0.1, 0.1};
  const double ys[] = {1, 2, 3};
  EXPECT_EQ(MessageOf([&] { fit.Init(3, sameX, ys, 1); }), kFail);
  // Two distinct abscissas are not enough for a parabola.
  const double twoX[] = {1, 2, 1, 2};
  const double ys4[] = {1, 2, 3, 4};
  EXPECT_EQ(MessageOf([&] { fit.Init(4, twoX, ys4, 2); }), kFail);
  // A constant over equal abscissas is still determined.
  fit.Init(3, sameX, ys, 0);
  // A fit of degree 0 is the mean of the ordinates, (1 + 2 + 3) / 3 = 2.
  EXPECT_NEAR(fit.coefficients(0, 0), 2.0, 1e-12);

  double equal[] = {5, 5, 5};
  // Normalizing needs a nonzero span to derive the scale, so equal abscissas fail here even for
  // degree 0, which plain Init accepts.
  EXPECT_EQ(MessageOf([&] { fit.InitNormalized(3, equal, ys, 0); }), kFail);
  EXPECT_EQ(equal[0], 5.0);  // the caller's array is left alone
  EXPECT_EQ(MessageOf([&] { fit.Init(0, sameX, ys, 1); }), u"Invalid polynomial fit arguments.");
  EXPECT_EQ(MessageOf([&] { fit.Init(3, sameX, ys, -1); }), u"Invalid polynomial fit arguments.");
}

}  // namespace
