/*
 * Turns numbers into display texts with units, choosing the decimals by the size of the value. The
 * functions compare the unrounded magnitude with fixed limits, then format through YFormat or, for
 * whole numbers, through RoundHalfUpText. The separated frequency form repeats the limits of the
 * plain one, so the two have to change together. The callback forms ignore their context, and most
 * just forward to the plain functions.
 */
#include "gui/values/YUnitTexts.h"

#include <cmath>

#include "core/YCoreStatics.h"
#include "core/YFormat.h"

namespace {

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

constexpr char16 kDegreeSign = 0x00B0;

// floor(x), plus 1 when the fraction is at least 0.5 (halves toward plus
// infinity), as a whole number in decimal; no integer conversion, so any
// magnitude is safe.
YString RoundHalfUpText(double x) {
    const double whole = std::floor(x);
    // 2.5 becomes 3, while -2.5 has the floor -3 and the fraction 0.5 and becomes -2.
    const double rounded = x - whole >= 0.5 ? whole + 1.0 : whole;
    // Adding 0.0 turns a negative zero into a plain one, so no minus sign appears before 0.
    return YString::FromDouble(rounded + 0.0, 0);
}

YString FormatDouble(const char* pattern, double v) {
    return YFormat::Create(pattern).ArgDouble(v).GetResult();
}

YString FormatDoubleSeparated(const char* pattern, double v, const YString& separator) {
    return YFormat::Create(pattern).ArgDouble(v).Arg(separator).GetResult();
}

YString VolumeText(double a, bool withUnit) {
    const double magnitude = std::fabs(a);
    // Also keeps zero away from the logarithm, which would give minus infinity.
    if (magnitude < 1e-50) return YString("silence");
    const double d = 20.0 * std::log10(magnitude);
    // The limit applies before rounding, so -9.998 still takes two decimals and reads -10.00.
    if (std::fabs(d) < 10.0) return FormatDouble(withUnit ? "{0;.2} dB" : "{0;.2}", d);
    return FormatDouble(withUnit ? "{0;.1} dB" : "{0;.1}", d);
}

}  // namespace

// Because the limits test the unrounded value, 9.999 reads "10.00 Hz" and 9999.7 reads "10000 Hz",
// while 10000 itself reads "10.0 kHz".
YString YFrequencyToText(double f) {
    const double a = std::fabs(f);
    if (a < 1e-5) return YString("0 Hz");
    if (a < 1.0) return FormatDouble("{0;.4} Hz", f);
    if (a < 10.0) return FormatDouble("{0;.2} Hz", f);
    if (a < 100.0) return FormatDouble("{0;.1} Hz", f);
    if (a < 10000.0) return YFormat::Create("{0} Hz").Arg(RoundHalfUpText(f)).GetResult();
    return FormatDouble("{0;.1} kHz", f * 0.001);
}

YString YFrequencyToTextSeparated(double f, const YString& separator) {
    const double a = std::fabs(f);
    if (a < 1e-5) return YFormat::Create("0{0}Hz").Arg(separator).GetResult();
    if (a < 1.0) return FormatDoubleSeparated("{0;.4}{1}Hz", f, separator);
    if (a < 10.0) return FormatDoubleSeparated("{0;.2}{1}Hz", f, separator);
    if (a < 100.0) return FormatDoubleSeparated("{0;.1}{1}Hz", f, separator);
    if (a < 10000.0) return YFormat::Create("{0}{1}Hz").Arg(RoundHalfUpText(f)).Arg(separator).GetResult();
    return FormatDoubleSeparated("{0;.1}{1}kHz", f * 0.001, separator);
}

YString YLogFrequencyToText(const double& p) { return YFrequencyToText(std::pow(10.0, p)); }

YString YLogFrequencyToTextSeparated(const double& p, const YString& separator) {
    return YFrequencyToTextSeparated(std::pow(10.0, p), separator);
}

// The limits are in seconds but the number shown is in milliseconds. They ignore the sign, which
// stays in the text. 0.00999 s is still below 0.01 and reads "10.0 ms"; 0.01 s reads "10 ms".
YString YTimeToText(double s) {
    const double a = std::fabs(s);
    const double x = s * 1000.0;
    YString text;
    if (a < 1e-50) {
        text = "0";
    } else if (a < 0.0001) {
        text = YString::FromDouble(x, 3);
    } else if (a < 0.001) {
        text = YString::FromDouble(x, 2);
    } else if (a < 0.01) {
        text = YString::FromDouble(x, 1);
    } else {
        text = RoundHalfUpText(x);
    }
    text.AppendText(" ms");
    return text;
}

YString YDegreesToText(double v) {
    if (std::fabs(v) < 1e-50) return YFormat::Create("0{0} (0%)").ArgChar(kDegreeSign).GetResult();
    // Degrees are rounded to whole numbers but the percentage keeps one decimal, so 0.001 of a
    // turn shows 0 degrees with 0.1%.
    return YFormat::Create("{0}{1} ({2.1}%)")
        .Arg(RoundHalfUpText(360.0 * v))
        .ArgChar(kDegreeSign)
        .ArgDouble(v * 100.0)
        .GetResult();
}

YString YFrequencyToNoteName(const double& f) {
    // The factor is 1 / ln 2, which turns the natural logarithm into octaves; twelve semitones per
    // octave are then counted from note 60.
    const double c = 60.0 + 12.0 * (std::log(f / YNote60Frequency) * 1.4426950408889634);
    const double whole = std::floor(c);
    const double k = c - whole >= 0.5 ? whole + 1.0 : whole;
    // A shift of 100 octaves keeps n from going negative, so that the integer division below
    // rounds down for notes under 0 as well. Note 60 becomes 1260, octave 105 - 100 = 5, remainder
    // 0: "C5". Note -1 becomes 1199, octave 99 - 100 = -1, remainder 11: "B-1".
    const double n = k + 1200.0;
    // No note for 0, negative, infinite or not-a-number frequencies.
    if (!(n >= 0.0 && n < 2147483647.0)) return YString();
    const int32 note = int32(n);
    const int32 octave = note / 12 - 100;
    YString text(kNoteNames[note - 12 * (note / 12)]);
    text.Append(YString::FromInt64(octave, 10, 0, u'0'));
    return text;
}

YString YVolumeToText(double a) { return VolumeText(a, true); }

YString YVolumeToNumberText(double a) { return VolumeText(a, false); }

// The word carries the side, so the negative branch flips the sign before truncating. 0.999 reads
// "99% right", and -0.005 reads "0% left", since "center" is kept for magnitudes below 1e-50.
YString YPanToText(double p) {
    if (std::fabs(p) < 1e-50) return YString("center");
    if (p >= 0.0) return YFormat::Create("{0}% right").Arg(YString::FromDouble(std::trunc(p * 100.0), 0)).GetResult();
    return YFormat::Create("{0}% left").Arg(YString::FromDouble(std::trunc(-p * 100.0), 0)).GetResult();
}

YString YPercentsToText(double f) {
    // The choice precedes rounding: 0.00996 reads "1.00%" and 0.01 reads "1.0%".
    if (std::fabs(f) >= 0.01) return FormatDouble("{0.1}%", f * 100.0);
    return FormatDouble("{0.2}%", f * 100.0);
}

YString YLogFrequencyTextCallback(void*, double p) { return YFrequencyToText(std::pow(10.0, p)); }

YString YTimeTextCallback(void*, double s) { return YTimeToText(s); }

YString YSignedNumberToText(void*, double x) {
    YString text;
    // Decided on the unrounded value, so 0.001 reads "+0.00". A minus sign comes with the number
    // itself.
    if (x - 1e-20 > 0.0) text = "+";
    text.Append(YString::FromDouble(x, 2));
    return text;
}

YString YDecibelsToText(void*, double d) { return FormatDouble("{+0.2} dB", d); }

YString YVolumeTextCallback(void*, double a) { return YVolumeToText(a); }

// The parameter holds the square root of the amplitude: 0.5 means 0.25 and reads "-12.0 dB".
YString YSquaredVolumeTextCallback(void*, double r) { return YVolumeToText(r * r); }

YString YPercentsTextCallback(void*, double f) { return YPercentsToText(f); }
