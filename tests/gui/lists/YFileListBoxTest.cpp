/*
 * Builds a small folder tree on disk and checks how a file list box turns it into rows, icons,
 * saved state and current-item answers. The fixture writes the tree anew in SetUp, and MakeList
 * puts a list box in the fixture's window with its select event wired to the shared log. A typical
 * test calls SetDirectory with a type filter or null, then compares the rows as one string. Row
 * numbers in the tests rest on the sort order: files first, then folders. Events() both reads and
 * empties the log, so a test calls it once before the step it wants to watch.
 */
#include <cerrno>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/lists/YFileListBox.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "platform/YFileFaults.h"
#include "tests/gui/lists/YListFixture.h"
#include "tests/support/YTestSupport.h"

namespace ylisttest {
namespace {

std::string Sandbox(const std::string& relative) { return ytest::TempDir() + "/files/" + relative; }
YString S(const std::string& text) { return YString::FromText(text.c_str()); }
void Folder(const std::string& relative) { YFile::CreatePath(S(Sandbox(relative))); }

// Writes a blank square PNG, whose width alone tells the tests which folder's icon was loaded. The
// folder must exist already, as no path is created here.
void Icon(const std::string& folder, int32 size) {
    YBitmap icon(size, size);
    YWritePNGFile(icon, S(Sandbox(folder + "/.directoryicon")));
}

// File types as the dialogs make them: each "name=ext;ext" piece one type.
struct Types {
    // Each string becomes one filter, so {"txt", "wav"} makes two types and {"txt;wav"} makes one
    // type with two extensions. The list box takes a plain pointer to the list, while the filters
    // live and die with this object.
    explicit Types(const std::vector<const char*>& extensions) {
        for (const char* e : extensions)
            list.Add(new YFileTypeFilter(YString("type"), YString(e)));
    }
    ~Types() {
        for (int32 i = 0; i < list.count; ++i)
            delete list[i];
    }
    YFileTypeFilterList list;
};

// files/top holds b.txt, A.TXT, c.wav, the folders Zeta/ and Apple/, and a
// ".directoryicon" of 2 x 2; Apple/ has its own of 3 x 3. files/bare/inner
// has none anywhere above it.
class FileListTest : public ListTest {
protected:
    // The folders come first because the files and icons are written into them. Creating
    // "top/Zeta" also brings "top" itself into being, and Zeta gets no icon so that it has to
    // inherit one.
    void SetUp() override {
        ListTest::SetUp();
        Folder("top/Zeta");
        Folder("top/Apple");
        Folder("bare/inner");
        for (const char* f : {"b.txt", "A.TXT", "c.wav"})
            ytest::WriteFile(Sandbox(std::string("top/") + f), f);
        Icon("top", 2);
        Icon("top/Apple", 3);
    }
    // The select handler is attached here, so a selection made by any test that uses this list box
    // reaches the log.
    YFileListBox* MakeList(bool folders, bool icons = true) {
        auto* list = ykit::Overlay(new YFileListBox(window, YString("files"), folders, icons), 10, 5, 210, 190);
        list->OnSelect.AddHandler(&log, &EventLog::Selected);
        return list;
    }
    // The rows' display texts, folders marked with '/'.
    static std::string Rows(YFileListBox* list) {
        // Uses the display text rather than the name, so a dropped extension is visible in the
        // result. An empty list gives "", and a list with folders reads like "A b Apple/ Zeta/".
        std::string s;
        for (int32 i = 0; i < list->GetCount(); ++i) {
            YFileListBoxItem* item = list->GetItem(i);
            s += (s.empty() ? "" : " ") + ykit::Ascii(item->displayText) + (item->IsFolder() ? "/" : "");
        }
        return s;
    }
};

// With "txt" alone, A.TXT matches in spite of its case and both files lose their extension. Two
// extensions keep them, whether they come from two types or from one "txt;wav". Null and an empty
// extension let all files through, ".directoryicon" included, while a filter list without types
// lets none through. Folders pass whatever the filter is.
TEST_F(FileListTest, RowsListFilesBeforeFoldersAndDropTheExtensionOnlyForASingleOne) {
    Types txt({"txt"}), txtAndWav({"txt", "wav"}), twoInOne({"txt;wav"}), none({}), anyFile({""});
    const struct {
        bool folders;
        const YFileTypeFilterList* types;
        const char* rows;
    } cases[] = {
        {false, &txt.list, "A b"},
        {true, &txt.list, "A b Apple/ Zeta/"},
        {false, &txtAndWav.list, "A.TXT b.txt c.wav"},
        {false, &twoInOne.list, "A.TXT b.txt c.wav"},
        {true, nullptr, ".directoryicon A.TXT b.txt c.wav Apple/ Zeta/"},
        {true, &none.list, "Apple/ Zeta/"},
        {false, &anyFile.list, ".directoryicon A.TXT b.txt c.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        YFileListBox* list = MakeList(c.folders);
        list->SetDirectory(S(Sandbox("top")), c.types);
        EXPECT_EQ(c.rows, Rows(list));
        EXPECT_EQ(Sandbox("top"), ykit::Ascii(list->directory));
        delete list;
    }
}

// Unfiltered, the rows are four files at 0 to 3, Apple at 4 and Zeta at 5. Apple's icon is 3 wide
// and that of "top" is 2 wide, so the width shows where an icon came from.
TEST_F(FileListTest, FoldersShowTheirOwnOrAnInheritedIconAndFilesNone) {
    YFileListBox* list = MakeList(true);
    list->SetDirectory(S(Sandbox("top")), nullptr);
    // Stops the test if the order differs, since the checks below go by fixed row numbers.
    ASSERT_EQ("Apple", ykit::Ascii(list->GetItem(4)->name));
    EXPECT_EQ(3, list->GetItem(4)->icon.width) << "its own";
    EXPECT_EQ(2, list->GetItem(5)->icon.width) << "Zeta has none: the parent's";
    YContentData& folder = list->GetItem(5)->MakeContent()->data;
    EXPECT_EQ(YContentData::kImageBitmap, folder.imageKind);
    // The content points at the bitmap inside the item and holds no copy, so the item has to
    // outlive what is drawn from it.
    EXPECT_EQ(&list->GetItem(5)->icon, folder.imageValue.bitmap);
    EXPECT_EQ(1, folder.alignment) << "left, centred";
    EXPECT_EQ("Zeta", ykit::Ascii(folder.text));
    EXPECT_EQ(0x18, folder.textFlags);
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(0, list->GetItem(i)->icon.width) << i;
        EXPECT_EQ(0, list->GetItem(i)->MakeContent()->data.flags & YContentData::kImage) << "a file shows text alone";
    }

    // Without a ".directoryicon" up to the root: the standard folder icon.
    list->SetDirectory(S(Sandbox("bare")), nullptr);
    ASSERT_EQ("inner/", Rows(list));
    // An icon of width 0 means that none was found. The content then names a standard icon by
    // index in place of a bitmap. The search leaves the sandbox on its way up, so an icon file in
    // a parent of the temporary folder would change this result.
    EXPECT_EQ(0, list->GetItem(0)->icon.width);
    YContentData& plain = list->GetItem(0)->MakeContent()->data;
    EXPECT_EQ(YContentData::kImageStdIcon, plain.imageKind);
    EXPECT_EQ(YStdIcon::Directory, plain.imageValue.index);
}

// A styled height of 12 becomes 18 with icons and stays 12 without, while 24 is kept in both
// cases. The style is changed before the boxes are made because they take their height from it
// when they are built.
TEST_F(FileListTest, IconsRaiseTheRowHeightTo18AtLeast) {
    for (int32 styled : {12, 24}) {
        SCOPED_TRACE(styled);
        style->rowHeight = styled;
        YFileListBox* withIcons = MakeList(false, true);
        EXPECT_EQ(styled > 18 ? styled : 18, withIcons->itemHeight);
        YFileListBox* withoutIcons = MakeList(false, false);
        EXPECT_EQ(styled, withoutIcons->itemHeight);
        delete withIcons;
        delete withoutIcons;
    }
}

// The rows read "A b", yet a search needs the full name "A.TXT" in any case. The shown text "A"
// and an empty string both give -1.
TEST_F(FileListTest, ItemsAreFoundAndSavedByTheirNamesNotTheTextShown) {
    Types txt({"txt"});
    YFileListBox* list = MakeList(false);
    list->SetDirectory(S(Sandbox("top")), &txt.list);
    ASSERT_EQ("A b", Rows(list));
    EXPECT_EQ(0, list->FindItemByText(YString("a.txt")));
    EXPECT_EQ(-1, list->FindItemByText(YString("A")));
    EXPECT_EQ(-1, list->FindItemByText(YString()));

    list->SetOption(YListBoxFlags::ItemChecks, true);
    list->Select(1, false);
    list->SetCheck(0, 1, false);
    YXmlItem state;
    list->SaveState(state);
    // The current row is saved by name, not by index, and the checked row becomes an "item"
    // element with its name as id. A restore can therefore match rows by name.
    EXPECT_EQ("b.txt", ykit::Ascii(state.GetAttribute(YString("selected"), YString())));
    ASSERT_NE(nullptr, state.FindSubItem(YString("item")));
    EXPECT_EQ("A.TXT", ykit::Ascii(state.FindSubItem(YString("item"))->GetAttribute(YString("id"), YString())));

    // The second list needs its check option and its rows before LoadState, because the saved
    // names are looked up among the rows present.
    YFileListBox* again = MakeList(false);
    again->SetOption(YListBoxFlags::ItemChecks, true);
    again->SetDirectory(S(Sandbox("top")), &txt.list);
    again->LoadState(state);
    EXPECT_EQ(1, again->current);
    EXPECT_EQ(1, again->GetItem(0)->flags & YListItemFlags::CheckState);
}

TEST_F(FileListTest, MultiSelectionSelectLeavesTheNewCurrentItemTheOnlySelectedOne) {
    YFileListBox* list = MakeList(true);
    list->SetDirectory(S(Sandbox("top")), nullptr);
    list->SetOption(YListBoxFlags::MultiSelect, true);
    list->SelectAll(true, false);
    // Drops what SelectAll may have logged, so that the one "select" below belongs to Select(3)
    // alone.
    Events();
    list->Select(3, true);
    EXPECT_EQ(3, list->current);
    EXPECT_EQ("000100", Selected(list));
    EXPECT_EQ(std::vector<std::string>{"select"}, Events());

    // The valid indices are 0 to 5. An index past them is neither clamped nor posted.
    list->Select(9, true);
    EXPECT_EQ(3, list->current) << "an index outside the items changes nothing";
    EXPECT_TRUE(Events().empty());
}

// Each failing case starts from a filled list of six rows, so a count of 0 proves that the old
// rows went too.
TEST_F(FileListTest, AFolderThatCannotBeListedLeavesTheListEmptyAndThrows) {
    YFileListBox* list = MakeList(true);
    list->SetDirectory(S(Sandbox("top")), nullptr);
    ASSERT_EQ(6, list->GetCount());
    // A missing folder simply has no entries.
    list->SetDirectory(S(Sandbox("missing")), nullptr);
    EXPECT_EQ(0, list->GetCount());

    // The folders were listed, the files then fail: none of it stays.
    list->SetDirectory(S(Sandbox("top")), nullptr);
    YPlatform::FailFileOperation(Sandbox("top"), EACCES, YPlatform::FileOp::List, 1);
    try {
        list->SetDirectory(S(Sandbox("top")), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const YException& e) {
        EXPECT_NE(std::string::npos, ykit::Ascii(e.Message()).find("to get file list"));
    }
    // Runs after the catch block, whether or not SetDirectory threw the expected exception, so the
    // fault is gone before the remaining checks.
    YPlatform::ClearFileFaults();
    EXPECT_EQ(0, list->GetCount());
    EXPECT_EQ(nullptr, list->GetCurrentItem());
}

// The helpers must cope with a list that has no rows yet: the texts are empty and the item is
// null. Row 2 is b.txt and row 5 is Zeta. The item helpers answer for both kinds, the file helpers
// give an empty text for a folder.
TEST_F(FileListTest, CurrentItemHelpersTellFilesFromFolders) {
    YFileListBox* list = MakeList(true);
    EXPECT_EQ("", ykit::Ascii(list->GetItemName()));
    EXPECT_EQ("", ykit::Ascii(list->GetItemPath()));
    EXPECT_EQ(nullptr, list->GetCurrentItem());

    list->SetDirectory(S(Sandbox("top")), nullptr);
    list->Select(2, false);
    EXPECT_EQ("b.txt", ykit::Ascii(list->GetItemName()));
    EXPECT_EQ(Sandbox("top/b.txt"), ykit::Ascii(list->GetItemPath()));
    EXPECT_EQ("b.txt", ykit::Ascii(list->GetCurrentFileName()));
    EXPECT_EQ(Sandbox("top/b.txt"), ykit::Ascii(list->GetCurrentFilePath()));
    EXPECT_EQ(list->GetItem(2), list->GetCurrentItem());

    list->Select(5, false);
    EXPECT_EQ("Zeta", ykit::Ascii(list->GetItemName()));
    EXPECT_EQ(Sandbox("top/Zeta"), ykit::Ascii(list->GetItemPath()));
    EXPECT_EQ("", ykit::Ascii(list->GetCurrentFileName())) << "a folder is no file";
    EXPECT_EQ("", ykit::Ascii(list->GetCurrentFilePath()));
}

// Only the last extension goes, so "Song.Take.txt" becomes "Song.Take". In {"txt", ""} the empty
// extension does not count, which leaves one and drops it. A folder called "Dir.txt" keeps its
// name in each case.
TEST_F(FileListTest, TheDisplayNameDropsTheExtensionOfFilesOnlyForOneExtensionInAll) {
    Types one({"txt"}), two({"txt", "wav"}), oneOfTwo({"txt", ""});
    YFileListBoxItem file(YString("Song.Take.txt"), YString(), false);
    YFileListBoxItem folder(YString("Dir.txt"), YString(), true);
    YFileListBox* list = MakeList(false);
    const struct {
        const YFileTypeFilterList* types;
        const char* file;
    } cases[] = {
        {nullptr, "Song.Take.txt"},
        {&one.list, "Song.Take"},
        {&two.list, "Song.Take.txt"},
        {&oneOfTwo.list, "Song.Take"},
    };
    for (const auto& c : cases) {
        // Setting the filter directly is enough here, since the items are passed in by hand and
        // never added to the list.
        list->fileTypes = c.types;
        EXPECT_EQ(c.file, ykit::Ascii(YFileListBox::GetDisplayName(list, &file)));
        EXPECT_EQ("Dir.txt", ykit::Ascii(YFileListBox::GetDisplayName(list, &folder)));
    }
    // Without a list there is no filter to consult, so the full name comes back.
    EXPECT_EQ("Song.Take.txt", ykit::Ascii(YFileListBox::GetDisplayName(nullptr, &file)));
}

TEST_F(FileListTest, TheLoaderMakesAFileListWithIconsAndNoFolders) {
    YXmlItem root;
    YXmlItem* element = root.AddSubItem(YString("filelistbox"));
    element->SetAttribute(YString("id"), YString("picked"));
    element->SetAttribute(YString("multiselect"), YString("1"));
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* list = dynamic_cast<YFileListBox*>(window->FindControl(YString("picked")));
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->showIcons);
    EXPECT_FALSE(list->showFolders);
    EXPECT_TRUE(list->HasOption(YListBoxFlags::MultiSelect));
    // The style's row height of 20 is already above the minimum of 18 for icons, so it stays.
    EXPECT_EQ(20, list->itemHeight);
    EXPECT_EQ(1, list->GetHelpContext());
    list->SetDirectory(S(Sandbox("top")), nullptr);
    EXPECT_EQ(".directoryicon A.TXT b.txt c.wav", Rows(list));
}

}  // namespace
}  // namespace ylisttest
