#pragma once

#include "gui/lists/YTreeControlItem.h"
#include "gui/lists/YTreeControlT.h"

extern template class YTreeControlT<YTreeControlItem>;

// The tree of plain items that the XML element "treecontrol" creates.
class YTreeControl : public YTreeControlT<YTreeControlItem> {
public:
    YTreeControl(YControl* parent, const YString& id);

    // The tree's keys, then a new root loaded from the first child element
    // "item" (added empty when there is none); the item marked "selected"
    // last becomes current without an event.
    void LoadFromXml(YXmlItem& item) override;
};
