/*
 * Runs the style's configuration window, base and textured, with queued clicks on its preset
 * buttons and watches the four main colours of the default style. Loading or stepping changes the
 * style at once, so steps read the colours while the window is open and keep them in locals that
 * are compared after Run. Cancel has to bring back the colours recorded in SetUp, while Ok leaves
 * the loaded ones in place. The preset window opened from the caption works on the same style and
 * stores to the preset file, which the last test reads back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YColor.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YStyleConfigurationPresets.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindows.h"
#include "io/YResourceLibrary.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

// The configuration windows of the default (textured) style with their
// colour presets; each run plays the queued steps inside the window.
class StyleConfigurationPresetsTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        // The cast gives null for a style of another class, and the assertion below then leaves
        // SetUp before the pointer is used.
        style = dynamic_cast<YTexturedStyle*>(windows->defaultStyle);
        ASSERT_NE(nullptr, style);
        // Four entries of eight digits and a blank make nine characters each. The substr offsets
        // in the stepping test depend on this layout, and Colors uses it too.
        for (int32 i = 0; i < 4; ++i)
            before += Color(i) + " ";
    }

    std::string Color(int32 i) { return U8(YColor::ToText(style->MainColor(i))); }
    std::string Colors() {
        std::string out;
        for (int32 i = 0; i < 4; ++i)
            out += Color(i) + " ";
        return out;
    }
    std::string DefinitionColor(int32 i) {
        // Reads the definition and not the live colour that Color returns, so a test can tell
        // whether a load reached both. The attribute is maincolor followed by the index; a missing
        // one gives an empty text.
        return U8(style->ResourcePack()->GetAttribute(S("maincolor") + YString::FromInt64(i, 10, 0, u' '), S("")));
    }
    void WriteFile(const std::string& xml) {
        ytest::WriteFile(U8(YPresetFilePath(S("ybasestyleconfiguration"))), Quoted(xml));
    }

    // The window is looked up by name at each call, so this works only in a step that runs while
    // the window is open.
    YBaseStyleConfiguration& Window() { return dynamic_cast<YBaseStyleConfiguration&>(ui.Get("YBaseStyleConfiguration")); }
    YStyleConfigurationPresets& Presets() { return dynamic_cast<YStyleConfigurationPresets&>(*Window().presets); }
    // The control that carries the preset buttons on its caption.
    YControl& Panel(bool textured) { return textured ? ui.Get("YBaseStyleConfiguration_colors") : Window(); }
    // Clicks the made button of the caption button with that id.
    void ThenClickCaption(bool textured, const char* id) {
        // The panel is looked up when the step runs, because the window does not exist yet when
        // the step is queued. The id is kept as a bare pointer, so it must live until Run is over,
        // as a literal does.
        ui.Then([this, textured, id] {
            YControl& panel = Panel(textured);
            for (int32 i = 0; i < panel.captionButtons.count; ++i)
                if (U8(panel.captionButtons[i]->name) == id)
                    YWindowAutomation::Click(*YTexturedStyle::CaptionButtonOf(panel.captionButtons[i]));
        });
    }
    // Execute returns once the window has closed, so the steps of a test have to be queued before
    // this call.
    int32 Run(bool textured) {
        ui.ThenWaitForWindow("YBaseStyleConfiguration");
        return YBaseStyleConfiguration::Execute(style, nullptr, textured);
    }

    YTexturedStyle* style = nullptr;
    std::string before;
};

TEST_F(StyleConfigurationPresetsTest, BothWindowsCarryTheButtonsOfTheirKind) {
    for (const bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "textured" : "base");
        // Filled inside the step, while the window and its buttons still exist.
        std::string ids, kind, label;
        ui.ThenWaitForWindow("YBaseStyleConfiguration").Then([&] {
            YControl& panel = Panel(textured);
            for (int32 i = 0; i < panel.captionButtons.count; ++i)
                ids += U8(panel.captionButtons[i]->name) + " ";
            kind = U8(Presets().manager.kind);
            label = U8(Presets().manager.presetsButton->content->data.text);
        });
        ui.ThenClick("YBaseStyleConfiguration_ok");
        // An untouched window gives 0 on Ok. The tests that load a preset expect 1, from Cancel as
        // well as from Ok.
        EXPECT_EQ(0, Run(textured));
        // Order and adjacency matter: the three ids must stand side by side, but other buttons may
        // come before or after them.
        EXPECT_NE(std::string::npos, ids.find("presetbutton presetprevious presetnext ")) << ids;
        EXPECT_EQ("ybasestyleconfiguration", kind);
        EXPECT_EQ("Presets", label);
    }
}

// Stepping takes the preset's colours into the style and its definition;
// a colour the preset lacks stays; each load is announced by the window;
// Cancel puts the colours back.
TEST_F(StyleConfigurationPresetsTest, SteppingLoadsTheColoursAndCancelPutsThemBack) {
    WriteFile("<r><preset value0='112233FF' value1='445566FF' value2='778899FF' value3='AABBCCFF'/>"
              "<Directory Name='d'><preset value2='00FF00FF'/></Directory></r>");
    std::string afterNext, afterPrevious, definition;
    int32 notices = 0;
    struct Counter : YEventTarget {
        int32* count;
        void On(YOnNotifyParams*) { ++*count; }
    } counter;
    counter.count = &notices;
    // The handler can be added only once the window exists, hence in a step ahead of the first
    // click.
    ui.ThenWaitForWindow("YBaseStyleConfiguration").Then([&] { Window().OnNotify.AddHandler(&counter, &Counter::On); });
    // The first step forward lands on the second preset, the one inside folder d, so stepping runs
    // across folders. The step back then reaches the first preset.
    ThenClickCaption(true, "presetnext");
    ui.Then([&] { afterNext = Colors(); });
    ThenClickCaption(true, "presetprevious");
    ui.Then([&] {
        afterPrevious = Colors();
        definition = DefinitionColor(1);
    });
    ui.ThenClick("YBaseStyleConfiguration_cancel");
    EXPECT_EQ(1, Run(true));
    // Characters 0 to 17 are the first two colours, 18 to 26 the third with its blank, and those
    // from 27 on the fourth.
    EXPECT_EQ(before.substr(0, 18) + "00FF00FF " + before.substr(27), afterNext) << "only value2 is in the preset";
    EXPECT_EQ("112233FF 445566FF 778899FF AABBCCFF ", afterPrevious);
    EXPECT_EQ("445566FF", definition);
    // One notice for each of the two loads; Cancel adds none.
    EXPECT_EQ(2, notices);
    EXPECT_EQ(before, Colors());
}

// The preset window of the configuration: Add stores the four colours
// without a name, Load takes a preset in.
TEST_F(StyleConfigurationPresetsTest, ThePresetWindowAddsAndLoadsColourPresets) {
    WriteFile("<r><preset value0='010203FF' value1='040506FF' value2='070809FF' value3='0A0B0CFF'/></r>");
    std::string loaded;
    ThenClickCaption(false, "presetbutton");
    ui.ThenWaitForWindow("ybasestyleconfigurationpresets");
    // No row is picked first: Load takes the preset that is already selected when the window
    // opens.
    ui.ThenClick("ybasestyleconfigurationpresets_splitter_listbox_load");
    ui.Then([&] { loaded = Colors(); });
    ui.ThenClick("ybasestyleconfigurationpresets_closebutton");
    // Waits until the window is gone. Otherwise the next wait for the same name could be met by
    // the old window.
    ui.ThenWaitForWindow("ybasestyleconfigurationpresets", false);
    ThenClickCaption(false, "presetbutton");
    ui.ThenWaitForWindow("ybasestyleconfigurationpresets");
    // Add ends the preset window by itself, so no click on its close button follows.
    ui.ThenClick("ybasestyleconfigurationpresets_splitter_listbox_add");
    ui.ThenWaitForWindow("ybasestyleconfigurationpresets", false);
    ui.ThenClick("YBaseStyleConfiguration_ok");
    EXPECT_EQ(1, Run(false));
    EXPECT_EQ("010203FF 040506FF 070809FF 0A0B0CFF ", loaded);

    YXmlItem root;
    root.LoadFile(YPresetFilePath(S("ybasestyleconfiguration")));
    YXmlItem::ItemPointers presets;
    YCollectPresets(root, presets);
    ASSERT_EQ(2, presets.count);
    // The pointer has to outlive plain, which may refer to the item it owns. On null the stored
    // item is used directly.
    std::unique_ptr<YXmlItem> added = YExpandPreset(*presets.items[1]);
    YXmlItem& plain = added ? *added : *presets.items[1];
    EXPECT_EQ("<missing>", Attr(plain, "name"));
    // After Load and Ok the style still has the loaded colours, and Add stored the same ones as
    // value0 to value3.
    for (int32 i = 0; i < 4; ++i)
        EXPECT_EQ(Color(i), Attr(plain, ("value" + std::to_string(i)).c_str()));
}

}  // namespace
