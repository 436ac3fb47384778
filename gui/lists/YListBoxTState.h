/*
 * Reads the list box's settings from XML, writes and restores its state, and exports its help
 * lines. Saved state identifies items by text rather than index, so it survives reordering, but
 * items without text are not saved. The traits' kRestore value decides how much is saved and
 * restored. Loading first clears the old checks and selections, then applies the saved ones
 * through Select, SetCheck and SetItemSelected, so the usual events are posted.
 */
#pragma once

// The list box's XML description, saved state and help text. Included by
// YListBoxT.h.

#include "core/YTranslation.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "io/YXmlItem.h"

namespace YListBoxDetail {

using YWidgetHelpers::ReadInt;

}  // namespace YListBoxDetail

template <class T>
void YListBoxT<T>::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    using YListBoxDetail::ReadInt;
    int32 value = 0;
    static const struct {
        const char* key;
        uint16 option;
    } kOptions[] = {
        {"multiselect", YListBoxFlags::MultiSelect},
        {"selectonmove", YListBoxFlags::SelectOnMove},
        {"itemchecks", YListBoxFlags::ItemChecks},
        {"itemmovable", YListBoxFlags::ItemMovable},
    };
    for (const auto& option : kOptions) {
        // An option is changed only if its key was read, so an absent key keeps the present
        // setting.
        if (ReadInt(item, option.key, value))
            SetOption(option.option, value != 0);
    }
    ReadInt(item, "itemheight", itemHeight);
    ReadInt(item, "columncount", columnCount);
    ReadInt(item, "columnwidth", columnWidth);
    if (ReadInt(item, "computecolumncount", value))
        SetComputeColumnCount(value != 0);
    ReadInt(item, "minvisiblerows", minVisibleRows);
    // Comes last, after the options and sizes. It has an effect only if the items already exist,
    // since Select ignores an index outside the list.
    if (ReadInt(item, "selected", value))
        Select(value, false);
}

// Returns whether anything was written, including by the base class. The current item goes into an
// attribute of the control; checked or selected items become "item" children.
template <class T>
bool YListBoxT<T>::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    bool wrote = YControl::SaveState(item);
    // ClearOnly lists do pass this point and write their items, although LoadState will not read
    // them back.
    if (Traits::kRestore == YListStateRestore::ControlOnly)
        return wrote;
    if (Valid(current)) {
        const YString text = Traits::Text(items->items[current]);
        if (text.Length() > 0) {
            item.SetAttribute(YString("selected"), text);
            wrote = true;
        }
    }
    const bool checks = HasOption(YListBoxFlags::ItemChecks), multi = HasOption(YListBoxFlags::MultiSelect);
    if (!checks && !multi)
        return wrote;
    for (int32 i = 0; i < Count(); ++i) {
        const uint8 f = FlagsOf(i);
        const bool checked = checks && (f & YListItemFlags::CheckState) != 0;
        const bool selected = multi && (f & YListItemFlags::Selected) != 0;
        // Only items that differ from the cleared state are written, because LoadState resets
        // every item first.
        if (!checked && !selected)
            continue;
        const YString text = Traits::Text(items->items[i]);
        if (text.Length() == 0)
            continue;
        YXmlItem* child = item.AddSubItem(YString("item"));
        // The text serves as the key. If two items share a text, both entries lead to the first of
        // them on loading.
        child->SetAttribute(YString("id"), text);
        if (checked)
            child->SetAttribute(YString("check"), YString::FromInt64(f & YListItemFlags::CheckState, 10, 0, ' '));
        if (selected)
            child->SetAttribute(YString("selected"), YString("1"));
        wrote = true;
    }
    return wrote;
}

template <class T>
void YListBoxT<T>::LoadState(YXmlItem& item) {
    YControl::LoadState(item);
    // Runs before the restore mode is tested, so lists that restore nothing still lose their old
    // checks and selections.
    ResetItemStates();
    if (Traits::kRestore != YListStateRestore::Full)
        return;
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (items == nullptr)
        return;
    // Without this attribute the current index stays as it was; ResetItemStates clears only flag
    // bits.
    if (item.HasAttribute(YString("selected"))) {
        const int32 i = FindItemByText(item.GetAttribute(YString("selected"), YString()));
        if (i >= 0)
            Select(i, true);
    }
    const bool checks = HasOption(YListBoxFlags::ItemChecks);
    if (!checks && !HasOption(YListBoxFlags::MultiSelect))
        return;
    YXmlItemIterator children(item, YString("item"));
    while (YXmlItem* child = children.Next()) {
        const int32 i = FindItemByText(child->GetAttribute(YString("id"), YString()));
        // Entries whose item has gone, or that have no id, are skipped.
        if (i < 0)
            continue;
        // The item must have a check box now, whatever was saved. A missing "check" reads as 0,
        // which equals the cleared state, so SetCheck posts nothing.
        if (checks && (FlagsOf(i) & YListItemFlags::HasCheckBox) != 0)
            SetCheck(i, static_cast<int32>(YRowControlHelpers::IntOr(*child, "check", "0")), true);
        // Does nothing in a list without MultiSelect, because SetItemSelected tests that option
        // itself.
        SetItemSelected(i, uint8(YRowControlHelpers::IntOr(*child, "selected", "0")) != 0, true);
    }
}

template <class T>
void YListBoxT<T>::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    const bool multi = HasOption(YListBoxFlags::MultiSelect), movable = HasOption(YListBoxFlags::ItemMovable);
    item.SetAttribute(YString("controlname"),
                      YTranslate(YString(multi ? "Multi-selection listbox" : "Listbox"), YString()));
    // The lines are exported in table order, and needs drops those that do not apply: a plain list
    // that is neither movable nor multi-selection gets five of the eight.
    static const struct {
        const char* text;
        int32 needs;  // 0 always, 1 item movable, 2 multi-selection
    } kLines[] = {
        {"<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
         "checked/unchecked.",
         0},
        {"<control>Left mouse button drag</control> changes the order of items by moving selected item(s).", 1},
        {"<control>Mouse-wheel</control> scrolls the view.", 0},
        {"<control>Arrow keys</control>, <control>page-up</control> and <control>page-down</control> move the "
         "selection.",
         0},
        {"<control>Space</control> checks or unchecks selected item(s).", 0},
        {"<control>Home</control> key selects the first item, <control>End</control> selects the last one.", 0},
        {"<control>Click with Ctrl</control> switches items selection state.", 2},
        {"<control>Click with Shift</control> selects all items from the clicked one to the selected one.", 2},
    };
    for (const auto& line : kLines) {
        if ((line.needs == 1 && !movable) || (line.needs == 2 && !multi))
            continue;
        item.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(line.text), YString()));
    }
}
