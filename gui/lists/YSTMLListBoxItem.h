#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YListItemTraits.h"
#include "gui/markup/YContentData.h"

class YControl;
class YSTML;

// The base of rows that keep a flag byte and up to two contents.
struct YListBoxItemBaseWithFeatures {
    uint8 flags = YListItemFlags::NewItem;
    // Null until made; one count of each is the item's.
    YSharedContent* content = nullptr;
    YSharedContent* secondContent = nullptr;
};

// A row that shows a markup document, made by the item the first time the
// list box needs the content and kept unchanged from then on.
template <int N>
class YSTMLListBoxItem : public YListBoxItemBaseWithFeatures {
public:
    YSTMLListBoxItem() = default;
    YSTMLListBoxItem(const YSTMLListBoxItem&) = delete;
    YSTMLListBoxItem& operator=(const YSTMLListBoxItem&) = delete;
    virtual ~YSTMLListBoxItem() {
        if (content != nullptr)
            YSharedContent::Release(content);
        if (secondContent != nullptr)
            YSharedContent::Release(secondContent);
    }

    // A new document; the caller owns it.
    virtual YSTML* BuildMarkup(YControl* list, bool selected) = 0;

    // The cached content, built first when there is none.
    YSharedContent* GetListContent(YControl* list, bool selected) {
        if (content == nullptr) {
            YSharedContent* made = nullptr;
            YSharedContent::Create(made);
            try {
                made->data.SetMarkup(BuildMarkup(list, selected));
            } catch (...) {
                YSharedContent::Release(made);
                throw;
            }
            content = made;
        }
        return content;
    }
    // Markup rows have no text to be found by.
    YString GetListText() const { return YString(); }
};
