#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "gfx/bitmap/YRect.h"
#include "gui/window/YControl.h"

class YMenu;
struct YSharedContent;

// A horizontal bar of entries, each a content and optionally a drop-down
// menu that opens below it. Moving over the bar, clicking and the arrow
// keys make an entry current; in menu mode the current entry's menu shows.
template <class M>
class YMenuBarT : public YControl {
public:
    // MenuBarItemFlags
    enum : uint8 { OwnsMenu = 0x01, Enabled = 0x02 };

    class Item : public YObject {
    public:
        // One more count of content is kept.
        Item(YSharedContent* content, M* menu, uint8 flags);
        ~Item() override;
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        YSharedContent* Content = nullptr;
        M* Menu = nullptr;
        uint8 MenuBarItemFlags = 0;
        int32 Width = 0;
        int32 Height = 0;
        int32 DataKind = 1;
        YObject* Data = nullptr;
        YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnClick;
    };

    // Owned by an entry's menu: when the menu goes, the entry forgets it.
    class ItemCorrector : public YObject {
    public:
        explicit ItemCorrector(Item* item) : entry(item) {}
        ~ItemCorrector() override {
            if (entry != nullptr)
                entry->Menu = nullptr;
        }
        Item* entry;
    };
    // The attachment key of the corrector in a menu's table.
    static constexpr int32 kCorrectorKey = 0x4D424943;

    YMenuBarT(YControl* parent, const YString& id);
    ~YMenuBarT() override;

    void GetMinimalContentSize(int32& width, int32& height) override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    virtual void DrawItemContent(YDrawer* drawer, int32 index, const YRect& rect, uint8 drawState);

    // The bar takes the entry; an entry's menu gets a corrector. No relayout.
    void AddItem(Item* item);
    YRect GetClientRect();
    void MeasureItems(int32 height);
    YRect GetItemRect(int32 index);
    YRect GetItemContentRect(const YRect& rect);
    // The first entry holding the point, -1 for none.
    int32 HitTest(int32 x, int32 y);
    // Makes the entry current (-1: none), closing the open menu first; in
    // menu mode the current entry's menu opens below it.
    void OpenItem(int32 index);

    YList<Item, YItemType::Owned> Items;
    int32 Current = -1;
    bool MenuMode = false;
    YEvent<YOnMenuParams, YHandlerNoAdditionals> OnMenu;

private:
    void Metrics(int32& left, int32& right, int32& overlap);
    void CloseMenu(int32 index);
};

// The bar loadable from XML: one "item" element per entry; nested "item"
// elements make the entry's menu.
class YMenuBar : public YMenuBarT<YMenu> {
public:
    YMenuBar(YControl* parent, const YString& id);
    ~YMenuBar() override;

    void LoadFromXml(YXmlItem& item) override;
};
