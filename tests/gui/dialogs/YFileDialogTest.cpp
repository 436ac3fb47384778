/*
 * Checks the open and save dialogs against a real folder tree in the sandbox: layout, file types,
 * the name that results, the questions asked on OK, and the saved state. Some tests only build a
 * dialog and read its parts; the others queue steps on ui and then call ShowModal, which runs them
 * until one closes the dialog. The dialog object outlives ShowModal, so its path can be read
 * afterwards and it can be shown again. Steps reach controls by window name plus control name, as
 * in "save_ok", so the name given to the constructor matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/YEnumNames.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/widgets/YEdit.h"
#include "io/YXmlItem.h"
#include "tests/gui/dialogs/YFileDialogFixture.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

class FileDialogTest : public FileTreeTest {
protected:
    static std::string FileName(YFileDialog& dialog) { return ykit::Ascii(dialog.GetFileName()); }
    static std::string Field(YEdit* edit) { return ykit::Ascii(edit->GetText()); }
    // Expects the open box to say text, then answers with its button.
    void Answer(const std::string& text, int button) {
        // Waits for the box first, as it opens in response to an earlier step; text is copied
        // because the step runs after this call has returned.
        ui.ThenWaitForWindow("messagebox").Then([this, text] { EXPECT_EQ(text, ui.Text("messagebox_Info")); });
        ui.ThenClick("messagebox_Button" + std::to_string(button));
    }
};

TEST_F(FileDialogTest, FileTypesAreSortedAndShownWithTheirExtensions) {
    FileTypes types;
    types.Add("Supported image files", "png;jpg;tga").Add("All files", "");
    // Adding a type has already sorted its extensions: "png;jpg;tga" is held as jpg, png, tga, and
    // the shown text follows that order.
    const YFileType& images = *types.list[0];
    ASSERT_EQ(3, images.extensions.count);
    EXPECT_EQ("jpg", ykit::Ascii(images.extensions[0]));
    EXPECT_EQ("png", ykit::Ascii(images.extensions[1]));
    EXPECT_EQ("tga", ykit::Ascii(images.extensions[2]));
    EXPECT_EQ("Supported image files (jpg;png;tga)", ykit::Ascii(YFileTypeText(&types.list, 0)));
    EXPECT_EQ("All files", ykit::Ascii(YFileTypeText(&types.list, 1)));
    // Index 2 is one past the two types; like a null list, it gives an empty text.
    EXPECT_EQ("", ykit::Ascii(YFileTypeText(&types.list, 2)));
    EXPECT_EQ("", ykit::Ascii(YFileTypeText(nullptr, 0)));
}

TEST_F(FileDialogTest, TheWindowHoldsItsPartsAndAThirdOfTheScreen) {
    FileTypes one, two;
    one.Add("Images", "png");
    two.Add("Images", "png").Add("Texts", "txt");
    YFileDialog save(YString("save"), true, YString("Save"), Root(), &one.list, YFileSelector::kStandardOptions);
    // The headless work area is 1440 x 878.
    EXPECT_EQ(480, save.sizex);
    // Whole-number thirds: 1440 / 3 is 480, and 878 / 3 is 292.67, cut to 292.
    EXPECT_EQ(292, save.sizey);
    EXPECT_EQ(save.fileNameEdit, Find(&save, "filename"));
    EXPECT_NE(nullptr, Find(&save, "filenamelabel"));
    EXPECT_EQ(save.selector, save.clientControl);
    EXPECT_EQ(16, save.selector->list->minVisibleRows);
    EXPECT_EQ(16, save.selector->tree->minVisibleRows);
    EXPECT_EQ("Images (png)", Text(save.filterButton->content));
    EXPECT_FALSE(save.filterButton->HasFlag(Flag::Enabled)) << "one type: nothing to choose";
    EXPECT_EQ(YModalValue::Cancel, save.cancelButton->modalValue);
    EXPECT_TRUE(save.okButton->HasFlag(Flag::DefaultButton));
    EXPECT_FALSE(save.HasFlag(Flag::SaveSubControlState));
    EXPECT_TRUE(save.HasFlag(Flag::SaveStateOnConfirmOnly));
    // The list is filled at once, by the type: the png files without extension.
    EXPECT_EQ("photo*|song", Rows(save.selector->list));

    YFileDialog open(YString("open"), false, YString("Open"), Root(), &two.list, YFileSelector::kStandardOptions);
    // Opening takes its file from the list, so this mode has no name field.
    EXPECT_EQ(nullptr, open.fileNameEdit);
    EXPECT_TRUE(open.filterButton->HasFlag(Flag::Enabled));
    YFileDialog bare(YString("bare"), false, YString("Open"), Root(), nullptr, YFileSelector::kStandardOptions);
    // Without a type list the button is not made at all, whereas a single type gives a disabled
    // one.
    EXPECT_EQ(nullptr, bare.filterButton);
    EXPECT_EQ(nullptr, bare.FindControl(YString("filter")));
    EXPECT_EQ("notes.txt*|photo.png|song.png", Rows(bare.selector->list)) << "no types: every file";
    YFileDialog noTree(YString("flat"), false, YString("Open"), Root(), nullptr, YFileSelector::kNoTree);
    // The path field still exists without a tree but is hidden, so pathEdit can be used in either
    // case.
    EXPECT_FALSE(noTree.pathEdit->HasFlag(Flag::Visible));
    EXPECT_TRUE(bare.pathEdit->HasFlag(Flag::Visible));
}

TEST_F(FileDialogTest, TheFileNameGetsTheSingleExtensionOnce) {
    // The list named none stays empty, so its index 0 refers to no type and the name must pass
    // through unchanged.
    FileTypes png, texts, none;
    png.Add("Images", "png");
    texts.Add("Text files", "txt").Add("Logs and texts", "txt;log");
    struct Case {
        FileTypes* types;
        int32 index;
        const char* typed;
        const char* name;
    } cases[] = {
        {&png, 0, "song", "song.png"},
        {&png, 0, "song.png", "song.png"},
        {&png, 0, "SONG.PNG", "SONG.PNG"},
        {&png, 0, "song.jpg", "song.jpg.png"},
        {&png, 0, "", ""},  // refused by ok, never ".png"
        {&texts, 0, "notes", "notes.txt"},
        {&texts, 1, "notes", "notes"},  // two extensions: none is chosen
        {&none, 0, "notes", "notes"},
    };
    // The extension is added when the type has exactly one and the name lacks it, compared without
    // regard to case. "SONG.PNG" is therefore left alone, while "song.jpg" ends in a different
    // extension and becomes "song.jpg.png".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.index));
        YFileDialog dialog(YString("save"), true, YString("Save"), Root(), &c.types->list, 0x76);
        dialog.typeIndex = c.index;
        // Setting typeIndex changes just the number; this call makes the dialog take the type
        // over.
        dialog.ApplyFileType();
        dialog.SetFileNameText(YString(c.typed));
        EXPECT_EQ(c.name, FileName(dialog));
        // With an empty name the path is the folder itself, without a file part; otherwise it is
        // the folder joined with the completed name.
        EXPECT_EQ(*c.name == 0 ? ykit::Ascii(Root()) : Rooted(c.name), ykit::Ascii(dialog.GetPath()));
    }
}

TEST_F(FileDialogTest, OkInOpenModeNeedsAnExistingFile) {
    {
        // The block destroys this dialog before the next one named "load" is made, since the steps
        // find their controls by that name.
        YFileDialog dialog(YString("load"), false, YString("Load"), Root(), nullptr, 0x76);
        // The folder holds no files, so OK has nothing to choose and the box appears; the dialog
        // stays open behind it and needs the cancel click to end.
        dialog.SetPath(YString("empty"), true);
        ui.ThenClick("load_ok");
        Answer("You have to select a file.", 1);
        ui.ThenClick("load_cancel");
        EXPECT_EQ(YModalValue::Cancel, dialog.ShowModal(nullptr));
    }
    YFileDialog dialog(YString("load"), false, YString("Load"), Root(), nullptr, 0x76);
    // The preset name matches the listed file without regard to case, and the path returned below
    // has the spelling on disk, "inner.png".
    dialog.SetPathAndFileName(YString("sub"), YString("INNER.png"), true);
    ui.ThenClick("load_ok");
    EXPECT_EQ(YModalValue::Ok, dialog.ShowModal(nullptr));
    EXPECT_EQ(Rooted("sub/inner.png"), ykit::Ascii(dialog.GetPath()));
}

TEST_F(FileDialogTest, OkInSaveModeRefusesAnEmptyNameAndAsksBeforeRewriting) {
    FileTypes png;
    png.Add("Images", "png");
    YFileDialog dialog(YString("save"), true, YString("Save"), Root(), &png.list, 0x76);
    // Capturing by reference is fine here, as the steps run inside ShowModal while dialog is still
    // in scope.
    ui.Then([&] { EXPECT_TRUE(dialog.fileNameEdit->HasFocus()); }).ThenClick("save_ok");
    Answer("You have to select a file.", 1);
    ui.Then([&] { dialog.SetFileNameText(YString("song")); }).ThenClick("save_ok");
    // The question names the full path with the extension already added: "song" was typed,
    // "song.png" is asked about.
    const std::string question = "Are you sure you want to rewrite file \"" + Rooted("song.png") + "\"?";
    Answer(question, 2);  // No: the dialog stays
    // Nothing was changed after the No, so the second OK has to ask the same question again.
    ui.Then([&] { EXPECT_TRUE(ui.IsOpen("save")); }).ThenClick("save_ok");
    Answer(question, 1);
    EXPECT_EQ(YModalValue::Ok, dialog.ShowModal(nullptr));
    EXPECT_EQ(Rooted("song.png"), ykit::Ascii(dialog.GetPath()));

    // A new name ends the dialog without a question.
    YFileDialog fresh(YString("again"), true, YString("Save"), Root(), &png.list, 0x76);
    // The sandbox has no fresh.png, so no Answer is queued; an unexpected question would leave the
    // dialog open.
    ui.Then([&] { fresh.SetFileNameText(YString("fresh")); }).ThenClick("again_ok");
    EXPECT_EQ(YModalValue::Ok, fresh.ShowModal(nullptr));
    EXPECT_EQ(Rooted("fresh.png"), ykit::Ascii(fresh.GetPath()));
}

TEST_F(FileDialogTest, ClickingAFileNamesItAndADoubleClickChoosesItAfterTheQuestion) {
    FileTypes png;
    png.Add("Images", "png");
    YFileDialog dialog(YString("save"), true, YString("Save"), Root(), &png.list, 0x76);
    YFileListBox* list = dialog.selector->list;
    // The check is a step of its own because ClickRow just posts mouse events, which the loop
    // delivers after the posting step has ended.
    ui.Then([&] { ClickRow(list, 1); }).Then([&] { EXPECT_EQ("song", Field(dialog.fileNameEdit)); });
    // A double click acts like OK: row 1 is song, and answering No keeps the dialog open for the
    // try on row 0, photo.
    ui.Then([&] { ClickRow(list, 1, 2); });
    const std::string question = "Are you sure you want to rewrite file \"" + Rooted("song.png") + "\"?";
    Answer(question, 2);
    ui.Then([&] { ClickRow(list, 0, 2); });
    Answer("Are you sure you want to rewrite file \"" + Rooted("photo.png") + "\"?", 1);
    EXPECT_EQ(YModalValue::Ok, dialog.ShowModal(nullptr));
    EXPECT_EQ(Rooted("photo.png"), ykit::Ascii(dialog.GetPath()));
}

TEST_F(FileDialogTest, TheFilterPopupChangesTheTypeAndKeepsTheSelection) {
    // Written before the dialog is made, so that both files are there when SetPath fills the list.
    ytest::WriteFile("Data/Logs/notes.txt", "x");
    ytest::WriteFile("Data/Logs/app.log", "x");
    FileTypes texts;
    texts.Add("Text files", "txt").Add("Logs and texts", "txt;log");
    YFileDialog dialog(YString("save"), true, YString("Save"), Root(), &texts.list, 0x76);
    dialog.SetPath(YString("Logs"), true);
    YFileListBox* list = dialog.selector->list;
    EXPECT_EQ("Text files (txt)", Text(dialog.filterButton->content));
    EXPECT_EQ("notes*", Rows(list));
    ui.Then([&] { ClickRow(list, 0); }).Then([&] { EXPECT_EQ("notes", Field(dialog.fileNameEdit)); });
    // The menu opens as its own window in answer to the click, so its row is picked in a later
    // step.
    ui.ThenClick("save_filter").Then([] { ClickMenuRow(1); });
    ui.Then([&] {
        EXPECT_EQ(1, dialog.typeIndex);
        EXPECT_EQ("Logs and texts (log;txt)", Text(dialog.filterButton->content));
        // Two extensions make the rows show them, so "notes" turns into "notes.txt"; it also moves
        // from row 0 to row 1, behind app.log, and must still be the current one.
        EXPECT_EQ("app.log|notes.txt*", Rows(list)) << "the chosen file stays current";
        ClickRow(list, 1);
    });
    ui.Then([&] { EXPECT_EQ("notes.txt", Field(dialog.fileNameEdit)); }).ThenClick("save_cancel");
    EXPECT_EQ(YModalValue::Cancel, dialog.ShowModal(nullptr));
}

TEST_F(FileDialogTest, ThePathFieldMovesTheTreeOrShowsAnError) {
    YFileDialog dialog(YString("load"), false, YString("Load"), Root(), nullptr, 0x76);
    ui.ThenType("load_path", "sub/dir").ThenKey("Return");
    ui.Then([&] {
        EXPECT_EQ("sub/dir", Folder(dialog.selector));
        EXPECT_EQ("deep.png*", Rows(dialog.selector->list));
        // Emptied so that the next typed path does not mix with the one already in the field.
        dialog.pathEdit->SetText(YString());
    });
    ui.ThenType("load_path", "nowhere").ThenKey("Return");
    Answer("Sorry, this directory is not accessible.", 1);
    // A path that cannot be reached leaves the folder where it was.
    ui.Then([&] { EXPECT_EQ("sub/dir", Folder(dialog.selector)); }).ThenClick("load_cancel");
    EXPECT_EQ(YModalValue::Cancel, dialog.ShowModal(nullptr));
}

TEST_F(FileDialogTest, TheStateIsSavedOnlyAfterOkAndRestoredOverAPresetThatAllowsIt) {
    FileTypes texts;
    texts.Add("Text files", "txt").Add("Logs and texts", "txt;log");
    // Each dialog gets the same name, "store", so the later ones find the state that the first one
    // saved.
    auto make = [&] { return std::make_unique<YFileDialog>(YString("store"), true, YString("Save"), Root(),
                                                           &texts.list, 0x76); };
    {
        auto dialog = make();
        dialog->SetPath(YString("sub"), true);
        ui.Then([&] { dialog->SetFileNameText(YString("report")); }).ThenClick("store_cancel");
        EXPECT_EQ(YModalValue::Cancel, dialog->ShowModal(nullptr));
        EXPECT_FALSE(YFile::Exists(dialog->GetStateFilePath())) << "nothing is saved after cancel";
        // The same dialog is shown a second time. It still holds "report" from the cancelled run,
        // and type 1 has two extensions, so no extension is added and no existing file is asked
        // about.
        dialog->typeIndex = 1;
        dialog->ApplyFileType();
        ui.ThenClick("store_ok");
        EXPECT_EQ(YModalValue::Ok, dialog->ShowModal(nullptr));
        YXmlItem saved;
        saved.LoadFile(dialog->GetStateFilePath());
        // The folder is stored relative to the root, not as a full path.
        EXPECT_EQ("sub", ykit::Ascii(saved.GetAttribute(YString("Path"), YString())));
        EXPECT_EQ("report", ykit::Ascii(saved.GetAttribute(YString("FileName"), YString())));
        EXPECT_EQ("1", ykit::Ascii(saved.GetAttribute(YString("filterindex"), YString())));
    }
    {
        // Preset with keep false: the saved folder, name and type win.
        auto dialog = make();
        dialog->SetPathAndFileName(YString("empty"), YString("draft"), false);
        // The values are read in a step, with the dialog open, because the saved state has
        // replaced the preset by then.
        ui.Then([&] {
            EXPECT_EQ("sub", Folder(dialog->selector));
            EXPECT_EQ("sub", Field(dialog->pathEdit));
            EXPECT_EQ("report", Field(dialog->fileNameEdit));
            EXPECT_EQ(1, dialog->typeIndex);
        });
        // Cancelling leaves the state file as it was, so the next blocks still start from "sub"
        // and "report".
        ui.ThenClick("store_cancel");
        dialog->ShowModal(nullptr);
    }
    {
        // A saved folder that is gone says so and leaves the preset.
        std::filesystem::rename(Rooted("sub"), Rooted("moved"));
        auto dialog = make();
        dialog->SetPath(YString("empty"), false);
        Answer("Sorry, this directory is not accessible.", 1);
        ui.Then([&] { EXPECT_EQ("empty", Folder(dialog->selector)); }).ThenClick("store_cancel");
        dialog->ShowModal(nullptr);
        // With the folder back, the saved state is usable again, so in the next block the preset
        // can win only through its keep argument.
        std::filesystem::rename(Rooted("moved"), Rooted("sub"));
    }
    {
        // Keep true: the preset stays.
        auto dialog = make();
        dialog->SetPathAndFileName(YString("empty"), YString("draft"), true);
        ui.Then([&] {
            EXPECT_EQ("empty", Folder(dialog->selector));
            EXPECT_EQ("draft", Field(dialog->fileNameEdit));
        });
        ui.ThenClick("store_cancel");
        dialog->ShowModal(nullptr);
    }
}

TEST_F(FileDialogTest, ASavedTypeIndexOutsideTheListIsIgnored) {
    FileTypes texts;
    texts.Add("Text files", "txt").Add("Logs and texts", "txt;log");
    // Valid indexes are 0 and 1: "2" is the first one past the end, "7" lies further out, "-1" is
    // below the range and "x" is no number. Each must leave type 0 in place.
    for (const char* index : {"7", "-1", "2", "x"}) {
        SCOPED_TRACE(index);
        YFileDialog dialog(YString("store"), true, YString("Save"), Root(), &texts.list, 0x76);
        YXmlItem state;
        state.SetAttribute(YString("filterindex"), YString(index));
        // The state is handed over directly, so no file is involved and the index is its one
        // attribute.
        dialog.LoadState(state);
        EXPECT_EQ(0, dialog.typeIndex);
        EXPECT_EQ("Text files (txt)", Text(dialog.filterButton->content));
    }
    YFileDialog dialog(YString("store"), true, YString("Save"), Root(), &texts.list, 0x76);
    YXmlItem state;
    state.SetAttribute(YString("filterindex"), YString("1"));
    // The counterpart to the loop: an index within the range is taken, so the refusals above are
    // not due to the attribute being ignored.
    dialog.LoadState(state);
    EXPECT_EQ(1, dialog.typeIndex);
}

}  // namespace
