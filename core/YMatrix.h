#pragma once
#include <cstdint>

// Dense matrix of doubles, row after row, with the operations a least-squares
// polynomial fit needs. Elimination is exact-zero based: no pivot tolerance and
// no magnitude pivoting.
class YMatrix {
 public:
  double* data = nullptr;  // rows x columns values, element (r, c) at r * columns + c
  int32_t columns = 0;
  int32_t rows = 0;

  YMatrix() = default;
  YMatrix(const YMatrix&) = delete;
  YMatrix& operator=(const YMatrix&) = delete;
  YMatrix(YMatrix&& other) noexcept;
  YMatrix& operator=(YMatrix&& other) noexcept;
  ~YMatrix();

  double& operator()(int32_t r, int32_t c) { return data[(int64_t)r * columns + c]; }
  double operator()(int32_t r, int32_t c) const { return data[(int64_t)r * columns + c]; }

  // Sizes the matrix; the contents are left uninitialised.
  void Init(int32_t rows, int32_t columns);
  // As Init, except that equal sizes keep the matrix and its contents.
  void Resize(int32_t rows, int32_t columns);

  void Transpose(const YMatrix& source);
  void Multiply(const YMatrix& a, const YMatrix& b);
  void SwapRows(int32_t a, int32_t b);

  // Forward elimination in place; true when a column had no usable pivot.
  bool Eliminate();
  // Reduces an eliminated matrix to reduced row-echelon form in place.
  void BackSubstitute();

  // This becomes X with a * X = b. 0 when a is square and regular, 1 otherwise;
  // X is filled in either case.
  int32_t Solve(const YMatrix& a, const YMatrix& b);
  int32_t Inverse(const YMatrix& a);

  // Sum of element(i) * x^i over a single row or column.
  double EvaluatePolynomial(double x) const;

 private:
  void Free();
};

// Least-squares polynomial through sample points, optionally over abscissas
// normalised to 0..1.
class YPolynomialFit {
 public:
  YMatrix coefficients;  // degree + 1 rows, 1 column, constant term first
  double offset = 0.0;
  double scale = 1.0;

  static void Fit(YMatrix& coefficients, int32_t count, const double* xs, const double* ys,
                  int32_t degree);
  void Init(int32_t count, const double* xs, const double* ys, int32_t degree);
  // Rewrites xs in place as (x - offset) * scale before fitting.
  void InitNormalized(int32_t count, double* xs, const double* ys, int32_t degree);
  double Evaluate(double x) const;
};
