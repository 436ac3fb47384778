#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"
#include "gui/lists/YRowControl.h"
#include "gui/lists/YTreeItemTraits.h"

class YDrawer;
class YScrollBar;
struct YControlMessage;
class YXmlItem;

// The options of a tree control.
namespace YTreeOptions {
enum : uint8 {
    ItemChecks = 0x10,
    ShowRoot = 0x20,
    OwnsItems = 0x40,
};
}

// The tree control: a hierarchy of items of type T shown as indented rows,
// one per displayed item, with connecting lines, expander boxes, optional
// check boxes, a current item and a vertical scroll bar. The displayed
// items are the root (or, without ShowRoot, its children) and recursively
// the children of every displayed open item, depth first. Items are reached
// only through YTreeItemTraits<T>.
//
// Every operation takes the owner window's lock, shared for queries and
// exclusive for changes, and calls the others while it holds it. Events are
// posted to the window manager only when they have handlers, so handlers
// run after the operation that posted them.
template <class T>
class YTreeControlT : public YRowControl {
public:
    using Item = T;
    using Traits = YTreeItemTraits<T>;
    using ItemEvent = YEvent<YOnItemParams<T*>, YHandlerNoAdditionals>;

    // Empty: no root.
    YTreeControlT(YControl* parent, const YString& id);
    // Deletes the tree when OwnsItems.
    ~YTreeControlT() override;

    // --- Control slots --------------------------------------------------------

    // The base's keys, then "showroot", "itemchecks", "itemheight" and
    // "minvisiblerows" where present.
    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    // Lays out again and repaints the whole control.
    void Redraw() override;
    void ExportHelp(YXmlItem& item) override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // --- The tree's own slots ---------------------------------------------------

    // Paints one row: rect is the row narrowed by 2 on both sides, client
    // the client rectangle.
    virtual void DrawItem(YDrawer* drawer, const YRect& rect, const YRect& client, T* item);
    // Writes item's check and open state onto element and its children's as
    // "item" children; true when anything was written.
    virtual bool SaveItemState(T* item, YXmlItem& element);
    // Applies "check" and "open" of element to item and recurses into the
    // children named by its "item" children.
    virtual void LoadItemState(T* item, YXmlItem& element);

    // --- Display order ------------------------------------------------------------

    T* GetFirstItem();
    T* GetNextItem(T* item);
    // The parent ends a sibling chain, also when it is the hidden root.
    T* GetPreviousItem(T* item);
    // (GetLast)
    T* GetLastItem();
    T* GetItemAtIndex(int32 index);
    // -1 when item is not displayed.
    int32 GetDisplayIndex(T* item);
    // The first child of parent named id, case ignored; -1 for an empty id.
    int32 FindChild(T* parent, const YString& id);
    // The root is displayed only with ShowRoot, an item when every
    // ancestor below a hidden root is open.
    bool IsDisplayed(T* item);

    // --- Changes --------------------------------------------------------------------

    // Replaces the root; with OwnsItems the old tree is deleted.
    void SetRoot(T* item);
    void Select(T* item, bool notify);
    // Only for an enabled item: 0 becomes 1, anything else 0.
    void ToggleCheck(T* item);
    // Only for an item with children. Closing makes it current when the
    // current item lies below it.
    void ToggleOpen(T* item);
    void OpenAncestors(T* item, bool open);
    // Clears check state and open flag of item and its whole subtree.
    virtual void ResetItemStates(T* item);
    // Makes child the last child of parent (links and level).
    static void AppendChild(T* parent, T* child);

    // --- Layout and scrolling ---------------------------------------------------

    // (GetRowCount) Whole rows that fit the client height.
    int32 GetVisibleRowCount();
    int32 CountDisplayed();
    // Moves FirstVisible up while rows below the last item stay empty.
    bool FillView();
    void UpdateLayout();
    T* GetFirstVisible();
    void SetFirstVisible(T* item);
    void EnsureVisible(T* item);
    void PageUp();
    void PageDown();
    // (OnScrollBar)
    void OnScrollBarChange(YOnNotifyParams* params);
    // The row of item from the first visible one; the partial row below
    // the last whole row counts; else -1.
    int32 GetVisibleIndex(T* item);
    int32 GetItemRect(T* item, YRect& rect);
    void InvalidateItem(T* item);
    // (GetItemAtY)
    T* ItemAtY(int32 y);
    // The scaled item height, at least 1.
    int32 RowHeight();

    // --- Geometry and hit tests (own coordinates) ---------------------------------

    // Where the item's check box, or its content, starts.
    int32 ColumnX(T* item);
    // The x of the item's vertical line and expander centre.
    int32 LineX(T* item) { return ColumnX(item) - indent + lineOffset; }
    // The check box of item in the row whose top is client.top + y.
    YRect GetCheckBoxRect(T* item, int32 y);
    T* HitCheckBox(int32 x, int32 y);
    bool ClickCheckBox(int32 x, int32 y);
    T* HitExpander(int32 x, int32 y);
    bool ClickExpander(int32 x, int32 y);

    // --- Saved state ------------------------------------------------------------------

    bool SaveCheck(T* item, YXmlItem& element);
    // (WriteItemPath) Appends a path element called name for item.
    bool WritePath(T* item, YXmlItem& element, const YString& name);
    // (FindItemByPath) Follows the path element called name, adding it
    // empty when missing; the deepest item matched, at least the root.
    T* FindPath(YXmlItem& element, const YString& name);

    // --- Options ----------------------------------------------------------------------

    bool HasOption(uint8 option) const { return (treeOptions & option) != 0; }
    void SetOption(uint8 option, bool on) {
        treeOptions = on ? uint8(treeOptions | option) : uint8(treeOptions & ~option);
    }
    void SetItemHeight(int32 height);

    // --- Fields -------------------------------------------------------------------------

    T* root = nullptr;
    T* current = nullptr;
    // Null: computed from the first item.
    T* firstVisible = nullptr;
    int32 displayedCount = 1;
    int32 firstVisibleIndex = 0;
    int32 rowsFromFirstVisible = 0;
    int32 drawLines = 1;
    int32 leftMargin = 2;
    int32 indent = 14;
    int32 lineOffset = 5;
    int32 lineGap = 4;
    int32 expanderSize = 9;
    int32 checkBoxSize = 0;
    int32 checkBoxGap = 4;
    uint8 treeOptions = YTreeOptions::ShowRoot | YTreeOptions::OwnsItems;
    ItemEvent OnCheck;
    // (OnOpen)
    ItemEvent OnExpand;

protected:
    static uint8& FlagsOf(T* item) { return Traits::Flags(item); }
    static bool IsOpen(T* item) { return (FlagsOf(item) & YTreeItemFlags::Open) != 0; }
    static bool HasChildren(T* item) { return !Traits::IsLeaf(item); }
    static T* FirstChild(T* item) {
        auto& c = Traits::ChildList(item);
        return c.count > 0 ? c.items[0] : nullptr;
    }
    // Clears the open flag; the items below go with a lazily read type, so
    // neither the current nor the first visible item may stay among them.
    void Close(T* item);
    // A current or first visible item below item becomes item, before what
    // is below it goes.
    void LiftRowsTo(T* item);
    static T* LastChild(T* item) {
        auto& c = Traits::ChildList(item);
        return c.count > 0 ? c.items[c.count - 1] : nullptr;
    }
    // Whether ancestor is item or lies above it.
    static bool IsWithin(T* item, T* ancestor);
    // The pre-order successor of item inside the subtree of top, or null.
    static T* NextInSubtree(T* item, T* top);
    // The hidden root is never a neighbour for the moves of the input.
    bool IsHiddenRoot(T* item) const { return item != nullptr && item == root && !HasOption(YTreeOptions::ShowRoot); }
    T* ItemAbove(T* item);
    int32 ClientHeight() const { return clientRect.bottom - clientRect.top + 1; }
    // A FirstVisible hidden by a closed ancestor becomes its nearest
    // displayed ancestor (null below a hidden root).
    void RepairFirstVisible();
    void PostItem(ItemEvent& event, T* item);
    void Page(bool down);
    void MoveTo(T* item);
};

#include "gui/lists/YTreeControlTModel.h"
#include "gui/lists/YTreeControlTLayout.h"
#include "gui/lists/YTreeControlTPaint.h"
#include "gui/lists/YTreeControlTInput.h"
#include "gui/lists/YTreeControlTState.h"
