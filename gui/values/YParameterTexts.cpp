#include "gui/values/YParameterTexts.h"

#include <cmath>

#include "gui/values/YUnitTexts.h"

namespace {

// floor(x), plus 1 for a fraction of at least 0.5, in decimal; the
// rounding stays in double, so no magnitude overflows an integer.
YString RoundedText(double x) {
    const double whole = std::floor(x);
    return YString::FromDouble((x - whole >= 0.5 ? whole + 1.0 : whole) + 0.0, 0);
}

YString WithUnit(YString number, const char* unit) {
    number.AppendText(unit);
    return number;
}

// The display text of the value for an empty text; otherwise the number
// the text starts with, converted, becomes the value.
template <class Show, class Convert>
YString ShowOrStore(YPluginParameter& parameter, const YString& text, Show show, Convert convert) {
    if (text.Length() == 0)
        return show(parameter.real.value);
    parameter.real.value = convert(YString::ToDouble(text));
    return YString();
}

// The same for units that have no value at or below 0: such a number
// leaves the value as it was.
template <class Show, class Convert>
YString ShowOrStorePositive(YPluginParameter& parameter, const YString& text, Show show, Convert convert) {
    if (text.Length() == 0)
        return show(parameter.real.value);
    const double n = YString::ToDouble(text);
    if (n > 0.0)
        parameter.real.value = convert(n);
    return YString();
}

double Effective(const YPluginParameter& parameter) {
    return (parameter.flags & YPluginParameter::kUseSecondValue) != 0 ? parameter.real.second : parameter.real.value;
}

YString TimeOrWord(YPluginParameter& parameter, const YString& text, const char* word) {
    if (text.Length() != 0 || Effective(parameter) > 1e-5)
        return YTimeParameterText(parameter, text);
    return YString(word);
}

}  // namespace

YString YFrequencyParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStorePositive(parameter, text, [](double v) { return YFrequencyToTextSeparated(v, YString(" ")); },
                               [](double n) { return n; });
}

YString YLogFrequencyParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStorePositive(parameter, text, [](double v) { return YLogFrequencyToTextSeparated(v, YString(" ")); },
                               [](double n) { return std::log10(n); });
}

YString YDegreesParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStore(parameter, text, YDegreesToText, [](double n) { return n * 0.002777777777777778; });
}

YString YTimeParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStore(parameter, text, YTimeToText, [](double n) { return n * 0.001; });
}

YString YTimeOrDisabledParameterText(YPluginParameter& parameter, const YString& text) {
    return TimeOrWord(parameter, text, "Disabled");
}

YString YTimeOrPeakParameterText(YPluginParameter& parameter, const YString& text) {
    return TimeOrWord(parameter, text, "Peak");
}

YString YRoundPercentsParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStore(parameter, text, [](double v) { return WithUnit(RoundedText(100.0 * v), "%"); },
                       [](double n) { return n * 0.01; });
}

YString YDistanceParameterText(YPluginParameter& parameter, const YString& text) {
    if (text.Length() != 0) {
        parameter.real.value = YString::ToDouble(text) * 0.0030303030303030303;
        return YString();
    }
    const double d = 330.0 * parameter.real.value;
    if (d > 10.0)
        return WithUnit(RoundedText(d), " m");
    return WithUnit(YString::FromDouble(d, d > 1.0 ? 1 : 2), " m");
}

YString YSquaredTimeParameterText(YPluginParameter& parameter, const YString& text) {
    if (text.Length() != 0) {
        const double seconds = YString::ToDouble(text) * 0.001;
        parameter.real.value = seconds * seconds;
        return YString();
    }
    // Truncated, not rounded; kept in double so that no magnitude overflows.
    return WithUnit(YString::FromDouble(std::trunc(std::sqrt(parameter.real.value) * 1000.0) + 0.0, 0), " ms");
}

YString YNoteLengthParameterText(YPluginParameter& parameter, const YString& text) {
    int32& index = parameter.enumeration.value;
    if (text.Length() == 0) {
        // The denominator 2^(index mod 32), computed wide: 2^31 stays positive.
        const int64 denominator = int64(1) << (uint32(index) & 31u);
        YString result("1 / ");
        result.Append(YString::FromInt64(denominator, 10, 0, u' '));
        return result;
    }
    // The "1 / " in front is skipped unread.
    const double n = YString::ToDouble(text.Mid(4, text.Length()));
    const double exponent = std::log2(n);
    // No denominator (0, negative, unreadable) has no note length: the
    // index stays as it was.
    if (std::isfinite(exponent)) {
        const double whole = std::floor(exponent);
        index = int32(exponent - whole >= 0.5 ? whole + 1.0 : whole);
    }
    return YString();
}

YString YVolumeParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStore(parameter, text, YVolumeToText, [](double n) { return std::pow(10.0, n * 0.05); });
}

YString YSqrtVolumeParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStore(parameter, text, [](double v) { return YVolumeToText(v * v); },
                       [](double n) { return std::sqrt(std::pow(10.0, n * 0.05)); });
}

YString YPanParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStore(parameter, text, YPanToText, [](double n) { return n * 0.01; });
}

YString YPercentsParameterText(YPluginParameter& parameter, const YString& text) {
    return ShowOrStore(parameter, text, YPercentsToText, [](double n) { return n * 0.01; });
}
