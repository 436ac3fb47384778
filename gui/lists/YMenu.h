#pragma once

#include "core/YList.h"
#include "gui/lists/YMenuItem.h"
#include "gui/lists/YMenuT.h"

typedef YList<YMenuItem, YItemType::Owned> YMenuItemList;

// The menu of plain menu items, loadable from XML: one "item" element per
// row ("text", "icon", "id"); nested "item" elements make a submenu.
class YMenu : public YMenuT<YMenuItemList> {
public:
    YMenu(YControl* parent, const YString& id);
    ~YMenu() override;

    void LoadFromXml(YXmlItem& item) override;
    // A horizontal line that cannot be chosen.
    void AddSeparator();
    // A row of plain text in the large font that cannot be chosen (a heading).
    void AddTextItem(const YString& text);
};
