/*
 * Exercises a modal window that picks one string from a list, over a shared set of three strings.
 * Each test builds its own window on a pointer to that set, then either calls the filter and
 * selection methods directly or queues synthetic input on ui and enters ShowModal. The queue has
 * to be filled first, because ShowModal returns only once a queued step has ended the run. Results
 * are read back from the rows, the current index and the Ok button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YList.h"
#include "gui/lists/YStringListBox.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindowSystem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

namespace {

class StringSelectorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        // Order and case matter to the expected indexes: Alpha is 0, beta 1, Alphabet 2. Alpha is
        // also a prefix of Alphabet, which the filter and equality checks rely on.
        for (const char* s : {"Alpha", "beta", "Alphabet"})
            strings.Add(YString(s));
    }
    static std::vector<std::string> Shown(YStringListBoxWindow* w) {
        std::vector<std::string> out;
        for (int32 i = 0; i < w->List->items->count; ++i)
            out.push_back(ykit::Ascii(w->List->items->items[i]->Text));
        return out;
    }
    YList<YString> strings;
};

}  // namespace

TEST_F(StringSelectorTest, TheSearchTextFiltersByPrefixOrContentIgnoringCase) {
    // With prefix false the text may sit anywhere: "ET" matches b-et-a and Alphab-et but not
    // Alpha. Empty text lets every string through, and "Alphabets" is longer than any of them, so
    // nothing is left.
    const struct {
        bool prefix;
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        {true, "al", {"Alpha", "Alphabet"}},
        {true, "ALPHAB", {"Alphabet"}},
        {false, "ET", {"beta", "Alphabet"}},
        {false, "", {"Alpha", "beta", "Alphabet"}},
        {true, "Alphabets", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        YStringListBoxWindow w(YString("selector"), YString("Pick"), &strings, c.prefix, true);
        w.SearchEdit->SetText(YString(c.text));
        w.UpdateFilter();
        EXPECT_EQ(c.shown, Shown(&w));
        EXPECT_EQ(!c.shown.empty(), w.Buttons.ok->HasFlag(YControl::Flag::Enabled)) << "no Ok without a row";
        // The empty check comes first so that items[0] is not read when the filter leaves no rows.
        ASSERT_TRUE(c.shown.empty() || w.List->items->items[0]->Flags == 0x24);
    }
}

TEST_F(StringSelectorTest, WithoutFillingNowTheListWaitsForTheFirstKeystroke) {
    YStringListBoxWindow w(YString("selector"), YString("Pick"), &strings, true, false);
    EXPECT_TRUE(Shown(&w).empty());
    EXPECT_FALSE(w.Buttons.ok->HasFlag(YControl::Flag::Enabled));
    // Typing "b" fills the list for the first time, with beta alone; Backspace empties the text
    // again and brings all three rows. The Cancel click must stay last, since it is what makes
    // ShowModal return.
    ui.ThenWaitForWindow("selector")
        .ThenType("selector_search", "b")
        .Then([&] { EXPECT_EQ((std::vector<std::string>{"beta"}), Shown(&w)); })
        .ThenKey("Backspace")
        .Then([&] { EXPECT_EQ(3u, Shown(&w).size()); })
        .ThenClick("selector_cancelbutton");
    EXPECT_EQ(2, w.ShowModal(nullptr));
    EXPECT_TRUE(ui.Done());
}

TEST_F(StringSelectorTest, ADoubleClickOnARowEndsTheRunWithOneAndThatRowCurrent) {
    YStringListBoxWindow w(YString("selector"), YString("Pick"), &strings, false, true);
    ui.ThenWaitForWindow("selector").Then([&] {
        YWindowSystem* system = YControl::GetWindowSystem();
        const YRect bounds = system->GetWindowBounds(&w);
        const YRect row = w.List->GetItemRect(2);
        // Row rectangles are relative to the list, so the window's position and the list's offset
        // within it are added to reach the middle of the row on screen.
        const double x = bounds.left + w.List->windowOffset.x + (row.left + row.right) / 2;
        const double y = bounds.top + w.List->windowOffset.y + (row.top + row.bottom) / 2;
        YCarbon::SynthesizeMouse(YCarbon::kEventMouseDown, x, y, YCarbon::kEventMouseButtonPrimary, 1);
        YCarbon::SynthesizeMouse(YCarbon::kEventMouseUp, x, y, YCarbon::kEventMouseButtonPrimary, 1);
        // A double click is a complete single click followed by a second press and release whose
        // last argument, the click count, is 2.
        YCarbon::SynthesizeMouse(YCarbon::kEventMouseDown, x, y, YCarbon::kEventMouseButtonPrimary, 2);
        YCarbon::SynthesizeMouse(YCarbon::kEventMouseUp, x, y, YCarbon::kEventMouseButtonPrimary, 2);
    });
    EXPECT_EQ(1, w.ShowModal(nullptr));
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(2, w.List->current);
    EXPECT_EQ("Alphabet", ykit::Ascii(w.List->items->items[w.List->current]->Text));
}

TEST_F(StringSelectorTest, ARefillKeepsTheCurrentIndexWithinTheNewRows) {
    YStringListBoxWindow w(YString("selector"), YString("Pick"), &strings, true, true);
    // Index 2 is valid among three rows, but the prefix "Alpha" leaves only Alpha and Alphabet, so
    // the index has to move down to 1.
    w.List->Select(2, false);
    w.SearchEdit->SetText(YString("Alpha"));
    w.UpdateFilter();
    EXPECT_EQ(1, w.List->current) << "clamped to the last of two rows";
}

TEST_F(StringSelectorTest, TheCurrentRowIsFoundAmongTheStringsIgnoringCase) {
    YStringListBoxWindow w(YString("selector"), YString("Pick"), &strings, true, false);
    EXPECT_EQ("", ykit::Ascii(w.GetSelectedText())) << "no rows";
    EXPECT_EQ(-1, w.GetSelectedIndexInStrings());
    w.SearchEdit->SetText(YString("alphab"));
    w.UpdateFilter();
    EXPECT_EQ("Alphabet", ykit::Ascii(w.GetSelectedText()));
    // Alphabet is row 0 of the filtered list but string 2 of the set: the result is an index into
    // the strings, found by text.
    EXPECT_EQ(2, w.GetSelectedIndexInStrings());
    // Changes the set behind the window without refilling the rows. The row still reads Alphabet,
    // and the lookup compares it with the set as it is now.
    strings.items[2] = YString("ALPHABET");
    EXPECT_EQ(2, w.GetSelectedIndexInStrings());
    strings.items[2] = YString("Alphabets");
    EXPECT_EQ(-1, w.GetSelectedIndexInStrings()) << "a longer string is not equal";
}

TEST_F(StringSelectorTest, RowsAreSelectedByIndexByStringAndByFileName) {
    YStringListBoxWindow w(YString("selector"), YString("Pick"), &strings, false, true);
    // The steps share one window, so each starts from the selection the previous one left. An
    // unknown text clears it (Gamma gives -1), while an unknown file name keeps it (omega stays at
    // 2). File names match without folder and extension, and an index past the last row, such as
    // 3, gives -1.
    struct Step {
        char how;  // 'i' index, 't' text, 'f' file name
        const char* text;
        int32 index;
        int32 current;
    } steps[] = {
        {'i', "", 2, 2},
        {'t', "BETA", 0, 1},
        {'t', "Gamma", 0, -1},
        {'f', "/presets/alphabet.preset", 0, 2},
        {'f', "/presets/omega.preset", 0, 2},
        {'f', "alpha", 0, 0},
        {'i', "", 3, -1},
        {'i', "", 1, 1},
        {'i', "", -1, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.how) + s.text + std::to_string(s.index));
        if (s.how == 'i')
            w.SelectIndex(s.index);
        else if (s.how == 't')
            w.SelectByText(YString(s.text));
        else
            w.SelectByFileName(YString(s.text));
        EXPECT_EQ(s.current, w.List->current);
        // No filter is active, so row and string indexes agree; the test for a negative index
        // keeps strings[-1] from being read.
        EXPECT_EQ(s.current < 0 ? "" : ykit::Ascii(strings[s.current]), ykit::Ascii(w.GetSelectedText()));
    }
}
