#pragma once
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YString.h"

// A resizable grid of plain cells, one malloc block per row. Cells are never
// initialised, copied one by one or destroyed: a cell that a resize creates
// holds undefined bytes until the owner writes it. No index is checked; owners
// address cells by column and row, never by a stored pointer, because a resize
// may move a row.
template <class T>
class YArray2D {
 public:
  T** rows = nullptr;
  int32_t width = 0;   // cells per row
  int32_t height = 0;  // number of rows

  YArray2D() = default;
  YArray2D(const YArray2D&) = delete;
  YArray2D& operator=(const YArray2D&) = delete;

  ~YArray2D() {
    for (int32_t y = 0; y < height; ++y)
      if (rows[y]) free(rows[y]);
    if (rows) free(rows);
    rows = nullptr;
    height = 0;
    width = 0;
  }

  T& At(int32_t x, int32_t y) { return rows[y][x]; }
  const T& At(int32_t x, int32_t y) const { return rows[y][x]; }

  // Reshapes the grid, keeping the cells inside both the old and the new shape.
  // When memory runs out the grid keeps its old shape and contents.
  void Resize(int32_t newWidth, int32_t newHeight) {
    if (newWidth == width && newHeight == height) return;
    if (newWidth < 0 || newHeight < 0)
      throw YException(YString(), YString("Invalid array size."), 2);
    const int32_t keptRows = newHeight < height ? newHeight : height;

    // Everything that can fail happens before the shape changes.
    if (newHeight > height) {
      T** table = (T**)realloc(rows, sizeof(T*) * (size_t)newHeight);
      if (!table) OutOfMemory();
      rows = table;
      for (int32_t y = height; y < newHeight; ++y) rows[y] = nullptr;
    }
    if (newWidth > width) {
      for (int32_t y = 0; y < keptRows; ++y) {
        T* row = (T*)realloc(rows[y], sizeof(T) * (size_t)newWidth);
        if (!row) OutOfMemory();
        rows[y] = row;
      }
    }
    for (int32_t y = keptRows; y < newHeight; ++y) {
      rows[y] = (T*)malloc(sizeof(T) * (size_t)(newWidth > 0 ? newWidth : 1));
      if (!rows[y]) {
        for (int32_t z = keptRows; z < y; ++z) {
          free(rows[z]);
          rows[z] = nullptr;
        }
        OutOfMemory();
      }
    }

    // Shrinking: a smaller block that cannot be had leaves the larger one.
    for (int32_t y = newHeight; y < height; ++y)
      if (rows[y]) free(rows[y]);
    if (newHeight < height) {
      T** table = (T**)realloc(rows, sizeof(T*) * (size_t)(newHeight > 0 ? newHeight : 1));
      if (table) rows = table;
    }
    if (newWidth < width) {
      for (int32_t y = 0; y < keptRows; ++y) {
        T* row = (T*)realloc(rows[y], sizeof(T) * (size_t)(newWidth > 0 ? newWidth : 1));
        if (row) rows[y] = row;
      }
    }
    width = newWidth;
    height = newHeight;
  }

 private:
  [[noreturn]] static void OutOfMemory() { YThrowOutOfMemory(); }
};
