#pragma once

#include "core/YEnumNames.h"
#include "core/YLocale.h"
#include "core/YTypes.h"
#include "gui/values/YLink.h"
#include "gui/values/YValue.h"

// One member of an enumeration of the framework, shown and stored as the
// member's identifier word. Members are evenly spaced over the normalised
// positions, and every member is a step.
//
// Instantiated for YStdIcon, YStdBitmap, YStdCursor, YStdFont, YStdColor,
// YHorizontalObjectLayout, YVerticalObjectLayout, YLocale::Language,
// YLocale::Country, YThread::Priority, YControlType, YCaptionType,
// YModalValue and YCheckBoxState.
template <class E>
class YValueEnum : public YValue {
public:
    // Member 0.
    YValueEnum();
    // Binds to the link and brings its member into the enumeration.
    explicit YValueEnum(const YLink<E>& link);

    // The number of members.
    static int32 Count();
    // The word of a member; the empty text for an index that is no member.
    static YString Name(int32 index);
    // The member of a word (case ignored); 0 for an empty or unknown word.
    static int32 Parse(const YString& text);

    bool SetDefault() override;
    // "id", "default" and "value"; constrains.
    void LoadDefinition(YXmlItem& item) override;
    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    // Does not constrain.
    bool ParseText(const YString& text) override;
    void Constrain() override;
    // Moves by count members; the power is ignored.
    bool Increment(int32 count, int32 power) override;
    bool IncrementSteps(int32 count) override;
    double GetNormalized() const override;
    bool SetNormalized(double t) override;
    int32 GetStepCount() const override;
    YSharedContent* GetContentForStep(int32 index) const override;
    // Does not constrain; an index that is no member is refused.
    bool SetStep(int32 index) override;

    E GetValue() const { return *target_; }
    int32 GetIndex() const { return int32(*target_); }
    int32 GetDefault() const { return default_; }
    bool IsSet() const { return set_; }

private:
    bool Assign(int32 index);

    E storage_;
    E* target_;
    bool set_;
    int32 default_;
};

extern template class YValueEnum<YStdIcon::Enum>;
extern template class YValueEnum<YStdBitmap::Enum>;
extern template class YValueEnum<YStdCursor::Enum>;
extern template class YValueEnum<YStdFont::Enum>;
extern template class YValueEnum<YStdColor::Enum>;
extern template class YValueEnum<YHorizontalObjectLayout::Enum>;
extern template class YValueEnum<YVerticalObjectLayout::Enum>;
extern template class YValueEnum<YLocale::Language>;
extern template class YValueEnum<YLocale::Country>;
extern template class YValueEnum<YThreadPriority::Enum>;
extern template class YValueEnum<YControlType::Enum>;
extern template class YValueEnum<YCaptionType::Enum>;
extern template class YValueEnum<YModalValue::Enum>;
extern template class YValueEnum<YCheckBoxState::Enum>;
