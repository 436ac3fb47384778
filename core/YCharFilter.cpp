#include "core/YCharFilter.h"

namespace YCharFilter {

namespace {
// The whole 16-bit character is compared: a character of another script
// whose low byte equals an accepted ASCII code is refused.
bool IsLetter(char16 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char16 c) { return c >= '0' && c <= '9'; }
}  // namespace

bool AllFilter::Accepts(const char16&) const { return true; }

bool LettersFilter::Accepts(const char16& c) const { return IsLetter(c); }

bool AlphaStrictFilter::Accepts(const char16& c) const { return IsLetter(c) || IsDigit(c); }

bool AlphaFilter::Accepts(const char16& c) const {
  return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == ' ';
}

bool IntegerFilter::Accepts(const char16& c) const { return IsDigit(c) || c == '-'; }

bool FloatFilter::Accepts(const char16& c) const { return IsDigit(c) || c == '-' || c == '.'; }

bool IntegerHexaFilter::Accepts(const char16& c) const {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

const class AllFilter AllFilter{};
const class LettersFilter LettersFilter{};
const class AlphaStrictFilter AlphaStrictFilter{};
const class AlphaFilter AlphaFilter{};
const class IntegerFilter IntegerFilter{};
const class FloatFilter FloatFilter{};
const class IntegerHexaFilter IntegerHexaFilter{};

}  // namespace YCharFilter
