/*
 * Lays out, paints and drives a horizontal row of entries that drop menus. MeasureItems stores the
 * size of each entry's content; positions, hit testing and painting are computed from those
 * widths, so it has to run before them. Pointer and key messages end in OpenItem, which moves
 * Current and, in menu mode, shows that entry's menu with the bar as opener. The closing menu
 * answers with kYMenuClosedMessage, which ends menu mode.
 */
#include "gui/lists/YMenuBar.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/lists/YMenu.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

using Message = YControlMessage;

namespace {

// The same codes as in YMenuT, which must hold because an open menu forwards its Left and Right
// presses to the bar.
constexpr uint32 kReturn = 13, kLeft = 28, kRight = 29;

}  // namespace

// --- Entries -------------------------------------------------------------------

template <class M>
YMenuBarT<M>::Item::Item(YSharedContent* content, M* menu, uint8 flags)
    : Content(content), Menu(menu), MenuBarItemFlags(flags) {
    if (Content != nullptr)
        Content->AddRef();
}

template <class M>
YMenuBarT<M>::Item::~Item() {
    if (Menu != nullptr) {
        if ((MenuBarItemFlags & OwnsMenu) != 0) {
            delete Menu;  // its corrector clears Menu on the way
        } else {
            // A menu that stays must not clear an entry that is gone.
            const int slot = Menu->extensions.Find(kCorrectorKey);
            if (slot >= 0)
                static_cast<ItemCorrector*>(Menu->extensions.Slot(slot).object)->entry = nullptr;
        }
        Menu = nullptr;
    }
    // Data of any other kind, such as the default 1, is left alone.
    if (DataKind == 2) {
        delete Data;
        DataKind = 0;
    }
    YSharedContent::Release(Content);
}

// --- The bar ----------------------------------------------------------------------

template <class M>
YMenuBarT<M>::YMenuBarT(YControl* parent, const YString& id) : YControl(parent, id) {
    controltype = YControlType::MenuBar;
    SetFlag(Flag::HighlightOnHover, true);
    // The pointer still moves from entry to entry while an entry's menu,
    // a window of its own, is the active one.
    SetFlag(Flag::InactiveInput, true);
    layoutratioy = 0;
    UpdateStyleSize();
}

template <class M>
YMenuBarT<M>::~YMenuBarT() {
    Items.Clear();
}

// left and right pad an entry's content on its two sides; overlap is how many pixels neighbouring
// entries share.
template <class M>
void YMenuBarT<M>::Metrics(int32& left, int32& right, int32& overlap) {
    YStyle* style = GetEffectiveStyle();
    left = style->GetMetric(YStdMetric::MenuBarLeftSize);
    right = style->GetMetric(YStdMetric::MenuBarRightSize);
    overlap = style->GetMetric(YStdMetric::MenuBarOverlapSize);
}

template <class M>
void YMenuBarT<M>::AddItem(Item* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item->Menu != nullptr && item->Menu->extensions.Find(kCorrectorKey) < 0) {
        auto* corrector = new ItemCorrector(item);
        try {
            item->Menu->extensions.AddObject(kCorrectorKey, corrector);
        } catch (...) {
            // The corrector's destructor would otherwise clear item->Menu, and the caller that
            // then deletes the item could no longer delete the menu it owns.
            corrector->entry = nullptr;
            delete corrector;
            throw;
        }
    }
    Items.Add(item);
}

template <class M>
YRect YMenuBarT<M>::GetClientRect() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return clientRect;
}

template <class M>
void YMenuBarT<M>::MeasureItems(int32 height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YWidgetHelpers::MeasuringDrawer measuring(this);
    YDrawer* drawer = measuring.drawer;
    for (int32 i = 0; i < Items.count; ++i) {
        Item* item = Items.items[i];
        YSharedContent::Writable(item->Content).alignment = YAlignment::CenterCenter;
        if (drawer == nullptr)
            continue;
        item->Content->data.Measure(item->Content, *drawer, item->Width, item->Height);
        // A content lower than the bar that can wrap gets the full height and the width computed
        // for it, but no less than its measured width: measured 80 by 16 in a bar of 24, with 50
        // computed, it stays 80 wide and becomes 24 high.
        if (item->Height < height && item->Content->data.CanWrap(item->Content)) {
            item->Width =
                std::max(item->Width, item->Content->data.ComputeWidthForHeight(item->Content, *drawer, height));
            item->Height = height;
        }
    }
}

template <class M>
void YMenuBarT<M>::GetMinimalContentSize(int32& width, int32& height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 n = Items.count;
    if (n == 0) {
        width = height = 0;
        return;
    }
    MeasureItems(height);
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    // n entries share n - 1 overlaps, taken off up front. With l = r = 5, o = 2 and widths 40, 30
    // and 50, this starts at -4 and ends at 146.
    width = o * (1 - n);
    height = 0;
    for (int32 i = 0; i < n; ++i) {
        width += l + Items.items[i]->Width + r;
        height = std::max(height, Items.items[i]->Height);
    }
}

template <class M>
void YMenuBarT<M>::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::UpdateClientArea();
    // Read after the base call, which updates the client rectangle; its edges are inclusive, hence
    // the + 1.
    MeasureItems(clientRect.bottom - clientRect.top + 1);
}

// Edges are inclusive. With client left 0, paddings of 5, overlap 2 and widths 40 and 30, entry 1
// starts at 40 + 10 - 2 = 48 and ends at 48 + 5 + 30 + 5 - 1 = 87. An empty bar gives its whole
// client area.
template <class M>
YRect YMenuBarT<M>::GetItemRect(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YRect c = clientRect;
    if (Items.count == 0)
        return c;
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    int32 left = c.left;
    for (int32 j = 0; j < index && j < Items.count; ++j)
        left += Items.items[j]->Width + l + r - o;
    const int32 width = index >= 0 && index < Items.count ? Items.items[index]->Width : 0;
    return YRect{left, c.top, left + l + width + r - 1, c.bottom};
}

template <class M>
YRect YMenuBarT<M>::GetItemContentRect(const YRect& rect) {
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    return YRect{rect.left + l, rect.top, rect.right - r, rect.bottom};
}

// Where entries overlap, the left one wins: if entry 0 ends at 49 and entry 1 starts at 48, x = 48
// gives 0. GetItemRect takes the shared lock again, so the lock must allow nesting.
template <class M>
int32 YMenuBarT<M>::HitTest(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (int32 i = 0; i < Items.count; ++i) {
        const YRect r = GetItemRect(i);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return i;
    }
    return -1;
}

template <class M>
void YMenuBarT<M>::DrawItemContent(YDrawer* drawer, int32 index, const YRect& rect, uint8 drawState) {
    const uint8 saved = drawer->GetDrawState();
    drawer->SetDrawState(drawState);
    Item* item = Items.items[index];
    item->Content->data.Draw(item->Content, *drawer, rect.left, rect.top, rect.right, rect.bottom);
    drawer->SetDrawState(saved);
}

template <class M>
void YMenuBarT<M>::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 n = Items.count;
    if (n == 0)
        return;
    const YRect k = drawer->GetClipRect();
    YStyle* style = GetEffectiveStyle();
    const uint8 state = uint8(GetDrawState());
    const YRect c = clientRect;
    const int32 height = DisplayedHeight();
    auto paintItem = [&](int32 i, bool current) {
        const YRect r = GetItemRect(i);
        // Clip, client area and entry intersected across, clip and displayed height down. Edges
        // are inclusive, so an area one pixel wide has left == right.
        const YRect area{std::max({k.left, c.left, r.left}), std::max(k.top, 0), std::min({k.right, c.right, r.right}),
                         std::min(k.bottom, height - 1)};
        if (area.left > area.right || area.top > area.bottom)
            return;
        drawer->SetClipRect(area);
        style->DrawMenuBarItem(this, drawer, r.left, 0, r.right, height - 1, current,
                               (Items.items[i]->MenuBarItemFlags & Enabled) != 0);
        DrawItemContent(drawer, i, GetItemContentRect(r), state);
        drawer->SetClipRect(k);
    };
    for (int32 i = 0; i < n; ++i)
        if (i != Current)
            paintItem(i, false);
    // Last, over its neighbours' overlapping edges.
    if (Current >= 0 && Current < n)
        paintItem(Current, true);
}

template <class M>
int32 YMenuBarT<M>::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 i = HitTest(x, y);
    if (i >= 0 && (Items.items[i]->MenuBarItemFlags & Enabled) != 0)
        return YStdCursor::Link;
    return YControl::GetCursorAt(x, y, cursorOut);
}

// Out of range indexes are ignored, so Current may be passed while it is -1. HideChain does not go
// through Close, so no closed message comes back and menu mode survives a move to another entry.
template <class M>
void YMenuBarT<M>::CloseMenu(int32 index) {
    if (index < 0 || index >= Items.count)
        return;
    if (M* menu = Items.items[index]->Menu)
        if (menu->IsWindowVisible())
            menu->HideChain();
}

template <class M>
void YMenuBarT<M>::OpenItem(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // In menu mode, the same entry again leaves its menu open. Out of menu mode the menu closes
    // even then: a second press on an open entry clears MenuMode, and this hides the menu while
    // Current stays.
    if (index != Current || !MenuMode) {
        CloseMenu(Current);
        if (index != Current) {
            Current = index;
            Invalidate();
            FireOnNotify();
        }
    }
    if (!MenuMode || Current < 0 || Current >= Items.count)
        return;
    Item* item = Items.items[Current];
    if ((item->MenuBarItemFlags & Enabled) == 0 || item->Menu == nullptr || item->Menu->IsWindowVisible())
        return;
    YWindowSystem* system = GetWindowSystem();
    const YRect bounds = system != nullptr ? system->GetWindowBounds(ownerWindow) : YRect{0, 0, -1, -1};
    const YRect r = GetItemRect(Current);
    // Directly below the bar, in screen coordinates: a window at 100, 200, an offset of 0, 30, an
    // entry starting at 48 and a bar height of 24 give 148, 254.
    item->Menu->ShowAt(bounds.left + windowOffset.x + r.left, bounds.top + windowOffset.y + DisplayedHeight(), this,
                       this);
}

template <class M>
bool YMenuBarT<M>::OnMessage(YControlMessage* m) {
    const int32 x = m->x - windowOffset.x;
    switch (m->kind) {
        case Message::LeftDown:
        case Message::MouseMove: {
            // Tested at mid-height, so only x decides the entry.
            const int32 index = HitTest(x, (clientRect.top + clientRect.bottom) / 2);
            if (m->kind == Message::LeftDown) {
                MenuMode = !MenuMode;
                // An entry without a menu works as a button: its own event fires, then the bar's
                // OnMenu with a null menu, and menu mode ends off whatever the toggle gave.
                if (index >= 0 && Items.items[index]->Menu == nullptr) {
                    Item* item = Items.items[index];
                    YOnNotifyParams click{YGlobalWindows, item};
                    item->OnClick.Fire(&click);
                    YOnMenuParams menu{YGlobalWindows, this, nullptr, item};
                    OnMenu.Fire(&menu);
                    OpenItem(-1);
                    MenuMode = false;
                    return true;
                }
            }
            OpenItem(index);
            return true;
        }
        case Message::MouseLeave:
            if (!HasFocus() && !MenuMode)
                OpenItem(-1);
            return YControl::OnMessage(m);
        case Message::FocusLost:
            OpenItem(-1);
            return YControl::OnMessage(m);
        case kYMenuClosedMessage: {
            MenuMode = false;
            M* menu = static_cast<M*>(m->sourceWindow);
            // With an opener, Close hides just the submenus, so the bar hides the menu itself.
            if (menu != nullptr)
                menu->HideChain();
            // Key 2 is a cancel and keeps Current, so the arrow keys go on from that entry.
            // Otherwise the OnMenu handlers get the chosen item before Current is reset.
            if (m->key != 2) {
                YOnMenuParams params{YGlobalWindows, this, menu, menu != nullptr ? menu->ChosenItem : nullptr};
                OnMenu.Fire(&params);
                OpenItem(-1);
            }
            ActivateWindow();
            return true;
        }
        case Message::KeyDown:
            if (m->key == kLeft || m->key == kRight) {
                const int32 next = Current + (m->key == kLeft ? -1 : 1);
                // Clamped, without wrapping: of 3 entries, Right on entry 2 stays at 2, and Left
                // with none current gives 0. In menu mode the neighbour's menu opens as well.
                OpenItem(std::max(0, std::min(next, Items.count - 1)));
                return true;
            }
            if (m->key == kReturn) {
                // Set first, since OpenItem shows a menu only in menu mode.
                MenuMode = true;
                OpenItem(Current);
                return true;
            }
            break;
        case Message::KeyUp:
            if (m->key == kLeft || m->key == kRight || m->key == kReturn)
                return true;
            break;
        case Message::FocusGained:
            break;
        default:
            return YControl::OnMessage(m);
    }
    // Other keys and the focus: the first entry becomes current.
    if (Current == -1 && Items.count > 0)
        OpenItem(0);
    return YControl::OnMessage(m);
}

// The members are defined in this source, so a bar over another menu class needs its own
// instantiation here.
template class YMenuBarT<YMenu>;

// --- Loaded from XML ----------------------------------------------------------------

YMenuBar::YMenuBar(YControl* parent, const YString& id) : YMenuBarT<YMenu>(parent, id) {}

YMenuBar::~YMenuBar() {}

void YMenuBar::LoadFromXml(YXmlItem& element) {
    YControl::LoadFromXml(element);
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem& child = *element.Child(i);
        if (YXmlItem::CompareNames(child.Name(), YString("item")) != 0)
            continue;
        YMenu* menu = nullptr;
        if (child.HasSubItem(YString("item"))) {
            menu = new YMenu(nullptr, YString());
            try {
                menu->LoadFromXml(child);
            } catch (...) {
                delete menu;
                throw;
            }
        }
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        try {
            content->data.LoadFromXml(child);
        } catch (...) {
            YSharedContent::Release(content);
            delete menu;
            throw;
        }
        // The entry takes over the menu and a count of content, so the creator's count is dropped
        // next. The destructor tests Menu before OwnsMenu, so the flag may be set without a menu.
        Item* item = new Item(content, menu, OwnsMenu | Enabled);
        YSharedContent::Release(content);
        try {
            AddItem(item);
        } catch (...) {
            // Deletes the menu too, through OwnsMenu; entries added earlier stay in the bar.
            delete item;
            throw;
        }
    }
}
