#pragma once

#include <type_traits>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"
#include "gui/lists/YListItemTraits.h"
#include "gui/lists/YRowControl.h"

class YDrawer;
class YScrollBar;
struct YControlMessage;
class YXmlItem;

// The options of a list box.
namespace YListBoxFlags {
enum : uint16 {
    OwnsItems = 0x0010,
    MultiSelect = 0x0020,
    SelectOnMove = 0x0040,
    ItemChecks = 0x0080,
    ItemMovable = 0x0100,
    ComputeColumnCount = 0x0200,
    EnabledItemsOnly = 0x0400,
    PixelItemHeight = 0x0800,
};
}

// The list box: the items of an owning item list shown as rows in one or
// more columns, with a current item, optional multi-selection, check boxes
// and reordering by dragging, and a vertical scroll bar. T is the item list
// type, YList<Item, YItemType::Owned>; the item is reached only through
// YListItemTraits<Item>.
//
// Every operation takes the owner window's lock, shared for queries and
// exclusive for changes; the list box calls its own operations while it
// holds it. Events are posted to the window manager only when they have
// handlers, so handlers run after the operation that posted them.
//
// Rows have the height ItemHeight (scaled by the style unless
// PixelItemHeight), or, with ItemHeight 0, each the height of its content.
// Fixed rows fill the columns row by row, variable rows column by column.
template <class T>
class YListBoxT : public YRowControl {
public:
    using ItemList = T;
    using Item = std::remove_pointer_t<typename T::Slot>;
    using Traits = YListItemTraits<Item>;
    using ItemEvent = YEvent<YOnItemParams<Item*>, YHandlerNoAdditionals>;
    static_assert(T::kOwning, "a list box shows an owning list of item pointers");

    YListBoxT(YControl* parent, const YString& id);
    ~YListBoxT() override;

    // --- Control slots --------------------------------------------------------

    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    // Lays the rows out again (the redraw slot).
    void Redraw() override { UpdateLayout(); }
    void ExportHelp(YXmlItem& item) override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // --- The list box's own slots ---------------------------------------------

    // Draws a row's content into the rectangle (narrowed by 2 on both sides).
    virtual void DrawItemContent(YDrawer* drawer, YSharedContent* content, const YRect& rect, uint32 drawState,
                                 int32 index);
    // Background, check box and content of one row.
    virtual void DrawItem(YDrawer* drawer, const YRect& rect, int32 index);
    // A mouse or keyboard choice of index applied to the selection
    // (SelectByUser); the lock is held.
    virtual void OnItemClick(YControlMessage* message, int32 index);
    // Recomputes the layout of the rows and the scroll bar. A subclass that
    // rebuilds its rows on every refresh overrides it, appending the rows
    // with items->Add (AddItem would lay out again) before calling it.
    virtual void UpdateLayout();

    // --- Items ------------------------------------------------------------------

    bool IsValidIndex(int32 index);
    // Throws "Index out of range." for an index outside the items.
    Item* GetItem(int32 index);
    int32 GetCount();
    // Creates the empty item list when there is none; no lock of its own.
    void EnsureItems();
    // The list takes ownership; laid out again.
    void AddItem(Item* item);
    // An index outside the items changes nothing.
    void DeleteItem(int32 index);
    void DeleteItem(Item* item);
    void Clear();
    // (FindItemById) The first item whose text equals text, case ignored;
    // -1 for an empty text or when none does.
    int32 FindItemByText(const YString& text);
    // The first item whose text equals text, case ignored (an empty text
    // finds an item without text); -1 when none does.
    int32 IndexOfText(const YString& text);
    // (ClearItemStates) Clears every check state and Selected bit.
    void ResetItemStates();
    // A copy of the text made under the shared lock; empty for none.
    YString CopyText(const YString* text);

    // --- Two-text items (traits with SecondText) ----------------------------------

    // The first item whose second text equals text, case ignored; -1 when
    // none does.
    template <class Tr = Traits>
    int32 IndexOfSecondText(const YString& text);
    // The current item's second text; empty without a current item.
    template <class Tr = Traits>
    YString GetCurrentSecondText();
    // The current item's second text as a composite holding the list asks
    // for it: "0" without a current item; no lock of its own.
    template <class Tr = Traits>
    YString GetSelectedSecondText();

    // --- Options ----------------------------------------------------------------

    bool HasOption(uint16 option) const { return (listFlags & option) != 0; }
    void SetOption(uint16 option, bool on) {
        listFlags = on ? uint16(listFlags | option) : uint16(listFlags & ~option);
    }
    void SetItemHeight(int32 height);
    void SetComputeColumnCount(bool on);
    void SetColumnCount(int32 count);
    // Stored only: callers set it before the list is laid out.
    void SetColumnWidth(int32 width);
    // (SetItems) Shows another list, which is neither deleted nor emptied;
    // no lock of its own.
    void SetItemList(ItemList* list, bool owns);

    // --- Selection and checks -----------------------------------------------------

    void Select(int32 index, bool notify);
    // Only with MultiSelect; no lock of its own.
    void SetItemSelected(int32 index, bool selected, bool notify);
    void SelectAll(bool selected, bool notify);
    int32 GetFirstSelected();
    // (SetItemCheck) Stores the low two bits of state when state differs.
    void SetCheck(int32 index, int32 state, bool notify);
    void ToggleCheck(int32 index, bool notify);
    // (SetSelectedChecks)
    void CheckSelected(int32 state, bool notify);

    // --- Scrolling and repainting ---------------------------------------------------

    // (SetFirstVisible)
    void SetTopIndex(int32 index);
    void EnsureVisible(int32 index);
    void OnScrollBarChange(YOnNotifyParams* params);
    void InvalidateItem(int32 index);

    // --- Geometry (own coordinates) -------------------------------------------------

    void LayoutRows();
    int32 MeasureItemHeight(int32 index);
    // Empty when the item is not among the visible ones.
    YRect GetItemRect(int32 index);
    YRect GetCheckBoxRect(int32 index);
    // -1 without items; otherwise always an index of an item.
    int32 HitTest(int32 x, int32 y);

    // --- Fields -------------------------------------------------------------------

    ItemList* items = nullptr;
    int32 itemMargin = 4;
    int32 columnCount = 1;
    int32 columnWidth = 10;
    int32 current = 0;
    int32 anchor = 0;
    int32 topIndex = 0;
    int32 visibleCount = 1;
    int32 fullyVisibleCount = 1;
    // (pressed flag)
    bool buttonDown = false;
    // (moved flag)
    bool itemsMoved = false;
    uint16 listFlags = YListBoxFlags::OwnsItems;
    ItemEvent OnCheck;
    // (OnItemsMoved)
    NotifyEvent OnItemMove;
    // (OnMoveFinished)
    NotifyEvent OnItemMoveEnd;
    NotifyEvent OnActivate;

protected:
    uint8& FlagsOf(int32 index) { return Traits::Flags(items->items[index]); }
    // The row's content with one count that the caller releases; null when
    // the item shows none.
    YSharedContent* AcquireContent(int32 index, bool selected) {
        YSharedContent* content = Traits::Content(items->items[index], this, selected);
        if (content != nullptr && !YListContentIsNew<Traits>::value)
            content->AddRef();
        return content;
    }
    int32 Count() const { return items != nullptr ? items->count : 0; }
    bool Valid(int32 index) const { return index >= 0 && index < Count(); }
    bool FixedRows() const { return itemHeight != 0; }
    // The first item whose get(item) equals text, case ignored; -1 if none.
    template <class Get>
    int32 FirstWithText(const YString& text, Get get);
    // Divisors of the layout, never below 1.
    int32 Columns() const { return columnCount > 1 ? columnCount : 1; }
    int32 ColumnPixels() const { return columnWidth > 1 ? columnWidth : 1; }
    // R: the height of a fixed row, at least 1.
    int32 RowHeight();
    // S: the check box size of the style.
    int32 CheckBoxSize();
    bool ShowsCheckBox(int32 index) {
        return HasOption(YListBoxFlags::ItemChecks) && (FlagsOf(index) & YListItemFlags::HasCheckBox) != 0;
    }
    void PostCheck(Item* item);

    // The column walk of variable rows from start: how many items are
    // shown, how many whole, and whether the walk reached the last item.
    struct Walk {
        int32 visible = 0;
        int32 fully = 0;
        int32 next = 0;
        int32 end = 0;  // just below the last item placed in the last column used
        bool stopped = false;
    };
    Walk WalkColumns(int32 start, int32 stopAt, YRect* found);

    void HandlePress(YControlMessage* message, bool fromMove);
    void DragStep(int32 x, int32 y);
    bool KeyTail(YControlMessage* message);
};

#include "gui/lists/YListBoxTModel.h"
#include "gui/lists/YListBoxTLayout.h"
#include "gui/lists/YListBoxTInput.h"
#include "gui/lists/YListBoxTState.h"
