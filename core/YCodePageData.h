#pragma once
#include <cstdint>

namespace YEncoding {

constexpr int kCodePageCount = 28;
constexpr int kCodePageNameSlots = 7;

// The fixed part of a single-byte code page: its primary name, up to five
// aliases and null pointers after the last, then the characters of the bytes
// 0x80..0xFF (0x00..0x7F are themselves in every page). Undefined bytes hold
// U+FFFD.
struct CodePageData {
  const char* names[kCodePageNameSlots];
  uint16_t table[128];
};

// In codec order; written by tools/gen_codepages.py.
extern const CodePageData kCodePages[kCodePageCount];

}  // namespace YEncoding
