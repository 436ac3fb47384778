/*
 * Checks how the texts and choices a user enters for a preset travel from the controls to the
 * caller's records and to the stored file. The info editor tests bind a record through a view,
 * type into the fields and compare the record after each step. The save dialog tests queue the
 * user's answers first, then run the modal dialog, then call Save as a separate step. Each of
 * those tests looks at both ends: the caller's state and info records, and the library or its
 * folder on disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "crypto/YEncryptedXml.h"
#include "editors/presets/YCategorizerItemInfoEditor.h"
#include "editors/presets/YCategorizerSaveDialog.h"
#include "editors/presets/YCategorizerStateEditor.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

YString T(const std::string& text) { return YString::FromText(text.c_str()); }

// Joins the four texts in a fixed order, so one comparison shows which field changed and that the
// others did not. For example "OldA|w.org||" means that email and description are still empty.
std::string Record(const YCategorizerItemInfo& info) {
    return U8(info.author) + "|" + U8(info.website) + "|" + U8(info.email) + "|" + U8(info.description);
}

class ItemInfoTest : public ytest::UiWindowTest {
public:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
        Place(0, 22, 400, 400);
    }
    // Makes the editor the window's client control but does not open the window, so a test can
    // bind a view before the first display.
    YCategorizerItemInfoEditor* Make(bool editable) {
        auto* editor = new YCategorizerItemInfoEditor(window, T("info"), editable);
        window->SetClientControl(editor);
        return editor;
    }
};

TEST_F(ItemInfoTest, TypingIntoEachFieldChangesTheBoundRecordAtOnce) {
    YCategorizerItemInfoEditor* editor = Make(true);
    YCategorizerItemInfo record;
    // The record starts with a text, so the first step shows that typing goes after what is there:
    // "Old" and "A" give "OldA".
    record.author = T("Old");
    YCategorizerItemInfoView view;
    view.bound = &record;
    editor->SetInfo(view);
    Open();
    EXPECT_EQ("Old", U8(editor->authorEdit->GetText()));
    const struct {
        const char* field;
        const char* typed;
        const char* record;
    } steps[] = {
        {"Author", "A", "OldA|||"},
        {"WWW", "w.org", "OldA|w.org||"},
        {"EMail", "a@b.c", "OldA|w.org|a@b.c|"},
        {"Info", "Notes", "OldA|w.org|a@b.c|Notes"},
    };
    for (const auto& step : steps) {
        ui.Type(std::string("w_info_") + step.field, step.typed);
        ui.Settle();
        EXPECT_EQ(step.record, Record(record)) << step.field;
    }
    EXPECT_EQ("|||", Record(editor->ownInfo)) << "bound elsewhere, its own info stays empty";

    // A shared view's texts go over the bound record; a plain view binds the
    // editor to its own info.
    YCategorizerItemInfoView shared;
    shared.info.author = T("New");
    shared.shared = 1;
    editor->SetInfo(shared);
    // The shared view replaces the whole record, not just the author: the address, mail and notes
    // typed before are gone because its info leaves them empty.
    EXPECT_EQ("New|||", Record(record));
    editor->SetInfo(YCategorizerItemInfoView());
    ui.Type("w_info_EMail", "x");
    ui.Settle();
    // The record must keep its texts here, which shows that the plain view cut the link to it
    // before the "x" was typed.
    EXPECT_EQ("New|||", Record(record));
    EXPECT_EQ("||x|", Record(editor->ownInfo)) << "bound to its own, empty info";
}

TEST_F(ItemInfoTest, TheReadOnlyFormShowsAddressesAsLinksAndHidesEmptyOnes) {
    YCategorizerItemInfoEditor* editor = Make(false);
    // The read-only form has no edit field for the website; a link control takes that role, so
    // code that uses webEdit must allow for null.
    EXPECT_EQ(nullptr, editor->webEdit);
    YCategorizerItemInfoView view;
    view.info.author = T("Ann");
    view.info.email = T("ann@x.org");
    view.shared = 1;
    editor->SetInfo(view);
    Open();
    EXPECT_FALSE(editor->webLink->HasFlag(YControl::Flag::Visible));
    EXPECT_TRUE(editor->emailLink->HasFlag(YControl::Flag::Visible));
    EXPECT_EQ("ann@x.org", U8(editor->emailLink->Target));
    EXPECT_EQ("ann@x.org", ui.Text("w_info_EMail"));
    EXPECT_EQ("Ann", U8(editor->authorEdit->GetText()));
    EXPECT_TRUE(editor->authorEdit->HasFlag(YEdit::kReadOnly));

    // The window is already open now, so this checks that a link hidden for an empty address comes
    // back when a later view fills it.
    view.info.website = T("http://x.org");
    editor->SetInfo(view);
    EXPECT_TRUE(editor->webLink->HasFlag(YControl::Flag::Visible));
    EXPECT_EQ("http://x.org", U8(editor->webLink->Target));
}

class SaveDialogTest : public ytest::UiWindowTest {
public:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        folder = ytest::TempDir() + "/library";
        YFile::CreatePath(T(folder + "/sub"));
        // The category is added before the cache is loaded, and its values take mask bits in the
        // order of the list: Calm is bit 0 (1) and Wild is bit 1 (2).
        library.reset(new YCategorizerLibrary(T(folder), T("pst"), YString(), T("1")));
        YList<YString> moods;
        moods.Add(T("Calm"));
        moods.Add(T("Wild"));
        library->AddCategory(T("Mood"), moods, 1, 0);
        library->LoadCache();
        document.SetName(T("Preset"));
    }
    // Queues the choice of sub/<name>, a click on Wild and typing the author,
    // then the button.
    void Answer(const char* name, const char* button) {
        // The steps run while the dialog is open, so Answer has to come before ShowModal. The
        // lambda copies only the pointer in name, so the text must live until then; the callers
        // pass literals.
        ui.ThenWaitForWindow("itemsave").Then([this, name] {
            auto& dialog = dynamic_cast<YCategorizerSaveDialog&>(ui.Get("itemsave"));
            dialog.SetPath(T("sub"), true);
            dialog.SetFileNameText(T(name));
        });
        ui.ThenClick("itemsave_custom_State_Mood_Wild");
        ui.ThenType("itemsave_custom_Info_Author", "Ann");
        ui.ThenClick(std::string("itemsave_") + button);
    }

    std::string folder;
    std::unique_ptr<YCategorizerLibrary> library;
    YXmlItem document;
};

TEST_F(SaveDialogTest, WithoutAnInfoRecordTheTypedTextsAreStoredUnderThePathBelowTheLibrary) {
    YCategorizerItemState state = {};
    state.masks[0] = 1;
    // The info pointer is null here, yet the author typed in the dialog must still reach the file.
    YCategorizerSaveDialog dialog(T("itemsave"), T("Save item"), library.get(), &state, nullptr);
    Answer("new", "ok");
    ASSERT_EQ(1, dialog.ShowModal(window));
    EXPECT_EQ("sub/new.pst", U8(dialog.GetItemPath()));
    ASSERT_TRUE(dialog.Save(document));
    // Mood allows several values, so the click on Wild adds bit 1 to the Calm bit set above: 1 + 2
    // = 3.
    EXPECT_EQ(3, state.masks[0]) << "applied after ok";
    ASSERT_EQ(1, library->Items().count);
    EXPECT_EQ("sub/new.pst", U8(library->Items()[0]->name));
    EXPECT_EQ(3, library->Items()[0]->masks[0]);
    YXmlItem stored;
    // The file is read back from disk rather than through the library, so the test covers what was
    // really written into the document.
    YLoadEncryptedXml(T(folder + "/sub/new.pst"), YString(), stored);
    YXmlItem* info = stored.GetRequiredSubItem(T("CategoryItemInfo"));
    EXPECT_EQ("Ann", Attr(*info, "Author"));
    EXPECT_EQ("1", Attr(*stored.GetRequiredSubItem(T("CategoryState"))->GetRequiredSubItem(T("Mood")), "Wild"));
}

TEST_F(SaveDialogTest, CancelLeavesTheCallersRecords) {
    YCategorizerItemState state = {};
    YCategorizerItemInfo info;
    info.author = T("Kept");
    {
        // The inner block destroys the dialog before the records are compared, so its destructor
        // is covered by the check as well.
        YCategorizerSaveDialog dialog(T("itemsave"), T("Save item"), library.get(), &state, &info);
        EXPECT_EQ("Kept", U8(dialog.infoEditor->authorEdit->GetText()));
        Answer("new", "cancel");
        EXPECT_NE(1, dialog.ShowModal(window));
        // The dialog edits a copy of the info: the copy already holds "KeptAnn" while the caller's
        // record must stay at "Kept".
        EXPECT_EQ("KeptAnn", U8(dialog.editedInfo.author));
    }
    EXPECT_EQ("Kept|||", Record(info));
    EXPECT_EQ(0, state.masks[0]);
    EXPECT_FALSE(YFile::Exists(T(folder + "/sub/new.pst")));
}

TEST_F(SaveDialogTest, AFileThatCannotBeWrittenIsShown) {
    YCategorizerItemState state = {};
    YCategorizerItemInfo info;
    YCategorizerSaveDialog dialog(T("itemsave"), T("Save item"), library.get(), &state, &info);
    Answer("blocked", "ok");
    ASSERT_EQ(1, dialog.ShowModal(window));
    // A folder at the item's own path makes the write fail. It is created after the dialog has
    // closed, so only Save runs into it.
    YFile::CreatePath(T(folder + "/sub/blocked.pst"));
    std::string shown;
    // The answer to the message box is queued before Save, which shows the box and needs the click
    // to return.
    ui.ThenWaitForWindow("messagebox").Then([&] { shown = ui.Text("messagebox_Info"); });
    ui.ThenClick("messagebox_Button1");
    EXPECT_FALSE(dialog.Save(document));
    EXPECT_EQ("The item \"sub/blocked.pst\" could not be saved.", shown);
    // A failed write must not leave an entry in the library for a file that does not exist.
    EXPECT_EQ(0, library->Items().count);
    EXPECT_EQ("Ann|||", Record(info)) << "the user's choice is kept for another try";
}

}  // namespace
