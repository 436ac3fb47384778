#pragma once

#include "gui/window/YControlContent.h"

class YValue;

// A content control bound to a value, or to two values that form a range;
// it shows the value's text, rebuilt on every Redraw.
class YControlValue : public YControlContent {
public:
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

    YValue* value;
    YValue* secondValue;

private:
    // Deletes an owned value and puts the new one, owned, in its place.
    void ReplaceValue(YValue*& slot, Flag owned, YValue* newValue);
};
