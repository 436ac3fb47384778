#pragma once

#include "core/YList.h"
#include "gui/lists/YListBoxItem.h"
#include "gui/lists/YListBoxT.h"

extern template class YListBoxT<YList<YListBoxItem, YItemType::Owned>>;

// The list box of plain rows that the XML element "listbox" creates.
class YListBox : public YListBoxT<YList<YListBoxItem, YItemType::Owned>> {
public:
    YListBox(YControl* parent, const YString& id);

    // The list box options, then one row per child element "item", then
    // "selected" once more now that the rows exist.
    void LoadFromXml(YXmlItem& item) override;
};
