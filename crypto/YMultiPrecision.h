#pragma once

#include "core/YTypes.h"

// Unsigned multi-precision arithmetic over arrays of 32-bit words, least
// significant word first. The caller passes the width n (leading zero words
// are allowed). Outputs may alias inputs unless a routine says otherwise.
//
// The routines that keep work arrays on the stack take operands of at most
// kMaxWords words and dividends of at most kMaxDividendWords; wider operands
// are refused with a YException (code 2) before anything is written.
namespace YMultiPrecision {

constexpr int32 kMaxWords = 201;
constexpr int32 kMaxDividendWords = 402;

// w = u + v modulo 2^(32n); returns the carry.
uint32 Add(uint32* w, const uint32* u, const uint32* v, int32 n);
// w = u - v modulo 2^(32n); returns the borrow.
uint32 Subtract(uint32* w, const uint32* u, const uint32* v, int32 n);
// w (2n words, distinct from u and v) = u * v.
void Multiply(uint32* w, const uint32* u, const uint32* v, int32 n);
// q = u div v and r = u mod v, both un words and distinct from u and v.
// Returns 0, or -1 with q = r = 0 when v is zero.
int32 Divide(uint32* q, uint32* r, const uint32* u, int32 un, const uint32* v, int32 vn);
// r (vn words) = u mod v; -1 (r = 0) when v is zero.
int32 Modulo(uint32* r, const uint32* u, int32 un, const uint32* v, int32 vn);
// a = x * y mod N; -1 (a = 0) when N is zero.
int32 ModMultiply(uint32* a, const uint32* x, const uint32* y, const uint32* N, int32 n);
// y = x^e mod N (y may be x but not e or N); x^0 is 1 mod N. An odd N
// reduces by Montgomery multiplication, an even one by long division.
// Returns -1 for n = 0 or a zero N.
int32 ModExp(uint32* y, const uint32* x, const uint32* e, const uint32* N, int32 n);
// g = greatest common divisor; gcd(0, x) = x.
void Gcd(uint32* g, const uint32* x, const uint32* y, int32 n);
// inv = u^-1 mod v. Values that are not coprime have no inverse: YException (code 2).
void ModInverse(uint32* inv, const uint32* u, const uint32* v, int32 n);

// w = u + d; returns the carry.
uint32 AddWord(uint32* w, const uint32* u, uint32 d, int32 n);
// w = u - d modulo 2^(32n); returns the borrow.
uint32 SubtractWord(uint32* w, const uint32* u, uint32 d, int32 n);
// w = u * d modulo 2^(32n); returns the high word that does not fit.
uint32 MultiplyWord(uint32* w, const uint32* u, uint32 d, int32 n);
// q = u div d; returns u mod d. A zero d is refused (YException, code 2).
uint32 DivideWord(uint32* q, const uint32* u, uint32 d, int32 n);
uint32 ModuloWord(const uint32* u, uint32 d, int32 n);
// The same for a divisor from 1 to 65535; others are refused.
uint32 DivideHalfWord(uint32* q, const uint32* u, uint32 d, int32 n);
uint32 ModuloHalfWord(const uint32* u, uint32 d, int32 n);

// For 0 < s < 32: w = u * 2^s modulo 2^(32n); returns the bits shifted out in
// the low bits of a word. s = 0 copies; s of 32 or more writes nothing, returns 0.
uint32 ShiftLeft(uint32* w, const uint32* u, int32 s, int32 n);
// For 0 < s < 32: w = u div 2^s; returns the bits shifted out in the high bits.
uint32 ShiftRight(uint32* w, const uint32* u, int32 s, int32 n);

int32 Compare(const uint32* u, const uint32* v, int32 n);
// Compares u with the single word d; 0 for n = 0.
int32 CompareWord(const uint32* u, uint32 d, int32 n);
// 1 or 0; 1 for n = 0.
int32 Equal(const uint32* u, const uint32* v, int32 n);
// 1 when all words are 0; also 1 for n = 0.
int32 IsZero(const uint32* u, int32 n);
// n less the leading zero words.
int32 SignificantWords(const uint32* u, int32 n);
void SetZero(uint32* u, int32 n);
void Copy(uint32* w, const uint32* u, int32 n);
void SetWord(uint32* u, uint32 d, int32 n);
// The 64-bit product of two words: p[0] low word, p[1] high word.
void MultiplyWords(uint32 p[2], uint32 x, uint32 y);

// A witness word from lower to lower + upper, drawn from the C library's
// generator, which is seeded from the clock on the first use in the process.
uint32 RandomWord(uint32 lower, uint32 upper);
// 1 for a probable prime after trial division by the odd primes 3..107 and
// `rounds` Rabin-Miller rounds, else 0. 2 and those small primes answer 1;
// 0 and 1 answer 0.
int32 IsProbablePrime(const uint32* w, int32 n, int32 rounds);

}  // namespace YMultiPrecision
