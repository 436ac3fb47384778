/*
 * Builds a colour editor in a test window and checks that its extension adds the preset buttons,
 * steps through a preset file and saves the current colour. The fixture counts OnNotify through a
 * small event target, so a test can tie each preset load to one notice. Every load is followed by
 * ui.Settle() before the colour and the count are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YColor.h"
#include "editors/presets/YColorEditorPresets.h"
#include "editors/presets/YPresetFile.h"
#include "gui/dialogs/YColorEditor.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

class ColorEditorPresetsTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        editor = new YColorEditor(window, S("editor"), YLink<YColor>());
        editor->OnNotify.AddHandler(&counter, &Counter::On);
        // On() dereferences this pointer without a null check, so it has to be set before the
        // editor sends its first notice.
        counter.count = &notices;
    }
    YColorEditorPresets& Presets() { return dynamic_cast<YColorEditorPresets&>(*editor->extension); }
    std::string Color() { return U8(YColor::ToText(editor->GetColor())); }

    YColorEditor* editor = nullptr;
    int32 notices = 0;
    struct Counter : YEventTarget {
        int32* count = nullptr;
        void On(YOnNotifyParams*) { ++*count; }
    } counter;
};

}  // namespace

TEST_F(ColorEditorPresetsTest, EveryColourEditorHasItsPresetButtonsAndKind) {
    ASSERT_NE(nullptr, editor->extension.get());
    EXPECT_EQ("ycolor", U8(Presets().manager.kind));
    std::string ids;
    for (int32 i = 0; i < editor->captionButtons.count; ++i)
        ids += (i ? "," : "") + U8(editor->captionButtons[i]->name);
    EXPECT_EQ("copy,paste,presetbutton,presetprevious,presetnext", ids);
    EXPECT_EQ(Presets().manager.presetsButton, editor->captionButtons[2]);
}

TEST_F(ColorEditorPresetsTest, StoredColoursAreSteppedThroughAndAnnounced) {
    ytest::WriteFile(U8(YPresetFilePath(S("ycolor"))),
                     Quoted("<ycolorpresets><preset name='a' value='FF0000FF'/><Directory Name='d'>"
                            "<preset name='b' value='00FF00'/></Directory><preset name='c'/></ycolorpresets>"));
    YPresetManagerT<YColorEditor>& manager = Presets().manager;
    // Presets are counted in document order with folders opened up: a, b, c. The first step lands
    // on b inside the folder, the second on c, and the third wraps round to a.
    EXPECT_TRUE(manager.LoadPresetByOffset(nullptr, 1));
    ui.Settle();
    // The stored 00FF00 has no alpha digits and is read as opaque, hence the trailing FF.
    EXPECT_EQ("00FF00FF", Color());
    EXPECT_EQ(1, notices);
    EXPECT_TRUE(manager.LoadPresetByOffset(nullptr, 1));
    ui.Settle();
    // A preset without "value" reads as empty text.
    EXPECT_EQ("000000FF", Color());
    EXPECT_TRUE(manager.LoadPresetByOffset(nullptr, 1));
    ui.Settle();
    EXPECT_EQ("FF0000FF", Color());
    EXPECT_EQ(3, notices);

    editor->SetColor(YLink<YColor>(YColor{1, 2, 3, 4}), true);
    YXmlItem preset;
    preset.SetName(S("preset"));
    EXPECT_TRUE(YSavePresetFrom(*editor, preset, 0, nullptr, false));
    // Each channel is written as two hex digits in the order red, green, blue, alpha, so 1, 2, 3,
    // 4 gives 01020304.
    EXPECT_EQ("01020304", Attr(preset, "value"));
}
