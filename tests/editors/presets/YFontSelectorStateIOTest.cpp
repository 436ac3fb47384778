/*
 * Checks that a font selector's extension offers copy, paste, load and save, and that a saved file
 * brings the settings back. The test reaches the extension's clipboard manager directly and calls
 * SaveFile and LoadFile with a path, so no file dialog is involved. Between the two calls it
 * changes the selector, so the final checks depend on the load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editors/presets/YFontSelectorStateIO.h"
#include "gfx/bitmap/YFont.h"
#include "gui/dialogs/YFontSelector.h"
#include "gui/lists/YFontListBox.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/gui/lists/YSystemFontFixture.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

class FontSelectorStateIOTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        // The fonts are installed before the selector is built, so that its font list can contain
        // them. Row 1 is then DejaVu Serif.
        ylisttest::InstallSystemFonts({"DejaVuSansMono.ttf", "DejaVuSerif-Bold.ttf"});
        selector = new YFontSelector(window, S("fonts"));
    }
    YClipboardIOManagerT<YControl>& Manager() {
        // The cast is to a reference, so an extension of another type throws std::bad_cast instead
        // of giving a null pointer.
        return dynamic_cast<YFontSelectorStateIO&>(*selector->extension).manager;
    }
    YFontSelector* selector = nullptr;
};

}  // namespace

TEST_F(FontSelectorStateIOTest, TheSelectorHasItsStateButtonsAndFileType) {
    std::string ids;
    for (int32 i = 0; i < selector->captionButtons.count; ++i)
        ids += (i ? "," : "") + U8(selector->captionButtons[i]->name);
    EXPECT_EQ("copy,paste,load,save", ids);
    EXPECT_EQ("yfontselectorstateio", U8(Manager().DialogId()));
    EXPECT_EQ("Load font preset", U8(Manager().LoadTitle()));
    EXPECT_EQ("Save font preset", U8(Manager().SaveTitle()));
    EXPECT_EQ("Font preset", U8(Manager().FileFilter()->name));
}

TEST_F(FontSelectorStateIOTest, AFontPresetFileCarriesTheSettings) {
    selector->fontList->Select(1, false);
    selector->bold = 1;
    selector->height = 42;
    selector->space = 5;
    const YString path = YString::FromText((ytest::TempDir() + "/serif.yfontpreset").c_str());
    Manager().SaveFile(path);
    const std::string saved = ytest::ReadFile(U8(path));
    EXPECT_NE(std::string::npos, saved.find("<yfontselectorstate")) << saved;
    EXPECT_NE(std::string::npos, saved.find("face=\"DejaVu Serif\"")) << saved;

    // Each setting is moved off its saved value, for example the height from 42 to 10. Otherwise
    // the checks below would pass even if LoadFile did nothing.
    selector->fontList->Select(0, false);
    selector->bold = 0;
    selector->height = 10;
    selector->space = 0;
    Manager().LoadFile(path);
    // The file names the font by its face, and loading has to turn that name back into the row in
    // the list.
    EXPECT_EQ(1, selector->fontList->current);
    EXPECT_EQ(1, selector->bold);
    EXPECT_EQ(42, selector->height);
    EXPECT_EQ(5, selector->space);
}
