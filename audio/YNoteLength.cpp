/*
 * Turns a length and a type parameter into noteFactor, a multiple of the entry that is 1.0. Both
 * indexes are clamped, so an out-of-range parameter still picks a valid entry.
 */
#include "audio/YNoteLength.h"

#include "app/YPlugin.h"
#include "core/YCoreStatics.h"

namespace {

const double kLengthFactors[YNoteLength::kLengthCount] = {
    1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0,
};

int32 Clamp(int32 v, int32 lo, int32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The generator's next 16 result bits.
uint32 Draw() {
    YRandomSeed = YRandomSeed * 214013u + 2531011u;
    return YRandomSeed >> 16;
}

}  // namespace

int32 YNoteLength::LengthIndex() const { return Clamp(lengthParameter->enumeration.value, 0, kLengthCount - 1); }

int32 YNoteLength::TypeIndex() const { return Clamp(typeParameter->enumeration.value, 0, kTypeCount - 1); }

// Must run after either parameter changes, or noteFactor keeps its old value. Length index 5 with
// type 1 gives 0.25 * 1.5 = 0.375.
void YNoteLength::Update() {
    double factor = kLengthFactors[LengthIndex()];
    const int32 type = TypeIndex();
    if (type == 1)
        factor *= 1.5;
    else if (type == 2)
        factor *= 1.3333333333333333;
    noteFactor = factor;
}

void YNoteLength::Randomize() {
    // Each draw advances the seed that the noise source also uses, so the order of draws affects
    // both.
    lengthParameter->enumeration.value = int32(Draw() % kLengthCount);
    typeParameter->enumeration.value = int32(Draw() % kTypeCount);
    enabled = uint8(double(Draw() & 0x7FFF) * (1.0 / 32767.0));
    Update();
}
