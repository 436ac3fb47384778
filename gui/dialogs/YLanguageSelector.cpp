/*
 * Builds a window for choosing one language and reports the choice. Both constructors end in
 * Build, which copies the offered languages into shown and creates either a list box or a group of
 * radio check boxes in the same order. GetLanguage finds the selected position in whichever of the
 * two exists and looks it up in shown, so that order must stay the same.
 */
#include "gui/dialogs/YLanguageSelector.h"

#include "app/YSynchronizationObject.h"
#include "core/YEncoding.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutOccupyBorder.h"

namespace {

// Above this many languages a list replaces the check boxes.
constexpr int32 kMaxCheckBoxes = 16;
constexpr int32 kMinimalWidth = 300;
constexpr int32 kMargin = 10;

// The name with its accented letters folded to their base letters.
YString WithoutAccents(const YString& name) {
    YEncoding::ASCIICodec& codec = YEncoding::ASCIICodec::Instance();
    return codec.Decode(codec.Encode(name, false));
}

}  // namespace

YLanguageSelector::YLanguageSelector(YLocale::Language current, bool cancellable, const YString& title)
    : YControl(nullptr, YString()) {
    // Casting the running number relies on the languages being numbered from 0 without gaps.
    for (int32 i = 0; i < YLocale::kLanguageCount; ++i)
        ownLanguages.Add(YLocale::Language(i));
    Build(ownLanguages, current, cancellable, title);
}

YLanguageSelector::YLanguageSelector(const YList<YLocale::Language>& languages, YLocale::Language current,
                                     bool cancellable, const YString& title)
    : YControl(nullptr, YString("languageselector")) {
    Build(languages, current, cancellable, title);
}

YLanguageSelector::~YLanguageSelector() = default;

void YLanguageSelector::Build(const YList<YLocale::Language>& languages, YLocale::Language current,
                              bool cancellable, const YString& title) {
    CreateWindow(nullptr, title.Length() > 0 ? title : YTranslate(YString("Select language"), YString()), 1,
                 {0, 0}, {1, 1}, 0);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetCaptionFlags(0);
    // Without a Cancel button, Escape must not offer another way out.
    if (!cancellable)
        SetFlag(Flag::CloseOnEscape, false);
    minclientsizex = kMinimalWidth;
    YAddOkCancelButtons(buttons, this, cancellable);
    new YLayoutOccupyBorder(this, kMargin, kMargin, kMargin, kMargin);
    int32 chosen = 0;
    for (int32 i = 0; i < languages.count; ++i) {
        shown.Add(languages.items[i]);
        if (languages.items[i] == current && chosen == 0)
            chosen = i;
    }
    // 16 languages still get check boxes, 17 get the list. The early return leaves radioGroup
    // empty, so GetLanguage relies on the list alone.
    if (languages.count > kMaxCheckBoxes) {
        list = new YStringListBox(this, YString("languages"));
        list->EnsureItems();
        for (int32 i = 0; i < languages.count; ++i)
            list->items->Add(new YStringListBoxItem(YLocale::GetLanguageName(languages.items[i])));
        list->minVisibleRows = kMaxCheckBoxes;
        list->Select(chosen, false);
        SetClientControl(list);
        return;
    }
    YCheckBox* selected = nullptr;
    for (int32 i = 0; i < languages.count; ++i) {
        const YString name = YLocale::GetLanguageName(languages.items[i]);
        YDialogWindowHelpers::OwnedContent text;
        text.Data().SetText(name);
        // The control's id is made from the folded name, while the visible text keeps its accents.
        YCheckBox* box =
            new YCheckBox(this, YString("language") + WithoutAccents(name), text.content, YStateLink(int8(0)));
        // Keeps the box out of state saving, so the preselection comes from current.
        box->SetFlag(Flag::EnableSaveState, false);
        // GetLanguage does not read this tag; it goes by the position in the group.
        box->extensions.Set(kLanguageTag, 1, intptr_t(languages.items[i]));
        radioGroup.Add(box);
        (new YLayoutTop(this))->AddControl(box);
        if (i == chosen)
            selected = box;
    }
    // Done once all boxes are in the group. An empty language list made no box, so there is
    // nothing to select.
    if (selected != nullptr)
        YCheckBox::UpdateRadioGroup(&radioGroup, selected);
}

YLocale::Language YLanguageSelector::GetLanguage() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Stays -1 when nothing is selected. The range check at the end turns this, and any position
    // outside shown, into Default.
    int32 index = -1;
    if (list != nullptr)
        index = list->current;
    for (int32 i = 0; i < radioGroup.members.count; ++i)
        if (radioGroup.members.items[i] == radioGroup.selected)
            index = i;
    return index >= 0 && index < shown.count ? shown.items[index] : YLocale::Language::Default;
}
