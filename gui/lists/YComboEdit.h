#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "gui/lists/YMenuItem.h"
#include "gui/lists/YMenuT.h"
#include "gui/widgets/YEdit.h"

class YButton;

// An edit with a drop-down button at its right edge and a menu of
// predefined texts; the button, Up or Down opens the menu, and a choice
// puts the entry's text into the edit.
class YComboEdit : public YEdit {
public:
    // A menu entry with the text it puts into the edit.
    class MenuItem : public YMenuItem {
    public:
        // Shows the text, centred vertically; Id 0.
        explicit MenuItem(const YString& text);
        ~MenuItem() override;

        YString Text;
    };
    typedef YList<MenuItem, YItemType::Owned> MenuItemList;

    YComboEdit(YControl* parent, const YString& id, const YString& text, const YList<YString>& texts);
    YComboEdit(YControl* parent, const YString& id, const YString& text);
    ~YComboEdit() override;

    void LoadFromXml(YXmlItem& item) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool OnMessage(YControlMessage* message) override;

    // Replaces the entries; nothing is laid out or repainted.
    void SetItems(const YList<YString>& texts);
    // Runs the menu over the combo; a choice sets the edit's text.
    void ShowMenu();

    YMenuT<MenuItemList> Menu;
    YButton* Button = nullptr;

private:
    void CreateButton();
    void OnMenuButton(YOnClickParams* params);
};

template <>
struct YListItemTraits<YComboEdit::MenuItem> : YListItemTraits<YMenuItem> {};
