#pragma once
#include <cstdint>

#include "core/YString.h"

// Character filters decide which characters a text field takes. The seven
// filters are stateless process-wide objects; users keep pointers to them and
// never create or delete one:
//
//   edit.SetFilter(&YCharFilter::IntegerFilter);
//
// Each object carries the name of its class, so the class itself is written
// `class YCharFilter::IntegerFilter` where it must be named.
namespace YCharFilter {

class Interface {
 public:
  virtual bool Accepts(const char16& c) const = 0;
  // A constant that classifies the filter.
  virtual int32_t GetMask() const = 0;

 protected:
  constexpr Interface() = default;
  ~Interface() = default;
};

// Every character.
class AllFilter final : public Interface {
 public:
  constexpr AllFilter() = default;
  bool Accepts(const char16& c) const override;
  int32_t GetMask() const override { return 23; }
};

// A..Z, a..z.
class LettersFilter final : public Interface {
 public:
  constexpr LettersFilter() = default;
  bool Accepts(const char16& c) const override;
  int32_t GetMask() const override { return 1; }
};

// A..Z, a..z, 0..9.
class AlphaStrictFilter final : public Interface {
 public:
  constexpr AlphaStrictFilter() = default;
  bool Accepts(const char16& c) const override;
  int32_t GetMask() const override { return 3; }
};

// A..Z, a..z, 0..9, hyphen-minus, full stop and space.
class AlphaFilter final : public Interface {
 public:
  constexpr AlphaFilter() = default;
  bool Accepts(const char16& c) const override;
  int32_t GetMask() const override { return 7; }
};

// 0..9 and hyphen-minus.
class IntegerFilter final : public Interface {
 public:
  constexpr IntegerFilter() = default;
  bool Accepts(const char16& c) const override;
  int32_t GetMask() const override { return 2; }
};

// 0..9, hyphen-minus and full stop.
class FloatFilter final : public Interface {
 public:
  constexpr FloatFilter() = default;
  bool Accepts(const char16& c) const override;
  int32_t GetMask() const override { return 6; }
};

// 0..9, A..F, a..f.
class IntegerHexaFilter final : public Interface {
 public:
  constexpr IntegerHexaFilter() = default;
  bool Accepts(const char16& c) const override;
  int32_t GetMask() const override { return 10; }
};

// The process-wide instances. They are constant-initialised, so they answer
// from the moment the program is loaded, before any constructor runs.
extern const class AllFilter AllFilter;
extern const class LettersFilter LettersFilter;
extern const class AlphaStrictFilter AlphaStrictFilter;
extern const class AlphaFilter AlphaFilter;
extern const class IntegerFilter IntegerFilter;
extern const class FloatFilter FloatFilter;
extern const class IntegerHexaFilter IntegerHexaFilter;

}  // namespace YCharFilter
