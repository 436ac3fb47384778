#pragma once

#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "gui/lists/YListBoxT.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YPanel.h"

class YEdit;

// A row that holds nothing but a text.
class YStringListBoxItem {
public:
    // data kind
    enum : int32 { kNoData = 0, kOwnedData = 2 };

    explicit YStringListBoxItem(const YString& text, uint8 flags = YListItemFlags::NewItem);
    ~YStringListBoxItem();
    YStringListBoxItem(const YStringListBoxItem&) = delete;
    YStringListBoxItem& operator=(const YStringListBoxItem&) = delete;

    // The row's content, made anew from the text on every call: plain text
    // on a single line. Valid until the next call or the item's end.
    YSharedContent* MakeContent();

    uint8 Flags = YListItemFlags::NewItem;
    YString Text;
    int32 DataKind = kNoData;
    YObject* Data = nullptr;

private:
    YSharedContent* shown_ = nullptr;
};

template <>
struct YListItemTraits<YStringListBoxItem> {
    static uint8& Flags(YStringListBoxItem* item) { return item->Flags; }
    static YSharedContent* Content(YStringListBoxItem* item, YControl*, bool) { return item->MakeContent(); }
    static YString Text(YStringListBoxItem* item) { return item->Text; }
    static constexpr YListStateRestore kRestore = YListStateRestore::Full;
};

using YStringListBox = YListBoxT<YList<YStringListBoxItem, YItemType::Owned>>;
extern template class YListBoxT<YList<YStringListBoxItem, YItemType::Owned>>;

// Picks one string out of many: a "Search" edit over a list of the strings
// that match it, "Ok" and "Cancel" below; a double click on a row ends the
// run with 1. The strings stay the creator's and must outlive the window.
class YStringListBoxWindow : public YWindow {
public:
    // prefixMatch: a string matches when it begins with the search text,
    // else when it contains it (case ignored either way). fillNow: the list
    // shows every string before the first keystroke.
    YStringListBoxWindow(const YString& id, const YString& title, const YList<YString>* strings, bool prefixMatch,
                         bool fillNow);
    ~YStringListBoxWindow() override;

    void Redraw() override { UpdateFilter(); }
    // Refills the list from the strings and the search text; "Ok" is
    // enabled only while something is listed.
    virtual void UpdateFilter();
    // The text of the list's current row; empty when there is none.
    YString GetSelectedText();
    // The index among the strings of the first one equal, case ignored, to
    // the current row's text; -1 when there is no such row or string.
    int32 GetSelectedIndexInStrings();
    // Makes the row current without notifying; an index outside the rows
    // leaves no row current.
    void SelectIndex(int32 index);
    // The index of the first string equal to text (case ignored), or none.
    void SelectByText(const YString& text);
    // The first row showing the path's name without its extension; nothing
    // when no row does.
    void SelectByFileName(const YString& path);

    YStringListBox* List = nullptr;
    const YList<YString>* Strings = nullptr;
    YEdit* SearchEdit = nullptr;
    bool PrefixMatch = false;
    YOkCancelButtons Buttons;

private:
    int32 IndexInStrings(const YString& text) const;
    void OnSearchChanged(YOnNotifyParams* params);
    void OnListDoubleClick(YOnClickParams* params);
};
