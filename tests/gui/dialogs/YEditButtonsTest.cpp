/*
 * Runs the create, rename and delete actions of directory trees and file lists against real files
 * in a sandbox, then compares the disk, the controls and the notification log. A test first queues
 * its answers with Type, Answer or AnswerError, in the order the questions will come, and then
 * calls Run, which starts the action while the UI driver plays the answers from inside the modal
 * loops. Injected file faults and a second user id bring about failures. The log hangs on the
 * tree's OnSelect, so list selections do not add to it directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/YEventTarget.h"
#include "core/YEnumNames.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YDirectoryDialog.h"
#include "gui/dialogs/YEditButtons.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YLayout.h"
#include "platform/YFileFaults.h"
#include "tests/gui/dialogs/YFileDialogFixture.h"
#include "tests/support/YTestSupport.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

// A selector with both rows of buttons over the sandbox folder "Data"
// (notes.txt, song.png, photo.png, sub/inner.png, sub/dir/deep.png and the
// empty folder "empty").
class EditButtonsTest : public FileTreeTest {
protected:
    void SetUp() override {
        FileTreeTest::SetUp();
        png.Add("Images", "png");
        host = new YControl(nullptr, YString("host"));
        YDialogWindowHelpers::CreateDialogWindow(host, nullptr, YString("Host"));
        selector = new YFileSelector(host, YString("files"), Root(), &png.list, YFileSelector::kStandardOptions);
        host->SetClientControl(selector);
        tree = selector->tree;
        list = selector->list;
        // Added after the selector is built, so nothing sent during its construction is counted.
        tree->OnSelect.AddHandler(&log, &NotifyLog::Notified);
    }
    void TearDown() override {
        // Faults are set outside the fixture object, so they are cleared here, even after a test
        // that ended early, and cannot reach the next test.
        YPlatform::ClearFileFaults();
        delete host;
        FileTreeTest::TearDown();
    }

    // Answers the next name question with typed.
    void Type(const std::string& typed) {
        // The step runs later, from inside the action's modal loop, so it captures typed by value.
        ui.ThenWaitForWindow("edittext").Then([this, typed] {
            static_cast<YEdit&>(ui.Get("edittext_Editor")).SetText(YString::FromText(typed.c_str()));
        });
        ui.ThenClick("edittext_Ok");
    }
    // Expects the open box to say text, then presses its button (1 is Yes).
    void Answer(const std::string& text, int button) {
        ui.ThenWaitForWindow("messagebox").Then([this, text] { EXPECT_EQ(text, ui.Text("messagebox_Info")); });
        ui.ThenClick("messagebox_Button" + std::to_string(button));
    }
    // Expects an error box whose text begins with start, and closes it.
    void AnswerError(const std::string& start) {
        // Compares just the beginning, for errors whose full text the test does not fix.
        ui.ThenWaitForWindow("messagebox").Then([this, start] {
            EXPECT_EQ(start, ui.Text("messagebox_Info").substr(0, start.size()));
        });
        ui.ThenClick("messagebox_Button1");
    }
    // Runs the action while the driver answers its questions.
    template <class Control>
    void Run(void (*action)(Control*), Control* control) {
        // The action returns once its boxes are closed. Done then shows that the queued steps were
        // all used, so a question that never came fails the test. Pending events are handled last,
        // before the caller looks at the controls and the log.
        action(control);
        EXPECT_TRUE(ui.Done());
        windows->ProcessEvents();
    }
    static bool Exists(const std::string& relative) {
        return YFile::Exists(YString::FromText(Rooted(relative).c_str()));
    }
    std::string Current() {
        // The root's path is the empty string, so having no current node needs a text of its own.
        return tree->current == nullptr ? "<none>" : ykit::Ascii(tree->GetNodePath(tree->current));
    }
    void ShowPng() {
        // The type filter leaves photo.png as row 0 and song.png as row 1; notes.txt is not
        // listed.
        list->SetDirectory(Root(), &png.list);
        ASSERT_EQ(2, list->GetCount());
    }

    // The selector and the list are given the address of its list; as a member it outlasts host,
    // which TearDown deletes.
    FileTypes png;
    YControl* host = nullptr;
    YFileSelector* selector = nullptr;
    YDirectoryTreeControl* tree = nullptr;
    YFileListBox* list = nullptr;
    NotifyLog log;
};

// Joins the ids of the direct children that are buttons, in child order, such as "rename delete".
// Other children, and buttons nested deeper, are passed over.
std::string Ids(YControl* control) {
    std::string ids;
    for (YControl* child : control->children) {
        if (dynamic_cast<YButton*>(child) != nullptr)
            ids += (ids.empty() ? "" : " ") + ykit::Ascii(child->id);
    }
    return ids;
}

TEST_F(EditButtonsTest, TreesAndListsGetTheirButtonsInABottomRow) {
    EXPECT_EQ("create rename delete", Ids(tree));
    EXPECT_EQ("rename delete", Ids(list));
    auto* create = dynamic_cast<YButton*>(tree->FindControl(YString("create")));
    ASSERT_NE(nullptr, create);
    EXPECT_EQ("Create", Text(create->content));
    EXPECT_EQ(YControlType::Button, create->controltype);
    EXPECT_FALSE(create->HasFlag(Flag::TabStop));
    EXPECT_NE(nullptr, dynamic_cast<YLayoutBottom*>(create->placingLayout));
    EXPECT_EQ("Delete", Text(static_cast<YButton*>(list->FindControl(YString("delete")))->content));

    YDirectoryDialog dialog(YString("choose"), YString("Choose"), Root(), true);
    EXPECT_EQ("create rename delete", Ids(dialog.tree));

    // The flat look, into the caller's layout.
    YFileListBox* flat = new YFileListBox(host, YString("flat"), false, false);
    YLayoutBottom* row = new YLayoutBottom(flat);
    YFileListEditing::AddEditButtons(flat, row, true);
    // With a layout passed in, both buttons land in that row, and the last argument, true, gives
    // them the NoBackground type.
    EXPECT_EQ(2, row->controls.count);
    EXPECT_EQ(YControlType::NoBackground, row->controls[0]->controltype);
    EXPECT_EQ("rename delete", Ids(flat));
}

TEST_F(EditButtonsTest, CreateMakesTheTrimmedFolderAndSelectsIt) {
    // The false keeps SelectPath from notifying, so the counts below come from the actions alone.
    ASSERT_TRUE(tree->SelectPath(YString("sub"), false));
    Type("  New Folder  ");
    Run(&YDirectoryTreeEditing::OnCreateDirectory, tree);
    EXPECT_TRUE(YFile::IsDirectory(YString::FromText(Rooted("sub/New Folder").c_str())));
    EXPECT_EQ("sub/New Folder", Current()) << "read again without a refresh";
    EXPECT_EQ(1, log.count);

    // An existing name is no error: it is selected.
    ASSERT_TRUE(tree->SelectPath(YString(""), false));
    Type("sub");
    Run(&YDirectoryTreeEditing::OnCreateDirectory, tree);
    EXPECT_EQ("sub", Current());

    // Cancel changes nothing.
    ui.ThenWaitForWindow("edittext").ThenClick("edittext_Cancel");
    Run(&YDirectoryTreeEditing::OnCreateDirectory, tree);
    EXPECT_EQ("sub", Current());
    // One for the new folder and one for the existing "sub"; the cancelled question adds none.
    EXPECT_EQ(2, log.count);
}

TEST_F(EditButtonsTest, NamesThatAreNotOneComponentAreRefused) {
    ASSERT_TRUE(tree->SelectPath(YString("sub"), false));
    ShowPng();
    list->Select(0, false);
    // The message quotes the trimmed name: " / " is reported as "/", and the three blanks as an
    // empty name between the quotes. The doubled backslash in the source is a single one in the
    // name.
    const char* refused[] = {"..", ".", " / ", "a/b", "..\\x", "   "};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        YString trimmed = YString::FromText(name);
        trimmed.Trim();
        const std::string message = "Invalid name \"" + ykit::Ascii(trimmed) + "\".";
        // Each name goes through all three actions, and each round needs its own typed name and
        // its own click on the error box.
        Type(name);
        Answer(message, 1);
        Run(&YDirectoryTreeEditing::OnCreateDirectory, tree);
        Type(name);
        Answer(message, 1);
        Run(&YDirectoryTreeEditing::OnRenameDirectory, tree);
        Type(name);
        Answer(message, 1);
        Run(&YFileListEditing::OnRename, list);
    }
    EXPECT_EQ("sub", Current());
    EXPECT_EQ("sub", ykit::Ascii(tree->current->name));
    // The children are loaded on demand, so the node is made to load before they are counted.
    tree->current->LoadOnAccess();
    EXPECT_EQ("dir", ykit::Ascii(tree->current->children.items[0]->name));
    EXPECT_EQ(1, tree->current->children.count);
    EXPECT_TRUE(Exists("photo.png"));
    EXPECT_FALSE(Exists("x.png"));
    EXPECT_EQ(0, log.count);
}

TEST_F(EditButtonsTest, TreeRenameChangesTheFolderAndItsRowOrShowsTheError) {
    ASSERT_TRUE(tree->SelectPath(YString("sub"), false));
    Type(" moved ");
    Run(&YDirectoryTreeEditing::OnRenameDirectory, tree);
    EXPECT_TRUE(Exists("moved/dir/deep.png"));
    EXPECT_FALSE(Exists("sub"));
    EXPECT_EQ("moved", Current());

    // "empty" is an empty folder, which a plain POSIX rename would let another folder replace.
    // EEXIST shows that a taken name is refused even then.
    Type("empty");
    Answer("Could not rename file \"" + Rooted("moved") + "\" to \"" + Rooted("empty") + "\" (code " +
               std::to_string(EEXIST) + ").",
           1);
    Run(&YDirectoryTreeEditing::OnRenameDirectory, tree);
    EXPECT_EQ("moved", Current());
    EXPECT_TRUE(Exists("moved/inner.png"));

    // The root keeps its name whatever is asked.
    ASSERT_TRUE(tree->SelectPath(YString(""), false));
    // No answers are queued, since for the root neither action asks anything.
    Run(&YDirectoryTreeEditing::OnRenameDirectory, tree);
    Run(&YDirectoryTreeEditing::OnDeleteDirectory, tree);
    EXPECT_TRUE(YFile::IsDirectory(Root()));
}

TEST_F(EditButtonsTest, TreeDeleteRemovesAPopulatedFolderAndItsNode) {
    // Selecting sub/dir first makes the tree hold nodes below sub, so the delete has to drop a
    // node that has children.
    ASSERT_TRUE(tree->SelectPath(YString("sub/dir"), false));
    ASSERT_TRUE(tree->SelectPath(YString("sub"), false));
    const std::string question = "Are you sure you want to delete directory \"sub\" and all subdirectories?";
    Answer(question, 2);
    Run(&YDirectoryTreeEditing::OnDeleteDirectory, tree);
    EXPECT_TRUE(Exists("sub/dir/deep.png")) << "No keeps it";
    EXPECT_EQ(0, log.count);

    Answer(question, 1);
    Run(&YDirectoryTreeEditing::OnDeleteDirectory, tree);
    EXPECT_FALSE(Exists("sub"));
    EXPECT_EQ("empty", Current()) << "the previous sibling";
    EXPECT_EQ(1, tree->root->children.count);
    EXPECT_EQ(1, log.count);
    EXPECT_EQ(tree, log.sender);
    // The new current folder holds no files, so the list is empty.
    EXPECT_EQ("", Rows(list)) << "the selector lists the new current folder";
}

TEST_F(EditButtonsTest, ATreeDeleteThatFailsPartWayShowsTheErrorAndReadsTheDiskAgain) {
    ASSERT_TRUE(tree->SelectPath(YString("sub/dir"), false));
    ASSERT_TRUE(tree->SelectPath(YString("sub"), false));
    // The fault hits the removal of sub itself. Its contents are removed before it, so the delete
    // stops with sub/dir gone and sub still there.
    YPlatform::FailFileOperation(Rooted("sub"), EBUSY, YPlatform::FileOp::Remove);
    Answer("Are you sure you want to delete directory \"sub\" and all subdirectories?", 1);
    AnswerError("Could not remove directory \"" + Rooted("sub") + "\".");
    Run(&YDirectoryTreeEditing::OnDeleteDirectory, tree);
    EXPECT_TRUE(Exists("sub"));
    EXPECT_FALSE(Exists("sub/dir"));
    EXPECT_EQ("sub", Current());
    EXPECT_EQ(0, tree->current->children.count) << "dir is gone from the disk and the tree";
    // The failed delete still notifies once, as the tree's contents have changed.
    EXPECT_EQ(1, log.count);
}

// A tree that edits for a person changes the disk with that person's rights
// alone, in a process with administrator rights: in root's folders Create,
// Rename and Delete are refused with the file layer's error and change
// nothing; in the person's own folder what Create makes is theirs.
TEST_F(EditButtonsTest, ATreeThatEditsForAPersonChangesOnlyWhatThePersonMay) {
    // Changing a folder's owner and acting as another user both need root, so the test is skipped
    // without it.
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    // Lets the person pass through the sandbox folder without the right to write in it.
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    // Hands over just this one folder; its siblings and the folder around them stay with root.
    ASSERT_EQ(0, chown(Rooted("empty").c_str(), kPerson, kPerson));
    tree->editsAs.uid = kPerson;
    tree->editsAs.gid = kPerson;

    ASSERT_TRUE(tree->SelectPath(YString(""), false));
    Type("made");
    AnswerError("Could not create path \"" + Rooted("made") + "\".");
    Run(&YDirectoryTreeEditing::OnCreateDirectory, tree);
    EXPECT_FALSE(Exists("made"));

    ASSERT_TRUE(tree->SelectPath(YString("sub"), false));
    Type("moved");
    // Renaming needs write permission on the folder that holds the name. That one belongs to root,
    // hence EACCES.
    AnswerError("Could not rename file \"" + Rooted("sub") + "\" to \"" + Rooted("moved") + "\" (code " +
                std::to_string(EACCES) + ").");
    Run(&YDirectoryTreeEditing::OnRenameDirectory, tree);
    EXPECT_FALSE(Exists("moved"));

    ASSERT_TRUE(tree->SelectPath(YString("sub"), false));
    Answer("Are you sure you want to delete directory \"sub\" and all subdirectories?", 1);
    // Leaves open which item is refused first; the files checked below must survive either way.
    AnswerError("Could not ");
    Run(&YDirectoryTreeEditing::OnDeleteDirectory, tree);
    for (const char* kept : {"sub/inner.png", "sub/dir/deep.png"})
        EXPECT_TRUE(Exists(kept)) << kept;

    ASSERT_TRUE(tree->SelectPath(YString("empty"), false));
    Type("mine");
    Run(&YDirectoryTreeEditing::OnCreateDirectory, tree);
    // The new folder belongs to the person although the process runs as root.
    EXPECT_EQ("0755 65534", ytest::ModeAndOwner(Rooted("empty/mine")));
    EXPECT_EQ("empty/mine", Current());
}

TEST_F(EditButtonsTest, ListRenameKeepsTheSingleExtensionAndSelectsTheRow) {
    ShowPng();
    list->Select(0, false);
    // Typed without an extension: the list shows a single type, so ".png" is kept and photo.png
    // becomes sunset.png. The rows are sorted again, which moves the renamed file from row 0 to
    // row 1, and it stays current.
    Type("sunset");
    Run(&YFileListEditing::OnRename, list);
    EXPECT_TRUE(Exists("sunset.png"));
    EXPECT_FALSE(Exists("photo.png"));
    EXPECT_EQ("song|sunset*", Rows(list));

    // Becomes song.png, which exists. A plain POSIX rename would replace that file, but here the
    // name is refused and both files stay.
    Type("song");
    Answer("Could not rename file \"" + Rooted("sunset.png") + "\" to \"" + Rooted("song.png") + "\" (code " +
               std::to_string(EEXIST) + ").",
           1);
    Run(&YFileListEditing::OnRename, list);
    EXPECT_EQ("song|sunset*", Rows(list));
    EXPECT_TRUE(Exists("sunset.png"));

    // Without a single extension the name is taken as typed.
    list->SetDirectory(Root(), nullptr);
    list->Select(0, false);
    ASSERT_EQ("notes.txt", ykit::Ascii(list->GetItemName()));
    Type("a.md");
    Run(&YFileListEditing::OnRename, list);
    EXPECT_TRUE(Exists("a.md"));
    EXPECT_EQ("a.md*|song.png|sunset.png", Rows(list));
}

TEST_F(EditButtonsTest, ListDeleteOfTheLastRowMovesTheCurrentRowUpThenToNone) {
    ShowPng();
    // Row 1 is the last row. After its delete the current row moves up to photo, and deleting that
    // one leaves no current item.
    list->Select(1, false);
    // The question names the file as the row shows it, without the extension under a single type;
    // the unfiltered list further down asks about "notes.txt".
    const std::string question = "Are you sure you want to delete file \"song\"?";
    Answer(question, 2);
    Run(&YFileListEditing::OnDelete, list);
    EXPECT_TRUE(Exists("song.png"));

    Answer(question, 1);
    Run(&YFileListEditing::OnDelete, list);
    EXPECT_FALSE(Exists("song.png"));
    EXPECT_EQ("photo*", Rows(list));
    EXPECT_EQ("photo.png", ykit::Ascii(list->GetItemName()));

    Answer("Are you sure you want to delete file \"photo\"?", 1);
    Run(&YFileListEditing::OnDelete, list);
    EXPECT_EQ("", Rows(list));
    EXPECT_EQ(nullptr, list->GetCurrentItem());
    Run(&YFileListEditing::OnDelete, list);  // nothing to ask about

    // A file that cannot be deleted stays, and so does its row.
    list->SetDirectory(Root(), nullptr);
    YPlatform::FailFileOperation(Rooted("notes.txt"), EACCES, YPlatform::FileOp::Remove);
    Answer("Are you sure you want to delete file \"notes.txt\"?", 1);
    AnswerError("Could not delete file \"" + Rooted("notes.txt") + "\".");
    Run(&YFileListEditing::OnDelete, list);
    EXPECT_TRUE(Exists("notes.txt"));
    EXPECT_EQ("notes.txt*", Rows(list));
}

}  // namespace
