#include "core/YTranslation.h"
#include "gui/lists/YMenu.h"
#include "gui/widgets/YEdit.h"

// The edit's context menu: a popup of the entries over the edit.
int32 YEditRunContextMenu(YEdit* edit, const YEditMenuEntry* entries, int32 count) {
    YMenu menu(nullptr, YString());
    for (int32 i = 0; i < count; ++i) {
        YMenuItem* item = new YMenuItem(YTranslate(YString(entries[i].caption), YString()), entries[i].icon,
                                        entries[i].id);
        if (!entries[i].enabled)
            item->Flags = uint8(item->Flags & ~YListItemFlags::Enabled);
        menu.AddItem(item);
    }
    return YMenu::PopupModal(&menu, edit);
}
