#pragma once

#include "core/YString.h"


// Texts of frequencies, times, phases, notes and levels, shared by the unit
// values, the graph and envelope editors and the generator panels. The
// callback forms take a caller's context first, which they do not read.

// "0 Hz", "0.5000 Hz", "5.00 Hz", "50.0 Hz", "441 Hz", "15.5 kHz": the
// decimals follow the magnitude before rounding.
YString YFrequencyToText(double f);
// The same with the separator in place of the blank before the unit.
YString YFrequencyToTextSeparated(double f, const YString& separator);
// The frequency 10^p.
YString YLogFrequencyToText(const double& p);
YString YLogFrequencyToTextSeparated(const double& p, const YString& separator);
// Seconds shown in milliseconds: "0.050 ms", "0.50 ms", "5.0 ms", "250 ms".
YString YTimeToText(double s);
// A fraction of a turn in degrees with its percentage: "90° (25.0%)".
YString YDegreesToText(double v);
// The note nearest to a frequency in the 440 Hz tuning ("A4", "C#5",
// "B-1"); the empty text for no frequency (0, negative or infinite).
YString YFrequencyToNoteName(const double& f);

// "silence" below 1e-50, else the decibels with two decimals under 10 dB in
// magnitude and one from there on ("-6.02 dB", "-20.0 dB"). A negative
// amplitude is shown by its magnitude.
YString YVolumeToText(double a);
// The same number without its unit.
YString YVolumeToNumberText(double a);
// "center", "50% right", "100% left"; the percentage truncates.
YString YPanToText(double p);
// "50.0%", "0.50%": two decimals below 1 %.
YString YPercentsToText(double f);

YString YLogFrequencyTextCallback(void* context, double p);
YString YTimeTextCallback(void* context, double s);
// Two decimals, with a plus sign above 1e-20: "+1.50", "0.00", "-0.25".
YString YSignedNumberToText(void* context, double x);

// Signed decibels with two decimals: "+1.50 dB".
YString YDecibelsToText(void* context, double d);
YString YVolumeTextCallback(void* context, double a);
// The volume of the amplitude r * r.
YString YSquaredVolumeTextCallback(void* context, double r);
YString YPercentsTextCallback(void* context, double f);
