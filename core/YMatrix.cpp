/*
 * Implements dense matrix arithmetic over one malloc block and builds a least-squares polynomial
 * fit on it. Solving joins both sides into one augmented matrix, eliminates downwards, then
 * substitutes upwards; inversion is solving against the identity. The fit forms the normal
 * equations from powers of the abscissas, inverts them and multiplies out the coefficients.
 * Products, transposes and solutions are built in a local matrix and moved in at the end, so an
 * operand may be the target itself and a failure leaves the target unchanged.
 */
#include "core/YMatrix.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YString.h"

namespace {

const char* const kDimensionMismatch = "Matrices do not have corresponding dimensions.";

[[noreturn]] void Fail(const char* message, int32_t code = 0) {
  throw YException(YString(), YString(message), code);
}

// The index is widened before multiplying: row 49999 of a matrix with 50000 columns starts at
// 2499950000, beyond int32_t.
inline double& At(YMatrix& m, int32_t r, int32_t c) { return m.data[(int64_t)r * m.columns + c]; }
inline double At(const YMatrix& m, int32_t r, int32_t c) {
  return m.data[(int64_t)r * m.columns + c];
}

constexpr int32_t kDirectLimit = 64;
constexpr int32_t kTile = 32;

}  // namespace

YMatrix::YMatrix(YMatrix&& other) noexcept
    : data(other.data), columns(other.columns), rows(other.rows) {
  other.data = nullptr;
  other.columns = other.rows = 0;
}

// Free leaves data null, so after the swap the source owns no block but carries this matrix's
// former dimensions. It needs Init or Resize before its elements are used again.
YMatrix& YMatrix::operator=(YMatrix&& other) noexcept {
  if (this != &other) {
    Free();
    std::swap(data, other.data);
    std::swap(columns, other.columns);
    std::swap(rows, other.rows);
  }
  return *this;
}

YMatrix::~YMatrix() { Free(); }

void YMatrix::Free() {
  free(data);
  data = nullptr;
}

// The new block is obtained before the old one is freed, so an exception leaves the matrix as it
// was. The product of two int32_t values fits in int64_t, but its size in bytes may not fit in
// size_t; bytes is not used until that has been checked.
void YMatrix::Init(int32_t newRows, int32_t newColumns) {
  if (newRows < 0 || newColumns < 0) Fail("Invalid matrix size.", 2);
  int64_t count = (int64_t)newRows * newColumns;
  // One byte at least, so that a sized matrix always has a block.
  size_t bytes = count > 0 ? (size_t)count * sizeof(double) : 1;
  if ((uint64_t)count > (uint64_t)(SIZE_MAX / sizeof(double))) YThrowOutOfMemory();
  double* block = (double*)malloc(bytes);
  if (!block) YThrowOutOfMemory();
  Free();
  data = block;
  rows = newRows;
  columns = newColumns;
}

void YMatrix::Resize(int32_t newRows, int32_t newColumns) {
  // The test of data matters: a matrix that was moved from can have matching dimensions and still
  // own no block.
  if (data && newRows == rows && newColumns == columns) return;
  Init(newRows, newColumns);
}

void YMatrix::Transpose(const YMatrix& source) {
  YMatrix result;
  result.Init(source.columns, source.rows);
  for (int32_t r = 0; r < source.rows; ++r)
    for (int32_t c = 0; c < source.columns; ++c) At(result, c, r) = At(source, r, c);
  *this = std::move(result);
}

void YMatrix::Multiply(const YMatrix& a, const YMatrix& b) {
  if (a.columns != b.rows) Fail(kDimensionMismatch);
  const int32_t R = a.rows, K = a.columns, P = b.columns;
  // Built aside so that either factor may be this matrix.
  YMatrix result;
  result.Init(R, P);
  // Only the rows of a and the shared dimension decide; the column count of b does not. With K =
  // 70 the tiled branch takes k in the runs 0..31, 32..63 and 64..69.
  if (R <= kDirectLimit && K <= kDirectLimit) {
    for (int32_t r = 0; r < R; ++r)
      for (int32_t c = 0; c < P; ++c) {
        double sum = 0.0;
        for (int32_t k = 0; k < K; ++k) sum = sum + At(a, r, k) * At(b, k, c);
        At(result, r, c) = sum;
      }
  } else {
    // Each tile adds to what earlier tiles left in the element, and Init does not clear the block,
    // so the sums need a zero start.
    for (int64_t i = 0; i < (int64_t)R * P; ++i) result.data[i] = 0.0;
    // Tiles of k run in increasing order, so each element is summed in the
    // same order as the direct loop and the results agree exactly.
    for (int32_t r0 = 0; r0 < R; r0 += kTile) {
      const int32_t r1 = r0 + kTile < R ? r0 + kTile : R;
      for (int32_t c0 = 0; c0 < P; c0 += kTile) {
        const int32_t c1 = c0 + kTile < P ? c0 + kTile : P;
        for (int32_t k0 = 0; k0 < K; k0 += kTile) {
          const int32_t k1 = k0 + kTile < K ? k0 + kTile : K;
          for (int32_t r = r0; r < r1; ++r)
            for (int32_t c = c0; c < c1; ++c) {
              double sum = At(result, r, c);
              for (int32_t k = k0; k < k1; ++k) sum = sum + At(a, r, k) * At(b, k, c);
              At(result, r, c) = sum;
            }
        }
      }
    }
  }
  *this = std::move(result);
}

void YMatrix::SwapRows(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= rows || b >= rows) Fail(kDimensionMismatch);
  if (a == b) return;
  for (int32_t c = 0; c < columns; ++c) std::swap(At(*this, a, c), At(*this, b, c));
}

// Takes the first nonzero entry at or below the diagonal as pivot, whatever its size. For rows (0
// 1) and (2 3), column 0 finds its pivot in the second row and the two are swapped. A column
// without a pivot sets the flag and is passed over. The last row is not used as a pivot row, so
// its diagonal is left for the caller to test.
bool YMatrix::Eliminate() {
  bool flag = false;
  const int32_t R = rows, C = columns;
  // Rows past the last column have no pivot of their own: nothing to do there.
  for (int32_t k = 0; k < R - 1 && k < C; ++k) {
    if (At(*this, k, k) == 0.0) {
      int32_t found = -1;
      for (int32_t r = k + 1; r < R; ++r)
        if (At(*this, r, k) != 0.0) {
          found = r;
          break;
        }
      if (found < 0) {
        flag = true;
        continue;
      }
      SwapRows(k, found);
    }
    const double pivot = At(*this, k, k);
    for (int32_t r = k + 1; r < R; ++r) {
      const double lead = At(*this, r, k);
      if (lead == 0.0) continue;
      const double f = lead / pivot;
      // Columns left of k are already zero in both rows, so the update can start at k. The factor
      // was taken beforehand because the first step overwrites the lead.
      for (int32_t c = k; c < C; ++c) At(*this, r, c) = At(*this, r, c) - f * At(*this, k, c);
    }
  }
  return flag;
}

// Works from the last row up, so each row is scaled to a leading 1 before it clears the column
// above it. Rows (2 1 5) and (0 4 4) become (2 0 4) and (0 1 1), then (1 0 2) and (0 1 1). Rows
// with a zero diagonal are left as they are.
void YMatrix::BackSubstitute() {
  const int32_t R = rows, C = columns;
  for (int32_t b = R - 1; b >= 0; --b) {
    if (b >= C) continue;
    const double d = At(*this, b, b);
    if (d == 0.0) continue;
    const double inv = 1.0 / d;
    for (int32_t c = b; c < C; ++c) At(*this, b, c) = At(*this, b, c) * inv;
    for (int32_t i = b - 1; i >= 0; --i) {
      if (At(*this, i, b) == 0.0) continue;
      // Scaling by the reciprocal can leave the pivot a rounding error away from 1, so the
      // division is not redundant.
      const double f = At(*this, i, b) / At(*this, b, b);
      for (int32_t c = b; c < C; ++c) At(*this, i, c) = At(*this, i, c) - f * At(*this, b, c);
    }
  }
}

int32_t YMatrix::Solve(const YMatrix& a, const YMatrix& b) {
  if (b.rows != a.rows) Fail(kDimensionMismatch);
  const int32_t R = a.rows, K = a.columns, P = b.columns;
  YMatrix augmented;
  augmented.Init(R, K + P);
  for (int32_t r = 0; r < R; ++r) {
    for (int32_t c = 0; c < K; ++c) At(augmented, r, c) = At(a, r, c);
    for (int32_t c = 0; c < P; ++c) At(augmented, r, K + c) = At(b, r, c);
  }
  bool singular = augmented.Eliminate();
  // Elimination leaves the last pivot unexamined; a zero there is just as
  // singular as any other and must not be reported as a solution.
  if (R > 0 && R - 1 < K && At(augmented, R - 1, R - 1) == 0.0) singular = true;
  // A system that is not square counts as unsolved even when each pivot was usable; x still
  // receives the right-hand columns.
  const int32_t result = (singular || K != R) ? 1 : 0;
  augmented.BackSubstitute();
  YMatrix x;
  x.Init(R, P);
  for (int32_t r = 0; r < R; ++r)
    for (int32_t c = 0; c < P; ++c) At(x, r, c) = At(augmented, r, K + c);
  *this = std::move(x);
  return result;
}

int32_t YMatrix::Inverse(const YMatrix& a) {
  if (a.rows != a.columns) Fail(kDimensionMismatch);
  YMatrix identity;
  identity.Init(a.rows, a.rows);
  for (int32_t r = 0; r < a.rows; ++r)
    for (int32_t c = 0; c < a.rows; ++c) At(identity, r, c) = r == c ? 1.0 : 0.0;
  return Solve(a, identity);
}

double YMatrix::EvaluatePolynomial(double x) const {
  if (rows > 1 && columns > 1) Fail("The matrix does not have appropriate dimensions.");
  const int32_t n = rows > columns ? rows : columns;
  double term = 1.0, sum = 0.0;
  // A 0 by 1 matrix gives n = 1 with no element behind it, so the loop must not be reached.
  if (rows == 0 || columns == 0) return 0.0;
  // A single row or column is contiguous, so data can be indexed directly. Coefficients 1, 2, 3 at
  // x = 2 give 1 + 4 + 12 = 17.
  for (int32_t i = 0; i < n; ++i) {
    sum = sum + term * data[i];
    term = term * x;
  }
  return sum;
}

void YPolynomialFit::Fit(YMatrix& coefficients, int32_t count, const double* xs, const double* ys,
                         int32_t degree) {
  if (count <= 0 || degree < 0 || !xs || !ys) Fail("Invalid polynomial fit arguments.", 2);
  // A degree d polynomial is determined only by d + 1 distinct abscissas;
  // fewer leave the normal matrix singular, which rounding may hide.
  int32_t distinct = 0;
  // Counts a value at its first occurrence and stops at degree + 1. Abscissas 1, 1, 2 hold two
  // distinct values: enough for degree 1, refused for degree 2.
  for (int32_t i = 0; i < count && distinct <= degree; ++i) {
    bool seen = false;
    for (int32_t j = 0; j < i && !seen; ++j) seen = xs[j] == xs[i];
    if (!seen) ++distinct;
  }
  if (distinct <= degree)
    Fail("The sample points do not determine a polynomial of the requested degree.", 2);

  // Cannot overflow: the check above has shown that degree is less than count.
  const int32_t n = degree + 1;
  YMatrix v, y, vt, normal, inverse, t;
  v.Init(count, n);
  y.Init(count, 1);
  // Row i holds the powers of xs[i] from 0 up to degree, so x = 2 with degree 2 gives 1, 2, 4.
  // This order puts the constant term first in the result.
  for (int32_t i = 0; i < count; ++i) {
    double power = 1.0;
    for (int32_t j = 0; j < n; ++j) {
      At(v, i, j) = power;
      power = power * xs[i];
    }
    At(y, i, 0) = ys[i];
  }
  vt.Transpose(v);
  normal.Multiply(vt, v);
  if (inverse.Inverse(normal) != 0)
    Fail("The sample points do not determine a polynomial of the requested degree.", 2);
  t.Multiply(vt, y);
  coefficients.Multiply(inverse, t);
}

void YPolynomialFit::Init(int32_t count, const double* xs, const double* ys, int32_t degree) {
  offset = 0.0;
  scale = 1.0;
  Fit(coefficients, count, xs, ys, degree);
}

void YPolynomialFit::InitNormalized(int32_t count, double* xs, const double* ys, int32_t degree) {
  if (count <= 0 || degree < 0 || !xs || !ys) Fail("Invalid polynomial fit arguments.", 2);
  double lo = xs[0], hi = xs[0];
  for (int32_t i = 1; i < count; ++i) {
    if (xs[i] < lo) lo = xs[i];
    if (xs[i] > hi) hi = xs[i];
  }
  // Equal abscissas have no range to normalise over; refuse them before the
  // caller's array is rewritten.
  if (!(hi > lo))
    Fail("The sample points do not determine a polynomial of the requested degree.", 2);
  offset = lo;
  scale = 1.0 / (hi - lo);
  // Abscissas 10, 15, 20 give offset 10 and scale 0.1, and become 0, 0.5, 1. Evaluate applies the
  // same mapping, so its callers pass x in the original units.
  for (int32_t i = 0; i < count; ++i) xs[i] = (xs[i] - offset) * scale;
  Fit(coefficients, count, xs, ys, degree);
}

double YPolynomialFit::Evaluate(double x) const {
  return coefficients.EvaluatePolynomial((x - offset) * scale);
}
