/*
 * Checks the functions that turn plain numbers into display texts with units: frequencies, times,
 * angles, note names, volumes, pan positions and percentages. Tests compare inputs with exact
 * strings, since the number of decimals, the rounding and the words for zero are all part of the
 * result. The callback variants take an extra leading pointer, which is null here, and give the
 * same texts as the plain functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/values/YUnitTexts.h"
#include "YValueTestUtil.h"

namespace {

struct TextCase {
    double in;
    const char* out;
};

// The degree sign in UTF-8.
const std::string kDegree = "\xC2\xB0";

}  // namespace

TEST(YUnitTextsTest, FrequencyText) {
    // The unit and the number of decimals are chosen before rounding, so 0.99999 keeps four
    // decimals as 1.0000 and 9999.6 stays in Hz as 10000. Whole numbers round halves upwards,
    // towards plus infinity: 440.5 gives 441 but -440.5 gives -440.
    const TextCase cases[] = {
        {0.000009, "0 Hz"},    {0.00001, "0.0000 Hz"}, {0.5, "0.5000 Hz"}, {0.99999, "1.0000 Hz"},
        {5.0, "5.00 Hz"},      {50.0, "50.0 Hz"},      {99.99, "100.0 Hz"}, {440.5, "441 Hz"},
        {-440.0, "-440 Hz"},   {-440.5, "-440 Hz"},    {9999.6, "10000 Hz"}, {15500.0, "15.5 kHz"},
        {-20000.0, "-20.0 kHz"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, Str(YFrequencyToText(c.in))) << c.in;
}

TEST(YUnitTextsTest, SeparatedFrequencyText) {
    const TextCase cases[] = {
        {0.0, "0_Hz"}, {0.5, "0.5000_Hz"}, {5.0, "5.00_Hz"}, {50.0, "50.0_Hz"}, {440.5, "441_Hz"}, {15500.0, "15.5_kHz"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, Str(YFrequencyToTextSeparated(c.in, "_"))) << c.in;
    // The logarithmic variants take the base-10 logarithm of the frequency, so 3.0 stands for 1000
    // Hz.
    EXPECT_EQ("1000 Hz", Str(YLogFrequencyToTextSeparated(3.0, " ")));
    EXPECT_EQ("100 Hz", Str(YLogFrequencyToText(2.0)));
    EXPECT_EQ("100 Hz", Str(YLogFrequencyTextCallback(nullptr, 2.0)));
}

TEST(YUnitTextsTest, TimeText) {
    // Input is in seconds. Smaller magnitudes get more decimals, again chosen before rounding:
    // 0.0000999 s is 0.0999 ms and keeps three, giving 0.100. A half rounds upwards, so -12.5 ms
    // becomes -12.
    const TextCase cases[] = {
        {0.0, "0 ms"},        {1e-51, "0 ms"},      {0.00005, "0.050 ms"}, {0.0000999, "0.100 ms"},
        {0.0005, "0.50 ms"},  {0.005, "5.0 ms"},    {-0.005, "-5.0 ms"},   {0.2504, "250 ms"},
        {0.2506, "251 ms"},   {1.5, "1500 ms"},     {-0.0125, "-12 ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, Str(YTimeToText(c.in))) << c.in;
    // Far beyond 64-bit integers the whole milliseconds are still written out.
    const std::string huge = Str(YTimeToText(1e300));
    // 1e300 s is 1e303 ms, which has 304 digits, followed by the three characters of the unit.
    EXPECT_EQ(304u + 3u, huge.size());
    EXPECT_EQ(" ms", huge.substr(huge.size() - 3));
    EXPECT_EQ("250 ms", Str(YTimeTextCallback(nullptr, 0.25)));
}

TEST(YUnitTextsTest, DegreesText) {
    EXPECT_EQ("90" + kDegree + " (25.0%)", Str(YDegreesToText(0.25)));
    EXPECT_EQ("180" + kDegree + " (50.0%)", Str(YDegreesToText(0.5)));
    // The input is a fraction of a full turn, and both numbers are rounded on their own: 0.999 is
    // 359.64 degrees, shown as 360, beside 99.9%.
    EXPECT_EQ("360" + kDegree + " (99.9%)", Str(YDegreesToText(0.999)));
    EXPECT_EQ("0" + kDegree + " (0%)", Str(YDegreesToText(1e-51)));
    EXPECT_EQ("-90" + kDegree + " (-25.0%)", Str(YDegreesToText(-0.25)));
}

TEST(YUnitTextsTest, NoteNames) {
    // The nearest note wins, and the octave number changes at C, so the B just below C0 is B-1.
    // Zero, negative and non-finite frequencies have no note and give an empty text.
    const TextCase cases[] = {
        {440.0, "A4"},  {523.25, "C5"}, {261.63, "C4"}, {27.5, "A0"},   {16.35, "C0"},
        {15.43, "B-1"}, {8.0, "C-1"},   {466.16, "A#4"}, {0.0, ""},     {-440.0, ""},
        {std::numeric_limits<double>::infinity(), ""}, {std::nan(""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, Str(YFrequencyToNoteName(c.in))) << c.in;
    // 523.25 Hz is C5, and 105 octaves lower is C-100, so octave numbers of several digits must
    // come out whole.
    EXPECT_EQ("C-100", Str(YFrequencyToNoteName(523.2511306011972 * std::pow(2.0, -105.0))));
}

TEST(YUnitTextsTest, SignedNumbers) {
    EXPECT_EQ("+1.50", Str(YSignedNumberToText(nullptr, 1.5)));
    EXPECT_EQ("0.00", Str(YSignedNumberToText(nullptr, 0.0)));
    EXPECT_EQ("-0.25", Str(YSignedNumberToText(nullptr, -0.25)));
    // A tiny positive number counts as zero and gets no plus sign.
    EXPECT_EQ("0.00", Str(YSignedNumberToText(nullptr, 1e-21)));
}

TEST(YUnitTextsTest, VolumeText) {
    // The text is 20 * log10 of the magnitude, with one decimal from 10 dB up and two below.
    // 0.31622 is about -10.0002 dB and prints -10.0, while 0.31623 is about -9.9999 dB and prints
    // -10.00.
    const TextCase cases[] = {
        {1.0, "0.00 dB"},      {0.5, "-6.02 dB"},       {0.1, "-20.0 dB"},     {2.0, "6.02 dB"},
        {0.0, "silence"},      {1e-51, "silence"},      {1e-49, "-980.0 dB"},  {0.31622, "-10.0 dB"},
        {0.31623, "-10.00 dB"}, {-0.5, "-6.02 dB"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, Str(YVolumeToText(c.in))) << c.in;
    EXPECT_EQ("-6.02", Str(YVolumeToNumberText(0.5)));
    EXPECT_EQ("-20.0", Str(YVolumeToNumberText(0.1)));
    EXPECT_EQ("silence", Str(YVolumeToNumberText(0.0)));
    EXPECT_EQ("-6.02 dB", Str(YVolumeTextCallback(nullptr, 0.5)));
    // This callback squares its input first: sqrt(0.5) becomes 0.5, hence -6.02 dB.
    EXPECT_EQ("-6.02 dB", Str(YSquaredVolumeTextCallback(nullptr, std::sqrt(0.5))));
}

TEST(YUnitTextsTest, DecibelText) {
    // The input is already in decibels, and a gain carries a plus sign, unlike in YVolumeToText.
    EXPECT_EQ("+1.50 dB", Str(YDecibelsToText(nullptr, 1.5)));
    EXPECT_EQ("-3.00 dB", Str(YDecibelsToText(nullptr, -3.0)));
    EXPECT_EQ("0.00 dB", Str(YDecibelsToText(nullptr, 0.0)));
}

TEST(YUnitTextsTest, PanText) {
    // Percentages are cut off, not rounded: 0.29 * 100 is slightly below 29 in binary and gives
    // 28. A small offset such as 0.004 still names its side.
    const TextCase cases[] = {
        {0.0, "center"}, {0.5, "50% right"}, {-1.0, "100% left"}, {0.004, "0% right"},
        {0.29, "28% right"}, {-0.005, "0% left"}, {1e-51, "center"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, Str(YPanToText(c.in))) << c.in;
}

TEST(YUnitTextsTest, PercentText) {
    // Below 1% there are two decimals, from 1% on there is one.
    const TextCase cases[] = {
        {0.5, "50.0%"}, {0.005, "0.50%"}, {-0.25, "-25.0%"}, {0.0099, "0.99%"}, {0.01, "1.0%"}, {0.0, "0.00%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, Str(YPercentsToText(c.in))) << c.in;
    EXPECT_EQ("12.5%", Str(YPercentsTextCallback(nullptr, 0.125)));
}
