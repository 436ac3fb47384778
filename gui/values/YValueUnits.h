#pragma once

#include "gui/values/YValueNumber.h"

// Numbers with units. Each keeps the stored number of the double value (its
// range, increments and XML form) and changes only how it is shown, how a
// typed text is read, and for some how the normalised position is mapped.
// Typed texts are read by their leading number alone; a unit after the
// number is not read.

// A frequency in hertz with equal travel per octave. The range must be
// above 0.
class YValueFrequency : public YValueNumber<double, double, 0> {
public:
    // 1000 Hz in [20, 20000], increments 1 and 100.
    YValueFrequency();
    YValueFrequency(const YLink<double>& link, double min, double max);

    // Caches log10 of the range; code that changes the range calls it.
    void UpdateLogRange();

    // Refuses a range that is not above 0 before changing anything.
    void LoadDefinition(YXmlItem& item) override;
    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
    // 1.0 when max equals min.
    double GetNormalized() const override;
    bool SetNormalized(double t) override;

    double GetLogMinimum() const { return logMin_; }
    double GetLogMaximum() const { return logMax_; }

private:
    double AtLogPosition(double t) const;

    double logMin_ = 0.0;
    double logMax_ = 0.0;
};

// A frequency kept as its decimal logarithm: the number, the range and the
// increments are log10 units; shown in hertz.
class YValueFrequencyLog : public YValueNumber<double, double, 0> {
public:
    // log10(100 Hz) in [log10(20), log10(20000)].
    YValueFrequencyLog();
    YValueFrequencyLog(const YLink<double>& link, double min, double max)
        : YValueNumber(link, min, max) {}

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    // A number of 0 or less is refused.
    bool ParseText(const YString& text) override;
};

// A frequency in hertz with a linear position.
class YValueFrequencyLinear : public YValueNumber<double, double, 0> {
public:
    // 1000 Hz in [20, 20000].
    YValueFrequencyLinear();
    YValueFrequencyLinear(const YLink<double>& link, double min, double max)
        : YValueNumber(link, min, max) {}

    YString FormatText() const override;
};

// A time in seconds shown in milliseconds; typed texts are milliseconds.
class YValueTimeMS : public YValueNumber<double, double, 0> {
public:
    // One second in [0, 1].
    YValueTimeMS();
    YValueTimeMS(const YLink<double>& link, double min, double max);

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
};

// A pitch factor (1 is the original pitch) shown signed with two decimals.
class YValuePitch : public YValueNumber<double, double, 0> {
public:
    // 1 in [0.25, 4].
    YValuePitch();
    YValuePitch(const YLink<double>& link, double min, double max);
};

// A phase kept as a fraction of a turn and shown in degrees; typed texts
// are degrees.
class YValueDegreesFrom01 : public YValueNumber<double, double, 0> {
public:
    YValueDegreesFrom01(const YLink<double>& link, double min, double max)
        : YValueNumber(link, min, max) {}

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
};

// An amplitude factor (1 is unity gain) shown in decibels; typed texts are
// decibels.
class YValueVolume : public YValueNumber<double, double, 0> {
public:
    // 1 in [0, 1].
    YValueVolume();
    YValueVolume(const YLink<double>& link, double min, double max);

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
};

// An amplitude whose position follows a fourth-power curve, so a control
// spends most of its travel near the top of the range.
class YValueVolumeNonLinear : public YValueNumber<double, double, 0> {
public:
    YValueVolumeNonLinear(const YLink<double>& link, double min, double max)
        : YValueNumber(link, min, max) {}

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
    // A step is a thousandth of the range in positions.
    bool IncrementSteps(int32 count) override;
    // 1.0 when max equals min.
    double GetNormalized() const override;
    bool SetNormalized(double t) override;
};

// A panorama position from -1 (left) to +1 (right); typed texts are percent.
class YValuePan : public YValueNumber<double, double, 0> {
public:
    // 0 in [-1, 1].
    YValuePan();
    YValuePan(const YLink<double>& link, double min, double max);

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
};

// A fraction shown as a percentage; typed texts are percent.
class YValuePercents : public YValueNumber<double, double, 0> {
public:
    // 0 in [0, 1].
    YValuePercents();
    YValuePercents(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {}

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
};

// A number held on a grid of a fixed step (0.01 to start with).
class YValueStepDouble : public YValueNumber<double, double, 0> {
public:
    // 0 in [0, 100].
    YValueStepDouble();
    YValueStepDouble(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {}

    // Adds "step"; a step that is not above 0 is refused before anything
    // changes.
    void LoadDefinition(YXmlItem& item) override;
    // Snaps to the step (halves up), then clamps; a bound that is off the
    // grid stays reachable.
    void Constrain() override;

    double GetStepSize() const { return step_; }
    // Refuses a step that is not above 0.
    void SetStepSize(double step);

private:
    double step_ = 0.01;
    double reciprocalStep_ = 100.0;
};

// A stepped fraction shown as a percentage; typed texts are percent.
class YValueStepPercents : public YValueStepDouble {
public:
    YValueStepPercents(const YLink<double>& link, double min, double max) : YValueStepDouble(link, min, max) {}

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool ParseText(const YString& text) override;
};
