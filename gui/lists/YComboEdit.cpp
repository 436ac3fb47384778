/*
 * Adds a drop-down menu of predefined texts to an edit. SetItems fills the menu, from the
 * constructor's list or from XML; the button and the Up and Down keys all end in ShowMenu, which
 * runs the menu modally and copies the chosen entry's text into the edit. The entries are only
 * suggestions: the edit's text is not checked against them.
 */
#include "gui/lists/YComboEdit.h"

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YLayout.h"
#include "io/YXmlItem.h"

// The base is given no content, yet Content is used at once, so this relies on the base
// constructor having made one.
YComboEdit::MenuItem::MenuItem(const YString& text) : YMenuItem(nullptr, 0), Text(text) {
    Content->data.SetText(text);
    Content->data.textFlags = YTextFlags::VCenter;
}

YComboEdit::MenuItem::~MenuItem() {}

YComboEdit::YComboEdit(YControl* parent, const YString& id, const YString& text, const YList<YString>& texts)
    : YEdit(parent, id, text), Menu(nullptr, YString()) {
    SetItems(texts);
    CreateButton();
}

YComboEdit::YComboEdit(YControl* parent, const YString& id, const YString& text)
    : YEdit(parent, id, text), Menu(nullptr, YString()) {
    CreateButton();
}

YComboEdit::~YComboEdit() {}

void YComboEdit::CreateButton() {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetStdIcon(YStdIcon::Down);
    YWidgetHelpers::ContentCount count{content};
    Button = new YButton(this, YString("Menu"), content);
    Button->OnClick.AddHandler(this, &YComboEdit::OnMenuButton);
    Button->SetFlag(Flag::UseParentHelp, true);
    (new YLayoutRight(this))->AddControl(Button);
}

// The item list owns its entries, so pointers to earlier entries must not be kept across this
// call. Equal texts are not merged: each gives an entry of its own.
void YComboEdit::SetItems(const YList<YString>& texts) {
    Menu.Clear();
    for (int32 i = 0; i < texts.count; ++i)
        Menu.AddItem(new MenuItem(texts.items[i]));
}

void YComboEdit::OnMenuButton(YOnClickParams*) { ShowMenu(); }

void YComboEdit::ShowMenu() {
    // A negative result or a missing chosen item leaves the edit's text as it was.
    if (YMenuT<MenuItemList>::PopupModal(&Menu, this) < 0 || Menu.ChosenItem == nullptr)
        return;
    SetText(Menu.ChosenItem->Text);
}

bool YComboEdit::OnMessage(YControlMessage* message) {
    const bool upOrDown = message->key == 30 || message->key == 31;
    // ShowMenu returns only after the menu has closed. The key counts as handled even when nothing
    // was chosen, so the edit never sees it.
    if (upOrDown && message->kind == YControlMessage::KeyDown) {
        ShowMenu();
        return true;
    }
    // The release is swallowed too, since the edit did not get the press belonging to it.
    if (upOrDown && message->kind == YControlMessage::KeyUp)
        return true;
    return YEdit::OnMessage(message);
}

void YComboEdit::LoadFromXml(YXmlItem& item) {
    YEdit::LoadFromXml(item);
    // An absent "items" element is added to the item, and the menu then ends up empty.
    YXmlItem* list = item.GetOrAddSubItem(YString("items"));
    YList<YString> texts;
    // The texts are gathered first and set afterwards, so an exception while reading a child
    // leaves the old entries in place. Children with other names are skipped.
    for (int32 i = 0; i < list->ChildCount(); ++i) {
        YXmlItem* child = list->Child(i);
        if (YXmlItem::CompareNames(child->Name(), YString("item")) == 0)
            texts.Add(child->GetRequiredAttribute(YString("text")));
    }
    SetItems(texts);
}

void YComboEdit::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // The base writes first, so that the combo's own name and description are set after it.
    YEdit::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("Combo-edit"), YString()));
    item.SetAttribute(YString("control"),
                      YTranslate(YString("Combo-edit control is editable like normal editor, however you can use "
                                         "button located on the right side to show a menu containing predefined "
                                         "values "),
                                 YString()));
    item.AddSubItem(YString("controlitem"))
        ->SetText(YTranslate(YString("<control>Up, Down or Space key</control> or a click on the button shows the "
                                     "menu."),
                             YString()));
}
