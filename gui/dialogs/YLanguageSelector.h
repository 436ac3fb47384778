#pragma once

#include "core/YList.h"
#include "core/YLocale.h"
#include "core/YString.h"
#include "gui/lists/YStringListBox.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YControl.h"

// A small window in which the user picks one language: radio check boxes
// for up to 16 languages, a list for more, "Ok" and optionally "Cancel".
class YLanguageSelector : public YControl {
public:
    // Every language the locale tables know, in their order.
    YLanguageSelector(YLocale::Language current, bool cancellable, const YString& title);
    // The caller's languages, in its order.
    YLanguageSelector(const YList<YLocale::Language>& languages, YLocale::Language current, bool cancellable,
                      const YString& title);
    ~YLanguageSelector() override;

    // Makes the selector a window and fills it; a current language that is
    // not listed preselects the first one. An empty title gives "Select
    // language".
    void Build(const YList<YLocale::Language>& languages, YLocale::Language current, bool cancellable,
               const YString& title);

    // The language chosen now; Default when none is listed.
    YLocale::Language GetLanguage();

    // Tag of a box's language in its extension table.
    static constexpr int32 kLanguageTag = 0;

    YCheckBoxGroup radioGroup;
    YOkCancelButtons buttons;
    // Null when check boxes are used.
    YStringListBox* list = nullptr;
    // Filled only by the constructor that offers every language.
    YList<YLocale::Language> ownLanguages;
    // The languages shown, in order.
    YList<YLocale::Language> shown;
};
