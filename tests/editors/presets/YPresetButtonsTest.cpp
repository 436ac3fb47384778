/*
 * Checks the caption buttons that the preset and clipboard managers create, and the menu and
 * window that the preset button leads to. Menu tests queue their key presses before calling
 * ShowPresetMenu, which runs a modal loop and returns true when the preset window should follow.
 * The menu lists only the root's presets, while the next and previous buttons also walk through
 * folders. The two therefore number the presets differently, and loading from the menu leaves the
 * manager's index alone.
 */
#include <gtest/gtest.h>

#include "core/YEnumNames.h"
#include "editors/presets/YClipboardIOManager.h"
#include "gui/lists/YMenu.h"
#include "io/YFile.h"
#include "tests/editors/presets/YPresetWindowFixture.h"

namespace ypresettest {
namespace {

// id, icon, text and flags of each caption button of a panel.
std::string Buttons(YControl* panel) {
    // A button reads as name:icon:text:flags with the flags in two hex digits. The text part is
    // dropped when empty, as in "presetprevious:0:25".
    std::string out;
    for (int32 i = 0; i < panel->captionButtons.count; ++i) {
        YCaptionButton* b = panel->captionButtons.items[i];
        const YContentData& face = b->content->data;
        out += (i ? " " : "") + U8(b->name) + ":" + std::to_string(face.imageValue.index);
        if (face.text.Length() > 0)
            out += ":" + U8(face.text);
        char flags[8];
        snprintf(flags, sizeof flags, ":%02X", b->flags);
        out += flags;
    }
    return out;
}

TEST_F(PresetWindowTest, ThePresetButtonsCarryTheirIconsAndTheLastIsSetApart) {
    const struct {
        bool caption;
        const char* buttons;
    } cases[] = {
        {true, "presetbutton:38:Presets:25 presetprevious:0:25 presetnext:1:35"},
        {false, "presetbutton:38:25 presetprevious:0:25 presetnext:1:35"},
    };
    for (const auto& c : cases) {
        SwatchManager presets;
        YPanel* panel = new YPanel(window, YString("editor"), true);
        presets.CreateCaptionButtons(panel, c.caption, false);
        EXPECT_EQ(c.buttons, Buttons(panel));
        EXPECT_EQ(panel->captionButtons.items[0], presets.presetsButton);
        EXPECT_EQ("<name><img icon=right> button</name> loads next preset.",
                  U8(panel->captionButtons.items[2]->helpText));
        for (int32 i = 0; i < 3; ++i)
            EXPECT_EQ(1, panel->captionButtons.items[i]->OnClicked.HandlerCount());
    }
}

TEST_F(PresetWindowTest, AFileOnlyClipboardManagerMakesLoadAndSaveWithSaveSetApart) {
    YPanel* panel = new YPanel(window, YString("editor"), true);
    YClipboardIOManagerT<YControl> io;
    io.control = panel;
    // With no panel passed, the buttons go to the panel of io.control. The false argument leaves
    // out copy and paste, so copyButton stays null.
    io.CreateCaptionButtons(nullptr, false, true);
    EXPECT_EQ("load:22:25 save:23:35", Buttons(panel));
    EXPECT_EQ(panel, io.panel);
    EXPECT_EQ(nullptr, io.copyButton);
    EXPECT_EQ(panel->captionButtons.items[1], io.saveButton);

    YClipboardIOManagerT<YControl> both;
    both.control = panel;
    both.CreateCaptionButtons(panel, true, true);
    // A second manager appends its buttons after those already on the panel. Nothing is replaced,
    // so load and save appear twice.
    EXPECT_EQ("load:22:25 save:23:35 copy:36:25 paste:37:25 load:22:25 save:23:35", Buttons(panel));
}

// The preset menu, driven by keys from inside its modal loop.
class PresetMenuTest : public PresetWindowTest {
public:
    // The labels of the open menu's rows: the preview's colour or the text.
    std::string Entries() {
        std::string out;
        // The search runs from the end of the window list and stops at the first menu it finds, so
        // at most one menu is described.
        for (int32 i = windows->windows.count - 1; i >= 0; --i)
            if (auto* menu = dynamic_cast<YMenu*>(windows->windows.items[i])) {
                for (int32 r = 0; r < menu->GetCount(); ++r) {
                    YMenuItem* item = menu->GetItem(r);
                    out += (r ? " " : "") + std::to_string(item->Id);
                    const uint16 shows = YContentData::kText | YContentData::kImage | YContentData::kMarkup;
                    // An item with no text, image or markup has nothing to show and is marked, as
                    // in "3(empty)".
                    if ((item->Content->data.flags & shows) == 0)
                        out += "(empty)";
                }
                break;
            }
        return out;
    }
    bool Menu(std::initializer_list<const char*> keys, std::string* entries = nullptr) {
        // This has to be queued ahead of the keys, since Return or Escape closes the menu whose
        // rows it reads.
        if (entries)
            ui.Then([this, entries] { *entries = Entries(); });
        for (const char* key : keys)
            ui.ThenKey(key);
        return manager.ShowPresetMenu(window, YString("Shows a preset editor providing additional features."));
    }
};

TEST_F(PresetMenuTest, TheMenuListsTheRootPresetsAndLoadsTheChosenOneLeavingTheIndex) {
    WriteFile("<r><preset name='a' value='FF0000FF'/><Directory Name='D'><preset name='x' value='0000FFFF'/>"
              "</Directory><preset name='b' value='00FF00FF'/><preset name='c' value='000000FF'/>"
              "<preset name='d' compressed='1'>ZZ</preset><preset name='e' value='FFFFFFFF'/></r>");
    manager.currentIndex = 0;
    std::string entries;
    // The ids count the root's presets: a is 0, b is 1, c is 2. Two Downs and Return choose id 2,
    // which is c with 000000FF. False means that no window is to follow.
    EXPECT_FALSE(Menu({"Down", "Down", "Return"}, &entries));
    EXPECT_EQ("0 1 2 3(empty) 4 100000", entries) << "a damaged preset gets an empty entry";
    EXPECT_EQ("000000FF", U8(YColor::ToText(swatch.color))) << "the third entry";
    EXPECT_EQ(0, manager.currentIndex);
    // Stepping counts the preset in folder D as well: a is 0, x is 1, b is 2. From index 0 the
    // next one is x.
    manager.OnNextPreset(nullptr);
    EXPECT_EQ("0000FFFF", U8(YColor::ToText(swatch.color))) << "next steps from the manager's index";
    EXPECT_EQ(1, manager.currentIndex);

    // Escape loads nothing and opens nothing.
    EXPECT_FALSE(Menu({"Down", "Escape"}));
    // The two loads are the one from the menu and the one from OnNextPreset. Escape added none.
    EXPECT_EQ(2, swatch.loads);

    // The damaged preset's entry: its error leaves the menu and nothing is loaded.
    EXPECT_THROW(Menu({"Down", "Down", "Down", "Return"}), YException);
    EXPECT_EQ(2, swatch.loads);
    EXPECT_EQ(1, manager.currentIndex);
    ui.Settle();
    for (int32 i = 0; i < windows->windows.count; ++i)
        EXPECT_EQ(nullptr, dynamic_cast<YMenu*>(windows->windows.items[i])) << "no menu is left open";
}

TEST_F(PresetMenuTest, EditAloneForFolderOnlyFilesAndNoFileLeadToTheWindow) {
    WriteFile("<r><Directory Name='D'><preset name='x' value='0000FFFF'/></Directory></r>");
    std::string entries;
    // The file's only preset lies in a folder and is not listed. The edit entry, id 100000, is
    // then the sole row, and choosing it returns true.
    EXPECT_TRUE(Menu({"Down", "Return"}, &entries));
    EXPECT_EQ("100000", entries);
    EXPECT_EQ(0, swatch.loads);
    // The Return key's release goes before anything else opens.
    ui.Settle();

    // Without a file no menu is shown at all: the window opens at once.
    YFile::Delete(YPresetFilePath(YString("ycolor")));
    EXPECT_TRUE(manager.ShowPresetMenu(window, YString()));

    // Through the click handler the window follows.
    bool opened = false;
    // OpenPresetMenu does not return until the preset window has closed, so the click that closes
    // it is queued beforehand.
    ui.ThenWaitForWindow("ycolorpresets").Then([&opened] { opened = true; }).ThenClick("ycolorpresets_closebutton");
    YCaptionButton button(YString("presetbutton"), nullptr);
    SwatchManager::ClickParams click{nullptr, window, &button};
    manager.OpenPresetMenu(&click);
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace ypresettest

namespace ypresettest {
namespace {

TEST_F(PresetWindowTest, ClicksOnTheCaptionButtonsStepAndOpenTheWindowOverTheEditor) {
    WriteFile("<r><preset name='a' value='FF0000FF'/><preset name='b' value='00FF00FF'/></r>");
    YPanel* editor = new YPanel(window, YString("editor"), true);
    editor->SetCaption(YString("Swatch"), YCaptionType::Normal);
    editor->SetCaptionFlags(0);
    window->SetClientControl(editor);
    manager.CreateCaptionButtons(editor, true, false);
    Open();
    // Button2 steps from a to b and Button1 steps back to a, which leaves the index at 0.
    ui.Click("w_editor_CaptionPanel_Button2");
    EXPECT_EQ("00FF00FF", U8(YColor::ToText(swatch.color)));
    ui.Click("w_editor_CaptionPanel_Button1");
    EXPECT_EQ("FF0000FF", U8(YColor::ToText(swatch.color)));
    EXPECT_EQ(0, manager.currentIndex);

    YControl* parent = nullptr;
    ui.ThenWaitForWindow("ycolorpresets").Then([&] {
        YControl& list = ui.Get("ycolorpresets_splitter_listbox");
        // The parent is noted while the preset window is open and compared after it has closed. It
        // must be the top window that holds the editor, not the editor panel.
        parent = list.ownerWindow->parentWindow;
    });
    ui.ThenClick("ycolorpresets_closebutton");
    ui.Click("w_editor_CaptionPanel_Button0");
    EXPECT_EQ(window, parent);
}

}  // namespace
}  // namespace ypresettest
