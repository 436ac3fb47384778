/*
 * Builds menus from XML or from code, as rows with optional nested submenus. Each nested "item"
 * element makes LoadFromXml call itself on a new menu, which the row then owns.
 */
#include "gui/lists/YMenu.h"

#include "core/YEnumNames.h"
#include "gui/markup/YSTML.h"
#include "io/YXmlItem.h"

// Converting to the base class needs the full type, so code that only has YMenu declared can call
// this.
YControl* YMenuAsControl(YMenu* menu) { return menu; }

void YDeleteMenu(YMenu* menu) { delete menu; }

YMenu::YMenu(YControl* parent, const YString& id) : YMenuT<YMenuItemList>(parent, id) {}

YMenu::~YMenu() {}

void YMenu::LoadFromXml(YXmlItem& element) {
    YMenuT<YMenuItemList>::LoadFromXml(element);
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem& child = *element.Child(i);
        if (YXmlItem::CompareNames(child.Name(), YString("item")) != 0)
            continue;
        const YString text = child.GetAttribute(YString("text"), YString());
        int32 icon = -1;
        // Reads the attribute that HasAttribute has just found, so no other lookup may come
        // between the two calls.
        if (child.HasAttribute(YString("icon")))
            icon = YStdIcon::Parse(child.GetCachedAttribute());
        const int32 id = int32(YString::ToInt64(child.GetAttribute(YString("id"), YString("0")), 10));
        YMenuItem* row = new YMenuItem(text, icon, id);
        AddItem(row);
        if (child.HasSubItem(YString("item"))) {
            YMenu* submenu = new YMenu(nullptr, YString());
            try {
                // The child is both a row here and the root of its submenu: "File" containing
                // "Open" gives a File row whose submenu holds Open.
                submenu->LoadFromXml(child);
            } catch (...) {
                delete submenu;
                throw;
            }
            // A submenu the row owns is deleted before its pointer is overwritten; a borrowed one
            // is left alone.
            if (row->Submenu != nullptr && row->OwnsSubmenu)
                YDeleteMenu(row->Submenu);
            row->Submenu = submenu;
            row->OwnsSubmenu = true;
        }
    }
}

void YMenu::AddTextItem(const YString& text) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(text);
    content->data.textFlags = 8;
    content->data.font = YStdFont::Large1;
    YMenuItem* item = new YMenuItem(content, 0);
    // Gives up this method's own reference; the item must hold one itself.
    YSharedContent::Release(content);
    // Shown, but disabled: a click chooses nothing.
    item->Flags = YListItemFlags::HasCheckBox;
    AddItem(item);
}

void YMenu::AddSeparator() {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    YSTML* line = new YSTML();
    try {
        line->ParseText(YString("<hline>"));
    } catch (...) {
        // Until SetMarkup takes the line, a failed parse must free both it and the content.
        delete line;
        YSharedContent::Release(content);
        throw;
    }
    content->data.SetMarkup(line);
    content->data.alignment = YAlignment::LeftCenter;
    YMenuItem* item = new YMenuItem(content, 0);
    YSharedContent::Release(content);
    item->Flags = YListItemFlags::HasCheckBox;
    AddItem(item);
}
