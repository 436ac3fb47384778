#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// What a maker's signature binds besides the bytes, judged alike wherever a
// signed thing (the index of updates, a download's statement) is written or
// read: the times (the product by the name its definition gives it is the
// setup's own, YInstallProductOf).
// Nothing dated later than the clock is taken: a time that has not come
// would hold every later one back (an index signed years ahead makes every
// genuine one look older, a release dated years ahead hides every update).
namespace YSignedBinding {

// How far a signing time may lie after this computer's clock: two clocks
// are never set alike to the second, and an index signed a moment ago on
// the maker's computer must be taken at once. Microseconds (5 minutes).
constexpr int64 kClockAllowance = int64(5) * 60 * 1000000;

// A time as something signed names it: its text as written, and its
// microseconds as YDateTime::ToMicroseconds counts them.
struct Time {
    YString text;
    int64 at = 0;
};

// Each answers the words of the fault, naming both times, or nothing where
// the times hold; what names the signed thing ("the index of updates").
//
// Signed more than kClockAllowance after now (YDateTime::NowMicroseconds),
// or valid until no later than it was signed.
YString SigningFault(const YString& what, const Time& signing, const Time& expires, int64 now);
// An item (an entry's release, "the update "Fix"") dated after what was
// signed: nothing signed names a time that had not come when it was signed.
YString DatedAfterSigningFault(const YString& item, const Time& dated, const YString& what, const Time& signing);
// An item of something signed without a signing time dated more than
// kClockAllowance after now.
YString DatedAfterClockFault(const YString& item, const Time& dated, int64 now);
// An item taken before (a release a product had) dated more than
// kClockAllowance after now: "{item} is dated {time} UTC, more than 5
// minutes after this computer's clock ({now} UTC)", for the caller to end
// with what follows; empty otherwise. What was taken keeps counting: the
// clock, or the item's maker, is what is wrong.
YString TakenAfterClockFault(const YString& item, const Time& dated, int64 now);
// The time at (microseconds) lies no more than kClockAllowance after now:
// only such a time is taken now.
bool HasCome(int64 at, int64 now);

}  // namespace YSignedBinding
