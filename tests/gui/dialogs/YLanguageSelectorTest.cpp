/*
 * Builds YLanguageSelector with short lists and with all languages and checks which controls it
 * creates and which language it reports. Up to sixteen languages become check boxes sharing one
 * radio group, more than that become a list box; the list pointer is null in the first form. Four
 * tests inspect the selector without showing it. The last one runs it modally, with the keys and
 * clicks queued beforehand.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YEnumNames.h"
#include "gui/dialogs/YLanguageSelector.h"
#include "gui/window/YLayout.h"
#include "tests/gui/dialogs/YDialogFixture.h"

using namespace ydialogtest;
using Flag = YControl::Flag;
using Language = YLocale::Language;

namespace {

YList<Language> FirstLanguages(int32 count) {
    YList<Language> list;
    // The languages are consecutive enum values starting at 2, so 17 of them are the values 2 to
    // 18.
    for (int32 i = 0; i < count; ++i)
        list.Add(Language(2 + i));  // from Abkhazian on
    return list;
}

int32 CheckBoxes(YControl& window) {
    int32 n = 0;
    // Only direct children are counted, not controls nested deeper.
    for (int32 i = 0; i < window.children.count; ++i)
        n += dynamic_cast<YCheckBox*>(window.children.items[i]) != nullptr ? 1 : 0;
    return n;
}

using LanguageSelectorTest = DialogTest;

}  // namespace

TEST_F(LanguageSelectorTest, UpToSixteenLanguagesAreRadioCheckBoxes) {
    YList<Language> languages = FirstLanguages(16);
    // Czech takes the last place because its listed name is "Cesky"; the id checked at the end is
    // built from that name, not from the enum's.
    languages[15] = Language::Czech;
    YLanguageSelector selector(languages, Language::Afar, true, YString());
    EXPECT_EQ(nullptr, selector.list);
    ASSERT_EQ(16, CheckBoxes(selector));
    ASSERT_EQ(16, selector.radioGroup.members.count);
    for (int32 i = 0; i < 16; ++i) {
        YCheckBox* box = selector.radioGroup.members.items[i];
        const std::string name = ykit::Ascii(YLocale::GetLanguageName(languages[i]));
        EXPECT_EQ("language" + name, ykit::Ascii(box->id));
        EXPECT_EQ(name, Text(box->content));
        // Each box carries its language as a number in the extension stored under key 0. Find
        // gives the position that Slot expects.
        EXPECT_EQ(intptr_t(languages[i]), box->extensions.Slot(box->extensions.Find(0)).value);
        EXPECT_FALSE(box->HasFlag(Flag::EnableSaveState));
        EXPECT_NE(nullptr, dynamic_cast<YLayoutTop*>(box->placingLayout));
        // Exactly one box is checked, the one for the current language.
        EXPECT_EQ(languages[i] == Language::Afar ? 1 : 0, box->GetState()) << name;
    }
    EXPECT_EQ("languageCesky", ykit::Ascii(selector.radioGroup.members.items[15]->id));
    EXPECT_EQ(Language::Afar, selector.GetLanguage());
}

TEST_F(LanguageSelectorTest, SeventeenLanguagesAreAList) {
    YList<Language> languages = FirstLanguages(17);
    YLanguageSelector selector(languages, Language::Albanian, true, YString());
    ASSERT_NE(nullptr, selector.list);
    EXPECT_EQ(0, CheckBoxes(selector));
    EXPECT_EQ("languages", ykit::Ascii(selector.list->id));
    EXPECT_EQ(selector.list, selector.clientControl);
    ASSERT_EQ(17, selector.list->items->count);
    EXPECT_EQ("Abkhazian", ykit::Ascii(selector.list->items->items[0]->Text));
    // Row 4 of a list starting at value 2 is value 6.
    EXPECT_EQ(4, selector.list->current) << "Albanian";
    // The list asks for as many visible rows as there can be check boxes, so here one of the 17
    // may need scrolling.
    EXPECT_EQ(16, selector.list->minVisibleRows);
    EXPECT_EQ(Language::Albanian, selector.GetLanguage());
}

TEST_F(LanguageSelectorTest, AnUnlistedCurrentLanguageSelectsTheFirst) {
    // Three languages take the way through the check boxes, seventeen the one through the list;
    // both must fall back to the first entry.
    for (int32 count : {3, 17}) {
        YLanguageSelector selector(FirstLanguages(count), Language::Nynorsk, true, YString());
        EXPECT_EQ(Language::Abkhazian, selector.GetLanguage()) << count;
        if (count == 3) {
            EXPECT_EQ(selector.radioGroup.members.items[0], selector.radioGroup.selected);
        }
    }
}

TEST_F(LanguageSelectorTest, EveryLanguageIsOfferedInAList) {
    // This constructor takes no list of languages and offers all of them, including the "Default"
    // entry in row 0.
    YLanguageSelector selector(Language::German, false, YString("Sprache"));
    ASSERT_NE(nullptr, selector.list);
    EXPECT_EQ(YLocale::kLanguageCount, selector.list->items->count);
    EXPECT_EQ("Default", ykit::Ascii(selector.list->items->items[0]->Text));
    EXPECT_EQ("Nynorsk", ykit::Ascii(selector.list->items->items[141]->Text));
    EXPECT_EQ(Language::German, selector.GetLanguage());
    EXPECT_EQ("Sprache", ykit::Ascii(selector.GetCaptionText()));
}

TEST_F(LanguageSelectorTest, TheWindowAndItsEscapeFollowTheCancelChoice) {
    struct Case {
        bool cancellable;
        int32 afterEscape;
    } cases[] = {{true, YModalValue::Cancel}, {false, YModalValue::Ok}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancellable);
        YLanguageSelector selector(FirstLanguages(2), Language::Afar, c.cancellable, YString());
        EXPECT_EQ("Select language", ykit::Ascii(selector.GetCaptionText()));
        EXPECT_EQ(0, selector.captionFlags);
        EXPECT_EQ(300, selector.minclientsizex);
        EXPECT_EQ(c.cancellable, selector.buttons.cancel != nullptr);
        EXPECT_TRUE(selector.buttons.ok->HasFlag(Flag::DefaultButton));
        // The name is read before the modal run, since the queued click has to address the OK
        // button by it.
        const std::string id = ykit::Ascii(selector.GetQualifiedName());
        // With a cancel button Escape ends the run with Cancel. Without one it must do nothing, so
        // the OK click queued next ends the run. If Escape closed the window anyway, the result
        // would differ or the click would be left over.
        ui.ThenKey("Escape");
        if (!c.cancellable)
            ui.ThenClick(id + "_okbutton");
        EXPECT_EQ(c.afterEscape, selector.ShowModal(nullptr));
        EXPECT_TRUE(ui.Done());
    }
}
