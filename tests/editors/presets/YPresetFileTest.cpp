/*
 * Checks how preset documents are packed, saved and turned into a tree of folders. Compressing
 * moves a preset's content into hexadecimal zlib text and leaves its name and exchange index
 * readable; expanding gives back the plain element, null for a preset that is not compressed, and
 * throws on unusable or oversized text. Tree nodes are loaded from the folders of a document and
 * point into it, so the document has to live as long as the tree is used.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/YException.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YPresetTree.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YStream.h"
#include "io/YZLibStream.h"
#include "tests/editors/presets/YPresetTestUtil.h"

namespace {

TEST(YPresetFile, PathIsTheKindFollowedByPresetsXmlInTheUsersDataFolder) {
    // The kind is put directly before presets.xml, giving ycolorpresets.xml, so different kinds do
    // not share a file.
    const YString path = YPresetFilePath(S("ycolor"));
    EXPECT_EQ(U8(path), U8(YFile::JoinPath(YFile::GetSystemFolder(1), S("ycolorpresets.xml"))));
}

TEST(YPresetFile, CollectsPresetsInDocumentOrderThroughFoldersAtAnyDepth) {
    // Element names match without regard to case, and an element that is neither preset nor folder
    // is walked through as well, which is how e is found. A folder's content comes before whatever
    // follows the folder, so d comes after c.
    auto root = Doc(
        "<r><PRESET name='a'/><Directory Name='d'><preset name='b'/>"
        "<Directory Name='e'><preset name='c'/></Directory><preset name='d'/></Directory>"
        "<other><preset name='e'/></other><preset name='f'/></r>");
    EXPECT_EQ(PresetNames(*root), "a,b,c,d,e,f");
}

TEST(YPresetFile, ACompressedPresetHoldsOnlyItsNameAndIndexAndExpandsToThePlainElement) {
    auto root = Doc("<r><preset name='Pad' value='11223344' extra='x' ExchangeIndex='3'><Point x='1'/>text</preset>"
                    "<preset name='Own' value='1'/></r>");
    YXmlItem& preset = *root->Child(0);
    YCompressPreset(preset);
    YCompressPreset(*root->Child(1));

    // The three are name, compressed and ExchangeIndex; value, extra and the child element have
    // gone into the text. Own had no index and gets none, so it ends with two.
    ASSERT_EQ(preset.AttributeCount(), 3);
    EXPECT_EQ(Attr(preset, "name"), "Pad");
    EXPECT_EQ(Attr(preset, "compressed"), "1");
    // The exchange must still see that it came from the server.
    EXPECT_EQ(Attr(preset, "ExchangeIndex"), "3");
    EXPECT_EQ(root->Child(1)->AttributeCount(), 2);
    EXPECT_EQ(preset.ChildCount(), 0);
    const std::string hex = U8(preset.Text());
    ASSERT_FALSE(hex.empty());
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // zlib header of the deflate stream.
    EXPECT_EQ(hex.substr(0, 2), "78");

    std::unique_ptr<YXmlItem> plain = YExpandPreset(preset);
    ASSERT_TRUE(plain);
    EXPECT_EQ(U8(plain->Name()), "preset");
    EXPECT_EQ(Attr(*plain, "name"), "Pad");
    EXPECT_EQ(Attr(*plain, "value"), "11223344");
    EXPECT_EQ(Attr(*plain, "extra"), "x");
    ASSERT_EQ(plain->ChildCount(), 1);
    EXPECT_EQ(Attr(*plain->Child(0), "x"), "1");
}

TEST(YPresetFile, ExpandTakesAnyCompressedValueAndPlainXmlBytes) {
    auto plain = Doc("<r><preset name='a' value='1'/></r>");
    // Null means that there is nothing to expand because the attribute is absent; it is no error.
    EXPECT_FALSE(YExpandPreset(*plain->Child(0)));

    // "compressed" = "0" still counts, and bytes that are not zlib are read as XML.
    auto root = Doc("<r><preset name='a' compressed='0'/></r>");
    YXmlItem& preset = *root->Child(0);
    const std::string xml = Quoted("<preset name='a' value='FF0000FF'/>");
    preset.SetBinaryText(xml.data(), int32(xml.size()), false);
    std::unique_ptr<YXmlItem> expanded = YExpandPreset(preset);
    ASSERT_TRUE(expanded);
    EXPECT_EQ(Attr(*expanded, "value"), "FF0000FF");
}

TEST(YPresetFile, ExpandRefusesTextThatHoldsNoPreset) {
    const char* texts[] = {"ZZ", "", "4142"};  // not hexadecimal, nothing, "AB" without markup
    for (const char* text : texts) {
        auto root = Doc("<r><preset name='a' compressed='1'/></r>");
        // The attribute promises packed content, so a text without a preset has to throw: null
        // would pass for a plain preset.
        root->Child(0)->SetText(S(text));
        EXPECT_THROW(YExpandPreset(*root->Child(0)), YException) << text;
    }
}

// A compressed preset whose text deflates the element with a value of
// length characters.
std::unique_ptr<YXmlItem> CompressedWithValue(int32 length) {
    YMemoryStream packed;
    {
        YZLibStream zlib(&packed, true, 100);
        const std::string head = Quoted("<preset name='a' value='");
        zlib.Write(head.data(), int32(head.size()));
        // The value is written in pieces of 65536 characters. For 200000 that makes three full
        // pieces and a last one of 3392, after which left falls below zero and the loop ends.
        const std::string chunk(1 << 16, 'A');
        for (int32 left = length; left > 0; left -= int32(chunk.size()))
            zlib.Write(chunk.data(), std::min(left, int32(chunk.size())));
        const std::string tail = Quoted("'/>");
        zlib.Write(tail.data(), int32(tail.size()));
        // Writes out what the compressor still holds; without it the deflate stream would lack its
        // end.
        zlib.Finish();
    }
    // Writing left the position at the end, while the hexadecimal text has to start with the first
    // packed byte.
    YStream::Rewind(packed);
    auto root = Doc("<r><preset name='a' compressed='1'/></r>");
    root->Child(0)->SetText(YStream::ReadAllAsHex(packed, true));
    return root;
}

// A few kilobytes of text must not inflate into gigabytes: far beyond any
// plain preset the expansion stops with an error.
TEST(YPresetFile, ExpandStopsAPresetThatInflatesBeyondAnyPlainForm) {
    // 200000 characters have to pass and 17 << 20, which is 17825792, have to fail, so the limit
    // lies somewhere between the two.
    auto large = CompressedWithValue(200000);
    std::unique_ptr<YXmlItem> plain = YExpandPreset(*large->Child(0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(200000, plain->GetAttribute(S("value"), YString()).Length());

    auto bomb = CompressedWithValue(17 << 20);
    // Two digits stand for one byte, so the packed form takes under 50000 bytes for 17 MiB of
    // value.
    EXPECT_LT(bomb->Child(0)->Text().Length(), 100000) << "small on disk";
    EXPECT_EQ("The compressed preset is too large.", ThrownMessage([&] { YExpandPreset(*bomb->Child(0)); }));
}

TEST(YPresetFile, CompressPresetsCountsAndStopsAtAPresetWithoutName) {
    auto root = Doc(
        "<r><preset name='a' value='1'/><Directory Name='d'><preset name='b' value='2'/></Directory>"
        "<preset value='3'/><preset name='c' value='4'/></r>");
    // Presets are taken in document order: a and b are compressed, the nameless third one stops
    // the run and c stays plain. The result is 0 although two elements were changed, so 0 is no
    // sign of an untouched document.
    EXPECT_EQ(YCompressPresets(*root), 0);
    YXmlItem::ItemPointers presets;
    YCollectPresets(*root, presets);
    ASSERT_EQ(presets.count, 4);
    EXPECT_EQ(Attr(*presets.items[0], "compressed"), "1");
    EXPECT_EQ(Attr(*presets.items[1], "compressed"), "1");
    EXPECT_EQ(Attr(*presets.items[2], "value"), "3");
    EXPECT_EQ(Attr(*presets.items[3], "value"), "4");
    EXPECT_EQ(Attr(*presets.items[3], "compressed"), "<missing>");
}

TEST(YPresetFile, CompressPresetsLeavesCompressedPresetsAlone) {
    auto root = Doc("<r><preset name='a' value='1'/><Directory Name='d'><preset name='b' value='2'/></Directory></r>");
    EXPECT_EQ(YCompressPresets(*root), 2);
    const std::string once = SaveBytes(*root, true);
    // Here 0 means that nothing was left to compress. Packing again would wrap the hexadecimal
    // text a second time, and the saved bytes would differ.
    EXPECT_EQ(YCompressPresets(*root), 0);
    EXPECT_EQ(SaveBytes(*root, true), once);
    // The folder survives and the presets expand to their payloads.
    EXPECT_EQ(PresetNames(*root), "a,b");
    EXPECT_EQ(Attr(*YExpandPreset(*root->Child(1)->Child(0)), "value"), "2");
}

TEST(YPresetFile, SavedFileReadsBackTheSameDocument) {
    // The date attribute holds no date: saving and loading carry it as plain text. The comparison
    // is made on the saved form of both documents.
    auto root = Doc("<ycolorpresetspresets LastOnlineExchange='x'><preset name='a' value='1'/></ycolorpresetspresets>");
    const YString path = YPresetFilePath(S("ycolor"));
    YSavePresetFile(*root, path);
    YXmlItem loaded;
    loaded.LoadFile(path);
    EXPECT_EQ(SaveBytes(loaded, true), SaveBytes(*root, true));
}

// --- Preset tree ---

TEST(YPresetTree, FoldersNestedThreeDeepGiveThreeLevelsOfNodes) {
    auto root = Doc(
        "<r><preset name='p'/><Directory Name='A'><Directory Name='B'><Directory Name='C'><preset name='q'/>"
        "</Directory></Directory></Directory><Directory Name='D'/></r>");
    // Folders alone become nodes, so A is the first node although it is the second child of the
    // root element. Siblings are linked both ways with null at the ends, and depth is 1 for the
    // folders directly below the top.
    YPresetTreeNode tree;
    tree.LoadDirectories(*root);
    EXPECT_EQ(tree.element, root.get());
    ASSERT_EQ(tree.children.count, 2);
    YPresetTreeNode* a = tree.children.items[0];
    YPresetTreeNode* d = tree.children.items[1];
    EXPECT_EQ(U8(a->name), "A");
    EXPECT_EQ(U8(d->name), "D");
    EXPECT_EQ(a->next, d);
    EXPECT_EQ(d->previous, a);
    EXPECT_EQ(a->previous, nullptr);
    EXPECT_EQ(d->next, nullptr);
    EXPECT_EQ(a->flags, 0x34);
    EXPECT_EQ(a->parent, &tree);
    ASSERT_EQ(a->children.count, 1);
    YPresetTreeNode* b = a->children.items[0];
    ASSERT_EQ(b->children.count, 1);
    YPresetTreeNode* c = b->children.items[0];
    EXPECT_EQ(a->depth, 1);
    EXPECT_EQ(b->depth, 2);
    EXPECT_EQ(c->depth, 3);
    EXPECT_EQ(U8(c->name), "C");
    EXPECT_EQ(c->children.count, 0);  // presets make no nodes
    EXPECT_EQ(c->element, root->Child(1)->Child(0)->Child(0));
}

TEST(YPresetTree, FindByItemMatchesByIdentity) {
    auto root = Doc("<r><Directory Name='A'><Directory Name='B'/></Directory><preset name='p'/></r>");
    YPresetTreeNode tree;
    tree.LoadDirectories(*root);
    EXPECT_EQ(tree.FindByItem(root.get()), &tree);
    EXPECT_EQ(tree.FindByItem(root->Child(0)->Child(0)), tree.children.items[0]->children.items[0]);
    EXPECT_EQ(tree.FindByItem(root->Child(1)), nullptr);
    // This folder has the same name but is another object, so it is not found; the preset above is
    // not found either, as it has no node.
    auto twin = Doc("<r><Directory Name='A'/></r>");
    EXPECT_EQ(tree.FindByItem(twin->Child(0)), nullptr);
}

// The merge of an exchange throws on a nameless folder, but the tree takes it with an empty name
// and goes on into its subfolders and to the folders after it.
TEST(YPresetTree, AFolderWithoutNameGetsAnEmptyNameAndTheBuildGoesOn) {
    auto root = Doc("<r><Directory Name='A'/><Directory><Directory Name='B'/></Directory><Directory Name='C'/></r>");
    YPresetTreeNode tree;
    tree.LoadDirectories(*root);
    ASSERT_EQ(tree.children.count, 3);
    EXPECT_EQ(U8(tree.children.items[1]->name), "");
    ASSERT_EQ(tree.children.items[1]->children.count, 1);
    EXPECT_EQ(U8(tree.children.items[1]->children.items[0]->name), "B");
    EXPECT_EQ(U8(tree.children.items[2]->name), "C");
}

}  // namespace
