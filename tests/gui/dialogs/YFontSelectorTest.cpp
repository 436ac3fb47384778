/*
 * Drives a YFontSelector inside a test window and reads it back as plain strings. Settings go in
 * through LoadState or straight into the child controls and fields, and come out through
 * SaveState, ApplyToFont and Paint. Comparing whole strings checks in one step which attributes
 * are present, their order and their number format. The selector is painted into a recording
 * drawer, so no test here has to open the window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/YException.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YDrawer.h"
#include "gui/dialogs/YFontSelector.h"
#include "gui/lists/YFontListBox.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"
#include "tests/gui/lists/YSystemFontFixture.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

using Flag = YControl::Flag;

// Attributes are given as "key=value;key=value".
// Records the texts written and the font each was written with.
class TextDrawer : public YDrawer {
public:
    void AlignedTextOut(YFont* font, int32, int32, int32, int32, const YString& text, uint8 flags, const YColor&,
                        uint32) override {
        // Only the first 26 characters are kept, the length of the alphabet in the sample, so text
        // that follows it does not matter. The flags are appended after a bar.
        texts.push_back(ykit::Ascii(text).substr(0, 26) + "|" + std::to_string(flags));
        heights.push_back(font != nullptr ? font->Height() : 0);
    }
    YRect GetClipRect() override { return clip; }
    void SetClipRect(const YRect& r) override { clip = r; }
    YFont* GetStdFont(int32) override { return nullptr; }
    YRect clip{0, 0, 4000, 4000};
    std::vector<std::string> texts;
    std::vector<double> heights;
};

class FontSelectorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        folder = ylisttest::InstallSystemFonts({"DejaVuSansMono.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-Bold.ttf"});
        selector = new YFontSelector(window, YString("fonts"));
    }
    std::string Saved() {
        YXmlItem state;
        state.SetName(YString("s"));
        selector->SaveState(state);
        std::string out;
        // Absent attributes are skipped rather than shown as empty, so a state with a path visibly
        // lacks face, bold and italic.
        for (const char* key : {"path", "face", "bold", "italic", "height", "width", "space"})
            if (state.HasAttribute(YString(key)))
                out += std::string(key) + "=" + ykit::Ascii(state.GetAttribute(YString(key), YString())) + " ";
        return out;
    }
    void Load(const std::string& attributes) {
        YXmlItem state;
        state.SetName(YString("s"));
        std::string rest = attributes;
        while (!rest.empty()) {
            const size_t eq = rest.find('='), end = rest.find(';');
            // For the last pair end is npos, and the oversized length then simply takes the rest
            // of the string. In "bold=1;italic=1" eq is 4 and end is 6, giving a value of 6 - 4 -
            // 1 = 1 character. Each pair needs its '=', and a value cannot contain ';'.
            state.SetAttribute(YString::FromText(rest.substr(0, eq).c_str()), YString::FromText(rest.substr(eq + 1, end - eq - 1).c_str()));
            rest = end == std::string::npos ? "" : rest.substr(end + 1);
        }
        selector->LoadState(state);
    }
    std::string Preview() {
        TextDrawer drawer;
        selector->Paint(&drawer);
        return drawer.texts.empty() ? "" : drawer.texts[0];
    }

    std::string folder;
    YFontSelector* selector = nullptr;
};

}  // namespace

TEST_F(FontSelectorTest, TheStateRoundTripsThroughSaveAndLoad) {
    EXPECT_EQ("face=DejaVu Sans Mono Book bold=0 italic=0 height=20.000000000000 width=0.000000000000 space=0 ",
              Saved());
    // The face is matched without regard to case and saved in the spelling of the list.
    Load("face=dejavu serif;bold=1;italic=1;height=33.5;width=12;space=4");
    EXPECT_EQ("face=DejaVu Serif bold=1 italic=1 height=33.500000000000 width=12.000000000000 space=4 ", Saved());
    EXPECT_TRUE(selector->boldButton->IsChecked());

    // A face that is not listed keeps the selection; the rest is read.
    Load("face=Nowhere;bold=0;italic=0;height=10;width=1;space=2");
    EXPECT_EQ("face=DejaVu Serif bold=0 italic=0 height=10.000000000000 width=1.000000000000 space=2 ", Saved());
    // Neither path nor face: nothing changes.
    Load("height=99;width=99;space=9");
    EXPECT_EQ("face=DejaVu Serif bold=0 italic=0 height=10.000000000000 width=1.000000000000 space=2 ", Saved());

    // A user font replaces face and styles.
    const std::string file = folder + "/DejaVuSansMono.ttf";
    Load("path=" + file + ";height=16");
    // Width and space were not given and come out as 0; the 1 and 2 loaded earlier are not carried
    // over.
    EXPECT_EQ("path=" + file + " height=16.000000000000 width=0.000000000000 space=0 ", Saved());
}

TEST_F(FontSelectorTest, AUserFontDisablesTheListAndTheStyleButtons) {
    selector->pathEdit->SetText(YString("/some/font.ttf"));
    // The handler is called by hand after the text is set, and it must work both ways: a path
    // disables the controls, an empty one enables them again.
    selector->OnChanged(nullptr);
    EXPECT_FALSE(selector->fontList->HasFlag(Flag::Enabled));
    EXPECT_FALSE(selector->boldButton->HasFlag(Flag::Enabled));
    EXPECT_FALSE(selector->italicButton->HasFlag(Flag::Enabled));
    selector->pathEdit->SetText(YString());
    selector->OnChanged(nullptr);
    EXPECT_TRUE(selector->fontList->HasFlag(Flag::Enabled));
    EXPECT_TRUE(selector->boldButton->HasFlag(Flag::Enabled));
}

TEST_F(FontSelectorTest, ThePreviewDrawsTheSampleOrSaysThatItCannot) {
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVQXYZ|0", Preview());
    YFont font;
    selector->fontList->Select(1, false);
    selector->italic = 1;
    selector->space = 3;
    // ApplyToFont takes the face from the list selection and the rest from the fields. The height
    // was not touched, so the starting 20 is expected below.
    selector->ApplyToFont(font);
    EXPECT_TRUE(font.HasFace());
    EXPECT_EQ(3, font.charSpacing);
    EXPECT_EQ(20, font.Height());

    // A user font file that cannot be read.
    selector->pathEdit->SetText(YString::FromText((folder + "/missing.ttf").c_str()));
    // Paint looks at the path edit itself, since OnChanged is not called here. The failed load
    // must end in the message, not in an exception.
    EXPECT_EQ("Image not available.|25", Preview());
    selector->pathEdit->SetText(YString());

    // No face at all.
    selector->fontList->items->Clear();
    EXPECT_EQ("Image not available.|25", Preview());
    YFont none;
    try {
        selector->ApplyToFont(none);
        // Reached only if ApplyToFont returns normally; the same lack of a face that Paint turns
        // into a message has to throw here.
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("No font is available.", ykit::Ascii(e.Message()));
    }
}
