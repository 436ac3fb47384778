/*
 * Implements a value that is one member of an enumeration by working on its index, 0 to Count() -
 * 1. Once the constructor has bound the value, changes go through Assign, which writes through
 * target_ and reports a difference; the mutators mark the value as set themselves. Those that can
 * leave the range call Constrain afterwards, except ParseText, which leaves that to SetText.
 * Members supplies the count and parser of each enumeration, and YEnumName the words.
 */
#include "gui/values/YValueEnum.h"

#include "io/YXmlItem.h"

namespace {

// Member count and parser of each enumeration.
template <class E>
struct Members;

// The count N sets the clamping, the steps and the spacing of positions, so a literal count must
// follow its enumeration when members are added. An enumeration without an entry here does not
// compile, because the primary template has no definition.
#define Y_ENUM_MEMBERS(E, N, PARSE)                                            \
    template <>                                                                \
    struct Members<E> {                                                        \
        static constexpr int32 kCount = N;                                     \
        static int32 Parse(const YString& text) { return int32(PARSE(text)); } \
    };

Y_ENUM_MEMBERS(YStdIcon::Enum, 53, YStdIcon::Parse)
Y_ENUM_MEMBERS(YStdBitmap::Enum, 5, YStdBitmap::Parse)
Y_ENUM_MEMBERS(YStdCursor::Enum, 14, YStdCursor::Parse)
Y_ENUM_MEMBERS(YStdFont::Enum, 8, YStdFont::Parse)
Y_ENUM_MEMBERS(YStdColor::Enum, 8, YStdColor::Parse)
Y_ENUM_MEMBERS(YHorizontalObjectLayout::Enum, 3, YHorizontalObjectLayout::Parse)
Y_ENUM_MEMBERS(YVerticalObjectLayout::Enum, 3, YVerticalObjectLayout::Parse)
Y_ENUM_MEMBERS(YLocale::Language, YLocale::kLanguageCount, YLocale::ParseLanguage)
Y_ENUM_MEMBERS(YLocale::Country, YLocale::kCountryCount, YLocale::ParseCountry)
Y_ENUM_MEMBERS(YThreadPriority::Enum, 7, YThreadPriority::Parse)
Y_ENUM_MEMBERS(YControlType::Enum, 21, YControlType::Parse)
Y_ENUM_MEMBERS(YCaptionType::Enum, 4, YCaptionType::Parse)
Y_ENUM_MEMBERS(YModalValue::Enum, 5, YModalValue::Parse)
Y_ENUM_MEMBERS(YCheckBoxState::Enum, 3, YCheckBoxState::Parse)

#undef Y_ENUM_MEMBERS

}  // namespace

template <class E>
int32 YValueEnum<E>::Count() {
    return Members<E>::kCount;
}

template <class E>
YString YValueEnum<E>::Name(int32 index) {
    if (index < 0 || index >= Count()) return YString();
    return YEnumName(E(index));
}

template <class E>
int32 YValueEnum<E>::Parse(const YString& text) {
    return Members<E>::Parse(text);
}

template <class E>
YValueEnum<E>::YValueEnum() : YValueEnum(YLink<E>(E(0))) {}

template <class E>
YValueEnum<E>::YValueEnum(const YLink<E>& link) : storage_(E(0)), target_(&storage_), set_(false), default_(0) {
    link.BindTo(storage_, target_);
    // Reads the member through target_ after binding, clamps it and writes it back the same way:
    // with 5 members, index 9 becomes 4. The clamped index also becomes the default.
    int32 index = int32(*target_);
    if (index < 0) index = 0;
    if (index > Count() - 1) index = Count() - 1;
    Assign(index);
    set_ = true;
    default_ = index;
}

// Does not check the range and leaves set_ alone; both are up to the caller.
template <class E>
bool YValueEnum<E>::Assign(int32 index) {
    if (int32(*target_) != index) {
        *target_ = E(index);
        return true;
    }
    return false;
}

template <class E>
bool YValueEnum<E>::SetDefault() {
    const bool changed = Assign(default_);
    set_ = true;
    Constrain();
    return changed;
}

template <class E>
void YValueEnum<E>::LoadDefinition(YXmlItem& item) {
    YValue::LoadDefinition(item);
    bool hasDefault = false;
    if (item.HasAttribute("default")) {
        default_ = Parse(item.GetCachedAttribute());
        Assign(default_);
        set_ = true;
        hasDefault = true;
    }
    if (item.HasAttribute("value")) {
        Assign(Parse(item.GetCachedAttribute()));
        set_ = true;
        // A value given without a default serves as the default too. With both keys present, the
        // value is applied second and wins, while default_ keeps its own member.
        if (!hasDefault) default_ = int32(*target_);
    }
    Constrain();
}

template <class E>
YString YValueEnum<E>::FormatText() const {
    return Name(int32(*target_));
}

// A position beyond the ends is not clamped here: with 5 members, t = 1.2 gives index 5 and an
// empty text, where SetNormalized would settle on 4.
template <class E>
YSharedContent* YValueEnum<E>::GetContentForNormalized(double t) const {
    return MakeTextContent(Name(IndexAtPosition(Count(), t)));
}

template <class E>
bool YValueEnum<E>::ParseText(const YString& text) {
    // An unknown word is not refused; Parse turns it into member 0, which is then assigned.
    const bool changed = Assign(Parse(text));
    set_ = true;
    return changed;
}

// Leaves set_ untouched when the member is in range, so a mere check does not mark the value as
// set.
template <class E>
void YValueEnum<E>::Constrain() {
    const int32 index = int32(*target_);
    if (index < 0) {
        Assign(0);
        set_ = true;
    } else if (index > Count() - 1) {
        Assign(Count() - 1);
        set_ = true;
    }
}

template <class E>
bool YValueEnum<E>::Increment(int32 count, int32) {
    const int32 old = int32(*target_);
    // The sum is taken in 64 bits because a large count could overflow 32.
    const int64 moved = int64(old) + int64(count);
    // An overshoot is cut to one place outside the range, -1 or Count(), and Constrain then moves
    // it to the nearest end.
    Assign(moved < 0 ? -1 : (moved >= Count() ? Count() : int32(moved)));
    set_ = true;
    Constrain();
    // Compares with the old member because Assign also reports moves that Constrain undoes: with 5
    // members, 4 plus 3 is cut to 5, returns to 4 and counts as no change.
    return old != int32(*target_);
}

template <class E>
bool YValueEnum<E>::IncrementSteps(int32 count) {
    return Increment(count, 0);
}

template <class E>
double YValueEnum<E>::GetNormalized() const {
    // Needs at least two members, or the divisor is 0. Member 2 of 5 lies at 0.5.
    return double(int32(*target_)) / double(Count() - 1);
}

template <class E>
bool YValueEnum<E>::SetNormalized(double t) {
    const bool changed = Assign(IndexAtPosition(Count(), t));
    set_ = true;
    Constrain();
    return changed;
}

template <class E>
int32 YValueEnum<E>::GetStepCount() const {
    return Count();
}

// Uses the index directly, without the base class's detour through a position.
template <class E>
YSharedContent* YValueEnum<E>::GetContentForStep(int32 index) const {
    return MakeTextContent(Name(index));
}

template <class E>
bool YValueEnum<E>::SetStep(int32 index) {
    set_ = true;
    if (index < 0 || index >= Count()) return false;
    return Assign(index);
}

// The member bodies exist only in this file and the header declares these instantiations extern,
// so other files link to the code generated here. A new enumeration needs a line here, one in the
// header and a Members entry.
template class YValueEnum<YStdIcon::Enum>;
template class YValueEnum<YStdBitmap::Enum>;
template class YValueEnum<YStdCursor::Enum>;
template class YValueEnum<YStdFont::Enum>;
template class YValueEnum<YStdColor::Enum>;
template class YValueEnum<YHorizontalObjectLayout::Enum>;
template class YValueEnum<YVerticalObjectLayout::Enum>;
template class YValueEnum<YLocale::Language>;
template class YValueEnum<YLocale::Country>;
template class YValueEnum<YThreadPriority::Enum>;
template class YValueEnum<YControlType::Enum>;
template class YValueEnum<YCaptionType::Enum>;
template class YValueEnum<YModalValue::Enum>;
template class YValueEnum<YCheckBoxState::Enum>;
