#pragma once

#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YListItemTraits.h"
#include "gui/markup/YContentData.h"

class YControl;
class YXmlItem;

// The plain row of a list box: a flag byte, a shared content and data its
// creator may attach.
class YListBoxItem {
public:
    // data kind
    enum : int32 { kNoData = 0, kOwnedData = 2 };

    // Flags 0x24 and a new content of single-line text aligned left and
    // centred vertically.
    YListBoxItem();
    // Flags 0x24, sharing the content (one more count of it).
    explicit YListBoxItem(YSharedContent* shared);
    // A row showing a markup text, flags 0x24. Throws for markup that does
    // not parse.
    static YListBoxItem* FromMarkup(const YString& markup);
    ~YListBoxItem();
    YListBoxItem(const YListBoxItem&) = delete;
    YListBoxItem& operator=(const YListBoxItem&) = delete;

    // The content's keys, then "check" (its low two bits), "hascheckbox",
    // "enabled" and "selected". A shared content is copied first.
    void LoadFromXml(YXmlItem& element);
    // Attaches data; owned data is deleted with the item.
    void SetData(YObject* newData, bool owned);

    YSharedContent* GetListContent(YControl*, bool) { return content; }
    YString GetListText() const { return YNamedItem::GetName(content); }

    uint8 flags = YListItemFlags::NewItem;
    YSharedContent* content = nullptr;
    int32 dataKind = kNoData;
    YObject* data = nullptr;
};
