#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "gui/lists/YListBoxT.h"
#include "gui/lists/YSTMLListBoxItem.h"

class YXmlItem;

// A row of the setup wizard's component list: the component's name in bold
// over its description.
class YComponentListBoxItem : public YSTMLListBoxItem<0> {
public:
    // The component list keeps nothing but the control's own state.
    static constexpr YListStateRestore kListRestore = YListStateRestore::ControlOnly;

    // Flags 0x24, no content yet; the element is not owned.
    YComponentListBoxItem(YXmlItem* element, const YString& name, const YString& description);

    YSTML* BuildMarkup(YControl* list, bool selected) override;

    YXmlItem* element;
    YString name;
    YString description;
};

extern template class YListBoxT<YList<YComponentListBoxItem, YItemType::Owned>>;
using YComponentListBox = YListBoxT<YList<YComponentListBoxItem, YItemType::Owned>>;
