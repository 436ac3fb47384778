/*
 * Implements a number held in a range, for floating-point and integer types, with the differences
 * chosen at compile time by if constexpr. The number is accessed through target_, which is the
 * value's own storage_ or a variable bound by the link. Most mutators write first and call
 * Constrain afterwards, while storage and XML loading write without clamping. Integer results are
 * computed in 128 bits and saturated on the way back to T. Positions, increments and texts are
 * derived from min_, max_, inc_, maxInc_ and format_ on demand.
 */
#include "gui/values/YValueNumber.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "core/YFormat.h"
#include "core/YScan.h"
#include "io/YXmlItem.h"

namespace {

// Wide enough for the difference of two 64-bit bounds, which can reach 2^64 - 1 and would overflow
// int64.
typedef __int128 Wide;

// Integers leave every computation through these, so an out-of-range
// result ends at the type's bound instead of wrapping.
template <class T>
T SaturateWide(Wide v) {
    if (v > Wide(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (v < Wide(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return T(v);
}

// Truncates toward zero; not-a-number gives 0.
Wide TruncateToWide(double v) {
    // Converting a double that does not fit the integer type is undefined, so large values are cut
    // first. The limit is far enough out that adding any 64-bit minimum still leaves a result that
    // SaturateWide takes to the type's bound.
    constexpr double kLimit = 18446744073709551616.0 * 4.0;  // 2^66
    if (!(v == v)) return 0;
    if (v >= kLimit) return Wide(1) << 66;
    if (v <= -kLimit) return -(Wide(1) << 66);
    return Wide(std::trunc(v));
}

// A number outside the 32-bit range, or not a number, becomes the lowest
// 32-bit integer.
int32 ToInt32OrLowest(double v) {
    // Written as a negated range test because not-a-number fails both comparisons and so takes
    // this branch as well.
    if (!(v >= -2147483648.0 && v < 2147483648.0)) return std::numeric_limits<int32>::min();
    return int32(v);
}

// 32-bit arithmetic that wraps as the processor's does.
int32 Wrap32(Wide v) { return int32(uint32(uint64(v))); }

}  // namespace

// Integers get the increments 1 and 10 from this range: a thousandth of 100 truncates to 0 and is
// raised to 1.
template <class T, class U, int Integral>
YValueNumber<T, U, Integral>::YValueNumber() : YValueNumber(YLink<T>(T(0)), T(0), T(100)) {}

template <class T, class U, int Integral>
YValueNumber<T, U, Integral>::YValueNumber(const YLink<T>& link, T min, T max)
    : storage_(), target_(&storage_), set_(false), min_(min), max_(max), inc_(), maxInc_(), default_(),
      format_("{0}") {
    set_ = link.BindTo(storage_, target_);
    // The upper bound is applied before the lower one, so with a reversed range the minimum wins:
    // 7 with min 10 and max 5 becomes 5, then 10. Constrain keeps the same order.
    if (*target_ > max_) {
        *target_ = max_;
        set_ = true;
    }
    if (min_ > *target_) {
        *target_ = min_;
        set_ = true;
    }
    // A bound variable gives its clamped value; a plain link its value as given.
    default_ = link.IsBound() ? *target_ : link.value;

    // One increment is a thousandth of the range and the maximal one ten times that. For integers,
    // 0 to 20000 gives 20 and 200, while 0 to 500 gives 0.5, truncated to 0 and raised to 1.
    const double step = (double(max_) - double(min_)) * 0.001;
    if constexpr (std::is_floating_point<T>::value) {
        inc_ = T(step);
        // An empty or reversed range gives no positive step and falls back to 1 and 10. A
        // not-a-number step is kept, and the maximal increment becomes not-a-number with it.
        if (inc_ > 0 || inc_ != inc_) {
            maxInc_ = T(10) * inc_;
        } else {
            inc_ = T(1);
            maxInc_ = T(10);
        }
    } else {
        inc_ = SaturateWide<T>(TruncateToWide(step));
        if (inc_ < 1) inc_ = 1;
        maxInc_ = SaturateWide<T>(Wide(inc_) * 10);
    }
}

// Not-a-number differs even from itself, so writing it, or writing over it, always counts as a
// change.
template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::Assign(T v) {
    if (*target_ != v) {
        *target_ = v;
        return true;
    }
    return false;
}

template <class T, class U, int Integral>
T YValueNumber<T, U, Integral>::AtPosition(double t) const {
    if constexpr (std::is_same<T, double>::value) {
        return min_ + (max_ - min_) * t;
    } else if constexpr (std::is_same<T, float>::value) {
        const float span = max_ - min_;
        return min_ + float(double(span) * t);
    } else {
        const Wide span = Wide(max_) - Wide(min_);
        // Adding 0.5 before truncating rounds the offset from the minimum, not the final number,
        // so negative minimums round the same way: -10 to 10 at 0.33 gives 6.6 + 0.5, cut to 7,
        // hence -3.
        return SaturateWide<T>(Wide(min_) + TruncateToWide(double(span) * t + 0.5));
    }
}

template <class T, class U, int Integral>
YString YValueNumber<T, U, Integral>::FormatNumber(T v) const {
    YFormat format = YFormat::Create(format_);
    if constexpr (std::is_floating_point<T>::value) {
        format.ArgDouble(double(v));
    } else {
        format.ArgInt64(int64(v));
    }
    return format.GetResult();
}

// On failure out is left untouched. Callers pass an uninitialised variable, so they must test the
// result before using it.
template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::ScanNumber(const YString& pattern, const YString& text, T& out) {
    YScan scan = YScan::Create(pattern, text);
    const int32 found = scan.GetCount();
    if (found != 1) return false;
    if constexpr (std::is_floating_point<T>::value) {
        // A field that is not a number reads as 0.
        double v = 0.0;
        scan.NextDouble(v);
        out = T(v);
    } else {
        int64 v = 0;
        scan.NextInt64(v);
        // The 16- and 32-bit numbers refuse a field without digits; the
        // 64-bit one reads it as 0.
        if (sizeof(T) < 8 && scan.GetCount() != 1) return false;
        // A number too large for T ends at its bound: 70000 read into a 16-bit value gives 32767.
        out = SaturateWide<T>(v);
    }
    return true;
}

// Reports no failure, unlike ScanNumber, and takes a bare number without the value's format.
template <class T, class U, int Integral>
T YValueNumber<T, U, Integral>::ReadNumber(const YString& text) {
    if constexpr (std::is_floating_point<T>::value) {
        return T(YString::ToDouble(text));
    } else {
        return SaturateWide<T>(YString::ToInt64(text, 10));
    }
}

template <class T, class U, int Integral>
YString YValueNumber<T, U, Integral>::GetStorageText() const {
    if constexpr (std::is_floating_point<T>::value) {
        return YString::FromDouble(double(*target_), 6);
    } else {
        return YString::FromInt64(int64(*target_), 10, 0, u'0');
    }
}

template <class T, class U, int Integral>
void YValueNumber<T, U, Integral>::SetStorageText(const YString& text) {
    *target_ = ReadNumber(text);
}

template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::AssignConstrained(T v) {
    set_ = true;
    const bool changed = Assign(v);
    Constrain();
    // The result comes from the write, before clamping. At 100 in 0 to 100, a request for 150
    // returns true although the value ends at 100 again; StoreParsed returns false in that case.
    return changed;
}

template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::SetDefault() {
    return AssignConstrained(default_);
}

template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::SaveToXml(YXmlItem& item) {
    YString text;
    if constexpr (std::is_same<T, double>::value) {
        // The double passes 12 here where GetStorageText passes 6, so the saved attribute and the
        // storage text may differ.
        text = YString::FromDouble(*target_, 12);
    } else if constexpr (std::is_same<T, float>::value) {
        text = YString::FromDouble(double(*target_), 6);
    } else {
        text = YString::FromInt64(int64(*target_), 10, 0, u'0');
    }
    item.SetAttribute(GetName(), text);
    return true;
}

template <class T, class U, int Integral>
void YValueNumber<T, U, Integral>::LoadFromXml(YXmlItem& item) {
    // GetCachedAttribute below relies on this lookup, so no other attribute may be queried in
    // between. A missing attribute resets the value to its default.
    if (!item.HasAttribute(GetName())) {
        SetDefault();
        return;
    }
    // Scanned with the plain "{0}" and not format_, because SaveToXml writes the number without
    // the format. Text that does not scan leaves the value as it was.
    T v;
    // A stored number is kept as stored: the next mutator or Constrain
    // brings it into the range.
    if (ScanNumber("{0}", item.GetCachedAttribute(), v)) {
        *target_ = v;
        set_ = true;
    }
}

// Keys are read in a fixed order because later ones depend on earlier ones. Nothing is clamped
// here, and a new range does not derive new increments: a value built with 0 to 100 keeps its
// increments unless "inc" or "maxinc" is given.
template <class T, class U, int Integral>
void YValueNumber<T, U, Integral>::LoadDefinition(YXmlItem& item) {
    YValue::LoadDefinition(item);
    if (item.HasAttribute("min")) min_ = ReadNumber(item.GetCachedAttribute());
    if (item.HasAttribute("max")) max_ = ReadNumber(item.GetCachedAttribute());
    bool hasDefault = false;
    if (item.HasAttribute("default")) {
        default_ = ReadNumber(item.GetCachedAttribute());
        *target_ = default_;
        set_ = true;
        hasDefault = true;
    }
    if (item.HasAttribute("value")) {
        *target_ = ReadNumber(item.GetCachedAttribute());
        // "value" alone also sets the default. With default 5 and value 8, the value starts at 8
        // and returns to 5.
        if (!hasDefault) default_ = *target_;
    }
    if (item.HasAttribute("inc")) inc_ = ReadNumber(item.GetCachedAttribute());
    if (item.HasAttribute("maxinc")) {
        maxInc_ = ReadNumber(item.GetCachedAttribute());
    } else if (inc_ > maxInc_) {
        // Increment caps its step at maxInc_, so an "inc" of 25 under a maximum of 10 would move
        // by just 10.
        maxInc_ = inc_;
    }
    if (item.HasAttribute("format")) format_ = item.GetCachedAttribute();
}

template <class T, class U, int Integral>
YString YValueNumber<T, U, Integral>::FormatText() const {
    return FormatNumber(*target_);
}

template <class T, class U, int Integral>
YSharedContent* YValueNumber<T, U, Integral>::GetContentForNormalized(double t) const {
    return MakeTextContent(FormatNumber(AtPosition(t)));
}

template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::StoreParsed(T v) {
    const T old = *target_;
    *target_ = v;
    set_ = true;
    Constrain();
    // Compares with the clamped result, so a parsed number that is clamped back to the old value
    // reports no change.
    return old != *target_;
}

template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::ParseText(const YString& text) {
    T v;
    // Text that does not fit the format leaves both the value and the set mark alone.
    if (!ScanNumber(format_, text, v)) return false;
    return StoreParsed(v);
}

template <class T, class U, int Integral>
void YValueNumber<T, U, Integral>::Constrain() {
    // Not a number compares false both ways and stays as it is.
    T v = *target_;
    if (max_ < v) {
        v = max_;
        *target_ = v;
        set_ = true;
    }
    if (min_ > v) {
        *target_ = min_;
        set_ = true;
    }
}

// Floating-point values move by count increments, integers by a single increment in the direction
// of count. With an increment of 5 and count 3, 10 becomes 25 as a double but 15 as an int.
template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::IncrementSteps(int32 count) {
    const T old = *target_;
    T v;
    if constexpr (std::is_floating_point<T>::value) {
        v = old + T(count) * inc_;
    } else {
        const int32 sign = count > 0 ? 1 : (count < 0 ? -1 : 0);
        v = SaturateWide<T>(Wide(old) + Wide(sign) * Wide(inc_));
    }
    set_ = true;
    Assign(v);
    Constrain();
    return old != *target_;
}

// The step is the increment doubled power times, capped at the maximal increment and then
// multiplied by count. With increments 1 and 10, power 3 steps by 8 and power 4 by 10 instead of
// 16; count -2 at power 4 moves down by 20.
template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::Increment(int32 count, int32 power) {
    const T old = *target_;
    T v;
    if constexpr (std::is_floating_point<T>::value) {
        // A negative power gives a fraction of the increment here, -1 being half of it.
        T step = inc_ * T(std::ldexp(1.0, power));
        if (step > maxInc_) step = maxInc_;
        v = old + step * T(count);
    } else {
        // trunc(2^power): 0 for a negative power. Beyond 2^63 the step is
        // bounded by the maximal increment or saturates anyway.
        const Wide factor = power < 0 ? 0 : (Wide(1) << (power > 63 ? 63 : power));
        // With the shift held to 63, this product stays within 2^126 and fits 128 bits.
        Wide step = Wide(inc_) * factor;
        if (step > Wide(maxInc_)) step = maxInc_;
        const Wide bound = Wide(1) << 64;
        // Matters just for a negative increment, which the cap above does not limit. It keeps the
        // product with a 32-bit count inside 128 bits.
        if (step < -bound) step = -bound;
        v = SaturateWide<T>(Wide(old) + step * Wide(count));
    }
    set_ = true;
    Assign(v);
    Constrain();
    return old != *target_;
}

template <class T, class U, int Integral>
double YValueNumber<T, U, Integral>::GetNormalized() const {
    double r;
    if constexpr (std::is_same<T, double>::value) {
        if (max_ == min_) return 0.0;
        r = (*target_ - min_) / (max_ - min_);
    } else if constexpr (std::is_same<T, float>::value) {
        if (max_ == min_) return 0.0;
        const float offset = *target_ - min_;
        const float span = max_ - min_;
        r = double(offset) / double(span);
    } else {
        const Wide span = Wide(max_) - Wide(min_);
        if (span == 0) return 0.0;
        r = double(Wide(*target_) - Wide(min_)) / double(span);
    }
    // The negated test also turns not-a-number into 0. A value outside the range is reported at
    // the nearer end.
    if (!(r > 0.0)) return 0.0;
    return r > 1.0 ? 1.0 : r;
}

template <class T, class U, int Integral>
bool YValueNumber<T, U, Integral>::SetNormalized(double t) {
    return AssignConstrained(AtPosition(t));
}

// Counts whole numbers with both ends included: 0 to 100 gives 101, and 0.5 to 3.7 gives 3 for 1,
// 2 and 3. The result wraps at 32 bits, so the full int range gives 0.
template <class T, class U, int Integral>
int32 YValueNumber<T, U, Integral>::GetStepCount() const {
    if constexpr (std::is_floating_point<T>::value) {
        const int32 top = ToInt32OrLowest(std::floor(double(max_)));
        const int32 bottom = ToInt32OrLowest(std::ceil(double(min_)));
        return Wrap32(Wide(top) - Wide(bottom) + 1);
    } else {
        return Wrap32(Wide(max_) - Wide(min_) + 1);
    }
}

// The member bodies are in this file and the header declares these instantiations extern, so
// another number type needs a line in both places.
template class YValueNumber<double, double, 0>;
template class YValueNumber<float, double, 0>;
template class YValueNumber<short, int, 1>;
template class YValueNumber<int, int, 1>;
template class YValueNumber<long long, long long, 1>;
