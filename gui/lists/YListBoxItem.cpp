/*
 * Keeps a row's flags, its counted content and its attached data, and reads the first two from
 * XML. Both constructors leave content non-null with one count for the row, which the destructor
 * gives back, so the other methods use it unchecked.
 */
#include "gui/lists/YListBoxItem.h"

#include <memory>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YTextLayout.h"
#include "io/YXmlItem.h"

YListBoxItem::YListBoxItem() {
    YSharedContent::Create(content);
    content->data.textFlags = uint8(content->data.textFlags | YTextFlags::SingleLine);
    content->data.alignment = YAlignment::LeftCenter;
}

YListBoxItem::YListBoxItem(YSharedContent* shared) : content(shared) {
    if (content != nullptr)
        content->AddRef();
    else
        YSharedContent::Create(content);
}

// The null argument gives the row a content of its own, and the unique_ptr deletes the row when
// the markup throws.
YListBoxItem* YListBoxItem::FromMarkup(const YString& markup) {
    std::unique_ptr<YListBoxItem> item(new YListBoxItem(nullptr));
    item->content->data.SetMarkupText(markup);
    return item.release();
}

YListBoxItem::~YListBoxItem() {
    SetData(nullptr, false);
    YSharedContent::Release(content);
}

// Passing the present pointer again deletes nothing, so SetData(data, false) gives up ownership
// while the object lives on.
void YListBoxItem::SetData(YObject* newData, bool owned) {
    if (dataKind == kOwnedData && data != nullptr && data != newData)
        delete data;
    data = newData;
    dataKind = owned && newData != nullptr ? kOwnedData : kNoData;
}

void YListBoxItem::LoadFromXml(YXmlItem& element) {
    YSharedContent::MakeUnique(content);
    content->data.LoadFromXml(element);
    // A "check" of 6 stores 6 & 3 = 2; a missing attribute leaves the flags alone.
    if (element.HasAttribute(YString("check")))
        flags = uint8((flags & ~YListItemFlags::CheckState) |
                      (YString::ToInt64(element.GetAttribute(YString("check"), YString()), 10) & 3));
    static const struct {
        const char* key;
        uint8 bit;
    } kBits[] = {
        {"hascheckbox", YListItemFlags::HasCheckBox},
        {"enabled", YListItemFlags::Enabled},
        {"selected", YListItemFlags::Selected},
    };
    for (const auto& b : kBits) {
        if (!element.HasAttribute(YString(b.key)))
            continue;
        const bool on = YString::ToInt64(element.GetAttribute(YString(b.key), YString()), 10) != 0;
        flags = on ? uint8(flags | b.bit) : uint8(flags & ~b.bit);
    }
}
