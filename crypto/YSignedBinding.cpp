#include "crypto/YSignedBinding.h"

#include "core/YDateTime.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

namespace YSignedBinding {

namespace {

YString ClockText(int64 now) {
    YDateTime time;
    time.SetFromMicroseconds(now);
    return time.ToText();
}

constexpr int64 kAllowedMinutes = kClockAllowance / 60000000;

// The end of a refusal for a time after the clock: the clock may be what is
// wrong.
const char kClockRoad[] = " If this computer's clock is behind, set it right and try again.";

// What (that "was signed at", or "is dated") a time more than the allowance
// after the clock, without an end.
YString AfterClockSaid(const YString& what, const char* verb, const Time& time, int64 now) {
    return YFormat::Create(YTranslate(YString("{0} {1} {2} UTC, more than {4} minutes after this computer's clock "
                                              "({3} UTC)")))
        .Arg(what)
        .Arg(YTranslate(YString(verb)))
        .Arg(time.text)
        .Arg(ClockText(now))
        .ArgInt64(kAllowedMinutes)
        .GetResult();
}

// The words for a time more than the allowance after the clock, in
// something a run would take now.
YString AfterClock(const YString& what, const char* verb, const Time& time, int64 now) {
    YString text = AfterClockSaid(what, verb, time, now);
    text.Append(YTranslate(YString(": that time has not come yet, so it is not taken.")));
    text.Append(YTranslate(YString(kClockRoad)));
    return text;
}

}  // namespace

YString SigningFault(const YString& what, const Time& signing, const Time& expires, int64 now) {
    if (signing.at - now > kClockAllowance) return AfterClock(what, "was signed at", signing, now);
    if (expires.at <= signing.at)
        return YFormat::Create(YTranslate(YString("{0} was signed at {1} UTC and is valid until {2} UTC, no later "
                                                  "than it was signed: it was never valid, so it is not taken.")))
            .Arg(what)
            .Arg(signing.text)
            .Arg(expires.text)
            .GetResult();
    return YString();
}

YString DatedAfterSigningFault(const YString& item, const Time& dated, const YString& what, const Time& signing) {
    if (dated.at <= signing.at) return YString();
    return YFormat::Create(YTranslate(YString("{0} is dated {1} UTC, after {2} was signed ({3} UTC): nothing signed "
                                              "names a time that had not come when it was signed, so it is not "
                                              "taken.")))
        .Arg(item)
        .Arg(dated.text)
        .Arg(what)
        .Arg(signing.text)
        .GetResult();
}

YString DatedAfterClockFault(const YString& item, const Time& dated, int64 now) {
    return HasCome(dated.at, now) ? YString() : AfterClock(item, "is dated", dated, now);
}

YString TakenAfterClockFault(const YString& item, const Time& dated, int64 now) {
    return HasCome(dated.at, now) ? YString() : AfterClockSaid(item, "is dated", dated, now);
}

bool HasCome(int64 at, int64 now) { return at - now <= kClockAllowance; }

}  // namespace YSignedBinding
