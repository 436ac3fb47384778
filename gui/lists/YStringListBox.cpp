/*
 * Narrows a set of strings to those that match a typed text and lets the user end the run with one
 * of them. A change in the search edit rebuilds the rows from the creator's strings and decides
 * whether "Ok" can be pressed; the choice is then read back from the list's current row. A row
 * number is no index into the strings once the filter has dropped some, so the way back goes
 * through the row's text.
 */
#include "gui/lists/YStringListBox.h"

#include "app/YSynchronizationObject.h"
#include "core/YTranslation.h"
#include "io/YPath.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"

template class YListBoxT<YList<YStringListBoxItem, YItemType::Owned>>;

namespace {

// Plain text (8) on one line (0x10): a row is never wrapped.
constexpr uint8 kRowTextFlags = 24;

// An empty search text matches everything. With prefix the length test comes first, so that the
// comparison covers exactly t's characters: "re" matches "Red" but not "Shared", which it does
// match without prefix.
bool Matches(const YString& s, const YString& t, bool prefix) {
    if (t.Length() == 0)
        return true;
    if (prefix)
        return s.Length() >= t.Length() && YString::CompareNoCase(s, 0, t, 0, t.Length()) == 0;
    return s.FindNoCase(t, 0) >= 0;
}

}  // namespace

YStringListBoxItem::YStringListBoxItem(const YString& text, uint8 flags) : Flags(flags), Text(text) {}

YStringListBoxItem::~YStringListBoxItem() {
    // Data goes with the item only under the owned kind; under another kind it is left alone.
    if (DataKind == kOwnedData) {
        delete Data;
        DataKind = kNoData;
    }
    YSharedContent::Release(shown_);
}

YSharedContent* YStringListBoxItem::MakeContent() {
    YSharedContent::Release(shown_);
    // Cleared at once, so that a throw from Create does not leave the destructor a pointer whose
    // count is already given back.
    shown_ = nullptr;
    YSharedContent::Create(shown_);
    shown_->data.SetText(Text);
    shown_->data.textFlags = kRowTextFlags;
    return shown_;
}

YStringListBoxWindow::YStringListBoxWindow(const YString& id, const YString& title, const YList<YString>* strings,
                                           bool prefixMatch, bool fillNow)
    : YWindow(nullptr, id, title, 0), Strings(strings), PrefixMatch(prefixMatch) {
    SearchEdit = new YEdit(this, YString("search"), YString());
    AttachLabel(this, YTranslate(YString("Search"), YString("stringselector")), SearchEdit);
    SearchEdit->OnNotify.AddHandler(this, &YStringListBoxWindow::OnSearchChanged);
    List = new YStringListBox(this, YString("list"));
    List->minVisibleRows = 12;
    List->minclientsizex = 300;
    List->EnsureItems();
    List->OnLeftDoubleClick.AddHandler(this, &YStringListBoxWindow::OnListDoubleClick);
    List->SetFlag(Flag::EnableSaveState, false);
    SetClientControl(List);
    YAddOkCancelButtons(Buttons, this, true);
    // A virtual call made in a constructor runs this class's UpdateFilter, not an override.
    if (fillNow)
        UpdateFilter();
    else
        Buttons.ok->SetEnabled(false);
}

YStringListBoxWindow::~YStringListBoxWindow() {}

void YStringListBoxWindow::UpdateFilter() {
    const YString t = SearchEdit->GetText();
    List->EnsureItems();
    List->items->Clear();
    if (Strings != nullptr)
        for (int32 i = 0; i < Strings->count; ++i)
            if (Matches(Strings->items[i], t, PrefixMatch))
                List->items->Add(new YStringListBoxItem(Strings->items[i], YListItemFlags::NewItem));
    List->UpdateLayout();
    // Nothing to choose: "Ok" would end the run with 1 and no string.
    if (Buttons.ok != nullptr)
        Buttons.ok->SetEnabled(List->items->count > 0);
}

YString YStringListBoxWindow::GetSelectedText() {
    const int32 i = List->current;
    // The current row is a plain index kept apart from the rows, so it is checked against the rows
    // of the latest refill.
    if (List->items == nullptr || i < 0 || i >= List->items->count)
        return YString();
    return List->items->items[i]->Text;
}

int32 YStringListBoxWindow::GetSelectedIndexInStrings() {
    const int32 i = List->current;
    if (Strings == nullptr || List->items == nullptr || i < 0 || i >= List->items->count)
        return -1;
    return IndexInStrings(List->items->items[i]->Text);
}

int32 YStringListBoxWindow::IndexInStrings(const YString& text) const {
    if (Strings == nullptr)
        return -1;
    // The first match wins: with the strings "Red" and "RED", the row "RED" gives 0.
    for (int32 k = 0; k < Strings->count; ++k) {
        if (Strings->items[k].Length() == text.Length() &&
            YString::CompareNoCase(Strings->items[k], 0, text, 0, 0x7FFFFFFF) == 0)
            return k;
    }
    return -1;
}

void YStringListBoxWindow::SelectIndex(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (List->IsValidIndex(index)) {
        List->Select(index, false);
        return;
    }
    // Select is not called on this path, so the repaint has to be asked for.
    List->current = List->anchor = -1;
    List->Invalidate();
}

void YStringListBoxWindow::SelectByText(const YString& text) {
    SelectIndex(IndexInStrings(text));
}

void YStringListBoxWindow::SelectByFileName(const YString& path) {
    const int32 row = List->IndexOfText(YPath::RemoveExtension(path));
    // No match leaves the current row as it is; passing the -1 on would clear it.
    if (row >= 0)
        SelectIndex(row);
}

void YStringListBoxWindow::OnSearchChanged(YOnNotifyParams*) { UpdateFilter(); }

void YStringListBoxWindow::OnListDoubleClick(YOnClickParams*) {
    const int32 current = List->current;
    if (current >= 0 && current < List->items->count && List->items->items[current] != nullptr)
        EndModal(1);
}
