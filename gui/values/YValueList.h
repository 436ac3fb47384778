#pragma once

#include "core/YTypes.h"
#include "gui/values/YLink.h"
#include "gui/values/YValue.h"

template <class Item, class Items, class Index>
class YValueList;

// One text chosen out of a fixed array of 8-bit texts by its index. The
// array and its texts belong to the creator and must outlive the value.
template <>
class YValueList<char const*, char const* const*, int> : public YValue {
public:
    YValueList(const YLink<int32>& link, char const* const* items, int32 count);

    // The item text; a text callback is not used.
    YString GetStorageText() const override;
    void SetStorageText(const YString& text) override;
    bool SetDefault() override;

    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    // Selects the item whose text equals the text without regard to case.
    bool ParseText(const YString& text) override;
    void Constrain() override;
    bool Increment(int32 count, int32 power) override;
    bool IncrementSteps(int32 count) override;
    double GetNormalized() const override;
    bool SetNormalized(double t) override;
    int32 GetStepCount() const override;
    YSharedContent* GetContentForStep(int32 index) const override;
    int32 GetMenuColumnCount() const override;
    // Does not constrain; an index outside the items is refused.
    bool SetStep(int32 index) override;

    int32 GetIndex() const { return *target_; }
    int32 GetCount() const { return count_; }
    int32 GetDefault() const { return default_; }
    bool IsSet() const { return set_; }

private:
    // The item text at index, or the empty text when there is no such item.
    YString ItemText(int32 index) const;
    bool Assign(int32 index);

    char const* const* items_;
    int32 count_;
    int32 default_;
    int32 storage_;
    int32* target_;
    bool set_;
};
