/*
 * Tests reading, exporting and importing preset folders without opening a window. Export writes
 * one folder element as the root of a file, and Read loads a file and rejects a bad one by
 * throwing. Import replaces a folder's children with those of the loaded root, stores the whole
 * document in the preset file and rebuilds the folder tree. If the store fails, the old children
 * and the old tree nodes have to be back in place. The Window struct holds the document, tree and
 * path that these steps share.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "editors/presets/YPresetDirectoryFile.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YPresetTree.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

// The root's children are the preset "top" at 0, Drums at 1 and Bass at 2, which are the indexes
// passed to Folder(). In Drums a subfolder stands between two presets, so the order of mixed
// children is tested too.
const char* kDocument =
    "<ycolorpresetspresets LastOnlineExchange='2024-01-01 10:00:00' ExchangeIndex='4'>"
    "<preset name='top' value='1'/>"
    "<Directory Name='Drums' Color='red'><preset name='kick' value='2'/>"
    "<Directory Name='Toms'><preset name='tom' value='3'/></Directory><preset name='snare' value='4'/></Directory>"
    "<Directory Name='Bass'><preset name='sub' value='5'/></Directory>"
    "</ycolorpresetspresets>";

std::string Path(const char* name) { return ytest::TempDir() + "/" + name; }

std::string Failure(const std::string& path) {
    // Gives the message of the exception, or "no exception" when Read succeeds. Tests that only
    // need a failure compare against that text.
    return ThrownMessage([&] { YPresetDirectoryFile::Read(S(path)); });
}

// The window's state: the presets document and its folder tree.
struct Window {
    // The tree's nodes point at elements of this document. Members are destroyed in reverse order,
    // so declaring the document first makes it outlive the tree.
    std::unique_ptr<YXmlItem> document = Doc(kDocument);
    YPresetTreeNode tree;
    std::string presetFile = U8(YPresetFilePath(S("ycolor")));
    Window() { tree.LoadDirectories(*document); }
    YXmlItem& Folder(int32 index) { return *document->Child(index); }
    void Import(YXmlItem& folder, const std::string& fileXml) {
        ytest::WriteFile(Path("in.ypresets"), Quoted(fileXml));
        // The loaded document goes away when this function returns, so what Import leaves in the
        // folder may not depend on it.
        auto loaded = YPresetDirectoryFile::Read(S(Path("in.ypresets")));
        YPresetDirectoryFile::Import(folder, *loaded, *document, S(presetFile), tree);
    }
};

TEST(YPresetDirectoryFile, ExportWritesTheFolderElementAsTheRootWithoutCompressing) {
    Window w;
    YPresetDirectoryFile::Export(w.Folder(1), S(Path("drums.ypresets")));
    const std::string bytes = ytest::ReadFile(Path("drums.ypresets"));
    // With a start position of 0, rfind can match only at the beginning, so this checks that the
    // file starts with the XML declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    YXmlItem file;
    file.LoadFile(S(Path("drums.ypresets")));
    EXPECT_EQ(U8(file.Name()), "Directory");
    EXPECT_EQ(Attr(file, "Name"), "Drums");
    EXPECT_EQ(Attr(file, "Color"), "red");
    EXPECT_EQ(PresetNames(file), "kick,tom,snare");
    // The value is still readable as an attribute, which it would not be in a compressed preset.
    EXPECT_EQ(Attr(*file.Child(0), "value"), "2");
    // Nothing in the window changed.
    EXPECT_EQ(SaveBytes(*w.document, true), SaveBytes(*Doc(kDocument), true));
}

TEST(YPresetDirectoryFile, ExportingTheRootKeepsItsExchangeAttributes) {
    Window w;
    YPresetDirectoryFile::Export(*w.document, S(Path("all.ypresets")));
    auto file = YPresetDirectoryFile::Read(S(Path("all.ypresets")));
    EXPECT_EQ(U8(file->Name()), "ycolorpresetspresets");
    EXPECT_EQ(Attr(*file, "ExchangeIndex"), "4");
    EXPECT_EQ(Attr(*file, "LastOnlineExchange"), "2024-01-01 10:00:00");
    EXPECT_EQ(PresetNames(*file), "top,kick,tom,snare,sub");
}

TEST(YPresetDirectoryFile, ExportThenImportLeavesTheFolderAsItWas) {
    Window w;
    YPresetDirectoryFile::Export(w.Folder(1), S(Path("drums.ypresets")));
    auto loaded = YPresetDirectoryFile::Read(S(Path("drums.ypresets")));
    YPresetDirectoryFile::Import(w.Folder(1), *loaded, *w.document, S(w.presetFile), w.tree);
    EXPECT_EQ(PresetNames(*w.document), "top,kick,tom,snare,sub");
    // The store step compressed every named preset and wrote the file.
    auto stored = Doc(ytest::ReadFile(w.presetFile));
    // Memory and disk have to agree after the import, so compressing changes the open document and
    // not just the written copy.
    EXPECT_EQ(SaveBytes(*stored, true), SaveBytes(*w.document, true));
    YXmlItem::ItemPointers presets;
    YCollectPresets(*w.document, presets);
    for (int32 i = 0; i < presets.count; i++) EXPECT_EQ(Attr(*presets.items[i], "compressed"), "1");
    // Child 1 of Drums is Toms and its child 0 is the preset tom. Expanding it gives back the
    // original value 3.
    EXPECT_EQ(Attr(*YExpandPreset(*w.Folder(1).Child(1)->Child(0)), "value"), "3");
}

TEST(YPresetDirectoryFile, ImportReplacesTheFolderContentAndKeepsItsOwnAttributes) {
    Window w;
    // Both presets are called "sub" and both have to survive, since names need not be unique. The
    // note element is neither a preset nor a folder and is carried over as well.
    w.Import(w.Folder(2),
             "<Directory Name='FromFile' Extra='x'><preset name='sub' value='9' ExchangeIndex='7'/>"
             "<preset name='sub' value='10'/><Directory Name='Inner'/><note text='kept'/></Directory>");
    YXmlItem& bass = w.Folder(2);
    EXPECT_EQ(Attr(bass, "Name"), "Bass");
    EXPECT_EQ(Attr(bass, "Extra"), "<missing>");
    // Two presets, the folder Inner and the note make four. The old preset with value 5 is gone.
    ASSERT_EQ(bass.ChildCount(), 4);
    EXPECT_EQ(PresetNames(bass), "sub,sub");
    EXPECT_EQ(Attr(*bass.Child(0), "compressed"), "1");
    EXPECT_EQ(Attr(*bass.Child(0), "ExchangeIndex"), "7");  // compressed, yet still known to the exchange
    EXPECT_EQ(Attr(*YExpandPreset(*bass.Child(0)), "ExchangeIndex"), "7");
    EXPECT_EQ(U8(bass.Child(3)->Name()), "note");
    // Depths and sibling links of the copies.
    EXPECT_EQ(bass.Child(0)->Depth(), bass.Depth() + 1);
    EXPECT_EQ(bass.Child(0)->NextSibling(), bass.Child(1));
    EXPECT_EQ(bass.Child(3)->PreviousSibling(), bass.Child(2));
    EXPECT_EQ(bass.Child(3)->NextSibling(), nullptr);
    EXPECT_EQ(bass.Child(0)->PreviousSibling(), nullptr);

    // The tree is built afresh from the document.
    ASSERT_EQ(w.tree.children.count, 2);
    YPresetTreeNode* node = w.tree.children.items[1];
    EXPECT_EQ(node->element, &bass);
    ASSERT_EQ(node->children.count, 1);
    EXPECT_EQ(U8(node->children.items[0]->name), "Inner");
    // Child 2 is the Inner element, and looking it up has to lead to the new node under Bass.
    EXPECT_EQ(w.tree.FindByItem(bass.Child(2)), node->children.items[0]);
}

TEST(YPresetDirectoryFile, ImportIntoTheRootReplacesEverythingButTheRootAttributes) {
    Window w;
    w.Import(*w.document, "<other ExchangeIndex='99'><preset name='only' value='1'/></other>");
    EXPECT_EQ(PresetNames(*w.document), "only");
    // The imported root's 99 is ignored and the document keeps its 4.
    EXPECT_EQ(Attr(*w.document, "ExchangeIndex"), "4");
    EXPECT_EQ(U8(w.document->Name()), "ycolorpresetspresets");
    EXPECT_EQ(w.tree.children.count, 0);

    // A root element without children is valid input and empties the folder. A file with no
    // element at all is refused by Read instead.
    w.Import(*w.document, "<empty/>");
    EXPECT_EQ(w.document->ChildCount(), 0);
}

TEST(YPresetDirectoryFile, UnreadableFilesAreRefusedBeforeAnythingChanges) {
    ytest::WriteFile(Path("empty.ypresets"), "");
    ytest::WriteFile(Path("text.ypresets"), "just words");
    ytest::WriteFile(Path("broken.ypresets"), "<a><b></a>");
    // The outer folder has a name and the one inside it has none, so the check has to reach nested
    // folders.
    ytest::WriteFile(Path("unnamed.ypresets"), "<a><Directory Name=\"x\"><Directory/></Directory></a>");
    EXPECT_EQ(Failure(Path("empty.ypresets")), "The XML does not contain any elements.");
    EXPECT_NE(Failure(Path("text.ypresets")), "no exception");
    EXPECT_NE(Failure(Path("broken.ypresets")), "no exception");
    EXPECT_NE(Failure(Path("missing.ypresets")), "no exception");
    EXPECT_EQ(Failure(Path("unnamed.ypresets")), "Could not find required attribute (Name).");
}

TEST(YPresetDirectoryFile, AFailedStoreGivesTheFolderItsContentBack) {
    Window w;
    ytest::WriteFile(Path("blocker"), "a file, not a folder");
    // The parent of this path is a plain file, so the preset file cannot be created there and the
    // store has to fail.
    w.presetFile = Path("blocker") + "/ycolorpresets.xml";
    YXmlItem& drums = w.Folder(1);
    // The old element and tree node are remembered by address. After the failure the same objects
    // have to be back, not equal copies, or pointers held elsewhere would dangle.
    YXmlItem* kick = drums.Child(0);
    YPresetTreeNode* toms = w.tree.children.items[0]->children.items[0];
    EXPECT_THROW(w.Import(drums, "<d><preset name='new'/><Directory Name='Other'/></d>"), YException);
    ASSERT_EQ(drums.ChildCount(), 3);
    EXPECT_EQ(drums.Child(0), kick);
    // Links to siblings and parent are checked too, as putting the children back in the list alone
    // would not restore them.
    EXPECT_EQ(drums.Child(0)->NextSibling(), drums.Child(1));
    EXPECT_EQ(drums.Child(1)->Parent(), &drums);
    EXPECT_EQ(toms->element, drums.Child(1));
    EXPECT_EQ(w.tree.FindByItem(drums.Child(1)), toms);
    // The value is still plain text, so the failed import did not leave the old preset compressed.
    EXPECT_EQ(Attr(*kick, "value"), "2");
}

}  // namespace
