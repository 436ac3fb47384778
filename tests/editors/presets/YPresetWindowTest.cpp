/*
 * Drives the preset window through queued user steps and compares what it shows with what ends up
 * in the preset file. A test prepares the file, the swatch or the manager's index, queues its
 * Check, Click, Name, Answer and Close steps, and then calls Run, which plays them in order.
 * Checks therefore see the live window and document, while expectations after Run see the file on
 * disk and the texts the steps collected. Run gives 2 when the window is closed and also when Add
 * or Replace ends it.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "io/YFile.h"
#include "platform/YFileFaults.h"
#include "tests/editors/presets/YPresetWindowFixture.h"

namespace ypresettest {
namespace {

TEST_F(PresetWindowTest, AFirstOpeningWithoutAFileShowsTheRootAndOnlyAddExportAndImport) {
    Check([](YPresetWindow& w) {
        EXPECT_EQ("<root>", Folder(w));
        EXPECT_EQ(nullptr, w.tree->current->element->Parent());
        EXPECT_EQ(0, w.rootNode->children.count);
        EXPECT_EQ(0, w.list->GetCount());
        // The second and third digits turn 1 only when a folder other than the root is current. In
        // the second group only the digit for Add stays 1 while the list has no rows.
        EXPECT_EQ("10011 0100", Enabled(w));
        EXPECT_EQ(10, w.list->columnWidth) << "an empty folder";
        EXPECT_EQ("ycolorpresetspresets", U8(w.document.Name()));
    });
    Close();
    // Opening and closing must not create a file: the empty document lives in memory until
    // something is stored.
    EXPECT_EQ(2, Run());
    EXPECT_FALSE(YFile::Exists(YString(FilePath().c_str()))) << "nothing stored";
}

TEST_F(PresetWindowTest, TheListShowsTheDirectPresetsOfTheCurrentFolderWithCaseIgnored) {
    // The root holds two presets, one of them written in upper case, two levels of folders and an
    // element that is neither. Rows come from the current folder alone, so c and d may not show up
    // under the root.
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
        // A pick in the tree announces itself; the list follows once it is handled.
        w.tree->Select(w.rootNode, true);
    });
    // The pick was made in the step before, so this check needs a step of its own; within the same
    // step the list would still show the row of E.
    Check([](YPresetWindow& w) { EXPECT_EQ("FF0000FF,00FF00FF", Rows(w)); });
    Close();
    Run();
}

TEST_F(PresetWindowTest, ReturnDoubleClickAndLoadRunTheSameLoadAndSetTheIndex) {
    // Presets are numbered depth first through the whole file: a is 0, b is 1, c is 2 and d is 3.
    // Row 2 of folder D is d, so loading it must set the index to 3 and not to the row number.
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
        // The index goes back to 0 before the next way of loading is tried, so that a 3 afterwards
        // can only come from that load.
        manager.currentIndex = 0;
        w.list->SetFocus();
    });
    ui.ThenKey("Return");
    Check([this](YPresetWindow& w) {
        EXPECT_EQ(3, manager.currentIndex);
        EXPECT_EQ(2, swatch.loads);
        manager.currentIndex = 0;
        // The event is fired straight at the list and its handler has run when Fire returns, so
        // the result can be checked in the same step.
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

namespace ypresettest {
namespace {

// The plain form of a stored preset.
std::string Plain(YXmlItem& preset, const char* attribute) {
    // YExpandPreset hands over a new item for a compressed preset. When it gives null, the
    // attributes are read from the preset itself, so callers need not know which form was stored.
    std::unique_ptr<YXmlItem> plain = YExpandPreset(preset);
    return Attr(plain ? *plain : preset, attribute);
}

TEST_F(PresetWindowTest, AddInASubFolderAppendsAfterItsFoldersAndEndsTheWindow) {
    WriteFile("<r><preset name='a' value='01'/><Directory Name='D'><preset name='p' value='02'/>"
              "<Directory Name='E'/></Directory></r>");
    // Written as text, this colour is 00FF00FF, the value expected in the file.
    swatch.color = YColor{0, 255, 0, 255};
    Check([](YPresetWindow& w) { SelectFolder(w, "D"); });
    Click("splitter_listbox_add");
    EXPECT_EQ(2, Run());
    auto disk = OnDisk();
    // Child 1 of the root is D. Its folder E sits at index 1, so the added preset has to be at
    // index 2, behind the folder and not next to p.
    YXmlItem& d = *disk->Child(1);
    ASSERT_EQ(3, d.ChildCount());
    EXPECT_EQ("Directory", U8(d.Child(1)->Name()));
    YXmlItem& added = *d.Child(2);
    EXPECT_EQ("preset", U8(added.Name()));
    // Without a name the new preset stays plain.
    EXPECT_EQ("00FF00FF", Attr(added, "value"));
    EXPECT_EQ("<missing>", Attr(added, "name"));
    // Opening the window compresses named presets, so p carries the mark although no step touched
    // it.
    EXPECT_EQ("1", Attr(*d.Child(0), "compressed"));
    // Depth first, a is 0 and p is 1, so the new preset becomes 2.
    EXPECT_EQ(2, manager.currentIndex);
}

TEST_F(PresetWindowTest, ANamedAddProposesTheNextNumberAsksAgainForAnEmptyNameAndCancelAddsNothing) {
    WriteFile("<r><preset name='a' value='01'/><preset name='b' value='02'/><preset name='c' value='03'/></r>");
    // With this set, Add asks for a name before it stores. Three presets exist, so the first
    // proposal ends in 4.
    swatch.named = true;
    const std::string before = ytest::ReadFile(FilePath());
    std::string proposed;
    std::string again;
    // The first answer clears the text and presses Ok, which brings the dialog back; the second
    // leaves the text alone and cancels. The text shown by each dialog is collected for the checks
    // after Run.
    Click("splitter_listbox_add").Name("", "Ok", &proposed).Name(nullptr, "Cancel", &again);
    Check([](YPresetWindow& w) {
        EXPECT_EQ(3, w.list->GetCount());
        EXPECT_EQ(3, w.document.ChildCount()) << "the new element is taken back";
    });
    // A cancelled Add leaves the window open, so another one can follow in the same run. This one
    // succeeds and ends the window.
    Click("splitter_listbox_add").Name("Mine");
    EXPECT_EQ(2, Run());
    EXPECT_EQ("Preset 4", proposed);
    EXPECT_EQ("", again) << "asked again with the empty text";
    auto disk = OnDisk();
    ASSERT_EQ(4, disk->ChildCount());
    EXPECT_EQ("Mine", Attr(*disk->Child(3), "name"));
    EXPECT_EQ("1", Attr(*disk->Child(3), "compressed"));
    EXPECT_EQ(3, manager.currentIndex);
}

TEST_F(PresetWindowTest, ReplaceRewritesACompressedPresetKeepingItsName) {
    // The attribute extra is not one the swatch writes. Its absence afterwards shows that the
    // contents are rebuilt and only the name is carried over.
    WriteFile("<r><preset name='a' value='01'/><preset name='b' value='02' extra='x'/></r>");
    swatch.color = YColor{1, 2, 3, 4};
    // A named kind asks nothing when it replaces.
    swatch.named = true;
    Check([](YPresetWindow& w) { w.list->Select(1, false); });
    std::string question;
    Click("splitter_listbox_replace").Answer(1, &question);
    EXPECT_EQ(2, Run());
    EXPECT_EQ("Are you sure you want to replace selected preset?", question);
    auto disk = OnDisk();
    YXmlItem& b = *disk->Child(1);
    EXPECT_EQ("1", Attr(b, "compressed"));
    EXPECT_EQ("b", Plain(b, "name"));
    EXPECT_EQ("01020304", Plain(b, "value"));
    EXPECT_EQ("<missing>", Plain(b, "extra")) << "the old payload is gone";
    EXPECT_EQ(1, manager.currentIndex);
}

TEST_F(PresetWindowTest, DeleteSelectsThePresetBeforeTheLastAndDisablesTheButtonsWhenNoneIsLeft) {
    WriteFile("<r><preset name='a' value='01'/><preset name='b' value='02'/><preset name='c' value='03'/>"
              "<Directory Name='D'><preset name='d' value='04'/></Directory></r>");
    // No preset in the file has this number, so a write to the index by Delete would show.
    manager.currentIndex = 7;
    Check([](YPresetWindow& w) { w.list->Select(2, false); });
    // Removing row 2, the last of three, moves the selection to row 1, the new last row.
    Click("splitter_listbox_delete").Answer(1);
    Check([](YPresetWindow& w) {
        EXPECT_EQ("01,02", Rows(w));
        EXPECT_EQ(1, w.list->current);
        SelectFolder(w, "D");
        w.list->Select(0, false);
    });
    // Answer 2 declines and answer 1 goes ahead, so the folder still holds its preset for the
    // second attempt.
    Click("splitter_listbox_delete").Answer(2);
    Check([](YPresetWindow& w) { EXPECT_EQ("04", Rows(w)) << "No keeps it"; });
    Click("splitter_listbox_delete").Answer(1);
    // D is empty now but still current: the folder buttons stay on, and of the list buttons only
    // Add does.
    Check([](YPresetWindow& w) { EXPECT_EQ("11111 0100", Enabled(w)); });
    Close();
    EXPECT_EQ(2, Run());
    EXPECT_EQ(7, manager.currentIndex) << "Delete leaves the index";
    EXPECT_EQ("a,b", PresetNames(*OnDisk()));
}

TEST_F(PresetWindowTest, FolderAddRenameAndDeleteWriteTheFile) {
    WriteFile("<r><preset name='a' value='01'/><Directory Name='D'><preset name='b' value='02'/>"
              "<Directory Name='E'><preset name='c' value='03'/></Directory></Directory></r>");
    // The proposed name is taken as it stands, with its blank.
    Click("splitter_tree_add").Name(nullptr);
    // The file is read while the window is still open, which pins the rule that adding, renaming
    // and deleting a folder store at once and do not wait for the window to close.
    Check([this](YPresetWindow& w) {
        EXPECT_EQ("New folder ", Folder(w));
        EXPECT_EQ(0, w.list->GetCount());
        auto disk = OnDisk();
        ASSERT_EQ(3, disk->ChildCount());
        EXPECT_EQ("New folder ", Attr(*disk->Child(2), "Name"));
        SelectFolder(w, "D");
    });
    Click("splitter_tree_rename").Name("Renamed");
    Check([this](YPresetWindow& w) {
        EXPECT_EQ("Renamed", Folder(w));
        auto disk = OnDisk();
        YXmlItem& d = *disk->Child(1);
        EXPECT_EQ("Renamed", Attr(d, "Name"));
        EXPECT_EQ("1", Attr(*d.Child(0), "compressed"));
        EXPECT_EQ("1", Attr(*d.Child(1)->Child(0), "compressed"));
    });
    std::string question;
    // Deleting takes b, E and c along and makes the parent current, here the root. The folder
    // added at the start is the one child left.
    Click("splitter_tree_delete").Answer(1, &question);
    Check([this](YPresetWindow& w) {
        EXPECT_EQ("<root>", Folder(w));
        EXPECT_EQ("01", Rows(w));
        EXPECT_EQ(1, w.rootNode->children.count);
        EXPECT_EQ("a", PresetNames(*OnDisk()));
    });
    Close();
    Run();
    EXPECT_EQ("Are you sure you want to delete selected folder including all presets and subfolders?", question);
}

TEST_F(PresetWindowTest, FolderNamesAreTakenAsTypedEmptyAndTwiceTheSame) {
    for (int i = 0; i < 2; ++i) {
        // A new folder becomes current, and the next one is created inside the current folder.
        // Without picking the root again, the second folder would be nested in the first.
        Check([](YPresetWindow& w) { w.tree->Select(w.rootNode, false); });
        Click("splitter_tree_add").Name("");
    }
    Check([](YPresetWindow& w) {
        ASSERT_EQ(2, w.rootNode->children.count);
        EXPECT_EQ(w.rootNode->children.items[1], w.tree->current) << "the folder added last";
    });
    Close();
    Run();
    auto disk = OnDisk();
    ASSERT_EQ(2, disk->ChildCount());
    EXPECT_EQ("", Attr(*disk->Child(0), "Name"));
    EXPECT_EQ("", Attr(*disk->Child(1), "Name"));
}

TEST_F(PresetWindowTest, RenameAndDeleteDoNothingWithTheRootCurrent) {
    WriteFile("<r><preset name='a' value='01'/></r>");
    Check([](YPresetWindow& w) {
        // The handlers are called directly, because the two buttons are disabled for the root;
        // what is tested is the guard inside the handlers.
        ASSERT_EQ(w.rootNode, w.tree->current);
        // Either would open a dialog that nobody answers.
        w.OnRenameFolder();
        w.OnDeleteFolder();
        EXPECT_EQ("<missing>", Attr(w.document, "Name"));
        EXPECT_EQ(1, w.document.ChildCount());
    });
    Close();
    Run();
}

TEST_F(PresetWindowTest, OpeningCompressesANamedPlainFileAndLeavesACompressedOneAlone) {
    WriteFile("<r><preset name='a' value='01'/><Directory Name='D'><preset name='b' value='02'/></Directory></r>");
    Close();
    Run();
    const std::string compressed = ytest::ReadFile(FilePath());
    auto disk = OnDisk();
    EXPECT_EQ("1", Attr(*disk->Child(0), "compressed"));
    EXPECT_EQ("02", Plain(*disk->Child(1)->Child(0), "value"));

    // Written again unchanged, a compressed file is not rewritten.
    ytest::WriteFile(FilePath(), compressed + "<!-- kept -->");
    Close();
    Run();
    EXPECT_EQ(compressed + "<!-- kept -->", ytest::ReadFile(FilePath()));

    // A preset without a name keeps the file as it is.
    WriteFile("<r><preset name='a' value='01'/><preset value='02'/></r>");
    // One preset without a name is enough to leave the whole file plain, including the named
    // preset beside it.
    const std::string plain = ytest::ReadFile(FilePath());
    Close();
    Run();
    EXPECT_EQ(plain, ytest::ReadFile(FilePath()));
}

TEST_F(PresetWindowTest, ADamagedFileIsKeptAsideWithAMessageAndTheWindowStartsEmpty) {
    // The root element is never closed, so the file cannot be parsed.
    ytest::WriteFile(FilePath(), "<r><preset name='a' value='01'/>");
    std::string message;
    // The message comes up before the window does, so its answer has to be the first step queued.
    Answer(1, &message);
    Check([](YPresetWindow& w) { EXPECT_EQ(0, w.list->GetCount()); });
    Click("splitter_listbox_add");
    EXPECT_EQ(2, Run());
    const std::string kept = FilePath() + ".damaged";
    EXPECT_EQ("The preset file \"" + FilePath() + "\" could not be read. It has been kept as \"" + kept + "\".",
              message);
    EXPECT_EQ("<r><preset name='a' value='01'/>", ytest::ReadFile(kept));
    EXPECT_EQ(1, OnDisk()->ChildCount()) << "the new file holds only the added preset";
}

TEST_F(PresetWindowTest, ADamagedFileThatCannotBeKeptAsideKeepsTheWindowShut) {
    ytest::WriteFile(FilePath(), "<r>");
    // Keeping the file aside is a rename, so failing that operation blocks it. Opening then has to
    // end in an exception, since going on with an empty document could overwrite the only copy.
    YPlatform::FailFileOperation(FilePath(), EIO, YPlatform::FileOp::Rename);
    std::string message;
    Answer(1, &message);
    EXPECT_THROW(Run(), YException);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ("<r>", ytest::ReadFile(FilePath()));
}

TEST_F(PresetWindowTest, AFailedStoreLeavesWindowAndFileConsistent) {
    WriteFile("<r><preset name='a' value='01'/><preset name='b' value='02'/></r>");
    std::string deleteError;
    std::string addError;
    std::string stored;
    Check([this, &stored](YPresetWindow& w) {
        // Read here and not right after WriteFile, because opening has already rewritten the file
        // with its named presets compressed.
        stored = ytest::ReadFile(FilePath());
        w.list->Select(0, false);
        // The fault hits the store made by the delete: the preset leaves the document and the
        // list, while the file keeps both presets.
        YPlatform::FailFileOperation(FilePath(), EIO, YPlatform::FileOp::Rename);
    });
    Click("splitter_listbox_delete").Answer(1).Answer(1, &deleteError);
    Check([this, &stored](YPresetWindow& w) {
        EXPECT_EQ("02", Rows(w)) << "no row for the deleted preset";
        EXPECT_EQ(stored, ytest::ReadFile(FilePath()));
        // The failed delete has used up the first fault, so another is armed for Add. None is
        // armed after that, which lets the last store succeed.
        YPlatform::FailFileOperation(FilePath(), EIO, YPlatform::FileOp::Rename);
    });
    Click("splitter_listbox_add").Answer(1, &addError);
    Check([this, &stored](YPresetWindow& w) {
        // A successful Add ends the window. After a failed store it stays open, and the new preset
        // stays in the document.
        EXPECT_EQ("02,000000FF", Rows(w)) << "the list shows what the document holds";
        EXPECT_EQ(stored, ytest::ReadFile(FilePath()));
        swatch.failSave = true;
    });
    // A save step that throws leaves no half-written preset behind.
    std::string saveError;
    Click("splitter_listbox_add").Answer(1, &saveError);
    Check([this](YPresetWindow& w) {
        EXPECT_EQ("02,000000FF", Rows(w));
        // This failure comes before anything is stored, so the new element has to be taken out
        // again, unlike after a failed store. The count remains 2.
        EXPECT_EQ(2, w.document.ChildCount());
        swatch.failSave = false;
    });
    // The next store writes what the document holds.
    Click("splitter_tree_add").Name("F");
    Close();
    Run();
    EXPECT_FALSE(deleteError.empty());
    EXPECT_EQ(deleteError, addError);
    EXPECT_EQ("Could not acquire mutex.", saveError);
    auto disk = OnDisk();
    // These are b, the preset whose store had failed, and folder F: one later store brings the
    // pending changes to disk.
    ASSERT_EQ(3, disk->ChildCount());
    EXPECT_EQ("b", Attr(*disk->Child(0), "name"));
    EXPECT_EQ("000000FF", Attr(*disk->Child(1), "value"));
}

TEST_F(PresetWindowTest, AReplaceWhoseSaveStepThrowsKeepsThePresetAsItWas) {
    WriteFile("<r><preset name='a' value='01'/></r>");
    swatch.failSave = true;
    std::string error;
    std::string kept;
    Check([](YPresetWindow& w) { w.list->Select(0, false); });
    // The first answer confirms the replacement and the second dismisses the error message. The
    // window stays open, so the document can still be looked at.
    Click("splitter_listbox_replace").Answer(1).Answer(1, &error);
    Check([&kept](YPresetWindow& w) { kept = Plain(*w.document.Child(0), "value") + Attr(*w.document.Child(0), "compressed"); });
    Close();
    EXPECT_EQ(2, Run());
    EXPECT_EQ("Could not acquire mutex.", error);
    // The value 01 followed by the compressed mark 1.
    EXPECT_EQ("011", kept);
}

TEST_F(PresetWindowTest, ShowingThePresetOfTheIndexSelectsItsRowAfterPresetsWithoutRows) {
    WriteFile("<r><preset name='x' compressed='1'>ZZ</preset><preset name='a' value='01'/>"
              "<preset name='b' value='02'/></r>");
    // The index counts the damaged preset too: x is 0 and a is 1. As x has no row, a stands in row
    // 0, so an index cannot be used as a row number.
    manager.currentIndex = 1;
    Check([](YPresetWindow& w) {
        EXPECT_EQ("01,02", Rows(w)) << "a damaged preset gets no row";
        EXPECT_EQ(0, w.list->current);
    });
    Close();
    Run();
}

}  // namespace
}  // namespace ypresettest
