/*
 * Fills a list box from XML, taking the lock anew for each row, and applies the selection last
 * because its index counts rows that must already exist.
 */
#include "gui/lists/YListBox.h"

#include <memory>

#include "io/YXmlItem.h"

template class YListBoxT<YList<YListBoxItem, YItemType::Owned>>;

YListBox::YListBox(YControl* parent, const YString& id) : YListBoxT(parent, id) {}

void YListBox::LoadFromXml(YXmlItem& item) {
    YListBoxT::LoadFromXml(item);
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        EnsureItems();
        SetOption(YListBoxFlags::OwnsItems, true);
    }
    YXmlItemIterator children(item, YString("item"));
    while (YXmlItem* child = children.Next()) {
        // The unique_ptr keeps the row until Add has returned, so a throw while parsing or adding
        // deletes it. Parsing comes before the lock, which then covers just the list change.
        std::unique_ptr<YListBoxItem> row(new YListBoxItem());
        row->LoadFromXml(*child);
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        EnsureItems();
        items->Add(row.get());
        row.release();
        UpdateLayout();
    }
    int32 selected = 0;
    if (YListBoxDetail::ReadInt(item, "selected", selected))
        Select(selected, false);
}
