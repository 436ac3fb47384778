#pragma once

#include "gui/window/YControlContent.h"

class YValue;

// A content control bound to a value, or to two values that form a range;
// it shows the value's text, rebuilt on every Redraw.
class YControlValue : public YControlContent {
public:
    using Flag = YControl::Flag;

    // Owned values are deleted with the control. A given value is shown at
    // once.
    YControlValue(YControl* parent, const YString& id, YValue* value, bool ownsValue, YValue* secondValue,
                  bool ownsSecondValue);
    ~YControlValue() override;

    // The content keys, then the elements "value" and "maxvalue", which
    // replace the values and are owned.
    void LoadFromXml(YXmlItem& item) override;
    // A range keeps its ends in order and shows "low .. high".
    void Redraw() override;
    void UpdateClientArea() override;
    // The value saves itself; a range's upper end goes into "MaxValue".
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // The user's edits: each redraws and notifies when the value changed.
    // second picks the range's upper end. A NaN position passes unclamped.
    void SetNormalized(double position, bool second);
    // Both ends of a range take their defaults.
    void SetDefault();
    void IncrementSteps(int32 count, bool second);
    // Replace a value: an owned old one is deleted; shown at once.
    void SetValue(YValue* newValue, bool owns);
    void SetSecondValue(YValue* newValue, bool owns);

    // Whether a value control may list the value's steps in a menu.
    static constexpr Flag kMenuOption = Flag::SubclassFlag6;

    YValue* value;
    YValue* secondValue;

protected:
    // Redraws and notifies when changed; returns changed.
    bool Changed(bool changed);

private:
    // Deletes an owned value and puts the new one, owned, in its place.
    void ReplaceValue(YValue*& slot, Flag owned, YValue* newValue);
};
