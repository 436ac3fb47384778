/*
 * Drives the category buttons and the item list that share one selection state, and checks the
 * state's bit masks, the buttons' look and the listed rows against each other. A test first
 * describes the categories and saves its items, then builds the editor or selector on the
 * fixture's state and opens the window. Clicks change the masks through the controls, while some
 * tests write the masks directly to see when the controls catch up. Each category has its own
 * mask, and each of its values has one bit in it.
 */
#include <gtest/gtest.h>

#include <string>

#include "editors/presets/YCategorizerStateEditor.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowSystem.h"
#include "io/YFile.h"
#include "platform/YCarbonWindows.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

YString T(const std::string& text) { return YString::FromText(text.c_str()); }

struct NotifyCounter : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { calls++; }
};

class CategorizerTest : public ytest::UiWindowTest {
public:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        folder = ytest::TempDir() + "/library";
        YFile::CreatePath(T(folder));
        library.reset(new YCategorizerLibrary(T(folder), T("pst"), YString(), T("1")));
        // The columns take their minimal sizes.
        window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
        Place(0, 22, 300, 600);
    }
    // Categories "Genre" (values g0 to g63, or g0 and g1 when short) and
    // "Mood" (Calm, Wild, Dark).
    void Describe(uint8 genreMultiple, uint8 moodMultiple, int32 moodMode = 0, bool shortGenre = false) {
        YList<YString> genres;
        for (int i = 0; i < (shortGenre ? 2 : 64); ++i)
            genres.Add(T("g" + std::to_string(i)));
        // The order of these calls fixes the mask index: Genre uses masks[0] and Mood uses
        // masks[1]. Within Mood, Calm is 1, Wild is 2 and Dark is 4. The 64 genres fill a whole
        // mask.
        library->AddCategory(T("Genre"), genres, genreMultiple, 1);
        YList<YString> moods;
        moods.Add(T("Calm"));
        moods.Add(T("Wild"));
        moods.Add(T("Dark"));
        library->AddCategory(T("Mood"), moods, moodMultiple, moodMode);
    }
    // Stores an item with only a Mood mask; its Genre mask stays 0. A failing ASSERT here leaves
    // just this helper, so the calling test goes on.
    void Item(const char* name, int64 mood) {
        YCategorizerItemState item = {};
        item.masks[1] = mood;
        YXmlItem document;
        document.SetName(T("Preset"));
        ASSERT_TRUE(library->SaveItem(T(name), item, YCategorizerItemInfo(), document));
    }
    YButton& Button(const std::string& category, const std::string& value) {
        // The cast to a reference throws std::bad_cast if the id belongs to another kind of
        // control, so a wrong id ends the test instead of giving a null pointer.
        return dynamic_cast<YButton&>(ui.Get("w_editor_" + category + "_" + value));
    }
    // A pixel inside the button's frame, left of its text.
    uint32_t Probe(YButton& button) {
        // Outstanding drawing has to finish first, or the pixel could still show the previous
        // state.
        ui.Settle();
        auto native = static_cast<YCarbon::WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(window));
        return YCarbon::Headless::PixelAt(native, button.windowOffset.x + 3,
                                          button.windowOffset.y + button.sizey / 2);
    }
    // Joins the rows in list order, so a comparison checks the contents and the sorting together.
    std::string Rows(YCategorizerItemSelector& selector) {
        std::string out;
        for (int32 i = 0; i < selector.list->GetCount(); ++i)
            out += (i ? "," : "") + U8(selector.list->items->items[i]->Text);
        return out;
    }

    std::string folder;
    std::unique_ptr<YCategorizerLibrary> library;
    YCategorizerItemState state = {};
};

TEST_F(CategorizerTest, ASingleChoiceClickSelectsExactlyThatValueInTheRightWord) {
    Describe(0, 1);
    auto* editor = new YCategorizerStateEditor(window, T("editor"), library.get(), &state);
    window->SetClientControl(editor);
    NotifyCounter counter;
    editor->OnNotify.AddHandler(&counter, &NotifyCounter::On);
    Open();
    // The values lie at the ends of the mask and on both sides of the border between its 32-bit
    // halves; g63 is the sign bit of the signed mask.
    for (int j : {0, 31, 32, 40, 63}) {
        ui.Click("w_editor_Genre_g" + std::to_string(j));
        // The halves are compared apart to catch a shift done in 32 bits. For g40 the low half
        // must be 0 and the high half 1 << 8, which is 256. The unsigned cast keeps the right
        // shift from spreading the sign bit of g63.
        const uint64 mask = uint64(state.masks[0]);
        const uint32 low = uint32(mask);
        const uint32 high = uint32(mask >> 32);
        EXPECT_EQ(j < 32 ? 1u << j : 0u, low) << j;
        EXPECT_EQ(j < 32 ? 0u : 1u << (j - 32), high) << j;
        for (int other = 0; other < 64; ++other)
            ASSERT_EQ(other == j, Button("Genre", "g" + std::to_string(other)).IsChecked()) << j << " " << other;
    }
    // Clicking the selected value keeps it.
    ui.Click("w_editor_Genre_g63");
    EXPECT_EQ(uint64(1) << 63, uint64(state.masks[0]));
    EXPECT_EQ(0, state.masks[1]) << "the other category is untouched";
    // Five clicks come from the loop and the sixth is the repeated one on g63, so a click that
    // changes nothing is announced too.
    EXPECT_EQ(6, counter.calls) << "each click calls the notify handlers";
}

TEST_F(CategorizerTest, AMultipleChoiceClickTogglesAndTheButtonPixelsFollow) {
    Describe(0, 1, 0, true);
    auto* editor = new YCategorizerStateEditor(window, T("editor"), library.get(), &state);
    window->SetClientControl(editor);
    Open();
    ui.Click("w_editor_Mood_Wild");
    ui.Click("w_editor_Mood_Dark");
    // Wild (2) and Dark (4) add up to 6; the second click on Wild takes its 2 away and leaves 4.
    EXPECT_EQ(6, state.masks[1]);
    ui.Click("w_editor_Mood_Wild");
    EXPECT_EQ(4, state.masks[1]);
    EXPECT_FALSE(Button("Mood", "Wild").IsChecked());
    EXPECT_TRUE(Button("Mood", "Dark").IsChecked());

    // The pixels of a button the mouse has not been over follow its state.
    YButton& calm = Button("Mood", "Calm");
    const uint32_t off = Probe(calm);
    // Calling the handler directly leaves the mouse where it is, so a hover look cannot be
    // mistaken for the checked look. The mask goes from 4 to 5 and back.
    YOnClickParams click{nullptr, &calm, 0, 0};
    editor->OnButtonClick(&click);
    EXPECT_EQ(5, state.masks[1]);
    const uint32_t on = Probe(calm);
    EXPECT_NE(off, on);
    editor->OnButtonClick(&click);
    EXPECT_EQ(off, Probe(calm));

    // A state changed behind the editor's back shows after Redraw.
    state.masks[1] = 1;
    editor->Redraw();
    EXPECT_TRUE(Button("Mood", "Calm").IsChecked());
    EXPECT_FALSE(Button("Mood", "Dark").IsChecked());
}

TEST_F(CategorizerTest, WithoutAStateEveryButtonIsDisabledAndTheListStays) {
    Describe(1, 1, 0, true);
    Item("a.pst", 1);
    auto* selector = new YCategorizerItemSelector(window, T("editor"), library.get(), nullptr);
    window->SetClientControl(selector);
    Open();
    EXPECT_FALSE(Button("Genre", "g0").HasFlag(YControl::Flag::Enabled));
    EXPECT_FALSE(Button("Mood", "Dark").HasFlag(YControl::Flag::Enabled));
    // The handler is called directly, past the disabled button, to show that it copes with a null
    // state.
    YOnClickParams click{nullptr, &Button("Mood", "Dark"), 0, 0};
    selector->OnButtonClick(&click);
    // The library does hold an item, but without a state the list is left empty.
    EXPECT_EQ(0, selector->list->GetCount());
}

TEST_F(CategorizerTest, TheSelectorListsTheMatchingItemsWithoutExtensionInNameOrder) {
    Describe(0, 1, 2, true);
    // The masks are b = 3, A = 2, c = 1 and d.other = 7. The rows later lose only the last
    // extension, so "d.other.pst" becomes "d.other".
    Item("b.pst", 1 | 2);
    Item("A.pst", 2);
    Item("c.pst", 1);
    Item("d.other.pst", 1 | 2 | 4);
    auto* selector = new YCategorizerItemSelector(window, T("editor"), library.get(), &state);
    window->SetClientControl(selector);
    NotifyCounter listClicks;
    selector->notify.AddHandler(&listClicks, &NotifyCounter::On);
    Open();
    EXPECT_EQ("A,b,c,d.other", Rows(*selector)) << "nothing selected narrows nothing in mode 2";
    // A row's Data is the library's own item pointer. Row 0 is A although b was saved first, so
    // the library keeps its items in name order as well.
    EXPECT_EQ(library->Items()[0], selector->list->items->items[0]->Data);
    ui.Click("w_editor_Mood_Calm");
    ui.Click("w_editor_Mood_Wild");
    // Mode 2 asks for every selected value: with Calm and Wild the mask is 3, which b (3) and
    // d.other (7) contain in full, while A and c have one of the two bits.
    EXPECT_EQ("b,d.other", Rows(*selector));

    // Changed behind its back, the list follows the next resize.
    state.masks[1] = 4;
    // The new size differs from the placed one, so a resize really happens. With only Dark (4)
    // selected, d.other is the one item left.
    window->SetSize(320, 620);
    ui.Settle();
    EXPECT_EQ("d.other", Rows(*selector));

    // A click and a double click in the list reach the selector's handlers.
    YOnClickParams click{YGlobalWindows, selector->list, 1, 1};
    selector->list->OnLeftClick.Fire(&click);
    selector->list->OnLeftDoubleClick.Fire(&click);
    ui.Settle();
    EXPECT_EQ(2, listClicks.calls);
}

TEST_F(CategorizerTest, ALibraryWithoutCategoriesHasNoColumnsAndListsEveryItem) {
    Item("x.pst", 0);
    Item("y.pst", 0);
    auto* selector = new YCategorizerItemSelector(window, T("editor"), library.get(), &state);
    window->SetClientControl(selector);
    Open();
    EXPECT_EQ(1, selector->children.count) << "the list alone";
    EXPECT_EQ("x,y", Rows(*selector));
}

}  // namespace
