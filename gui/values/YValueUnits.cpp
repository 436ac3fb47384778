/*
 * Converts double values between the stored number, a text with a unit and a control's normalised
 * position. FormatText shows the stored number, while GetContentForNormalized shows what a
 * position would give without storing it. ParseText undoes the display scaling and passes the
 * result to StoreParsed. The logarithmic frequency and fourth-power volume classes replace the
 * position mapping in both directions, so their previews must use the same curve as SetNormalized.
 * Frequency ranges and step sizes are checked before a definition is loaded, because cached
 * logarithms and reciprocals are derived from them.
 */
#include "gui/values/YValueUnits.h"

#include <cmath>

#include "core/YException.h"
#include "core/YFormat.h"
#include "gui/values/YUnitTexts.h"
#include "io/YXmlItem.h"

namespace {

// The increments some unit values keep are single-precision constants.
constexpr double kSingle0_0004 = double(0.0004f);
constexpr double kSingle0_001 = double(0.001f);
constexpr double kSingle0_01 = double(0.01f);
// Widening keeps the float's rounding: this is about 0.1000000015, so a plain 0.1 would give
// slightly different increments.
constexpr double kSingle0_1 = double(0.1f);

void CheckFrequencyRange(double min, double max) {
    // The negated comparisons also refuse NaN, which a test for min <= 0 would let through.
    if (!(min > 0.0) || !(max > 0.0)) {
        throw YException("YValueFrequency",
                         YFormat::Create("A frequency range must lie above 0 Hz ({0} to {1}).")
                             .ArgDouble(min)
                             .ArgDouble(max)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
}

void CheckStep(double step) {
    // An infinite step would have the reciprocal 0, and Constrain would then compute 0 times
    // infinity, which is NaN. NaN itself fails the first test.
    if (!(step > 0.0) || std::isinf(step)) {
        throw YException("YValueStepDouble",
                         YFormat::Create("The step of a stepped value must be a number above 0 ({0}).")
                             .ArgDouble(step)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
}

}  // namespace

// --- Frequency -------------------------------------------------------------

YValueFrequency::YValueFrequency() : YValueFrequency(YLink<double>(1000.0), 20.0, 20000.0) {}

YValueFrequency::YValueFrequency(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {
    UpdateLogRange();
    SetIncrements(1.0, 100.0);
}

// Must run after each change of min_ or max_, or positions are mapped over the old range. For 20
// to 20000 it caches about 1.301 and 4.301.
void YValueFrequency::UpdateLogRange() {
    CheckFrequencyRange(min_, max_);
    logMin_ = std::log10(min_);
    logMax_ = std::log10(max_);
}

void YValueFrequency::LoadDefinition(YXmlItem& item) {
    // An absent bound falls back to the current one, so the check covers the range that results
    // when just one of the two is given.
    const double min = item.HasAttribute("min") ? YString::ToDouble(item.GetCachedAttribute()) : min_;
    const double max = item.HasAttribute("max") ? YString::ToDouble(item.GetCachedAttribute()) : max_;
    CheckFrequencyRange(min, max);
    YValueNumber::LoadDefinition(item);
    UpdateLogRange();
}

double YValueFrequency::AtLogPosition(double t) const {
    return std::pow(10.0, logMin_ + (logMax_ - logMin_) * t);
}

YString YValueFrequency::FormatText() const { return YFrequencyToText(*target_); }

YSharedContent* YValueFrequency::GetContentForNormalized(double t) const {
    return MakeTextContent(YFrequencyToText(AtLogPosition(t)));
}

bool YValueFrequency::ParseText(const YString& text) { return StoreParsed(YString::ToDouble(text)); }

double YValueFrequency::GetNormalized() const {
    // With equal bounds the cached logarithms are equal too, and the division below would be by
    // zero.
    if (max_ == min_) return 1.0;
    return (std::log10(*target_) - logMin_) / (logMax_ - logMin_);
}

bool YValueFrequency::SetNormalized(double t) { return AssignConstrained(AtLogPosition(t)); }

YValueFrequencyLog::YValueFrequencyLog()
    : YValueNumber(YLink<double>(2.0), 1.3010299956639813, 4.301029995663981) {}

YString YValueFrequencyLog::FormatText() const { return YFrequencyToText(std::pow(10.0, *target_)); }

YSharedContent* YValueFrequencyLog::GetContentForNormalized(double t) const {
    // AtPosition yields a logarithm here, so it needs the power of ten before it can be shown in
    // hertz.
    return MakeTextContent(YFrequencyToText(std::pow(10.0, AtPosition(t))));
}

bool YValueFrequencyLog::ParseText(const YString& text) {
    const double n = YString::ToDouble(text);
    // Zero and negative numbers have no finite real logarithm. An accepted 1000 is stored as 3.
    if (!(n > 0.0)) return false;
    return StoreParsed(std::log10(n));
}

YValueFrequencyLinear::YValueFrequencyLinear() : YValueNumber(YLink<double>(1000.0), 20.0, 20000.0) {}

YString YValueFrequencyLinear::FormatText() const { return YFrequencyToText(*target_); }

// --- Time, pitch and phase ---------------------------------------------------

YValueTimeMS::YValueTimeMS() : YValueTimeMS(YLink<double>(1.0), 0.0, 1.0) {}

YValueTimeMS::YValueTimeMS(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {
    // The increments are in seconds like the stored number, so they amount to 1 and 10
    // milliseconds.
    SetIncrements(kSingle0_001, kSingle0_01);
}

YString YValueTimeMS::FormatText() const { return YTimeToText(*target_); }

YSharedContent* YValueTimeMS::GetContentForNormalized(double t) const {
    return MakeTextContent(YTimeToText(AtPosition(t)));
}

// A typed 250 is stored as 0.25 seconds.
bool YValueTimeMS::ParseText(const YString& text) { return StoreParsed(YString::ToDouble(text) * 0.001); }

YValuePitch::YValuePitch() : YValuePitch(YLink<double>(1.0), 0.25, 4.0) {}

YValuePitch::YValuePitch(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {
    SetIncrements(kSingle0_1, 1.0);
    SetFormat("{0;+.02}");
}

YString YValueDegreesFrom01::FormatText() const { return YDegreesToText(*target_); }

YSharedContent* YValueDegreesFrom01::GetContentForNormalized(double t) const {
    return MakeTextContent(YDegreesToText(AtPosition(t)));
}

bool YValueDegreesFrom01::ParseText(const YString& text) {
    // The factor is 1/360: a typed 90 becomes a quarter turn, 0.25.
    return StoreParsed(YString::ToDouble(text) * 0.002777777777777778);
}

// --- Levels --------------------------------------------------------------------

YValueVolume::YValueVolume() : YValueVolume(YLink<double>(1.0), 0.0, 1.0) {}

YValueVolume::YValueVolume(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {
    SetIncrements(kSingle0_0004, kSingle0_1);
}

YString YValueVolume::FormatText() const { return YVolumeToText(*target_); }

YSharedContent* YValueVolume::GetContentForNormalized(double t) const {
    return MakeTextContent(YVolumeToText(AtPosition(t)));
}

bool YValueVolume::ParseText(const YString& text) {
    // Decibels divided by 20 give the exponent of ten: 0 becomes the factor 1, -20 becomes 0.1 and
    // -6 about 0.501.
    return StoreParsed(std::pow(10.0, YString::ToDouble(text) * 0.05));
}

YString YValueVolumeNonLinear::FormatText() const { return YVolumeToText(*target_); }

YSharedContent* YValueVolumeNonLinear::GetContentForNormalized(double t) const {
    // Has to be the same curve as in SetNormalized, or the preview would differ from the value
    // that gets stored.
    const double square = t * t;
    return MakeTextContent(YVolumeToText(AtPosition(square * square)));
}

bool YValueVolumeNonLinear::ParseText(const YString& text) {
    return StoreParsed(std::pow(10.0, YString::ToDouble(text) * 0.05));
}

// The fourth root undoes SetNormalized: in a range of 0 to 1 the amplitude 0.0625 lies at position
// 0.5. The stored number must not be below min_, since the root of a negative share is NaN.
double YValueVolumeNonLinear::GetNormalized() const {
    if (max_ == min_) return 1.0;
    return std::pow((*target_ - min_) / (max_ - min_), 0.25);
}

bool YValueVolumeNonLinear::SetNormalized(double t) {
    const double square = t * t;
    return AssignConstrained(square * square * (max_ - min_) + min_);
}

bool YValueVolumeNonLinear::IncrementSteps(int32 count) {
    const double old = *target_;
    double t = GetNormalized() + double(count) * (max_ - min_) * 0.001;
    // The fourth power loses the sign, so a position of -0.1 would come out as 0.0001 above the
    // minimum instead of stopping there. Positions above 1 need no such care, as they give numbers
    // above the range that are clamped afterwards.
    if (t < 0.0) t = 0.0;
    SetNormalized(t);
    Constrain();
    // Compares the final number, so a step against a bound that changes nothing reports false.
    return *target_ != old;
}

YValuePan::YValuePan() : YValuePan(YLink<double>(0.0), -1.0, 1.0) {}

YValuePan::YValuePan(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {
    SetIncrements(kSingle0_01, kSingle0_1);
}

YString YValuePan::FormatText() const { return YPanToText(*target_); }

YSharedContent* YValuePan::GetContentForNormalized(double t) const {
    return MakeTextContent(YPanToText(double(float(AtPosition(t)))));
}

// A typed -50 is stored as -0.5, halfway to the left.
bool YValuePan::ParseText(const YString& text) { return StoreParsed(YString::ToDouble(text) * 0.01); }

YValuePercents::YValuePercents() : YValueNumber(YLink<double>(0.0), 0.0, 1.0) {}

YString YValuePercents::FormatText() const { return YPercentsToText(*target_); }

YSharedContent* YValuePercents::GetContentForNormalized(double t) const {
    return MakeTextContent(YPercentsToText(AtPosition(t)));
}

bool YValuePercents::ParseText(const YString& text) { return StoreParsed(YString::ToDouble(text) * 0.01); }

// --- Steps ---------------------------------------------------------------------

YValueStepDouble::YValueStepDouble() : YValueNumber(YLink<double>(0.0), 0.0, 100.0) {}

// Keeps the reciprocal in line with the step, as Constrain uses both. The current number is not
// snapped here.
void YValueStepDouble::SetStepSize(double step) {
    CheckStep(step);
    step_ = step;
    reciprocalStep_ = 1.0 / step;
}

void YValueStepDouble::LoadDefinition(YXmlItem& item) {
    const bool hasStep = item.HasAttribute("step");
    // The step is read and checked before the base class loads its part, so a refused step leaves
    // the range untouched too.
    const double step = hasStep ? YString::ToDouble(item.GetCachedAttribute()) : step_;
    if (hasStep) CheckStep(step);
    YValueNumber::LoadDefinition(item);
    if (hasStep) SetStepSize(step);
}

void YValueStepDouble::Constrain() {
    // q counts steps. With step 0.01 the number 0.126 gives 12.6 and snaps to 13 steps, 0.13.
    // Because floor rounds down below zero as well, halves go up on both sides: with step 1, -2.5
    // becomes -2.
    const double q = *target_ * reciprocalStep_;
    const double whole = std::floor(q);
    *target_ = (q - whole >= 0.5 ? whole + 1.0 : whole) * step_;
    set_ = true;
    // Clamping comes last because snapping can leave the range: with step 0.4 and maximum 1.1, the
    // number 1.1 snaps to 1.2 and is brought back to 1.1.
    YValueNumber::Constrain();
}

YString YValueStepPercents::FormatText() const { return YPercentsToText(*target_); }

YSharedContent* YValueStepPercents::GetContentForNormalized(double t) const {
    return MakeTextContent(YPercentsToText(AtPosition(t)));
}

// The step is in stored units, so 0.01 stands for one percent of the typed scale.
bool YValueStepPercents::ParseText(const YString& text) { return StoreParsed(YString::ToDouble(text) * 0.01); }
