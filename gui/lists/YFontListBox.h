#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YListBoxT.h"

class YBitmap;
class YFontListBox;

// One installed font family: its face name and whether some file of it is
// bold or italic (255), with the preview of the name written in the face,
// made at the first drawing and kept.
class YFontListBoxItem {
public:
    YFontListBoxItem(const YString& faceName, uint8 boldAvailable, uint8 italicAvailable);
    ~YFontListBoxItem();
    YFontListBoxItem(const YFontListBoxItem&) = delete;
    YFontListBoxItem& operator=(const YFontListBoxItem&) = delete;

    uint8 flags = YListItemFlags::NewItem;
    YString faceName;
    uint8 bold = 0;
    uint8 italic = 0;
    // Owned; null until a preview could be made.
    YBitmap* preview = nullptr;
    // The content last handed to the list; one count is the item's.
    YSharedContent* shown = nullptr;
};

template <>
struct YListItemTraits<YFontListBoxItem> {
    static uint8& Flags(YFontListBoxItem* item) { return item->flags; }
    static YSharedContent* Content(YFontListBoxItem* item, YControl* list, bool selected);
    // Font rows are not found by text.
    static YString Text(YFontListBoxItem*) { return YString(); }
    static constexpr YListStateRestore kRestore = YListStateRestore::ControlOnly;
};

extern template class YListBoxT<YList<YFontListBoxItem, YItemType::Owned>>;

// The installed font families, each row showing its name in its own face.
class YFontListBox : public YListBoxT<YList<YFontListBoxItem, YItemType::Owned>> {
public:
    static constexpr int32 kRowHeight = 24;
    static constexpr int32 kPreviewPixels = 16;

    // With fill, one row per family of the system font list, in its order.
    YFontListBox(YControl* parent, const YString& id, bool fill);
    ~YFontListBox() override;

    // The row's content: the kept preview, else a new preview of the name
    // in its face (regular, 16 pixels, the list's style colour 1), else the
    // name as centred text when the face cannot be drawn. A new holder.
    static YSharedContent* CreatePreviewContent(YFontListBoxItem& item, YControl& list);

    // The index of the face, names compared without case; -1 when absent.
    int32 FindFace(const YString& faceName);
};
