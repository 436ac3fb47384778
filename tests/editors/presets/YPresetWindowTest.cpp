#include <gtest/gtest.h>

#include "io/YFile.h"
#include "tests/editors/presets/YPresetWindowFixture.h"

namespace ypresettest {
namespace {

TEST_F(PresetWindowTest, AFirstOpeningWithoutAFileShowsTheRootAndOnlyAddExportAndImport) {
    Check([](YPresetWindow& w) {
        EXPECT_EQ("<root>", Folder(w));
        EXPECT_EQ(nullptr, w.tree->current->element->Parent());
        EXPECT_EQ(0, w.rootNode->children.count);
        EXPECT_EQ(0, w.list->GetCount());
        EXPECT_EQ("10011 0100", Enabled(w));
        EXPECT_EQ(10, w.list->columnWidth) << "an empty folder";
        EXPECT_EQ("ycolorpresetspresets", U8(w.document.Name()));
    });
    Close();
    EXPECT_EQ(2, Run());
    EXPECT_FALSE(YFile::Exists(YString(FilePath().c_str()))) << "nothing stored";
}

TEST_F(PresetWindowTest, TheListShowsTheDirectPresetsOfTheCurrentFolderWithCaseIgnored) {
    WriteFile(
        "<r><preset name='a' value='FF0000FF'/><PRESET name='b' value='00FF00FF'/>"
        "<directory Name='D'><preset name='c' value='0000FFFF'/><Directory Name='E'><preset name='d' value='1'/>"
        "</Directory></directory><other value='x'/></r>");
    Check([](YPresetWindow& w) {
        EXPECT_EQ("FF0000FF,00FF00FF", Rows(w));
        EXPECT_EQ("10011 1111", Enabled(w));
        SelectFolder(w, "D");
        EXPECT_EQ("0000FFFF", Rows(w));
        EXPECT_EQ("11111 1111", Enabled(w));
        SelectFolder(w, "E");
        EXPECT_EQ("1", Rows(w));
    });
    Close();
    Run();
}

TEST_F(PresetWindowTest, ReturnDoubleClickAndLoadRunTheSameLoadAndSetTheIndex) {
    WriteFile(
        "<r><preset name='a' value='01'/><Directory Name='D'><preset name='b' value='02'/>"
        "<preset name='c' value='03'/><preset name='d' value='000000FF'/></Directory></r>");
    manager.currentIndex = 0;
    Check([this](YPresetWindow& w) {
        SelectFolder(w, "D");
        w.list->Select(2, false);
    });
    Click("splitter_listbox_load");
    Check([this](YPresetWindow& w) {
        EXPECT_EQ(3, manager.currentIndex);
        EXPECT_EQ(1, swatch.loads);
        EXPECT_EQ(2, w.list->current) << "the selection stays";
        manager.currentIndex = 0;
        w.list->SetFocus();
    });
    ui.ThenKey("Return");
    Check([this](YPresetWindow& w) {
        EXPECT_EQ(3, manager.currentIndex);
        EXPECT_EQ(2, swatch.loads);
        manager.currentIndex = 0;
        YOnClickParams click{nullptr, w.list, 0, 0};
        w.list->OnLeftDoubleClick.Fire(&click);
        EXPECT_EQ(3, manager.currentIndex);
        EXPECT_EQ(3, swatch.loads);
    });
    Close();
    Run();
}

}  // namespace
}  // namespace ypresettest
