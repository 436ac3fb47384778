/*
 * Writes definition documents into the binary translation file, loads them back through a module
 * and checks the texts that come out. The fixture builds two small XML definitions and places the
 * file beside the module path, where the module looks for it. Loading installs one current table
 * that all lookups share, so each test starts and ends with that table shut down. Other tests edit
 * the bytes by hand or cut them short, to fix the layout and to show that a failed load leaves the
 * table and language as they were.
 */
#include "app/YTranslationFile.h"

#include <gtest/gtest.h>

#include <string>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YLocale.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/support/YTestSupport.h"

namespace {

YString Text(const char* text) { return YString::FromText(text); }

// Copies by explicit size, so the result does not depend on a terminating zero.
std::string Narrow(const YString& s) {
    YSharedBuffer utf8 = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(utf8.Data()), size_t(utf8.Size()));
}

// The UTF-8 text as a string, through the stream helper that reads UTF-8.
YString Utf8(const char* text) {
    YString out;
    YMemoryStream bytes;
    // ReadString16 expects a 16-bit byte count, low byte first, and then the text: "Ouvrir"
    // becomes 6, 0 and six letters. The count limits the text to 65535 bytes.
    const uint16 n = uint16(strlen(text));
    const uint8 count[2] = {uint8(n), uint8(n >> 8)};
    bytes.Write(count, 2);
    bytes.Write(text, n);
    // Writing leaves the position at the end, so the stream must go back to its start before it is
    // read.
    YStream::Rewind(bytes);
    YStream::ReadString16(out, bytes);
    return out;
}

int32 Lang(const char* code) { return int32(YLocale::LanguageFromCode(Text(code))); }

// Answers the text itself when the current table has no entry for it, which is how the tests
// recognise a missing translation.
std::string Translated(const char* text, const char* context = "") {
    return Narrow(YTranslate(Text(text), Text(context)));
}

// Null and "" differ: null leaves the attribute out, while "" writes an empty one. An item that
// has an empty translation is still written to the file, one with no translation attribute is not.
struct ItemRow {
    const char* original;
    const char* info;  // null: no attribute
    const char* de;    // null: no attribute
    const char* fr;
};

// A definition document "ytrdef" with the given language codes and items.
void BuildDefinition(YXmlItem& root, std::initializer_list<const char*> codes, std::initializer_list<ItemRow> rows) {
    // Elements are added to whatever root already holds, so an item that is used again has to be
    // cleared first.
    root.SetName(Text("ytrdef"));
    YXmlItem* languages = root.AddSubItem(Text("languages"));
    for (const char* code : codes)
        languages->AddSubItem(Text("language"))->SetAttribute(Text("code"), Text(code));
    YXmlItem* items = root.AddSubItem(Text("items"));
    for (const ItemRow& row : rows) {
        YXmlItem* item = items->AddSubItem(Text("item"));
        item->SetAttribute(Text("original"), Text(row.original));
        if (row.info)
            item->SetAttribute(Text("info"), Text(row.info));
        if (row.de)
            item->SetAttribute(Text("de"), Utf8(row.de));
        if (row.fr)
            item->SetAttribute(Text("fr"), Utf8(row.fr));
    }
}

class YTranslationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is shared by the whole process; one left by an earlier test would otherwise
        // answer lookups here.
        YTranslationTable::Shutdown();
        BuildDefinition(first_, {"de", "fr", "xx", "it"},
                        {{"Open", "Menu", "\xC3\x96" "ffnen", "Ouvrir"},
                         {"Open", nullptr, "Aufmachen", "Ouvrir"},
                         {"Close", nullptr, "Schlie\xC3\x9F" "en", ""},
                         {"Only English", nullptr, nullptr, nullptr}});
        // Lists no languages of its own; its item is still written for those that the first
        // definition names.
        BuildDefinition(second_, {}, {{"Save", "Menu", "Speichern", "Enregistrer"}});
        module_.SetPath(YString::FromText((ytest::TempDir() + "/Program").c_str()));
        // The list holds pointers to the fixture's own items, so a test that changes first_
        // changes what WriteFile writes.
        definitions_.Add(&first_);
        definitions_.Add(&second_);
    }
    void TearDown() override { YTranslationTable::Shutdown(); }

    // Writes the binary file beside the module and answers its bytes.
    std::string WriteFile() {
        // The stream is still open when the file is read back, so the Flush below is needed for
        // the bytes to be complete.
        YFileStream out(YString::FromText((ytest::TempDir() + "/Program.ytr").c_str()),
                        YFileStream::kWrite | YFileStream::kCreate);
        YTranslationFile::Write(definitions_, out);
        out.Flush();
        return ytest::ReadFile(ytest::TempDir() + "/Program.ytr");
    }

    YXmlItem first_, second_;
    YList<YXmlItem*> definitions_;
    YModule module_;
};

TEST_F(YTranslationFileTest, FileLayoutKeepsUsedLanguagesAndTranslatedItems) {
    const std::string bytes = WriteFile();
    // Header 0, two languages: "it" has no translation and "xx" is unknown.
    ASSERT_GE(bytes.size(), 20u);
    // The length 8 is given because the literal contains zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\0\2\0\0\0", 8));
    EXPECT_EQ(bytes.substr(8, 2), "de");
    EXPECT_EQ(bytes.substr(14, 2), "fr");
    // Reads four bytes, low byte first; the uint8 casts keep bytes of 0x80 and above from being
    // sign-extended. The header and language count fill bytes 0 to 7. Each language then takes six
    // bytes, a two-letter code and its block size, so "de" is at 8 with its size at 10, and "fr"
    // at 14 with its size at 16. The item count follows at 20.
    auto word = [&](size_t at) {
        return uint32(uint8(bytes[at])) | uint32(uint8(bytes[at + 1])) << 8 | uint32(uint8(bytes[at + 2])) << 16 |
               uint32(uint8(bytes[at + 3])) << 24;
    };
    // German block: "Öffnen", "Aufmachen", "Schließen", "Speichern".
    EXPECT_EQ(word(10), uint32(2 + 7 + 2 + 9 + 2 + 10 + 2 + 9));
    // French block: "Ouvrir" twice, "", "Enregistrer".
    EXPECT_EQ(word(16), uint32(2 + 6 + 2 + 6 + 2 + 0 + 2 + 11));
    // Four items; the one without any translation attribute is left out.
    EXPECT_EQ(word(20), 4u);
    // The size of the source texts, which start at 28. After them come the German block of 43
    // bytes and the French block of 31, and nothing else, so the four parts must add up to the
    // file size.
    const uint32 sources = word(24);
    EXPECT_EQ(bytes.size(), 28 + sources + word(10) + word(16));
    EXPECT_EQ(bytes.find("Only English"), std::string::npos);
}

TEST_F(YTranslationFileTest, TwoLanguagesAreReadAndReplaceEachOther) {
    WriteFile();
    module_.LoadTranslation(Lang("de"));
    EXPECT_EQ(module_.Language(), Lang("de"));
    EXPECT_EQ(Translated("Open", "Menu"), "\xC3\x96" "ffnen");
    // Both the text and its context are matched without regard to case.
    EXPECT_EQ(Translated("open", "MENU"), "\xC3\x96" "ffnen");
    EXPECT_EQ(Translated("Open"), "Aufmachen");
    EXPECT_EQ(Translated("Close"), "Schlie\xC3\x9F" "en");
    EXPECT_EQ(Translated("Save", "Menu"), "Speichern");
    // "Save" is defined with the context "Menu" alone, so a lookup without context finds nothing;
    // an entry is not shared between contexts.
    EXPECT_EQ(Translated("Save"), "Save");

    // French comes after the German block: the reader skips it.
    module_.LoadTranslation(Lang("fr"));
    EXPECT_EQ(module_.Language(), Lang("fr"));
    EXPECT_EQ(Translated("Open", "Menu"), "Ouvrir");
    EXPECT_EQ(Translated("Save", "Menu"), "Enregistrer");
    // An empty translation is no entry: the text stays.
    EXPECT_EQ(Translated("Close"), "Close");

    // A language the file lacks installs an empty table.
    module_.LoadTranslation(Lang("it"));
    EXPECT_EQ(module_.Language(), Lang("it"));
    // A table is installed even though it is empty, which together with the changed language sets
    // this apart from a failed load.
    ASSERT_NE(YTranslationTable::Current(), nullptr);
    EXPECT_EQ(Translated("Open", "Menu"), "Open");
}

TEST_F(YTranslationFileTest, FailedLoadChangesNeitherTableNorLanguage) {
    const std::string bytes = WriteFile();
    module_.LoadTranslation(Lang("de"));
    // Kept to compare addresses: after a failed load the very same table must still be current,
    // not a rebuilt copy.
    YTranslationTable* installed = YTranslationTable::Current();

    // Cut inside the French block, then with no file at all.
    ytest::WriteFile(ytest::TempDir() + "/Program.ytr", bytes.substr(0, bytes.size() - 3));
    // LoadTranslation does not let the read error out; the caller can tell from the unchanged
    // language.
    module_.LoadTranslation(Lang("fr"));
    EXPECT_EQ(module_.Language(), Lang("de"));
    EXPECT_EQ(YTranslationTable::Current(), installed);
    EXPECT_EQ(Translated("Open", "Menu"), "\xC3\x96" "ffnen");

    YFile::Delete(YString::FromText((ytest::TempDir() + "/Program.ytr").c_str()));
    module_.LoadTranslation(Lang("fr"));
    EXPECT_EQ(module_.Language(), Lang("de"));
    EXPECT_EQ(Translated("Close"), "Schlie\xC3\x9F" "en");
}

TEST_F(YTranslationFileTest, ShortDataIsAReadError) {
    const std::string bytes = WriteFile();
    // The cuts fall inside the header, the first language code, the item count at 20 to 23, and
    // the last French text. French is asked for because its block comes last, so even one missing
    // byte matters.
    for (size_t cut : {size_t(2), size_t(9), size_t(22), bytes.size() - 1}) {
        YMemoryStream stream;
        stream.Write(bytes.data(), int32(cut));
        YStream::Rewind(stream);
        YTranslationTable table;
        try {
            YTranslationFile::ReadItems(table, Lang("fr"), stream);
            // Reached when the read did not throw; the loop goes on, so the other cuts are still
            // tried.
            ADD_FAILURE() << "cut at " << cut;
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), 256) << cut;
        }
    }
}

TEST_F(YTranslationFileTest, LanguageListsOfFileAndDocument) {
    // A file that also lists English.
    first_.Clear();
    BuildDefinition(first_, {"fr", "en", "de"}, {{"Yes", nullptr, "Ja", "Oui"}});
    // ItemRow has no English column, so the attribute is added by hand. Without it the writer
    // would drop "en" as a language with no translation.
    first_.GetRequiredSubItem(Text("items"))->Child(0)->SetAttribute(Text("en"), Text("Yes"));
    WriteFile();
    YList<int32> languages;
    module_.GetTranslationLanguages(languages);
    ASSERT_EQ(languages.count, 4);
    // By English name; the file's English sits beside the leading one.
    EXPECT_EQ(languages[0], 31);
    EXPECT_EQ(languages[1], 31);
    // French comes before German because the names are compared, not the codes, where "de" would
    // come first.
    EXPECT_EQ(languages[2], Lang("fr"));
    EXPECT_EQ(languages[3], Lang("de"));

    YXmlItem document;
    BuildDefinition(document, {"it", "zz", "DE"}, {});
    YList<int32> fromDocument;
    module_.GetTranslationLanguagesXml(document, fromDocument);
    // English leads and "it" follows. The unknown "zz" and the capital "DE" are left out here,
    // whereas the binary file lists codes it does not know as 0.
    ASSERT_EQ(fromDocument.count, 2);
    EXPECT_EQ(fromDocument[0], 31);
    EXPECT_EQ(fromDocument[1], Lang("it"));

    // No file: English alone.
    YFile::Delete(YString::FromText((ytest::TempDir() + "/Program.ytr").c_str()));
    YList<int32> none;
    module_.GetTranslationLanguages(none);
    ASSERT_EQ(none.count, 1);
    EXPECT_EQ(none[0], 31);
}

TEST_F(YTranslationFileTest, DefinitionDocumentLoadsDirectly) {
    YXmlItem document;
    // The document reader compares codes without regard to case.
    BuildDefinition(document, {"DE"}, {{"Quit", nullptr, nullptr, nullptr}});
    // The attribute is lower case although the document lists the language as "DE", and the load
    // below has to bring the two together.
    document.GetRequiredSubItem(Text("items"))->Child(0)->SetAttribute(Text("de"), Text("Beenden"));
    module_.LoadTranslationXml(document, Lang("de"));
    EXPECT_EQ(module_.Language(), Lang("de"));
    EXPECT_EQ(Translated("Quit"), "Beenden");

    // A missing element or attribute passes on and changes nothing.
    struct Broken {
        const char* remove;
        const char* message;
    } cases[] = {
        {"items", "Could not find required subitem (items)."},
        {"original", "Could not find required attribute (original)."},
        {"fr", "Could not find required attribute (fr)."},
    };
    for (const Broken& c : cases) {
        // A new document for each case, since the removal would otherwise carry over into the next
        // one.
        YXmlItem broken;
        BuildDefinition(broken, {"de", "fr"}, {{"Quit", nullptr, "Ende", "Fin"}});
        if (std::string(c.remove) == "items")
            broken.RemoveSubItems(Text("items"));
        else
            broken.GetRequiredSubItem(Text("items"))->Child(0)->RemoveAttribute(Text(c.remove));
        YTranslationTable* installed = YTranslationTable::Current();
        try {
            // Unlike the load from a file, this one lets the exception through to the caller, yet
            // the table and language set before must remain.
            module_.LoadTranslationXml(broken, Lang("fr"));
            ADD_FAILURE() << c.remove;
        } catch (const YException& e) {
            EXPECT_EQ(Narrow(e.Message()), c.message);
        }
        EXPECT_EQ(YTranslationTable::Current(), installed);
        EXPECT_EQ(module_.Language(), Lang("de"));
        EXPECT_EQ(Translated("Quit"), "Beenden");
    }
}

TEST_F(YTranslationFileTest, BuiltInDataComesBeforeFiles) {
    // Not const, because AttachExternal below takes a pointer to writable bytes.
    std::string bytes = WriteFile();
    // The bundle's resources are searched for the language list only.
    module_.SetPath(YString::FromText((ytest::TempDir() + "/Setup.app").c_str()));
    YFile::CreatePath(YString::FromText((ytest::TempDir() + "/Setup.app/Contents/Resources").c_str()));
    ytest::WriteFile(ytest::TempDir() + "/Setup.app/Contents/Resources/Setup.ytr", bytes);
    YList<int32> languages;
    module_.GetTranslationLanguages(languages);
    // The leading English plus "de" and "fr" from the file in the bundle.
    EXPECT_EQ(languages.count, 3);
    module_.LoadTranslation(Lang("de"));
    // The load did not use the bundle's file, so the language is still English and the text comes
    // back unchanged.
    EXPECT_EQ(module_.Language(), 31);
    EXPECT_EQ(Translated("Close"), "Close");

    // Built-in data, read from its start whatever its position.
    module_.TranslationData().AttachExternal(reinterpret_cast<uint8*>(&bytes[0]), int32(bytes.size()));
    // Moves the position into the header; a load that read on from here would misread every field
    // after it.
    module_.TranslationData().Seek(5, YStream::kBegin);
    module_.LoadTranslation(Lang("de"));
    EXPECT_EQ(module_.Language(), Lang("de"));
    EXPECT_EQ(Translated("Close"), "Schlie\xC3\x9F" "en");
    module_.TranslationData().Seek(7, YStream::kBegin);
    YList<int32> builtIn;
    module_.GetTranslationLanguages(builtIn);
    EXPECT_EQ(builtIn.count, 3);
}

TEST_F(YTranslationFileTest, ListedLanguageWithEmptyBlockInstallsEmptyTable) {
    // de with an empty block, then fr; one item "A" -> "B" in French.
    const std::string bytes("\0\0\0\0\2\0\0\0de\0\0\0\0fr\3\0\0\0\1\0\0\0\5\0\0\0\1\0A\0\0\1\0B", 36);
    // The 36 bytes are 8 for header and count, 6 for each language, 4 for the item count, 4 for
    // the source size, 5 for the source and 3 for "B". The source's 5 are a length of 1, "A", and
    // a zero length for the empty context.
    ytest::WriteFile(ytest::TempDir() + "/Program.ytr", bytes);
    module_.LoadTranslation(Lang("fr"));
    EXPECT_EQ(Translated("A"), "B");
    module_.LoadTranslation(Lang("de"));
    EXPECT_EQ(module_.Language(), Lang("de"));
    // The French table has been replaced, so its "B" no longer shows.
    EXPECT_EQ(Translated("A"), "A");
}

TEST_F(YTranslationFileTest, BinaryCodesMatchWithCaseAndUnknownCodesListAsZero) {
    // An unknown code "qq" with an empty block, then "EN" in capitals with
    // one item "A" -> "B".
    std::string bytes("\0\0\0\0\2\0\0\0qq\0\0\0\0EN\3\0\0\0\1\0\0\0\5\0\0\0\1\0A\0\0\1\0B", 36);
    const std::string path = ytest::TempDir() + "/Program.ytr";
    ytest::WriteFile(path, bytes);
    module_.LoadTranslation(31);
    EXPECT_EQ(module_.Language(), 31);
    // "EN" in capitals does not match English, so its item is not read and an empty table is
    // installed.
    EXPECT_EQ(Translated("A"), "A");
    // Counts the zeros instead of checking positions, so the test does not rely on where the sort
    // puts unknown codes.
    auto zeros = [](const YList<int32>& list) {
        int32 n = 0;
        for (int32 i = 0; i < list.count; ++i)
            n += list[i] == 0 ? 1 : 0;
        return n;
    };
    // Neither "qq" nor "EN" is a known code.
    YList<int32> languages;
    module_.GetTranslationLanguages(languages);
    ASSERT_EQ(languages.count, 3);
    EXPECT_EQ(zeros(languages), 2);

    // Offset 14 holds the second language code, after 8 bytes of header and count and the 6 of the
    // first entry. In lower case it is recognised, so the item loads and one zero, for "qq",
    // remains.
    bytes[14] = 'e';
    bytes[15] = 'n';
    ytest::WriteFile(path, bytes);
    module_.LoadTranslation(31);
    EXPECT_EQ(Translated("A"), "B");
    YList<int32> known;
    module_.GetTranslationLanguages(known);
    ASSERT_EQ(known.count, 3);
    EXPECT_EQ(zeros(known), 1);

    // Data that ends inside the language table: English and what was read,
    // unsorted.
    ytest::WriteFile(path, bytes.substr(0, 16));
    YList<int32> partial;
    module_.GetTranslationLanguages(partial);
    // The 16 bytes hold the whole "qq" entry and the code "en" without its block size, so the
    // second language is not listed.
    ASSERT_EQ(partial.count, 2);
    EXPECT_EQ(partial[0], 31);
    EXPECT_EQ(partial[1], 0);
}

}  // namespace
