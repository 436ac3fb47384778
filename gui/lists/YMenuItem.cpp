/*
 * Builds the markup row that a popup menu item shows and settles what the item owns. The text
 * constructors format a table row and parse it into a new content; the remaining one can share a
 * content handed in. DataKind and OwnsSubmenu decide what is deleted along with the item.
 */
#include "gui/lists/YMenuItem.h"

#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "gui/markup/YSTML.h"

namespace {

YString IconCell(int32 icon) {
    if (icon < 0)
        return YString();
    return YFormat::Create(YString("<img icon={0} align=center valign=center>"))
        .Arg(YEnumName(static_cast<YStdIcon::Enum>(icon)))
        .GetResult();
}

}  // namespace

// The icon cell is written even without an icon, so texts line up in rows with and without one.
YString YMenuItem::OneLineMarkup(const YString& text, int32 icon) {
    return YFormat::Create(YString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                                   "fillalpha=50 padding=3>{0}</td><td valign=center>{1}</td></tr>"))
        .Arg(IconCell(icon))
        .Arg(text)
        .GetResult();
}

YString YMenuItem::TwoLineMarkup(const YString& title, const YString& description, int32 icon) {
    return YFormat::Create(YString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                                   "fillalpha=50 padding=3>{0}</td><td valign=center autosize=1><p><b>{1}</b><p>{2}"
                                   "</td></tr>"))
        .Arg(IconCell(icon))
        .Arg(title)
        .Arg(description)
        .GetResult();
}

YMenuItem::YMenuItem(YSharedContent* holder, int32 id) : Id(id), Content(holder) {
    if (Content != nullptr)
        Content->AddRef();
    else
        YSharedContent::Create(Content);
}

YMenuItem::YMenuItem(const YString& text, int32 icon, int32 id) : Id(id) {
    SetMarkupContent(OneLineMarkup(text, icon));
}

YMenuItem::YMenuItem(const YString& title, const YString& description, int32 icon, int32 id) : Id(id) {
    SetMarkupContent(TwoLineMarkup(title, description, icon));
}

void YMenuItem::SetMarkupContent(const YString& markup) {
    YSharedContent::Create(Content);
    try {
        Content->data.SetMarkupText(markup);
    } catch (...) {
        // Reached from a constructor, where a throw means the destructor will not run, so the
        // count is given back here.
        YSharedContent::Release(Content);
        throw;
    }
    // No margins of its own: the rows of all items line up.
    Content->data.SetBorders(0, 0);
}

YMenuItem::~YMenuItem() {
    // Deleted through a helper because YMenu is only named here; a submenu that is not owned
    // stays.
    if (Submenu != nullptr && OwnsSubmenu)
        YDeleteMenu(Submenu);
    Submenu = nullptr;
    if (DataKind == kOwnedData)
        delete Data;
    Data = nullptr;
    DataKind = kNoData;
    YSharedContent::Release(Content);
}

void YMenuItem::SetData(YObject* newData, bool owned) {
    // Passing the same object again changes only its ownership: SetData(p, true) then SetData(p,
    // false) keeps p and no longer deletes it with the item.
    if (DataKind == kOwnedData && Data != newData)
        delete Data;
    Data = newData;
    DataKind = owned ? kOwnedData : kNoData;
}
