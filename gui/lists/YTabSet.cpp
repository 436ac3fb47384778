/*
 * Shows a row of tabs and keeps the page of the selected one visible. SetSelected clamps a
 * selection, switches the pages and scrolls the chosen tab into view. GetTabRect works out where a
 * tab lies from the style's metrics, the client rectangle and the scroll offset, and hit tests,
 * scrolling and painting rely on it. With kFitAll the tabs share the width; otherwise they keep
 * their own widths and the two arrow buttons move the offset. Many methods take the window lock
 * and call one another while holding it, so the lock has to let the same thread in again.
 */
#include "gui/lists/YTabSet.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/lists/YMenu.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

using Message = YControlMessage;

namespace {

constexpr uint32 kAlphablend = 1;
constexpr uint32 kLeft = 28, kRight = 29;

// Four entries, a count that ExportHelp passes by hand.
const char* const kHelpLines[] = {
    "<control>Left mouse button</control> selects a tab.",
    "<control>Right mouse button</control> shows a menu containing all of the tabs. This can be useful when there "
    "are too many of them and cannot fit in the control.",
    "<control>Left and right arrows</control> select neighboring tab.",
    "Click on one of the buttons on the border to scroll in the control and show currently invisible tabs.",
};

}  // namespace

// Gives back the count that AddTab took.
YTabSet::Tab::~Tab() { YSharedContent::Release(content); }

YTabSet::YTabSet(YControl* parent, const YString& id, bool fitAllButtons)
    : YControl(parent, id), selection(0) {
    SetFlag(kFitAll, fitAllButtons);
    controltype = YControlType::TabSet;
    SetFlag(Flag::HighlightOnHover, true);
    layoutratioy = 0;
    UpdateStyleSize();
    downButton = AddButton("Down", YStdIcon::Left, &YTabSet::OnScrollDown);
    upButton = AddButton("Up", YStdIcon::Right, &YTabSet::OnScrollUp);
    (new YLayoutLeft(this))->AddControl(downButton);
    (new YLayoutRight(this))->AddControl(upButton);
}

YTabSet::~YTabSet() {
    // The tabs go with their counts of the contents; the pages are not deleted here.
    for (Tab* tab : tabs)
        delete tab;
}

YRepeaterButton* YTabSet::AddButton(const char* id, int32 icon, void (YTabSet::*handler)(YOnClickParams*)) {
    YRepeaterButton* button = YNewArrowButton(this, id, icon);
    button->SetFlag(Flag::UseParentHelp, true);
    // The keyboard has the Left and Right keys for moving between tabs, so the arrows are no tab
    // stops.
    button->SetFlag(Flag::TabStop, false);
    button->OnClick.AddHandler(this, handler);
    return button;
}

// The widths of a tab's left and right border and of the overlap between neighbours. They are read
// from the style in effect at each call and not stored, so a change of style needs no update here.
void YTabSet::Metrics(int32& left, int32& right, int32& overlap) {
    YStyle* style = GetEffectiveStyle();
    left = style->GetMetric(YStdMetric::TabSetLeftSize);
    right = style->GetMetric(YStdMetric::TabSetRightSize);
    overlap = style->GetMetric(YStdMetric::TabSetOverlapSize);
}

void YTabSet::SetFitAllButtons(bool on) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (HasFlag(kFitAll) == on)
        return;
    SetFlag(kFitAll, on);
    if (ownerWindow != nullptr && ownerWindow->HasFlag(Flag::Shown)) {
        UpdateLayout();
        Invalidate();
    }
}

// A width of 0 asks for the content's measured width, and stays 0 when there is no drawer to
// measure with. The tab takes its own count of the content, so the caller still has to release the
// one it holds. The page may be null and stays the caller's to delete.
void YTabSet::AddTab(YSharedContent* content, YControl* page, int32 width) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    Tab* tab = new Tab();
    tab->page = page;
    tab->content = content;
    content->AddRef();
    tab->width = width;
    if (width == 0) {
        YWidgetHelpers::MeasuringDrawer m(this);
        int32 h = 0;
        if (m.drawer != nullptr)
            content->data.Measure(content, *m.drawer, tab->width, h);
    }
    tabs.push_back(tab);
    // The first tab is laid out at once, which makes its page visible even in a window not shown
    // yet. Later tabs added before the window is shown wait for the next layout.
    if (tabs.size() == 1 || (ownerWindow != nullptr && ownerWindow->HasFlag(Flag::Shown)))
        UpdateLayout();
}

// The link comes in three forms. A bound one makes the control use the outside number from now on.
// A plain value is written through the present target, so a number bound earlier changes with it.
// An empty link ends a binding. A link that changes nothing returns early, without layout or
// notification.
void YTabSet::SetSelected(const YLink<int32>& link, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (link.IsBound()) {
        if (link.target == selection.target)
            return;
        selection.target = link.target;
    } else if (link.hasValue) {
        if (link.value == *selection.target)
            return;
        *selection.target = link.value;
    } else {
        if (!selection.IsBound())
            return;
        // Back to the control's own number with whatever it last held; the outside number's value
        // is not carried over.
        selection.target = &selection.value;
    }
    // The clamped index is written back through the target, so a bound number is corrected too:
    // with 3 tabs, 7 becomes 2 and -1 becomes 0. Without tabs it is 0.
    const int32 count = int32(tabs.size());
    *selection.target = count == 0 ? 0 : std::max(0, std::min(*selection.target, count - 1));
    selection.hasValue = true;
    // One relayout of the whole window instead of one per page shown.
    YControl* window = ownerWindow;
    const bool shown = window != nullptr && window->HasFlag(Flag::Shown);
    if (window != nullptr)
        window->SetFlag(Flag::Shown, false);
    UpdateLayout();
    if (window != nullptr) {
        // The flag must be back before RecalculateLayout runs, and with its former state: a window
        // that was not shown must not come out marked as shown.
        window->SetFlag(Flag::Shown, shown);
        window->RecalculateLayout();
    }
    if (notify)
        FireOnNotify();
}

void YTabSet::UpdateLayout() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (tabs.empty())
        return;
    const int32 selected = GetSelected();
    // Hiding comes before showing. A page that serves several tabs, the selected one among them,
    // is hidden by this loop and made visible again below; the other order would leave it hidden.
    for (int32 i = 0; i < int32(tabs.size()); ++i)
        if (i != selected && tabs[size_t(i)]->page != nullptr)
            tabs[size_t(i)]->page->SetVisible(false);
    if (selected >= 0 && selected < int32(tabs.size()) && tabs[size_t(selected)]->page != nullptr)
        tabs[size_t(selected)]->page->SetVisible(true);
    ScrollToTab(selected);
    // ScrollToTab refreshes the arrows only when the offset moved, but a new tab can change their
    // state while the offset stays.
    UpdateScrollButtons();
}

YRect YTabSet::GetClientRect() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return clientRect;
}

YRect YTabSet::GetTabRect(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YRect c = clientRect;
    const int32 n = int32(tabs.size());
    // Also keeps the divisions by n below from dividing by zero.
    if (n == 0)
        return c;
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    // What the borders add from one tab to the next: with borders of 10 and 10 and an overlap of
    // 4, h is 16.
    const int32 h = l + r - o;
    YRect rect = c;
    if (HasFlag(kFitAll)) {
        // d is the width left for the contents. It is multiplied before it is divided, so the
        // rounding spreads over the tabs and the last one ends exactly at the right edge. With the
        // borders above, 3 tabs and a client area from 0 to 99, d is 47 and the tabs lie at 0 to
        // 35, 31 to 67 and 63 to 99.
        const int32 d = c.right - c.left - l - r - (n - 1) * h;
        rect.left = c.left + index * h + (index * d) / n;
        rect.right = c.left + l + index * h + ((index + 1) * d) / n + r;
    } else {
        // Each tab starts where the one before it ends, less the overlap. With widths 50 and 70,
        // the same borders and no scrolling, the tabs lie at 0 to 69 and 66 to 155, sharing 4
        // pixels.
        int32 left = c.left - scroll;
        for (int32 j = 0; j < index && j < n; ++j)
            left += tabs[size_t(j)]->width + h;
        rect.left = left;
        const int32 width = index >= 0 && index < n ? tabs[size_t(index)]->width : 0;
        rect.right = left + width + l + r - 1;
    }
    return rect;
}

YRect YTabSet::GetTabContentRect(const YRect& rect) {
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    return YRect{rect.left + l, rect.top, rect.right - r, rect.bottom};
}

// Goes from the first tab up, so the lower index wins where two overlap: in the scrolling example
// above, 67 gives tab 0. The client area is not considered, and a tab scrolled out of it can still
// be hit; a caller to whom that matters tests the area itself.
int32 YTabSet::HitTest(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (int32 i = 0; i < int32(tabs.size()); ++i) {
        const YRect r = GetTabRect(i);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return i;
    }
    return -1;
}

void YTabSet::ScrollToTab(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (tabs.size() < 2) {
        scroll = 0;
        return;
    }
    if (HasFlag(kFitAll))
        return;
    const int32 old = scroll;
    const YRect c = clientRect;
    const YRect last = GetTabRect(int32(tabs.size()) - 1);
    // Blank space after the last tab is taken up first, by a negative amount. This moves the tabs,
    // so the wanted tab's rectangle may only be read afterwards.
    if (last.right < c.right)
        scroll += last.right - c.right;
    const YRect r = GetTabRect(index);
    if (r.left < c.left || r.right > c.right) {
        // A tab cut off on the left, or too wide to fit, is aligned by its left edge so that its
        // beginning shows; otherwise its right edge is brought in. In a client area from 0 to 99,
        // a tab at 66 to 155 is 90 wide, so the offset grows by 56 and the tab moves to 10 to 99.
        if (r.right - r.left + 1 >= c.right - c.left + 1 || r.left < c.left)
            scroll += r.left - c.left;
        else
            scroll += r.right - c.right;
    }
    // When the tabs together are narrower than the area, the step that takes up blank space goes
    // below zero; this puts the first tab back at the left edge.
    scroll = std::max(scroll, 0);
    if (scroll != old) {
        Invalidate();
        UpdateScrollButtons();
    }
}

void YTabSet::UpdateScrollButtons() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (HasFlag(kFitAll) || tabs.empty()) {
        downButton->SetVisible(false);
        upButton->SetVisible(false);
        return;
    }
    downButton->SetVisible(true);
    upButton->SetVisible(true);
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    const YRect c = clientRect;
    // The probes lie one border's width inside the area, so a neighbour that reaches in by less
    // than that does not count as the tab at the edge.
    downButton->SetEnabled(HitTest(c.left + r, c.top) > 0);
    // The probe gives -1 when it falls in blank space after the last tab; there is nothing further
    // to scroll to then.
    const int32 atRight = HitTest(c.right - l, c.bottom);
    upButton->SetEnabled(atRight >= 0 && atRight <= int32(tabs.size()) - 2);
}

void YTabSet::OnScrollDown(YOnClickParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (scroll <= 0)
        return;
    // Goes one tab back from the one at the left edge. With no tab found there, k is -1 and the
    // first tab is used.
    const int32 k = HitTest(clientRect.left, clientRect.top);
    ScrollToTab(std::max(k - 1, 0));
}

void YTabSet::OnScrollUp(YOnClickParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 k = HitTest(clientRect.right, clientRect.bottom);
    ScrollToTab(std::max(0, std::min(int32(tabs.size()) - 1, k + 1)));
}

void YTabSet::GetMinimalContentSize(int32& width, int32& height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 n = int32(tabs.size());
    if (n == 0) {
        width = height = 0;
        return;
    }
    // The incoming height is a hint and also the least height returned, as tallest starts from it.
    int32 hint = height;
    int32 tallest = hint;
    int32 widest = 0;
    YWidgetHelpers::MeasuringDrawer m(this);
    for (Tab* tab : tabs) {
        int32 w = 0, t = 0;
        if (m.drawer != nullptr) {
            tab->content->data.Measure(tab->content, *m.drawer, w, t);
            // Text that can wrap and is lower than the tallest so far may use the spare height: it
            // is measured again for the hinted height, and the width is taken if it is smaller.
            if (t < tallest && tab->content->data.CanWrap(tab->content)) {
                const int32 narrower = tab->content->data.ComputeWidthForHeight(tab->content, *m.drawer, hint);
                if (narrower < w) {
                    w = narrower;
                    hint = t;
                }
            }
        }
        tallest = std::max(tallest, t);
        widest = std::max(widest, w);
    }
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    // With kFitAll every tab must have room for the widest content: 3 tabs, a widest content of
    // 50, borders of 10 and 10 and an overlap of 4 need 3 * 70 - 2 * 4 = 202. Otherwise room for
    // one such tab, 70, is enough, since the rest can be scrolled to.
    width = HasFlag(kFitAll) ? n * (l + widest + r) - (n - 1) * o : l + widest + r;
    height = tallest;
}

uint8 YTabSet::GetResizableDirections() { return HasFlag(kFitAll) ? 0 : 3; }

void YTabSet::UpdateClientArea() {
    // The base goes first, because scrolling and the arrows are worked out from clientRect.
    YControl::UpdateClientArea();
    UpdateLayout();
    // UpdateLayout returns early without tabs; this call still hides the arrows in that case.
    UpdateScrollButtons();
}

// Draws the content alone, under a draw state of its own, and puts the drawer's former state back
// for the next tab.
void YTabSet::DrawTab(YDrawer* drawer, int32 index, const YRect& rect, uint8 drawState) {
    const uint8 saved = drawer->GetDrawState();
    drawer->SetDrawState(drawState);
    Tab* tab = tabs[size_t(index)];
    tab->content->data.Draw(tab->content, *drawer, rect.left, rect.top, rect.right, rect.bottom);
    drawer->SetDrawState(saved);
}

void YTabSet::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (tabs.empty())
        return;
    const int32 selected = GetSelected();
    const YRect k = drawer->GetClipRect();
    // Bit 4 marks the tab under the pointer. It is taken out of the control's state here and set
    // again below for that one tab, or the whole row would light up.
    const uint8 state = uint8(GetDrawState() & ~4u);
    const YRect c = clientRect;
    const int32 height = DisplayedHeight();
    YStyle* style = GetEffectiveStyle();
    // Another control type gets a flat look: fills in the Shape color instead of the style's tab
    // drawing.
    const bool plain = controltype != YControlType::TabSet;
    YColor shape{};
    if (plain) {
        shape = drawer->GetStdColor(YStdColor::Shape);
        YColor faint = shape;
        // About 30/256 of the color's opacity: an alpha of 255 becomes 30 and 127 becomes 15.
        faint.alpha = uint8(((shape.alpha + 1) * 30) >> 8);
        drawer->FillRectangle(k.left, k.top, k.right, k.bottom, faint, kAlphablend);
    }
    auto paintTab = [&](int32 i, bool isSelected) {
        const YRect r = GetTabRect(i);
        // The part of the tab inside both the client area and the clip of this paint. Without it,
        // a half-scrolled tab would draw beyond the client area. The full rectangle is still used
        // for drawing, so the shape is cut off and not squeezed.
        const YRect visible{std::max({c.left, r.left, k.left}), std::max(0, k.top), std::min({c.right, r.right, k.right}),
                            std::min(height - 1, k.bottom)};
        if (visible.left > visible.right || visible.top > visible.bottom)
            return;
        drawer->SetClipRect(visible);
        uint8 tabState = state;
        if (isSelected && plain) {
            drawer->FillRectangle(r.left, 0, r.right, height - 1, shape, kAlphablend);
            SetFlag(Flag::Highlighted, true);
        } else if (!plain) {
            style->DrawTabItem(this, drawer, r.left, 0, r.right, height - 1, isSelected);
        }
        if (!isSelected && i == hover)
            tabState = uint8(tabState | 4);
        DrawTab(drawer, i, GetTabContentRect(r), tabState);
        if (isSelected && plain)
            SetFlag(Flag::Highlighted, false);
        // The next tab's visible part is worked out from k, and the caller expects its clip back.
        drawer->SetClipRect(k);
    };
    for (int32 i = 0; i < int32(tabs.size()); ++i)
        if (i != selected)
            paintTab(i, false);
    // Last, so that it covers its neighbours' overlapping borders.
    if (selected >= 0 && selected < int32(tabs.size()))
        paintTab(selected, true);
}

// Key messages do not go on to the target: they are offered to the keyboard shortcuts of the
// selected tab's page, and the result tells whether one took them. Without such a page they count
// as not handled. Other messages take the base's way.
bool YTabSet::DispatchMessage(YControl* target, YControlMessage* m) {
    if (m->kind != Message::KeyDown && m->kind != Message::KeyUp)
        return YControl::DispatchMessage(target, m);
    const int32 selected = GetSelected();
    if (selected < 0 || selected >= int32(tabs.size()) || tabs[size_t(selected)]->page == nullptr)
        return false;
    YOnKeyboardShortcut& shortcuts = tabs[size_t(selected)]->page->keyboardShortcuts;
    if (m->kind == Message::KeyDown)
        return shortcuts.FirePress(YGlobalWindows, this, int32(m->key), uint8(m->flags & ~7), m->x, m->y, 0);
    // A key-up of a page's shortcut is only swallowed.
    YEventDetail::GlobalLockScope lock;
    for (int32 i = 0; i < shortcuts.HandlerCount(); ++i)
        if (shortcuts.HandlerAt(i).Matches(int32(m->key), m->flags, 0))
            return true;
    return false;
}

bool YTabSet::OnMessage(YControlMessage* m) {
    const int32 x = m->x - windowOffset.x;
    const int32 y = m->y - windowOffset.y;
    switch (m->kind) {
        case Message::LeftDown: {
            // HitTest also finds tabs scrolled out of view, hence the separate test against the
            // client area.
            const YRect c = GetClientRect();
            const int32 index = HitTest(x, y);
            if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom && index >= 0)
                Select(index, true);
        }
            [[fallthrough]];
        // A press comes through here as well: selecting a tab can scroll the row, which may put
        // another tab under a pointer that has not moved.
        case Message::MouseMove: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            const int32 now = HitTest(x, y);
            if (now != hover) {
                hover = now;
                Invalidate();
            }
            return true;
        }
        case Message::MouseLeave: {
            // Nothing is lit once the pointer is gone.
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            if (hover != -1) {
                hover = -1;
                Invalidate();
            }
            return YControl::OnMessage(m);
        }
        case Message::RightDown:
            return true;
        case Message::RightUp:
            // With kFitAll no tab is out of view, so there is no menu, but the click is still
            // consumed.
            if (!HasFlag(kFitAll))
                ShowTabMenu();
            return true;
        case Message::KeyDown:
            if (m->key == kLeft || m->key == kRight) {
                const int32 selected = GetSelected();
                // The selection stops at the first and last tab and does not wrap around; the key
                // is consumed there too.
                if (m->key == kLeft && selected > 0)
                    Select(selected - 1, true);
                else if (m->key == kRight && selected < int32(tabs.size()) - 1)
                    Select(selected + 1, true);
                return true;
            }
            return YControl::OnMessage(m);
        case Message::KeyUp:
            return m->key == kLeft || m->key == kRight || YControl::OnMessage(m);
        default:
            return YControl::OnMessage(m);
    }
}

void YTabSet::ShowTabMenu() {
    YMenu menu(nullptr, YString());
    {
        // The lock covers the filling only and is free again when the menu runs. A tab's index is
        // its item's id, so the menu's result is the index to select.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        for (int32 i = 0; i < int32(tabs.size()); ++i)
            menu.AddItem(new YMenuItem(tabs[size_t(i)]->content, i));
    }
    const int32 chosen = YMenu::PopupModal(&menu, this);
    if (chosen < 0)
        return;
    // Asked not to notify, because the call below does so in any case and the choice would
    // otherwise be reported twice.
    Select(chosen, false);
    // A choice always tells, even of the tab already selected.
    FireOnNotify();
}

int32 YTabSet::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    if (HitTest(x, y) != -1)
        return YStdCursor::Link;
    return YControl::GetCursorAt(x, y, cursorOut);
}

void YTabSet::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    YWidgetHelpers::WriteControlHelp(item, "Tab-set",
                                     "Tab-set is typically used whereever there is too much to edit, but not enough "
                                     "space to fit. It can be also used to switch between possible alternatives.",
                                     kHelpLines, 4);
}

void YTabSet::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    int32 fit = 0;
    // A missing attribute leaves the flag as the constructor or an earlier call set it.
    if (YWidgetHelpers::ReadInt(item, "fitallbuttons", fit))
        SetFitAllButtons(fit != 0);
    // An absent "items" element is added empty, so the loop runs zero times. The tabs read are
    // appended to those already there.
    YXmlItem* items = item.GetOrAddSubItem(YString("items"));
    for (int32 i = 0; i < items->ChildCount(); ++i) {
        YXmlItem* child = items->Child(i);
        if (YXmlItem::CompareNames(child->Name(), YString("item")) != 0)
            continue;
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        // Holds this function's count for one pass of the loop, also when loading throws; the tab
        // has its own from AddTab.
        YWidgetHelpers::ContentCount count{content};
        content->data.LoadFromXml(*child);
        // Without a "size" the width stays 0, and AddTab measures the content.
        int32 width = 0;
        YWidgetHelpers::ReadInt(*child, "size", width);
        AddTab(content, nullptr, width);
    }
}

bool YTabSet::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::SaveState(item);
    YWidgetHelpers::WriteInt(item, "selected", GetSelected());
    return true;
}

void YTabSet::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::LoadState(item);
    // The present selection is the fallback for a state without "selected".
    int32 index = GetSelected();
    YWidgetHelpers::ReadInt(item, "selected", index);
    const int32 count = int32(tabs.size());
    // A state saved with more tabs lands on the last one: a saved 5 with 3 tabs gives 2. The tabs
    // must therefore be in place before the state is loaded, as without them the index becomes 0.
    index = count == 0 ? 0 : std::max(0, std::min(index, count - 1));
    Select(index, false);
}
