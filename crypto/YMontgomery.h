#pragma once

#include "core/YTypes.h"

// Arithmetic modulo a fixed odd N in Montgomery form, on 64-bit limbs: a value
// a is held as a·R mod N with R = 2^(64m), m the limbs N needs. A product then
// reduces by m multiply-adds per limb instead of a long division. Work arrays
// are fixed-size members; the moduli are those of YMultiPrecision's limits.
//
// Inputs and outputs are 32-bit word arrays of the caller's width n
// (least significant word first); values in form are limb arrays of Limbs().
class YMontgomery {
public:
    static constexpr int32 kMaxLimbs = 101;

    // False (and nothing usable) for an even or zero N, or N wider than
    // the limits allow.
    bool Init(const uint32* N, int32 n);

    int32 Limbs() const { return m_; }
    // a (below N or not: it is reduced first) into form.
    void ToForm(uint64* out, const uint32* a, int32 n) const;
    // Out of form into n words (the words above N's width are zero).
    void FromForm(uint32* out, int32 n, const uint64* a) const;
    // 1 in form.
    void One(uint64* out) const;

    // out = a·b·R^-1 mod N; out may be a or b.
    void Multiply(uint64* out, const uint64* a, const uint64* b) const;
    // out = a²·R^-1 mod N; out may be a.
    void Square(uint64* out, const uint64* a) const;

private:
    // out = the m + 1 limbs of r (below 2N) reduced below N.
    void Finish(uint64* out, const uint64* r) const;
    // a = 2a mod N.
    void Double(uint64* a) const;

    int32 words_ = 0;  // 32-bit words of N without leading zeros
    int32 m_ = 0;
    uint64 n_[kMaxLimbs];
    uint64 inverse_ = 0;  // -N^-1 mod 2^64
    uint64 one_[kMaxLimbs];  // R mod N
    uint64 rr_[kMaxLimbs];   // R² mod N
};

// y = x^e mod N for an odd N by Montgomery multiplication; false when N is
// even, zero or too wide, so that the caller takes another path. e is n words.
bool YMontgomeryModExp(uint32* y, const uint32* x, const uint32* e, const uint32* N, int32 n);
