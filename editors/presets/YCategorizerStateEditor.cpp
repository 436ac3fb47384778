/*
 * Shows a library's categories as columns of toggle buttons, where the button for value j of
 * category i stands for bit j of masks[i]. A click reads both indexes from the button's tags,
 * changes the mask and calls the virtual Redraw, which brings the buttons back in line and calls
 * the notify handlers. The selector's Redraw also filters the library by the same state and
 * refills its list. Library and state are held as plain pointers, so both must outlive the editor.
 */
#include "editors/presets/YCategorizerStateEditor.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/draw/YDrawGuard.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindows.h"
#include "io/YPath.h"

namespace {

// Tag keys of a value button.
constexpr int32 kCategoryTag = 0;
constexpr int32 kValueTag = 1;
constexpr int32 kBoldFont = 1;
constexpr int32 kPanelType = 3;
constexpr int32 kNoBackgroundType = 1;
constexpr uint8 kRowFlags = 36;

YSharedContent* TextContent(const YString& text) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(text);
    content->data.SetBorders(8, 2);
    return content;
}

// Throws when the key is absent, so that a control without tags is not mistaken for category 0,
// value 0.
int32 Tag(YControl* control, int32 key) {
    const int slot = control->extensions.Find(key);
    if (slot < 0)
        throw YException(YString(), YString("The button carries no category tag."), YException::kGeneral);
    return int32(control->extensions.Slot(slot).value);
}

}  // namespace

YCategorizerStateEditor::YCategorizerStateEditor(YControl* parent, const YString& id, YCategorizerLibrary* lib,
                                                 YCategorizerItemState* edited)
    : YControl(parent, id), library(lib), state(edited) {
    SetControlType(kPanelType);
    if (library == nullptr)
        return;
    // One handler serves all the buttons; the tags set below tell it which one was clicked.
    const YHandlerNoAdditionals click = YMakeHandler(this, &YCategorizerStateEditor::OnButtonClick);
    const auto& categories = library->Categories();
    for (int32 i = 0; i < categories.count; ++i) {
        const YCategory& category = *categories[i];
        YPanel* column = new YPanel(this, category.name, false);
        (new YLayoutLeft(this))->AddControl(column);

        YSharedContent* caption = TextContent(category.name);
        caption->data.font = kBoldFont;
        YStatic* label = new YStatic(column, YString("Label"), caption, true);
        YSharedContent::Release(caption);
        label->layoutratiox = 100;
        label->layoutratioy = 0;
        YLayoutVertical* rows = new YLayoutVertical(column);
        rows->AddControl(label);

        for (int32 j = 0; j < category.values.count; ++j) {
            YSharedContent* face = TextContent(category.values[j]);
            face->data.alignment = YAlignment::LeftCenter;
            YButton* button = new YButton(column, category.values[j], face, &click);
            YSharedContent::Release(face);
            rows->AddControl(button);
            button->switchable = true;
            button->layoutratioy = 0;
            button->SetPushedLook(false);
            // The same i and j index the tags, the buttons array and the mask bit, so the three
            // must stay in agreement.
            button->extensions.Set(kCategoryTag, 1, i);
            button->extensions.Set(kValueTag, 1, j);
            buttons[i][j] = button;
        }
        // Comes after the inner loop because UpdateCategory finds the buttons through the array
        // and skips empty slots.
        UpdateCategory(i);
    }
}

YCategorizerStateEditor::~YCategorizerStateEditor() = default;

void YCategorizerStateEditor::UpdateCategory(int32 category) {
    if (library == nullptr || category < 0 || category >= library->Categories().count)
        return;
    const YCategory& record = *library->Categories()[category];
    for (int32 j = 0; j < record.values.count; ++j) {
        YButton* button = buttons[category][j];
        if (button == nullptr)
            continue;
        if (state == nullptr) {
            button->SetEnabled(false);
            continue;
        }
        button->SetEnabled(true);
        // A mask of 5 (binary 101) checks buttons 0 and 2. The unsigned cast keeps the shift from
        // copying the sign bit when bit 63 is set.
        button->SetChecked(((uint64(state->masks[category]) >> j) & 1u) != 0);
    }
}

void YCategorizerStateEditor::Redraw() {
    Invalidate();
    if (library != nullptr)
        for (int32 i = 0; i < library->Categories().count; ++i)
            UpdateCategory(i);
    CallNotifyHandlers();
}

void YCategorizerStateEditor::OnButtonClick(YOnClickParams* params) {
    if (state == nullptr || library == nullptr || params == nullptr)
        return;
    YControl* button = dynamic_cast<YControl*>(params->sender);
    if (button == nullptr)
        return;
    // No exception leaves the handler: a YException, such as the one from Tag, ends it quietly,
    // and anything else is logged.
    try {
        const int32 i = Tag(button, kCategoryTag);
        const int32 j = Tag(button, kValueTag);
        if (i < 0 || i >= library->Categories().count || j < 0 || j >= YCategorizerLibrary::kMaxValues)
            return;
        // With mask 5, a click on value 2 gives bit 4: a multiple-choice category flips it and
        // keeps 1, a single-choice one becomes 4. Clicking value 2 again leaves the single choice
        // at 4, so clicks cannot empty such a category.
        const uint64 bit = uint64(1) << j;
        if (library->Categories()[i]->multipleChoice != 0)
            state->masks[i] = int64(uint64(state->masks[i]) ^ bit);
        else
            state->masks[i] = int64(bit);
        // Changing the mask touches no button; this call is what unchecks the previous value of a
        // single-choice category.
        Redraw();
    } catch (const YException&) {
    } catch (...) {
        YLogSystemException("YCategorizerStateEditor::OnButtonClick");
    }
}

YCategorizerItemSelector::YCategorizerItemSelector(YControl* parent, const YString& id, YCategorizerLibrary* lib,
                                                   YCategorizerItemState* edited)
    : YCategorizerStateEditor(parent, id, lib, edited) {
    list = new YStringListBox(this, YString("ListBox"));
    list->SetControlType(kNoBackgroundType);
    list->EnsureItems();
    SetClientControl(list);
    list->OnLeftClick.AddHandler(this, &YCategorizerItemSelector::OnListClick);
    list->OnLeftDoubleClick.AddHandler(this, &YCategorizerItemSelector::OnListClick);
}

// The notify event, a member, goes before the base destroys the list.
YCategorizerItemSelector::~YCategorizerItemSelector() = default;

void YCategorizerItemSelector::OnListClick(YOnClickParams*) {
    YOnNotifyParams params{YGlobalWindows, this};
    notify.Fire(&params);
}

void YCategorizerItemSelector::UpdateClientArea() {
    YControl::UpdateClientArea();
    Redraw();
}

void YCategorizerItemSelector::Redraw() {
    // The base calls the notify handlers before the list is refilled, so during that call the list
    // still has its former rows.
    YCategorizerStateEditor::Redraw();
    // list stays null until its constructor has returned, so a Redraw arriving before then stops
    // here.
    if (list == nullptr || state == nullptr || library == nullptr)
        return;
    try {
        // Has to run before the loop, which picks the rows by each item's match flag.
        library->FilterItems(*state);
        list->Clear();
        // Ensures the items again after Clear, because the loop adds through list->items without a
        // null test.
        list->EnsureItems();
        const auto& items = library->Items();
        for (int32 i = 0; i < items.count; ++i) {
            YCategorizerItem* item = items[i];
            if (item->match == 0)
                continue;
            YStringListBoxItem* row = new YStringListBoxItem(YPath::RemoveExtension(item->name), kRowFlags);
            // The row points at the library's own item, not a copy, so it must not be used after
            // that item is gone. The row's text lacks the extension and cannot replace this link.
            row->Data = item;
            list->items->Add(row);
        }
        list->Redraw();
    } catch (const YException&) {
    } catch (...) {
        YLogSystemException("YCategorizerItemSelector::Actualise");
    }
}
