/*
 * Reads the tree's options from XML, and saves and restores which items are open, checked,
 * selected and on the top row. Saved items are nested elements matched by name, so reordering does
 * no harm and vanished items are skipped. SaveItemState and LoadItemState recurse over the flags,
 * while WritePath and FindPath keep one item as a chain of names below the root. LoadState resets
 * the flags, loads them and then resolves the two paths.
 */
#pragma once

// The tree control's XML description, saved state and help text. Included
// by YTreeControlT.h.

#include <memory>
#include <vector>

#include "core/YTranslation.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "io/YXmlItem.h"

template <class T>
void YTreeControlT<T>::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    using YWidgetHelpers::ReadInt;
    int32 value = 0;
    // The option is set only if ReadInt reports a value, so otherwise it keeps its setting.
    if (ReadInt(item, "showroot", value))
        SetOption(YTreeOptions::ShowRoot, value != 0);
    if (ReadInt(item, "itemchecks", value))
        SetOption(YTreeOptions::ItemChecks, value != 0);
    ReadInt(item, "itemheight", itemHeight);
    ReadInt(item, "minvisiblerows", minVisibleRows);
}

// Off writes nothing, because LoadItemState takes a missing attribute as 0. The result tells
// whether the element is worth keeping.
template <class T>
bool YTreeControlT<T>::SaveCheck(T* item, YXmlItem& element) {
    const uint8 state = FlagsOf(item) & YTreeItemFlags::CheckState;
    if (!HasOption(YTreeOptions::ItemChecks) || state == 0)
        return false;
    // Grayed stays grayed; on (1, or 3 drawn like it) is written as 1.
    element.SetAttribute(YString("check"), YString(state == 2 ? "2" : "1"));
    return true;
}

template <class T>
bool YTreeControlT<T>::SaveItemState(T* item, YXmlItem& element) {
    bool written = SaveCheck(item, element);
    // Without check boxes a closed item ends its branch, and open flags below it are not saved.
    // With them the children are still visited: a checked B under a closed A is kept, and A is
    // written to hold it.
    if (IsOpen(item)) {
        element.SetAttribute(YString("open"), YString("1"));
        written = true;
    } else if (!HasOption(YTreeOptions::ItemChecks)) {
        return written;
    }
    auto& list = Traits::ChildList(item);
    for (int32 i = 0; i < list.count; ++i) {
        T* child = list.items[i];
        const YString name = Traits::Name(child);
        if (name.Length() == 0)
            continue;
        std::unique_ptr<YXmlItem> state(new YXmlItem());
        state->SetName(YString("item"));
        // If a child's own children have not been read, its check alone is saved and its list is
        // left alone.
        if (!(Traits::ChildrenRead(child) ? SaveItemState(child, *state) : SaveCheck(child, *state)))
            continue;
        state->SetAttribute(YString("id"), name);
        // Released only after the append, so the element is still freed if the append throws.
        element.AppendSubItem(state.get());
        state.release();
        written = true;
    }
    return written;
}

// Collects the names upwards and writes them in reverse. For the root itself the path stays empty
// and the result is false, yet the element is written, and FindPath reads it as the root.
template <class T>
bool YTreeControlT<T>::WritePath(T* item, YXmlItem& element, const YString& name) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (item == nullptr)
        return false;
    std::vector<YString> names;
    for (T* p = item; p != nullptr && p != root; p = Traits::Parent(p)) {
        YString n = Traits::Name(p);
        if (n.Length() > 0)
            names.push_back(n);
    }
    YXmlItem* path = element.AddSubItem(name);
    for (auto n = names.rbegin(); n != names.rend(); ++n)
        path->AddSubItem(YString("item"))->SetAttribute(YString("id"), *n);
    return !names.empty();
}

// Follows the names down and stops at the first one missing: for a saved path A, B, C where B is
// gone, it returns A. While there is a root the result is not null.
template <class T>
T* YTreeControlT<T>::FindPath(YXmlItem& element, const YString& name) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (root == nullptr)
        return nullptr;
    YXmlItem* path = element.FindSubItem(name);
    if (path == nullptr)
        path = element.AddSubItem(name);
    T* p = root;
    YXmlItemIterator steps(*path, YString("item"));
    while (YXmlItem* step = steps.Next()) {
        const int32 i = FindChild(p, step->GetAttribute(YString("id"), YString()));
        if (i < 0)
            break;
        p = Traits::ChildList(p).items[i];
    }
    return p;
}

template <class T>
bool YTreeControlT<T>::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    item.Clear();
    bool wrote = YControl::SaveState(item);
    // The call stands left of the || so that it runs even if something was written before.
    wrote = WritePath(current, item, YString("selected")) || wrote;
    wrote = WritePath(GetFirstVisible(), item, YString("firstvisible")) || wrote;
    if (root != nullptr) {
        // The hidden root is always saved open.
        if (!HasOption(YTreeOptions::ShowRoot))
            FlagsOf(root) |= YTreeItemFlags::Open;
        wrote = SaveItemState(root, item) || wrote;
    }
    return wrote;
}

// Missing attributes count as 0, so an item named without them ends up closed. Saved children the
// tree lacks are passed over with everything below them.
template <class T>
void YTreeControlT<T>::LoadItemState(T* item, YXmlItem& element) {
    using YRowControlHelpers::IntOr;
    uint8& f = FlagsOf(item);
    if (HasOption(YTreeOptions::ItemChecks))
        f = uint8((f & ~YTreeItemFlags::CheckState) | (IntOr(element, "check", "0") & YTreeItemFlags::CheckState));
    // Only the low eight bits count: "256" closes.
    const bool open = (IntOr(element, "open", "0") & 0xFF) != 0;
    f = open ? uint8(f | YTreeItemFlags::Open) : uint8(f & ~YTreeItemFlags::Open);
    YXmlItemIterator children(element, YString("item"));
    while (YXmlItem* child = children.Next()) {
        const int32 i = FindChild(item, child->GetAttribute(YString("id"), YString()));
        if (i >= 0)
            LoadItemState(Traits::ChildList(item).items[i], *child);
    }
}

template <class T>
void YTreeControlT<T>::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::LoadState(item);
    if (root == nullptr)
        return;
    // With current null, Select sees a change even if the same item is chosen again, and so posts
    // OnSelect.
    current = firstVisible = nullptr;
    // LoadItemState reaches only items named in the saved state; the others get their closed,
    // unchecked state here.
    ResetItemStates(root);
    LoadItemState(root, item);
    Select(FindPath(item, YString("selected")), true);
    // Select's repaint request may have computed a first visible item.
    T* top = FindPath(item, YString("firstvisible"));
    // Set without a layout or OnScroll. The next UpdateLayout replaces it by a displayed ancestor
    // if a closed item hides it.
    firstVisible = IsHiddenRoot(top) ? nullptr : top;
}

template <class T>
void YTreeControlT<T>::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("Tree-control"), YString()));
    // These texts describe what OnMessage does, so a change of keys or clicks there needs one
    // here.
    static const char* const kLines[] = {
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
        "checked/unchecked.",
        "<control>Mouse-wheel</control>, <control>up</control> and <control>down</control> arrow keys, "
        "<control>page-up</control> and <control>page-down</control> move the selection.",
        "<control>Enter</control> opens/closes selected item.",
        "<control>Space</control> checks or unchecks selected item.",
        "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.",
    };
    for (const char* line : kLines)
        item.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(line), YString()));
}
