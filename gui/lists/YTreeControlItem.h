#pragma once

#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YTreeItemTraits.h"
#include "gui/markup/YContentData.h"

class YXmlItem;

// The plain tree item: its links, a flag byte, a shared content whose text
// is also its name, and an object its creator may attach.
class YTreeControlItem {
public:
    // attachment kind
    enum : int32 { kNoAttachment = 0, kOwnedAttachment = 2 };

    // Flags 0x34 and a new content of single-line text aligned left and
    // centred vertically.
    YTreeControlItem();
    // Deletes an owned attachment, releases the content, then the children.
    ~YTreeControlItem();
    YTreeControlItem(const YTreeControlItem&) = delete;
    YTreeControlItem& operator=(const YTreeControlItem&) = delete;

    // Loads item from element and one new child per child element "item",
    // all levels deep; answers the item marked "selected" last in document
    // order, or null.
    static YTreeControlItem* LoadFromXml(YTreeControlItem* item, YXmlItem& element);
    // Makes child the last child of parent (links and level).
    static void Append(YTreeControlItem* parent, YTreeControlItem* child);
    // Attaches an object; an owned one is deleted with the item.
    void SetAttachment(YObject* object, bool owned);

    YString GetTreeName() const { return content != nullptr ? content->data.GetText(content) : YString(); }
    YSharedContent* GetTreeContent() {
        content->AddRef();
        return content;
    }

    YTreeControlItem* parent = nullptr;
    YTreeControlItem* next = nullptr;
    YTreeControlItem* previous = nullptr;
    int32 level = 0;
    YList<YTreeControlItem, YItemType::Owned> children;
    uint8 flags = YTreeItemFlags::NewItem;
    YSharedContent* content = nullptr;
    int32 attachmentKind = kNoAttachment;
    YObject* attachment = nullptr;
};
