#include "core/YDateTime.h"
#include "crypto/YBigInteger.h"

namespace {

// The clock-seeded sequence: whole-second local time in microseconds,
// spread by one multiplication, then a 64-bit linear congruential step.
class ClockSequence {
public:
    ClockSequence() {
        YDateTime now;
        now.SetNow();
        const uint64 t = uint64(now.ToMicroseconds());
        state_ = 0xABCDEF12ull * t * (t + 1);
    }
    uint32 Next() {
        state_ = state_ * 214013ull + 2531011ull;
        return uint32(state_);
    }

private:
    uint64 state_;
};

}  // namespace

void YFillRandomFromTime(YBigInteger& a) {
    ClockSequence sequence;
    for (int32 i = a.Count() - 1; i >= 0; --i) a.Words()[i] = sequence.Next();
}
