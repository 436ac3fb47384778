#pragma once

#include "app/YPlugin.h"
#include "core/YString.h"

// Text functions of plug-in parameters, stored in a parameter's
// textCallback. Given a text, each reads the number at its start, stores
// the value it means in the parameter and returns an empty text; given an
// empty text, each returns the display text of the parameter's value. None
// clamps: the parameter's owner does.

// Hertz; a number at or below 0 is not stored.
YString YFrequencyParameterText(YPluginParameter& parameter, const YString& text);
// The decimal logarithm of the hertz; a number at or below 0 is not stored.
YString YLogFrequencyParameterText(YPluginParameter& parameter, const YString& text);
// Degrees typed, a fraction of a turn stored.
YString YDegreesParameterText(YPluginParameter& parameter, const YString& text);
// Milliseconds typed, seconds stored.
YString YTimeParameterText(YPluginParameter& parameter, const YString& text);
// As YTimeParameterText, but "Disabled" (or "Peak") for a value of at most
// 1e-5; the second value is tested instead when the parameter has the flag
// kUseSecondValue.
YString YTimeOrDisabledParameterText(YPluginParameter& parameter, const YString& text);
YString YTimeOrPeakParameterText(YPluginParameter& parameter, const YString& text);
// Percent typed, a fraction stored; shown rounded to whole percent.
YString YRoundPercentsParameterText(YPluginParameter& parameter, const YString& text);
// Metres typed, seconds of sound at 330 metres per second stored.
YString YDistanceParameterText(YPluginParameter& parameter, const YString& text);
// Milliseconds typed, squared seconds stored.
YString YSquaredTimeParameterText(YPluginParameter& parameter, const YString& text);
// A list parameter whose index i stands for the note length 1 / 2^i:
// "1 / 16" stores 4 and 4 shows "1 / 16".
YString YNoteLengthParameterText(YPluginParameter& parameter, const YString& text);

// Decibels typed, the amplitude stored. The gain ramps of the plug-in
// channels tell the volume scales apart by these two functions.
YString YVolumeParameterText(YPluginParameter& parameter, const YString& text);
// Decibels typed, the square root of the amplitude stored.
YString YSqrtVolumeParameterText(YPluginParameter& parameter, const YString& text);
// Percent typed, a pan position stored (negative is left).
YString YPanParameterText(YPluginParameter& parameter, const YString& text);
// Percent typed, a fraction stored.
YString YPercentsParameterText(YPluginParameter& parameter, const YString& text);
