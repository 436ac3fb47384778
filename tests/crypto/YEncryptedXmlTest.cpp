/*
 * Saves an item tree through YSaveEncryptedXml and loads it back through YLoadEncryptedXml,
 * checking the bytes on disk as well as the tree. The tests share the tree that Fill builds, and
 * write files under the test directory. They cover loading with the right and a wrong key, files
 * that were not enciphered, and a save that throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "crypto/YEncryptedXml.h"
#include "io/YXmlItem.h"
#include "tests/support/YTestSupport.h"

namespace {

std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), size_t(b.Size()));
}

// The ampersand in each value has to be escaped in XML, so a value that reads back intact also
// shows that escaping survives the round trip.
void Fill(YXmlItem& item) {
    item.SetName("item");
    item.SetAttribute("author", "someone");
    for (int i = 0; i < 20; ++i)
        item.AddSubItem("value")->SetAttribute("v", YString::Printf("%d & more", i));
}

TEST(YEncryptedXmlTest, EncipheredDocumentsReadBackOnlyWithTheirKey) {
    const std::string path = ytest::TempDir() + "/preset.item";
    YXmlItem item;
    Fill(item);
    YSaveEncryptedXml(path.c_str(), "library key", item);
    const std::string stored = ytest::ReadFile(path);
    EXPECT_EQ(stored.find("author"), std::string::npos);
    EXPECT_EQ(stored.find("<?xml"), std::string::npos);

    YXmlItem back;
    YLoadEncryptedXml(path.c_str(), "library key", back);
    ASSERT_EQ(back.ChildCount(), 20);
    // The last child is numbered 19 because Fill counts from 0, so its text is "19 & more".
    EXPECT_EQ(Utf8(back.Child(19)->GetAttribute("v", "")), "19 & more");

    YXmlItem wrong;
    // This key differs from the right one in its last letter alone.
    EXPECT_THROW(YLoadEncryptedXml(path.c_str(), "library kez", wrong), YException);
}

TEST(YEncryptedXmlTest, UnencipheredFilesLoadToo) {
    const std::string plain = ytest::TempDir() + "/plain.item";
    const std::string packed = ytest::TempDir() + "/packed.item";
    YXmlItem item;
    Fill(item);
    YSaveEncryptedXml(plain.c_str(), "", item);
    // Position 0 pins the declaration to the very start of the file, so a byte order mark before
    // it would fail the test.
    EXPECT_EQ(ytest::ReadFile(plain).find("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<item author"), 0u);
    item.SaveCompressedFile(packed.c_str(), "utf-8");
    for (const std::string& path : {plain, packed}) {
        YXmlItem back;
        YLoadEncryptedXml(path.c_str(), "any key", back);
        EXPECT_EQ(back.ChildCount(), 20) << path;
    }
}

TEST(YEncryptedXmlTest, AFailedSaveKeepsTheOldFile) {
    const std::string path = ytest::TempDir() + "/keep.item";
    YXmlItem item;
    Fill(item);
    YSaveEncryptedXml(path.c_str(), "k", item);
    const std::string before = ytest::ReadFile(path);
    item.AddSubItem("");
    // A good file must already be there, since its bytes are compared after the throw.
    EXPECT_THROW(YSaveEncryptedXml(path.c_str(), "k", item), YException);
    EXPECT_EQ(ytest::ReadFile(path), before);
}

}  // namespace
