/*
 * Tests the tree-and-list file selector by itself, inside a bare host window instead of a file
 * dialog. Make builds a selector, installs it as the client of the host and connects its four
 * events to a log that counts them. Most tests then call the selector directly and compare the
 * folder, the rows and the counters. Events arrive through the event loop, so a test that expects
 * one must let the loop run before it looks at the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/YEventTarget.h"
#include "core/YException.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/widgets/YSplitter.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"
#include "tests/gui/dialogs/YFileDialogFixture.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

// Counts what a selector reports.
struct SelectorLog : YEventTarget {
    void Changed(YOnNotifyParams*) { ++changed; }
    void Clicked(YOnNotifyParams*) { ++clicked; }
    // Keeps the sender too, so a test can tell whether the selector or its inner list is named as
    // the source.
    void Activated(YOnNotifyParams* params) {
        ++activated;
        sender = params->sender;
    }
    void Notified(YOnNotifyParams*) { ++notified; }
    int changed = 0, clicked = 0, activated = 0, notified = 0;
    YObject* sender = nullptr;
};

class FileSelectorTest : public FileTreeTest {
protected:
    void SetUp() override {
        FileTreeTest::SetUp();
        // Made anew for each test; the selectors are created as its children.
        host = new YControl(nullptr, YString("host"));
        YDialogWindowHelpers::CreateDialogWindow(host, nullptr, YString("Host"));
    }
    void TearDown() override {
        // The log is a member and is destroyed after TearDown, so it outlives the host that its
        // event sources live in.
        delete host;
        FileTreeTest::TearDown();
    }
    // Handlers are attached after construction, so nothing the constructor does is counted. The
    // host has one client place, so a test that makes a second selector deletes the first.
    YFileSelector* Make(const YFileTypeFilterList* types, uint16 options, const YString& root = Root()) {
        auto* selector = new YFileSelector(host, YString("files"), root, types, options);
        host->SetClientControl(selector);
        selector->OnDirectoryChanged.AddHandler(&log, &SelectorLog::Changed);
        selector->OnFileClicked.AddHandler(&log, &SelectorLog::Clicked);
        selector->OnFileActivated.AddHandler(&log, &SelectorLog::Activated);
        selector->OnNotify.AddHandler(&log, &SelectorLog::Notified);
        return selector;
    }

    YControl* host = nullptr;
    SelectorLog log;
};

TEST_F(FileSelectorTest, TheOptionsChooseTreeListIconsAndCaptions) {
    FileTypes png, images;
    png.Add("Images", "png");
    images.Add("Supported", "png;jpg;tga").Add("PNG", "png").Add("JPEG", "jpg;jpeg").Add("TGA", "tga");
    struct Case {
        const char* name;
        const YFileTypeFilterList* types;
        uint16 options;
        bool treeShown, treeIcons, listIcons, captions;
    } cases[] = {
        {"standard, one extension", &png.list, 0x76, true, true, false, false},
        {"standard, six extensions", &images.list, 0x76, true, true, true, false},
        {"standard, no types", nullptr, 0x76, true, true, true, false},
        {"list icons without the exception", &png.list, 0x20, true, false, true, false},
        {"captions, no icons", nullptr, 0x01, true, false, false, true},
        {"no tree", &png.list, 0x80 | 0x20, false, false, true, false},
    };
    // The list icons depend on the types as well: 0x76 contains 0x20, yet with the single
    // extension png it hides them, while 0x20 alone shows them for the same list. Several
    // extensions, or no types at all, keep them under 0x76.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YFileSelector* selector = Make(c.types, c.options);
        // The tree object exists even when it is not wanted; it is hidden, so selector->tree can
        // be read in every case.
        EXPECT_EQ(c.treeShown, selector->tree->HasFlag(Flag::Visible));
        EXPECT_EQ(c.treeShown, selector->splitter != nullptr);
        // Without a tree there is nothing to split, and the list itself fills the selector. The
        // cast gives both branches a common pointer type.
        EXPECT_EQ(c.treeShown ? static_cast<YControl*>(selector->splitter) : selector->list, selector->clientControl);
        EXPECT_EQ(c.treeIcons, selector->tree->showIcons);
        EXPECT_EQ(c.listIcons, selector->list->showIcons);
        EXPECT_EQ(c.captions ? "Directory tree" : "", ykit::Ascii(selector->tree->captionText));
        EXPECT_EQ(c.captions ? "Available files" : "", ykit::Ascii(selector->list->captionText));
        EXPECT_EQ(4, selector->list->minVisibleRows);
        EXPECT_EQ(1, selector->GetHelpContext());
        YXmlItem help;
        selector->ExportHelp(help);
        EXPECT_EQ("File selector", ykit::Ascii(help.GetAttribute(YString("controlname"), YString())));
        EXPECT_TRUE(selector->list->HasFlag(Flag::UseParentHelp));
        // Nothing is listed before the owner asks.
        EXPECT_EQ(0, selector->list->GetCount());
        // Clears the host for the selector of the next case.
        delete selector;
    }
}

TEST_F(FileSelectorTest, TheRootIsCreatedOrItsFailureThrown) {
    const YString fresh = YString::FromText((ytest::TempDir() + "/New/Deep").c_str());
    // Neither New nor Deep exists yet, so the missing parent has to be created as well.
    delete Make(nullptr, 0x76, fresh);
    EXPECT_TRUE(YFile::IsDirectory(fresh));
    ytest::WriteFile("Blocked", "a file where a folder should be");
    const YString blocked = YString::FromText((ytest::TempDir() + "/Blocked/Root").c_str());
    // A plain file stands where the parent folder would go, so the root cannot be made. The
    // exception leaves Make before the selector is installed, and the host stays without a client.
    EXPECT_THROW(Make(nullptr, 0x76, blocked), YException);
}

TEST_F(FileSelectorTest, TheListFollowsTheFolderAndItsTypes) {
    FileTypes png, texts;
    png.Add("Images", "png");
    texts.Add("Texts", "txt");
    YFileSelector* selector = Make(&png.list, 0x76);
    // The argument names the file to make current; it is matched without regard to case and with
    // its extension, although the row shows just "song".
    selector->RefreshFileList(YString("SONG.png"));
    EXPECT_EQ("photo|song*", Rows(selector->list));
    selector->SetFileTypes(nullptr);
    EXPECT_EQ("notes.txt|photo.png|song.png*", Rows(selector->list)) << "the current file stays current";
    selector->SetFileTypes(&texts.list);
    // The current song.png is not among the text files, so the first row becomes current instead.
    EXPECT_EQ("notes*", Rows(selector->list));

    selector->SetFileTypes(&png.list);
    // Selected marks count only where several items may be selected.
    selector->list->SetOption(YListBoxFlags::MultiSelect, true);
    selector->SetPath(YString("sub"), YString("inner.png"));
    EXPECT_EQ("sub", Folder(selector));
    EXPECT_EQ("inner*", Rows(selector->list));
    YList<YString> chosen;
    selector->GetSelectedPaths(chosen);
    ASSERT_EQ(1, chosen.count);
    // The paths are relative to the root and carry the extension that the row leaves out.
    EXPECT_EQ("sub/inner.png", ykit::Ascii(chosen[0]));
    // A path naming a file, relative or absolute.
    selector->SetPath(YString("sub/dir/deep.png"));
    EXPECT_EQ("sub/dir", Folder(selector));
    EXPECT_EQ("deep*", Rows(selector->list));
    // An absolute path inside the root is reduced to a folder and a file; the root itself reads as
    // an empty folder name.
    selector->SetRelativePath(YString::FromText(Rooted("song.png").c_str()));
    EXPECT_EQ("", Folder(selector));
    EXPECT_EQ("photo|song*", Rows(selector->list));
    selector->SetRelativePath(YString::FromText(Rooted("sub").c_str()));
    EXPECT_EQ("sub", Folder(selector));
    EXPECT_EQ(0, log.changed) << "moving by call posts no change";

    // The folder removed behind the selector's back.
    std::filesystem::remove_all(Rooted("sub"));
    // A missing folder is no error here: the list is emptied and disabled.
    selector->RefreshFileList(YString());
    EXPECT_EQ(0, selector->list->GetCount());
    EXPECT_FALSE(selector->list->HasFlag(Flag::Enabled));
    YFile::CreatePath(YString::FromText(Rooted("sub").c_str()));
    ytest::WriteFile("Data/sub/back.png", "x");
    // The selector still stands on "sub", so once the folder exists again a plain refresh fills
    // the list and enables it.
    selector->RefreshFileList(YString());
    EXPECT_EQ("back*", Rows(selector->list));
    EXPECT_TRUE(selector->list->HasFlag(Flag::Enabled));
}

TEST_F(FileSelectorTest, ATreeSelectionRefillsTheListAndIsReported) {
    YFileSelector* selector = Make(nullptr, 0x76);
    selector->RefreshFileList(YString());
    // Selecting in the tree, unlike SetPath, is reported.
    selector->tree->Select(selector->tree->FindNodeByPath(YString("sub"), false), true);
    // The change is posted, not called at once; without this the list would still show the root
    // and the counters would be 0.
    windows->ProcessEvents();
    EXPECT_EQ("inner.png*", Rows(selector->list));
    EXPECT_EQ(1, log.changed);
    // One selection raises the general notification once, alongside the specific event.
    EXPECT_EQ(1, log.notified);
}

TEST_F(FileSelectorTest, ClicksAndDoubleClicksOnAFileAreReported) {
    YFileSelector* selector = Make(nullptr, 0x76);
    selector->RefreshFileList(YString());
    // The clicks are real mouse events at screen positions, so the window has to be shown and
    // settled before a row can be hit.
    host->ShowWindow();
    ui.Settle();
    ClickRow(selector->list, 2);
    ui.Settle();
    EXPECT_EQ(2, selector->list->current);
    EXPECT_EQ(1, log.clicked);
    // A single click must not count as a choice; activation needs the double click that follows.
    EXPECT_EQ(0, log.activated);
    ClickRow(selector->list, 1, 2);
    ui.Settle();
    EXPECT_EQ(1, log.activated);
    // The event comes from the selector, although the mouse hit the list inside it.
    EXPECT_EQ(selector, log.sender);
}

TEST_F(FileSelectorTest, LoadStateRestoresTheFolderThenTheFileInIt) {
    YFileSelector* selector = Make(nullptr, 0x76);
    selector->SetPath(YString("sub/dir"), YString("deep.png"));
    YXmlItem state;
    selector->SaveState(state);
    // Only the state item passes to the second selector, so whatever it restores must have come
    // from there.
    delete selector;

    selector = Make(nullptr, 0x76);
    // Lists the root first, so LoadState has to move away from it; the file can become current
    // only once its own folder is listed.
    selector->RefreshFileList(YString());
    selector->LoadState(state);
    EXPECT_EQ("sub/dir", Folder(selector));
    EXPECT_EQ("deep.png*", Rows(selector->list));
    EXPECT_TRUE(selector->tree->HasFlag(Flag::EnableSaveState));
    EXPECT_TRUE(selector->list->HasFlag(Flag::EnableSaveState));
}

TEST_F(FileSelectorTest, TheLoaderBuildsAStandardSelectorOverTheWholeDisk) {
    YXmlItem root;
    YXmlItem* element = root.AddSubItem(YString("fileselector"));
    // Besides the id no attribute is set, so the root, types and options checked below are the
    // loader's defaults.
    element->SetAttribute(YString("id"), YString("picker"));
    YControl::YXmlLoader::LoadChildren(host, root, false);
    auto* selector = dynamic_cast<YFileSelector*>(host->FindControl(YString("picker")));
    ASSERT_NE(nullptr, selector);
    EXPECT_EQ("/", ykit::Ascii(selector->tree->GetRootPath()));
    EXPECT_EQ(nullptr, selector->fileTypes);
    EXPECT_TRUE(selector->tree->showIcons);
    EXPECT_NE(nullptr, selector->splitter);
}

TEST_F(FileSelectorTest, TheWholeTreeIsReadOnAsk) {
    YFileSelector* selector = Make(nullptr, 0x76);
    // No folder is opened or selected beforehand, so the nodes must come from this call.
    selector->LoadWholeTree();
    YDirectoryTreeDynamic* deep = selector->tree->FindNodeByPath(YString("sub/dir"), false);
    ASSERT_NE(nullptr, deep);
    // "sub/dir" lies two levels down, which shows that the reading goes deeper than the direct
    // children of the root.
    EXPECT_TRUE(deep->loaded);
}

}  // namespace
