#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YListItemTraits.h"
#include "gui/markup/YContentData.h"

class YControl;
class YMenu;

// One row of a popup menu: an icon cell and a text, or a bold title with a
// description, as a markup row; the id a choice reports, an optional
// submenu and an event posted when the row is chosen.
class YMenuItem : public YObject {
public:
    // dataKind
    enum : int32 { kNoData = 0, kOwnedData = 2 };

    // Shares the holder (one more count of it), or has an empty content of
    // its own for none; the creator gives the id.
    YMenuItem(YSharedContent* holder, int32 id);
    // icon: a YStdIcon, -1 for none.
    YMenuItem(const YString& text, int32 icon, int32 id);
    YMenuItem(const YString& title, const YString& description, int32 icon, int32 id);
    ~YMenuItem() override;
    YMenuItem(const YMenuItem&) = delete;
    YMenuItem& operator=(const YMenuItem&) = delete;

    // The markup rows of the two forms.
    static YString OneLineMarkup(const YString& text, int32 icon);
    static YString TwoLineMarkup(const YString& title, const YString& description, int32 icon);

    // Attaches data; owned data is deleted with the item.
    void SetData(YObject* newData, bool owned);

    // --- Members, in declaration order -------------------------------------

    uint8 Flags = YListItemFlags::NewItem;
    int32 Id = 0;
    YMenu* Submenu = nullptr;
    bool OwnsSubmenu = false;
    YSharedContent* Content = nullptr;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnChoose;
    int32 DataKind = kNoData;
    YObject* Data = nullptr;

private:
    void SetMarkupContent(const YString& markup);
};

// A submenu as a control; defined with YMenu, which the items only name.
YControl* YMenuAsControl(YMenu* menu);
void YDeleteMenu(YMenu* menu);

// Menu rows give the list box no text, and nothing of them is saved.
template <>
struct YListItemTraits<YMenuItem> {
    static uint8& Flags(YMenuItem* item) { return item->Flags; }
    static YSharedContent* Content(YMenuItem* item, YControl*, bool) { return item->Content; }
    static YString Text(YMenuItem*) { return YString(); }
    static constexpr YListStateRestore kRestore = YListStateRestore::ControlOnly;
};
