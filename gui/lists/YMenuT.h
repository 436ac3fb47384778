#pragma once

#include <algorithm>

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/lists/YListBoxT.h"
#include "gui/lists/YMenuItem.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

// The message a menu with an Opener sends it when it closes: the closing
// menu in sourceWindow, the result (1 chosen, 2 cancelled) in key.
constexpr int32 kYMenuClosedMessage = 21;

// The popup menu: a list box that is its own hidden top-level window. It
// sizes itself from its items and the screen's work area, opens the
// submenus of its items to its right, and reports the id of the item the
// user chose. Open menus form a chain from a root through OpenSubmenu and
// back through ParentMenu; the root keeps what was chosen.
template <class T>
class YMenuT : public YListBoxT<T> {
public:
    using Base = YListBoxT<T>;
    using Item = typename Base::Item;
    using Flag = YControl::Flag;

    // Callers pass no parent and an empty id.
    YMenuT(YControl* parent, const YString& id);
    ~YMenuT() override;

    void GetMinimalContentSize(int32& width, int32& height) override;
    // Children first, then the menu itself.
    void ComputeMinimalSize() override { this->ComputeMinimalSizeRecursive(); }
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    // At the mouse position; parent -1 (kNoStyle) adopts no style. 1 when
    // something was chosen, else 2.
    int32 ShowModal(YControl* parent) override;
    void DrawItemContent(YDrawer* drawer, YSharedContent* content, const YRect& rect, uint32 drawState,
                         int32 index) override;
    void OnItemClick(YControlMessage* message, int32 index) override;

    static YControl* const kNoStyle;

    // Runs the menu modally; the chosen item's Id, -1 for none.
    static int32 PopupModal(YMenuT* menu, YControl* parent);
    // Without a modal loop at a screen point, for an opener that is told
    // when the menu closes.
    void ShowAt(int32 x, int32 y, YControl* styleSource, YControl* opener);
    // Makes submenu (or none) the open one, placed beside row index.
    void ShowSubmenu(YMenuT* submenu, int32 index);
    // The current item's submenu opens, or an enabled item is chosen.
    void Choose();
    void Cancel();
    void Close(int32 result);
    // Hides the menu and the open ones below it.
    void HideChain();
    YMenuT* GetRootMenu();
    // The innermost open menu of the chain from here.
    YMenuT* GetLastMenu();
    void UpdateHasSubmenus();
    // The submenu of the item at index as a menu of this kind; none.
    YMenuT* SubmenuAt(int32 index);

    // --- Members, in declaration order ---------------------------------------

    Item* ChosenItem = nullptr;
    int32 ChosenId = -1;
    bool HasSubmenus = false;
    YMenuT* OpenSubmenu = nullptr;
    YMenuT* ParentMenu = nullptr;
    YControl* Opener = nullptr;
    int32 SubmenuArrowSpace = 12;

protected:
    void OnSelectHandler(YOnNotifyParams* params);
    // The activation went to window: the chain is cancelled unless window
    // belongs to it or an opener owns the chain.
    void OnDeactivate(YControl* window);
    // The minimal size becomes the window's size.
    void FitToContent();
    // Set by the first Close after a show: the run's result is decided.
    bool closed_ = false;

private:
    static constexpr uint32 kReturn = 13, kEscape = 27, kLeft = 28, kRight = 29, kSpace = 32;
};

template <class T>
YControl* const YMenuT<T>::kNoStyle = reinterpret_cast<YControl*>(intptr_t(-1));

template <class T>
YMenuT<T>::YMenuT(YControl* parent, const YString& id) : Base(nullptr, id) {
    this->SetOption(YListBoxFlags::EnabledItemsOnly, true);
    // Rows take the height of the tallest content until the first size
    // computation fixes it.
    this->itemHeight = 0;
    this->CreateWindow(parent, YString(), 0, {0, 0}, {1, 1}, 0);
    this->OnSelect.AddHandler(this, &YMenuT::OnSelectHandler);
    this->EnsureItems();
    this->SetOption(YListBoxFlags::SelectOnMove, true);
    this->scrollBar->SetVisible(false);
    this->SetFlag(Flag::MoveToScreenCenter, false);
    this->SetFlag(Flag::AutoSaveState, false);
    this->SetFlag(Flag::AutoDetectMinimalSize, false);
    this->SetFlag(Flag::ResizableX, false);
    this->SetFlag(Flag::ResizableY, false);
    this->SetFlag(Flag::Movable, false);
    this->sizingGrip = 0;
    this->SetFlag(Flag::ActivateOnAnyPointer, true);
    this->SetFlag(Flag::ModalClaimsClicks, true);
    this->SetCaptionFlags(1);
    this->UpdateStyleSize();
    this->controltype = YControlType::Menu;
    this->SetCaptionType(0);
}

template <class T>
YMenuT<T>::~YMenuT() {
    // A menu going away leaves no link to itself in its chain.
    if (ParentMenu != nullptr && ParentMenu->OpenSubmenu == this)
        ParentMenu->OpenSubmenu = nullptr;
    if (OpenSubmenu != nullptr && OpenSubmenu->ParentMenu == this)
        OpenSubmenu->ParentMenu = nullptr;
    for (int32 i = 0; i < this->Count(); ++i) {
        YMenuT* submenu = SubmenuAt(i);
        if (submenu != nullptr && submenu->ParentMenu == this)
            submenu->ParentMenu = nullptr;
    }
}

template <class T>
void YMenuT<T>::UpdateHasSubmenus() {
    HasSubmenus = false;
    for (int32 i = 0; i < this->Count(); ++i) {
        if (this->items->items[i]->Submenu != nullptr) {
            HasSubmenus = true;
            return;
        }
    }
}

template <class T>
YMenuT<T>* YMenuT<T>::SubmenuAt(int32 index) {
    if (!this->Valid(index) || this->items->items[index]->Submenu == nullptr)
        return nullptr;
    return dynamic_cast<YMenuT*>(YMenuAsControl(this->items->items[index]->Submenu));
}

template <class T>
void YMenuT<T>::GetMinimalContentSize(int32& width, int32& height) {
    YSynchronizationGuard guard(this->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    int32 w0 = 0, h0 = 0;
    Base::GetMinimalContentSize(w0, h0);
    const YRect area = this->GetScreenWorkArea();
    const int32 areaW = area.right - area.left + 1, areaH = area.bottom - area.top + 1;
    YStyle* s = this->GetEffectiveStyle();
    YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr;
    YDrawer* drawer = renderer != nullptr ? renderer->CreateDrawer(this) : nullptr;
    struct Give {
        YRenderer* renderer;
        YControl* control;
        YDrawer* drawer;
        ~Give() {
            if (drawer != nullptr)
                renderer->DeleteDrawer(control, drawer);
        }
    } give{renderer, this, drawer};
    UpdateHasSubmenus();
    const int32 checkColumn = this->CheckBoxSize() + 2 * this->itemMargin;
    int32 extra = 0;
    if (HasSubmenus) {
        YBitmap* arrow = drawer != nullptr ? drawer->GetStdIcon(YStdIcon::Right) : nullptr;
        extra = SubmenuArrowSpace + (arrow != nullptr ? arrow->width : 0);
    }
    if (this->HasOption(YListBoxFlags::ItemChecks))
        extra += checkColumn;
    int32 minRow = this->itemHeight;
    if (!this->HasOption(YListBoxFlags::PixelItemHeight) && s != nullptr)
        minRow = s->ScaleY(this->itemHeight);
    int32 colW = extra + 1, maxH = 1;
    const int32 count = this->Count();
    for (int32 i = 0; i < count && drawer != nullptr; ++i) {
        YSharedContent* content = Base::Traits::Content(this->items->items[i], this, false);
        if (content == nullptr)
            continue;
        int32 used = 0;
        const int32 h = content->data.ComputeHeightForWidth(content, *drawer, areaW - extra, &used);
        colW = std::max(colW, used + extra);
        maxH = std::max(maxH, h);
    }
    int32 rowH = count == 0 ? 3 : maxH + 2;
    colW += 4;
    rowH = std::max(rowH, minRow);
    this->itemHeight = rowH;
    this->SetOption(YListBoxFlags::PixelItemHeight, true);
    // A row higher than the work area still counts as one row per column.
    const int32 rowsFit = std::max(1, areaH / rowH);
    const int32 colsNeeded = (count + rowsFit - 1) / rowsFit;
    int32 cols = std::max(this->columnCount, colsNeeded);
    cols = std::min(cols, areaW / colW);
    cols = std::max(cols, 1);
    this->SetColumnCount(cols);
    width = std::max(w0, colW * cols);
    height = std::max(h0, rowH * ((count + cols - 1) / cols));
}

template <class T>
void YMenuT<T>::DrawItemContent(YDrawer* drawer, YSharedContent* content, const YRect& rect, uint32 drawState,
                                int32 index) {
    YRect r = rect;
    if (HasSubmenus) {
        YBitmap* arrow = drawer->GetStdIcon(YStdIcon::Right);
        const int32 iw = arrow != nullptr ? arrow->width : 0, ih = arrow != nullptr ? arrow->height : 0;
        const int32 c = r.right - (iw + SubmenuArrowSpace);
        if (arrow != nullptr && iw > 0 && ih > 0 && SubmenuAt(index) != nullptr)
            drawer->DrawBitmapFitted(YRect{c + 1, r.top, r.right, r.bottom}, *arrow, YRect{0, 0, iw - 1, ih - 1}, 0,
                                     255, YColorOp::Alphablend);
        r.right = c;
    }
    Base::DrawItemContent(drawer, content, r, drawState, index);
}

template <class T>
int32 YMenuT<T>::GetCursorAt(int32 x, int32 y, YCursor**) {
    YSynchronizationGuard guard(this->GetWindowLock(), kYSyncShared, YControl::kWaitForever);
    return this->HitTest(x, y) >= 0 ? YStdCursor::Link : YStdCursor::No;
}

template <class T>
void YMenuT<T>::FitToContent() {
    YSynchronizationGuard guard(this->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    // The pass keeps its result only while it detects the minimal size,
    // which the menu otherwise leaves off so that no layout redoes it.
    const bool detect = this->HasFlag(Flag::AutoDetectMinimalSize);
    this->SetFlag(Flag::AutoDetectMinimalSize, true);
    ComputeMinimalSize();
    this->SetFlag(Flag::AutoDetectMinimalSize, detect);
    this->SetSizeRaw(this->minimalSize.x, this->minimalSize.y);
}

template <class T>
int32 YMenuT<T>::ShowModal(YControl* parent) {
    {
        YSynchronizationGuard guard(this->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
        if (parent != kNoStyle && parent != nullptr)
            this->InheritStyle(parent);
        FitToContent();
        YWindowSystem::Point mouse = {0, 0};
        if (YWindowSystem* system = YControl::GetWindowSystem())
            system->GetGlobalMousePosition(&mouse);
        this->PlacePopupAt(mouse.x, mouse.y);
        ChosenItem = nullptr;
        OpenSubmenu = nullptr;
        ParentMenu = nullptr;
        Opener = nullptr;
        ChosenId = -1;
        closed_ = false;
    }
    Base::ShowModal(parent == kNoStyle ? nullptr : parent);
    return ChosenId == -1 ? 2 : 1;
}

template <class T>
int32 YMenuT<T>::PopupModal(YMenuT* menu, YControl* parent) {
    menu->ShowModal(parent);
    return menu->ChosenId;
}

template <class T>
void YMenuT<T>::ShowAt(int32 x, int32 y, YControl* styleSource, YControl* opener) {
    {
        YSynchronizationGuard guard(this->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
        if (styleSource != nullptr)
            this->InheritStyle(styleSource);
        FitToContent();
        this->PlacePopupAt(x, y);
        ChosenItem = nullptr;
        ParentMenu = nullptr;
        ChosenId = -1;
        Opener = opener;
        closed_ = false;
    }
    this->Show();
    this->ActivateWindow();
    this->RenderWindowNow();
}

template <class T>
void YMenuT<T>::HideChain() {
    YMenuT* menu = this;
    while (menu != nullptr) {
        YMenuT* next = menu->OpenSubmenu;
        menu->OpenSubmenu = nullptr;
        menu->Hide();
        menu = next;
    }
}

template <class T>
void YMenuT<T>::ShowSubmenu(YMenuT* submenu, int32 index) {
    YSynchronizationGuard guard(this->GetWindowLock(), kYSyncShared, YControl::kWaitForever);
    if (submenu == OpenSubmenu)
        return;
    if (OpenSubmenu != nullptr)
        OpenSubmenu->HideChain();
    OpenSubmenu = submenu;
    if (submenu == nullptr)
        return;
    submenu->InheritStyle(this);
    submenu->FitToContent();
    const YRect row = this->GetItemRect(index);
    submenu->PlacePopupAt(this->GetWindowX() + this->DisplayedWidth(),
                          this->GetWindowY() + (row.IsEmpty() ? 0 : row.top));
    submenu->ChosenItem = nullptr;
    submenu->OpenSubmenu = nullptr;
    submenu->ParentMenu = this;
    submenu->closed_ = false;
    submenu->Show();
    this->ActivateWindow();
}

template <class T>
YMenuT<T>* YMenuT<T>::GetRootMenu() {
    YMenuT* menu = this;
    while (menu->ParentMenu != nullptr)
        menu = menu->ParentMenu;
    return menu;
}

template <class T>
YMenuT<T>* YMenuT<T>::GetLastMenu() {
    YMenuT* menu = this;
    while (menu->OpenSubmenu != nullptr)
        menu = menu->OpenSubmenu;
    return menu;
}

template <class T>
void YMenuT<T>::OnSelectHandler(YOnNotifyParams*) {
    YSynchronizationGuard guard(this->GetWindowLock(), kYSyncShared, YControl::kWaitForever);
    const int32 index = this->current;
    if (!this->Valid(index))
        return;
    const bool enabled = (this->FlagsOf(index) & YListItemFlags::Enabled) != 0;
    ShowSubmenu(enabled ? SubmenuAt(index) : nullptr, index);
}

template <class T>
void YMenuT<T>::Choose() {
    YSynchronizationGuard guard(this->GetWindowLock(), kYSyncShared, YControl::kWaitForever);
    const int32 index = this->current;
    if (!this->Valid(index))
        return;
    Item* item = this->items->items[index];
    if (item->Submenu != nullptr) {
        const bool enabled = (this->FlagsOf(index) & YListItemFlags::Enabled) != 0;
        ShowSubmenu(enabled ? SubmenuAt(index) : nullptr, index);
        return;
    }
    if ((this->FlagsOf(index) & YListItemFlags::Enabled) == 0)
        return;
    YMenuT* root = GetRootMenu();
    if (root->closed_)
        return;
    root->ChosenItem = item;
    YOnNotifyParams params = {YGlobalWindows, item};
    item->OnChoose.Fire(&params);
    root->ChosenId = item->Id;
    root->Close(1);
}

template <class T>
void YMenuT<T>::Cancel() {
    YMenuT* root = GetRootMenu();
    // A choice already made stays.
    if (root->closed_)
        return;
    ChosenId = -1;
    root->ChosenId = -1;
    root->Close(2);
}

template <class T>
void YMenuT<T>::Close(int32 result) {
    if (closed_)
        return;
    closed_ = true;
    ShowSubmenu(nullptr, -1);
    if (Opener != nullptr) {
        YControlMessage message;
        message.kind = kYMenuClosedMessage;
        message.sourceWindow = this;
        message.key = uint32(result);
        Opener->OnMessage(&message);
        return;
    }
    this->EndModal(result);
}

template <class T>
void YMenuT<T>::OnDeactivate(YControl* window) {
    YSynchronizationGuard guard(this->GetWindowLock(), kYSyncShared, YControl::kWaitForever);
    // A menu already hidden, or a chain whose modal run is over, has
    // nothing left to cancel.
    YMenuT* root = GetRootMenu();
    if (root->Opener != nullptr || root->closed_ || !root->HasFlag(Flag::WindowOpen))
        return;
    for (YMenuT* m = OpenSubmenu; m != nullptr; m = m->OpenSubmenu)
        if (m == window)
            return;
    for (YMenuT* m = this; m != nullptr; m = m->ParentMenu)
        if (m == window)
            return;
    Cancel();
}

template <class T>
void YMenuT<T>::OnItemClick(YControlMessage* message, int32 index) {
    Base::OnItemClick(message, index);
    if (message->kind == YControlMessage::LeftUp)
        Choose();
}

template <class T>
bool YMenuT<T>::OnMessage(YControlMessage* message) {
    const uint32 key = message->key;
    if (message->kind == YControlMessage::KeyUp &&
        (key == kReturn || key == kEscape || key == kLeft || key == kRight || key == kSpace))
        return true;
    if (message->kind == YControlMessage::Activate && message->active == 0) {
        // A click outside names the window clicked; otherwise the window
        // that took the activation is the active one now.
        YControl* window = message->sourceWindow;
        YWindowSystem* system = YControl::GetWindowSystem();
        if (window == nullptr && system != nullptr)
            window = system->GetActiveWindow();
        if (this->modalResult == 0)
            OnDeactivate(window);
        return true;
    }
    if (message->kind == YControlMessage::KeyDown) {
        switch (key) {
            case kReturn:
            case kSpace:
                Choose();
                return true;
            case kEscape:
                Cancel();
                return true;
            case kLeft:
                if (ParentMenu != nullptr) {
                    YMenuT* parent = ParentMenu;
                    parent->ActivateWindow();
                    parent->OpenSubmenu = nullptr;
                    ParentMenu = nullptr;
                    HideChain();
                } else if (Opener != nullptr) {
                    this->ForwardMessage(Opener, message);
                }
                return true;
            case kRight: {
                YMenuT* submenu = SubmenuAt(this->current);
                if (submenu != nullptr) {
                    ShowSubmenu(submenu, this->current);
                    submenu->ActivateWindow();
                } else if (Opener != nullptr) {
                    this->ForwardMessage(Opener, message);
                }
                return true;
            }
            default:
                break;
        }
    }
    return Base::OnMessage(message);
}
