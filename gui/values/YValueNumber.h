#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/values/YLink.h"
#include "gui/values/YValue.h"

// A number of type T kept in [min, max] with a default, two increments, a
// text format (one YFormat placeholder, "{0}" to start with) and a linear
// normalised position. U is the type the number is formatted and scanned in;
// Integral selects whole-number behaviour: positions round to whole numbers
// and steps move by whole increments.
//
// Instantiated for <double, double, 0>, <float, double, 0>, <short, int, 1>,
// <int, int, 1> and <long long, long long, 1>.
template <class T, class U, int Integral>
class YValueNumber : public YValue {
public:
    typedef T Type;

    // A plain value of 0 in [0, 100].
    YValueNumber();
    // Binds to the link, stores the range, clamps the current value (a bound
    // variable included) and derives the increments from the range.
    YValueNumber(const YLink<T>& link, T min, T max);

    YString GetStorageText() const override;
    // The number read from the text; neither clamped nor marking the value set.
    void SetStorageText(const YString& text) override;
    bool SetDefault() override;
    bool SaveToXml(YXmlItem& item) override;
    void LoadFromXml(YXmlItem& item) override;

    // "id", "min", "max", "default", "value", "inc", "maxinc", "format".
    void LoadDefinition(YXmlItem& item) override;
    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    // Scans the text with the format, so "{0} Hz" reads "250 Hz".
    bool ParseText(const YString& text) override;
    void Constrain() override;
    bool Increment(int32 count, int32 power) override;
    bool IncrementSteps(int32 count) override;
    double GetNormalized() const override;
    bool SetNormalized(double t) override;
    // The whole numbers in the range.
    int32 GetStepCount() const override;

    T GetValue() const { return *target_; }
    T GetMinimum() const { return min_; }
    T GetMaximum() const { return max_; }
    T GetIncrement() const { return inc_; }
    T GetMaximalIncrement() const { return maxInc_; }
    T GetDefault() const { return default_; }
    const YString& GetFormat() const { return format_; }
    bool IsSet() const { return set_; }
    bool IsBound() const { return target_ != &storage_; }

    // Neither of these clamps; the next mutator or Constrain does.
    void SetRange(T min, T max) {
        min_ = min;
        max_ = max;
    }
    void SetIncrements(T inc, T maxInc) {
        inc_ = inc;
        maxInc_ = maxInc;
    }
    void SetDefaultValue(T value) { default_ = value; }
    void SetFormat(const YString& format) { format_ = format; }

protected:
    // Writes v through the target when it differs; true when it did.
    bool Assign(T v);
    // Stores a number read from a user's text: marks the value set,
    // constrains, and tells whether the value changed.
    bool StoreParsed(T v);
    // Marks the value set, writes v through Assign and constrains; true
    // when the write changed the value.
    bool AssignConstrained(T v);
    // The number at position t: min + (max - min) * t, whole for integers.
    T AtPosition(double t) const;
    // The text of a number in the value's format.
    YString FormatNumber(T v) const;
    // Reads one number from the text with the pattern; false when the text
    // does not hold exactly one acceptable field.
    static bool ScanNumber(const YString& pattern, const YString& text, T& out);
    // Definition keys and storage text as numbers of T.
    static T ReadNumber(const YString& text);

    T storage_;
    T* target_;
    bool set_;
    T min_;
    T max_;
    T inc_;
    T maxInc_;
    T default_;
    YString format_;
};

extern template class YValueNumber<double, double, 0>;
extern template class YValueNumber<float, double, 0>;
extern template class YValueNumber<short, int, 1>;
extern template class YValueNumber<int, int, 1>;
extern template class YValueNumber<long long, long long, 1>;
