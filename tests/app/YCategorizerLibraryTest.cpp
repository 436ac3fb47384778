/*
 * Checks a library of item files sorted by categories: what a save writes into the item's file and
 * into cache.dat, when a load takes the cache and when it reads the files, and how filters narrow
 * the list. Most libraries here are opened on the fixture's one folder, so a second one finds what
 * the first left there. Categories have to be added before items are saved or loaded, because
 * their positions give the masks their meaning. EditCache makes the cache disagree with the files,
 * and the mask that a load then lists tells which of the two it came from.
 */
#include "app/YCategorizerLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "crypto/YEncryptedXml.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "tests/support/YTestSupport.h"

namespace {

YString Text(const char* text) { return YString::FromText(text); }
YString Text(const std::string& text) { return YString::FromText(text.c_str()); }

// Cuts each character down to one char, so it suits the ASCII text compared here and nothing
// wider.
std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s[i]);
    return out;
}

// Bits 0, 40 and 63: one in the low 32-bit word, one in the high word and the sign bit. The shifts
// are done unsigned because bit 63 is the sign of an int64; the result is -9223370937343148031.
const int64 kHighBits = int64(uint64(1) << 63 | uint64(1) << 40 | 1);

class YCategorizerLibraryTest : public ::testing::Test {
protected:
    // The sub folder has to exist before sub/c.pst is saved: a save into a folder that is not
    // there fails, as the missing/x.pst case shows.
    void SetUp() override {
        folder_ = ytest::TempDir() + "/presets";
        YFile::CreatePath(Text(folder_ + "/sub"));
    }

    // Categories "Genre" (64 values g0..g63) and "Mood" (Calm, Wild).
    void Describe(YCategorizerLibrary& library) {
        // The order of adding decides the places: Genre is masks[0] and Mood is masks[1], and
        // within each the values take the bits from 0 up. So Calm is 1, Wild is 2 and both are 3,
        // while the 64 genres fill an int64 up to its sign bit.
        YList<YString> genres;
        for (int i = 0; i < 64; ++i)
            genres.Add(Text("g" + std::to_string(i)));
        library.AddCategory(Text("Genre"), genres);
        YList<YString> moods;
        moods.Add(Text("Calm"));
        moods.Add(Text("Wild"));
        library.AddCategory(Text("Mood"), moods);
    }

    bool Save(YCategorizerLibrary& library, const char* name, int64 genre, int64 mood) {
        // Zeroed first, so that the masks beyond the two described categories are 0 in the saved
        // item.
        YCategorizerItemState state = {};
        state.masks[0] = genre;
        state.masks[1] = mood;
        state.value = 0.75;
        YCategorizerItemInfo info;
        info.author = Text("Ann");
        YXmlItem document;
        document.SetName(Text("Preset"));
        return library.SaveItem(Text(name), state, info, document);
    }

    // The result points at an entry of the library's own list, so the tests look an item up again
    // after each load instead of keeping it. Names are compared exactly, case included; null when
    // none matches.
    const YCategorizerItem* Find(const YCategorizerLibrary& library, const char* name) {
        for (int32 i = 0; i < library.Items().count; ++i)
            if (Narrow(library.Items()[i]->name) == name)
                return library.Items()[i];
        return nullptr;
    }

    // Joined in the order of the list, so one comparison checks which items are there, their order
    // and that there are no others.
    std::string Names(const YCategorizerLibrary& library) {
        std::string out;
        for (int32 i = 0; i < library.Items().count; ++i)
            out += (i ? "," : "") + Narrow(library.Items()[i]->name);
        return out;
    }

    // Edits the cached entry of one item.
    void EditCache(const char* name, const char* attribute, const char* value) {
        YXmlItem cache;
        const YString path = Text(folder_ + "/cache.dat");
        cache.LoadCompressedFile(path);
        YXmlItem* item = cache.FindSubItemByAttribute(Text("Item"), Text("Name"), Text(name));
        // A fatal assertion leaves only this function: the calling test is marked failed but goes
        // on, with the cache unedited.
        ASSERT_NE(item, nullptr) << name;
        item->SetAttribute(Text(attribute), Text(value));
        cache.SaveCompressedFile(path, Text("utf-8"));
    }

    std::string folder_;
};

TEST_F(YCategorizerLibraryTest, SavedItemsAreEncipheredAndCachedInOrder) {
    YCategorizerLibrary library(Text(folder_), Text("pst"), Text("secret"), Text("1"));
    Describe(library);
    // Saved as b, sub/c, a, yet the list and the cache both come out in name order, which is why
    // b.pst is looked for at Child(1) below.
    Save(library, "b.pst", kHighBits, 2);
    Save(library, "sub/c.pst", 0, 1);
    Save(library, "a.pst", 4, 3);
    EXPECT_EQ(Names(library), "a.pst,b.pst,sub/c.pst");
    // A new item carries the default time until the next load.
    EXPECT_EQ(Narrow(Find(library, "a.pst")->time.ToText()), "1980-01-01 00:00:00");
    EXPECT_EQ(Find(library, "a.pst")->value, 0.75);

    const std::string stored = ytest::ReadFile(folder_ + "/b.pst");
    // A file stored as plain XML would show this element name in its bytes; the deciphered
    // document below does have the element.
    EXPECT_EQ(stored.find("CategoryState"), std::string::npos);
    YXmlItem document;
    YLoadEncryptedXml(Text(folder_ + "/b.pst"), Text("secret"), document);
    YXmlItem* genre = document.GetRequiredSubItem(Text("CategoryState"))->GetRequiredSubItem(Text("Genre"));
    // One attribute for each set bit, named after its value: bits 0, 40 and 63 give g0, g40 and
    // g63, and clear bits give none.
    EXPECT_EQ(genre->AttributeCount(), 3);
    EXPECT_EQ(Narrow(genre->GetAttribute(Text("g63"), YString())), "1");
    EXPECT_EQ(Narrow(document.GetRequiredSubItem(Text("CategoryItemInfo"))->GetAttribute(Text("Author"), YString())),
              "Ann");

    YXmlItem cache;
    cache.LoadCompressedFile(Text(folder_ + "/cache.dat"));
    EXPECT_EQ(Narrow(cache.Name()), "Cache");
    EXPECT_EQ(Narrow(cache.GetAttribute(Text("Version"), YString())), "1");
    ASSERT_EQ(cache.ChildCount(), 3);
    YXmlItem* b = cache.Child(1);
    EXPECT_EQ(Narrow(b->GetAttribute(Text("Name"), YString())), "b.pst");
    // The cache holds a mask as one signed decimal number, C0 for Genre and C1 for Mood, so bit 63
    // makes this one negative.
    EXPECT_EQ(Narrow(b->GetAttribute(Text("C0"), YString())), std::to_string(kHighBits));
    EXPECT_EQ(Narrow(b->GetAttribute(Text("C1"), YString())), "2");
    EXPECT_EQ(Narrow(b->GetAttribute(Text("Time"), YString())), "1980-01-01 00:00:00");

    // A name that differs only in case updates the listed item.
    Save(library, "A.PST", 8, 0);
    EXPECT_EQ(library.Items().count, 3);
    // Find compares case too, so this also shows that the entry kept the spelling a.pst. The mask
    // 8 is bit 3, found as g3 in the file below.
    EXPECT_EQ(Find(library, "a.pst")->masks[0], 8);
    // The file is written under the spelling given.
    YXmlItem updated;
    YLoadEncryptedXml(Text(folder_ + "/A.PST"), Text("secret"), updated);
    EXPECT_TRUE(updated.GetRequiredSubItem(Text("CategoryState"))->GetRequiredSubItem(Text("Genre"))->HasAttribute(
        Text("g3")));
}

TEST_F(YCategorizerLibraryTest, LoadReadsNewFilesAndReusesUnchangedOnes) {
    {
        // The writer is gone before the load, so what the second library lists comes from the
        // folder alone.
        YCategorizerLibrary writer(Text(folder_), Text("pst"), Text("secret"), Text("1"));
        Describe(writer);
        Save(writer, "b.pst", kHighBits, 2);
        Save(writer, "sub/c.pst", -1, 1);
        Save(writer, "a.pst", 4, 3);
    }
    // Neither of these two may be listed: the first has another extension, and the second has the
    // right one but cannot be read, which must not keep the load from the other items.
    ytest::WriteFile(folder_ + "/notes.txt", "not an item");
    ytest::WriteFile(folder_ + "/broken.pst", "neither enciphered nor XML");

    YCategorizerLibrary library(Text(folder_), Text("pst"), Text("secret"), Text("1"));
    Describe(library);
    library.LoadCache();
    // The saved times differ from the files': every file was read again.
    EXPECT_EQ(Names(library), "a.pst,b.pst,sub/c.pst");
    EXPECT_EQ(Find(library, "b.pst")->masks[0], kHighBits);
    EXPECT_EQ(Find(library, "b.pst")->masks[1], 2);
    // All 64 bits are set in -1, so it comes back whole only if every one of the 64 genres was
    // written and read.
    EXPECT_EQ(Find(library, "sub/c.pst")->masks[0], -1);
    EXPECT_NE(Narrow(Find(library, "a.pst")->time.ToText()), "1980-01-01 00:00:00");

    // The cache now holds the files' times: a cached mask is taken as it
    // stands, without reading the file.
    EditCache("a.pst", "C1", "-2");
    library.LoadCache();
    // The file still holds 3, and Mood's two values can give no more than bits 0 and 1; -2 has
    // bits 1 to 63 set, so it can only be the cached number.
    EXPECT_EQ(Find(library, "a.pst")->masks[1], -2);
    EXPECT_EQ(Find(library, "b.pst")->masks[0], kHighBits);

    // A cached time that differs sends the file to be read again.
    EditCache("a.pst", "Time", "2001-02-03 04:05:06");
    library.LoadCache();
    // Back to the file's 3: the edited -2 was dropped together with the time that did not match.
    EXPECT_EQ(Find(library, "a.pst")->masks[1], 3);
    YXmlItem cache;
    cache.LoadCompressedFile(Text(folder_ + "/cache.dat"));
    EXPECT_EQ(Narrow(cache.Child(0)->GetAttribute(Text("Time"), YString())), Narrow(Find(library, "a.pst")->time.ToText()));

    // A deleted file is dropped; a second load adds no second filter. With
    // nothing else to read, the cache is not rewritten for that alone.
    YFile::Delete(Text(folder_ + "/b.pst"));
    // This file has no listed item, so it goes as well; left in place, it would be one more file
    // for the load to read.
    YFile::Delete(Text(folder_ + "/broken.pst"));
    const std::string before = ytest::ReadFile(folder_ + "/cache.dat");
    library.LoadCache();
    EXPECT_EQ(Names(library), "a.pst,sub/c.pst");
    EXPECT_EQ(library.Filters().count, 1);
    // Compared byte for byte, so the entry of b.pst is still in the cache: the list leaves it out
    // because its file is gone.
    EXPECT_EQ(ytest::ReadFile(folder_ + "/cache.dat"), before);
}

TEST_F(YCategorizerLibraryTest, BrokenCacheLeadsToReadingEveryFile) {
    {
        YCategorizerLibrary writer(Text(folder_), YString(), Text("secret"), Text("1"));
        Describe(writer);
        Save(writer, "a.pst", 1, 1);
        Save(writer, "b.pst", 2, 2);
    }
    YCategorizerLibrary library(Text(folder_), YString(), Text("secret"), Text("1"));
    Describe(library);
    library.LoadCache();
    // With no extensions every file is an item, but the cache itself is not.
    EXPECT_EQ(Names(library), "a.pst,b.pst");

    EditCache("a.pst", "C0", "9");
    EditCache("b.pst", "Time", "no time");
    EditCache("b.pst", "C0", "9");
    library.LoadCache();
    // The cache is read up to the broken entry; the rest comes from files.
    EXPECT_EQ(Find(library, "a.pst")->masks[0], 9);
    // This entry also says 9, but its time cannot be read, so the 2 comes from the file. The entry
    // of a.pst stands earlier in the cache and was taken before the broken one, with its edited 9.
    EXPECT_EQ(Find(library, "b.pst")->masks[0], 2);

    ytest::WriteFile(folder_ + "/cache.dat", "garbage");
    library.LoadCache();
    // The file's own mask: the 9 listed by the previous load does not outlive the cache it came
    // from. The garbage is then replaced by a readable cache with both items.
    EXPECT_EQ(Find(library, "a.pst")->masks[0], 1);
    YXmlItem cache;
    cache.LoadCompressedFile(Text(folder_ + "/cache.dat"));
    EXPECT_EQ(cache.ChildCount(), 2);
}

TEST_F(YCategorizerLibraryTest, CacheOfAnotherVersionIsNeitherUsedNorReplaced) {
    {
        YCategorizerLibrary writer(Text(folder_), Text("pst"), Text("secret"), Text("1"));
        Describe(writer);
        Save(writer, "a.pst", 5, 1);
        // Puts the files' times into the cache. After this only the version keeps the second
        // library from taking the entry, so a 77 below would mean that the version was ignored.
        writer.LoadCache();
    }
    EditCache("a.pst", "C0", "77");
    const std::string before = ytest::ReadFile(folder_ + "/cache.dat");
    YCategorizerLibrary library(Text(folder_), Text("pst"), Text("secret"), Text("2"));
    Describe(library);
    library.LoadCache();
    ASSERT_EQ(library.Items().count, 1);
    EXPECT_EQ(Find(library, "a.pst")->masks[0], 5);
    EXPECT_EQ(ytest::ReadFile(folder_ + "/cache.dat"), before);
}

TEST_F(YCategorizerLibraryTest, PlainItemsWithoutKeyAndFailures) {
    YCategorizerLibrary library(Text(folder_), Text("pst"), YString(), Text("1"));
    Describe(library);
    Save(library, "plain.pst", 3, 0);
    EXPECT_EQ(ytest::ReadFile(folder_ + "/plain.pst").compare(0, 5, "<?xml"), 0);

    // A file that cannot be written leaves a new item out and says so.
    EXPECT_FALSE(Save(library, "missing/x.pst", 1, 1));
    EXPECT_EQ(Names(library), "plain.pst");
    // A listed item keeps the masks its file still holds.
    EXPECT_TRUE(Save(library, "blocked.pst", 1, 0));
    // A folder in the file's place makes the write fail for a name already listed, so the masks 2
    // and 1 of the failed save must not reach the list.
    YFile::Delete(Text(folder_ + "/blocked.pst"));
    YFile::CreatePath(Text(folder_ + "/blocked.pst"));
    EXPECT_FALSE(Save(library, "blocked.pst", 2, 1));
    ASSERT_NE(Find(library, "blocked.pst"), nullptr);
    EXPECT_EQ(Find(library, "blocked.pst")->masks[0], 1);
    EXPECT_EQ(Find(library, "blocked.pst")->masks[1], 0);
    // With the folder gone, plain.pst is the one item left for the reader below.
    YFile::RemoveDirectory(Text(folder_ + "/blocked.pst"));

    YCategorizerLibrary reader(Text(folder_), Text("pst"), Text("other key"), Text("1"));
    Describe(reader);
    // Without the cache the reader has to open plain.pst itself, so the 3 shows that a library
    // with a key also reads an item stored as plain XML.
    YFile::Delete(Text(folder_ + "/cache.dat"));
    reader.LoadCache();
    ASSERT_EQ(reader.Items().count, 1);
    EXPECT_EQ(reader.Items()[0]->masks[0], 3);

    YCategorizerLibrary nowhere(Text(ytest::TempDir() + "/none"), Text("pst"), YString(), Text("1"));
    // The listing finds nothing there, and nothing is created.
    nowhere.LoadCache();
    EXPECT_EQ(nowhere.Items().count, 0);
    EXPECT_FALSE(YFile::Exists(Text(ytest::TempDir() + "/none")));
}

TEST_F(YCategorizerLibraryTest, CountsBeyondTheMasksAreRefused) {
    YCategorizerLibrary library(Text(folder_), Text("pst"), YString(), Text("1"));
    YList<YString> values;
    for (int i = 0; i < 65; ++i)
        values.Add(Text("v" + std::to_string(i)));
    EXPECT_THROW(library.AddCategory(Text("Too wide"), values), YException);
    // Removes v64, the last one, leaving 64 values: one for each bit of a mask.
    values.Delete(64);
    for (int i = 0; i < 16; ++i)
        library.AddCategory(Text("c" + std::to_string(i)), values);
    EXPECT_THROW(library.AddCategory(Text("c16"), values), YException);
    // Both refused categories left nothing behind, neither the one with 65 values nor the
    // seventeenth.
    EXPECT_EQ(library.Categories().count, 16);
}

TEST_F(YCategorizerLibraryTest, MasksOfDocumentsInBothWords) {
    YCategorizerLibrary library(Text(folder_), Text("pst"), YString(), Text("1"));
    Describe(library);
    // Two words for each category, the low one first: Genre has bits 0 and 31 in its first word
    // and bit 63 in its second, and Mood has bit 1, which is Wild.
    const uint32 written[4] = {0x80000001u, 0x80000000u, 2u, 0u};
    YXmlItem document;
    // Text already in the element has to go when the state is written; its length is checked
    // below.
    document.GetOrAddSubItem(Text("CategoryState"))->SetText(Text("old"));
    library.WriteCategoryState(written, document);
    // Filled with 9 so that a word the reading skips shows up; Mood's high word, for one, has to
    // become 0.
    uint32 read[4] = {9, 9, 9, 9};
    EXPECT_EQ(library.ReadCategoryMasks(read, document), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read[i], written[i]) << i;
    YXmlItem* state = document.GetRequiredSubItem(Text("CategoryState"));
    EXPECT_EQ(state->Text().Length(), 0);
    EXPECT_EQ(Narrow(state->GetRequiredSubItem(Text("Genre"))->GetAttribute(Text("g63"), YString())), "1");
    EXPECT_EQ(Narrow(state->GetRequiredSubItem(Text("Mood"))->GetAttribute(Text("Wild"), YString())), "1");
}

TEST_F(YCategorizerLibraryTest, ReadingItemInfoTakesOnlyTheAttributesThatArePresent) {
    YXmlItem document;
    document.SetName(Text("Preset"));
    // The author is left unset, so that the attribute added later can be told from the three
    // values that must survive both reads.
    YCategorizerItemInfo info;
    info.website = Text("w");
    info.email = Text("e");
    info.description = Text("d");
    YCategorizerLibrary::ReadItemInfo(info, document);
    EXPECT_EQ(Narrow(info.website), "w") << "a missing element changes nothing";
    ASSERT_NE(document.FindSubItem(Text("CategoryItemInfo")), nullptr) << "and is added empty";

    document.GetOrAddSubItem(Text("CategoryItemInfo"))->SetAttribute(Text("Author"), Text("Ann"));
    YCategorizerLibrary::ReadItemInfo(info, document);
    EXPECT_EQ(Narrow(info.author), "Ann");
    EXPECT_EQ(Narrow(info.website) + Narrow(info.email) + Narrow(info.description), "wed");
}

// The mode table: 0 narrows always (nothing selected keeps only the items
// with nothing in the category), 1 and 2 only when something is selected,
// 2 by containment; other modes never.
TEST_F(YCategorizerLibraryTest, FilterItemsFollowsEachCategorysMatchMode) {
    // The bits follow the order in which the values are added below, so ab is 3 and abc is 7.
    const int64 a = 1, b = 2, c = 4;
    struct Case {
        int32 mode;
        int64 selected;
        const char* matched;
    } cases[] = {
        {0, 0, "none"},      {0, a | b, "ab"},       {1, 0, "a,ab,abc,none"},
        {1, a | b, "ab"},    {2, 0, "a,ab,abc,none"}, {2, a | b, "ab,abc"},
        {2, c, "abc"},       {7, a, "a,ab,abc,none"},
    };
    // With a and b selected the filter mask is 3. Modes 0 and 1 then want an equal mask, so abc
    // with 7 is out; mode 2 wants both bits present, so 3 and 7 are in. Mode 7 keeps all four
    // items even with a selected.
    for (const Case& k : cases) {
        YCategorizerLibrary library(Text(folder_), Text("pst"), YString(), Text("1"));
        YList<YString> values;
        values.Add(Text("a"));
        values.Add(Text("b"));
        values.Add(Text("c"));
        library.AddCategory(Text("Kind"), values, 1, k.mode);
        // A second category that narrows nothing: the result is the conjunction.
        library.AddCategory(Text("Other"), values, 0, 1);
        const struct {
            const char* name;
            int64 mask;
        } items[] = {{"none", 0}, {"a", a}, {"ab", a | b}, {"abc", a | b | c}};
        for (const auto& item : items) {
            YCategorizerItemState state = {};
            // Only Kind is set; the mask for Other stays 0 in every item, which the last check of
            // the round relies on.
            state.masks[0] = item.mask;
            YXmlItem document;
            document.SetName(Text("Preset"));
            ASSERT_TRUE(library.SaveItem(Text(std::string(item.name) + ".pst"), state, YCategorizerItemInfo(), document));
        }
        YCategorizerItemState filter = {};
        filter.masks[0] = k.selected;
        library.FilterItems(filter);
        std::string matched;
        for (int32 i = 0; i < library.Items().count; ++i)
            if (library.Items()[i]->match) {
                const std::string name = Narrow(library.Items()[i]->name);
                // Drops the four characters of ".pst". The names come in list order, so the
                // expected texts have to be sorted: a, ab, abc, none.
                matched += (matched.empty() ? "" : ",") + name.substr(0, name.size() - 4);
            }
        EXPECT_EQ(matched, k.matched) << "mode " << k.mode << " selected " << k.selected;
        // Narrowed by the second category as well.
        filter.masks[1] = b;
        // With b selected in Other, mode 1 wants a mask of 2 there. Every item has 0, so none
        // matches, whatever Kind let through.
        library.FilterItems(filter);
        for (int32 i = 0; i < library.Items().count; ++i)
            EXPECT_EQ(library.Items()[i]->match, 0) << i;
        // The cases share the fixture's folder, so the items and the cache are removed for the
        // next case to start with neither.
        for (const auto& item : items)
            YFile::Delete(Text(folder_ + "/" + item.name + ".pst"));
        YFile::Delete(Text(folder_ + "/cache.dat"));
    }
}

}  // namespace
