/*
 * Fills a tree control from XML: a fresh root is installed, then loaded in place together with its
 * descendants.
 */
#include "gui/lists/YTreeControl.h"

#include "io/YXmlItem.h"

template class YTreeControlT<YTreeControlItem>;

YTreeControl::YTreeControl(YControl* parent, const YString& id) : YTreeControlT(parent, id) {}

void YTreeControl::LoadFromXml(YXmlItem& item) {
    YTreeControlT::LoadFromXml(item);
    SetRoot(new YTreeControlItem());
    SetOption(YTreeOptions::OwnsItems, true);
    YXmlItem* description = item.FindSubItem(YString("item"));
    if (description == nullptr)
        description = item.AddSubItem(YString("item"));
    YTreeControlItem* selected = YTreeControlItem::LoadFromXml(root, *description);
    Redraw();
    // Null when no element is marked, in which case no Select call is made here.
    if (selected != nullptr)
        Select(selected, false);
}
