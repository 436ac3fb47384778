/*
 * Lists font families, each name drawn in its own face. The first content made for a row renders
 * the name into a bitmap that the item keeps; later ones only point at it, so the content is
 * released before the bitmap is deleted. A face that cannot be loaded or measured shows as plain
 * text.
 */
#include "gui/lists/YFontListBox.h"

#include <memory>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/lists/YListBoxT.h"

template class YListBoxT<YList<YFontListBoxItem, YItemType::Owned>>;

namespace {

// Centred both ways, on one line.
constexpr uint8 kPreviewTextFlags = 25;

YSharedContent* NewContent() {
    YSharedContent* holder = nullptr;
    YSharedContent::Create(holder);
    return holder;
}

}  // namespace

YFontListBoxItem::YFontListBoxItem(const YString& name, uint8 boldAvailable, uint8 italicAvailable)
    : faceName(name), bold(boldAvailable), italic(italicAvailable) {}

YFontListBoxItem::~YFontListBoxItem() {
    YSharedContent::Release(shown);
    delete preview;
}

YSharedContent* YListItemTraits<YFontListBoxItem>::Content(YFontListBoxItem* item, YControl* list, bool) {
    YSharedContent* made = YFontListBox::CreatePreviewContent(*item, *list);
    // The item keeps the count of the new content, so the returned pointer lasts until the next
    // call for this item.
    YSharedContent::Release(item->shown);
    item->shown = made;
    return made;
}

YSharedContent* YFontListBox::CreatePreviewContent(YFontListBoxItem& item, YControl& list) {
    YSharedContent* holder = NewContent();
    if (item.preview != nullptr) {
        holder->data.SetBitmap(item.preview);
        holder->data.imageFlags = 0;
        return holder;
    }
    try {
        YFont font;
        font.LoadSystemFont(item.faceName, false, false, true);
        font.SetSize(-double(kPreviewPixels), 0);
        const int32 width = font.GetTextWidth(item.faceName);
        if (width >= 1) {
            std::unique_ptr<YBitmap> bitmap(new YBitmap(width, kRowHeight));
            bitmap->Fill(YColor{0, 0, 0, 0});
            YDrawerToYBitmap drawer(bitmap.get());
            drawer.AlignedTextOut(&font, 0, 0, width - 1, kRowHeight - 1, item.faceName, kPreviewTextFlags,
                                  list.GetStyleColor(1), YColorOp::Copy);
            item.preview = bitmap.release();
            holder->data.SetBitmap(item.preview);
            holder->data.imageFlags = 0;
            return holder;
        }
    } catch (const YException&) {
        // The row shows the name instead; the list goes on.
    }
    // Not null only when a step after the release threw. Since preview ends up null, the next call
    // tries the face again.
    delete item.preview;
    item.preview = nullptr;
    holder->data.SetText(item.faceName);
    holder->data.textFlags = kPreviewTextFlags;
    return holder;
}

YFontListBox::YFontListBox(YControl* parent, const YString& listId, bool fill) : YListBoxT(parent, listId) {
    EnsureItems();
    SetOption(YListBoxFlags::OwnsItems, true);
    SetItemHeight(kRowHeight);
    // Without fill the list starts empty, and rows added later must keep the order that FindFace
    // relies on.
    if (!fill)
        return;
    YList<YFontFamily, YItemType::Owned> families;
    YFont::GetSystemFontFamilies(families);
    for (int32 i = 0; i < families.count; ++i)
        items->Add(new YFontListBoxItem(families[i]->faceName, families[i]->hasBold, families[i]->hasItalic));
}

YFontListBox::~YFontListBox() = default;

int32 YFontListBox::FindFace(const YString& faceName) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // The families come sorted by name, so a bisection finds the face.
    int32 low = 0, high = Count() - 1;
    // With 7 rows mid is 3 first; a face that sorts after it leaves rows 4 to 6, and mid becomes
    // 5. An empty list starts with high at -1 and skips the loop.
    while (low <= high) {
        const int32 mid = (low + high) / 2;
        // Case is ignored, so "arial" finds "Arial"; the rows must be sorted by the same rule.
        const int32 order = YString::CompareNoCase(items->items[mid]->faceName, 0, faceName, 0, 0x7FFFFFFF);
        if (order == 0)
            return mid;
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}
