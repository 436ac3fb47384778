/*
 * Checks the translation lookup from single keys up to the installed table. An entry pairs a text
 * and a context with a translation; the table picks a bucket by a hash that ignores case and finds
 * the entry there by comparing keys. YTranslate asks the installed table and falls back to the
 * text itself when there is no table, no entry or an empty translation. The installed table is
 * state that all tests share, so each test that installs one has to end with Shutdown.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/YTranslation.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// The entry is created with new and handed to the table by Add; the tests do not delete it
// themselves.
YTranslationKey* Entry(const char* text, const char* context, const char* translation) {
    return new YTranslationKey{YString(text), YString(context), YString(translation)};
}

// Installs a table for one test and removes it afterwards.
class YTranslationWithTable : public ::testing::Test {
protected:
    void SetUp() override {
        table_ = new YTranslationTable;
        // Entries are added through table_ after this call, so installing must keep this very
        // object rather than a copy.
        YTranslationTable::Install(table_);
    }
    // Runs even when an assertion ended the test early, so that the next test finds no table
    // installed.
    void TearDown() override { YTranslationTable::Shutdown(); }

    YTranslationTable* table_ = nullptr;
};

TEST(YTranslation, WithoutATableTheTextComesBack) {
    // A table left behind by another test would make the checks below meaningless, so the test
    // stops here.
    ASSERT_EQ(YTranslationTable::Current(), nullptr);
    YString text = YString::FromText("Cancel");
    YString result = YTranslate(text, "Dialog");
    EXPECT_EQ(U16(result), u"Cancel");
    EXPECT_EQ(text.ReferenceCount(), 2);  // shared, not copied
}

TEST(YTranslation, KeysCompareTextThenContextWithoutCase) {
    YTranslationKey a{"Cancel", "dialog", ""};
    YTranslationKey b{"CANCEL", "Dialog", ""};
    YTranslationKey c{"cancel", "Editor", ""};
    EXPECT_EQ(YTranslationKey::Compare(a, b), 0);
    // The texts are equal without case, so the contexts decide: "dialog" comes before "Editor".
    EXPECT_LT(YTranslationKey::Compare(a, c), 0);
    EXPECT_GT(YTranslationKey::Compare(c, a), 0);
    EXPECT_EQ(YStringPair::Hash("Cancel", "dialog"), YStringPair::Hash("CANCEL", "Dialog"));
    // The two hashes are joined by exclusive or, so swapping text and context gives the same
    // value. Telling such keys apart is left to Compare.
    EXPECT_EQ(YStringPair::Hash("ab", "cd"), YString::HashNoCase("ab") ^ YString::HashNoCase("cd"));
}

TEST_F(YTranslationWithTable, LooksUpPairsWithoutCase) {
    table_->Add(Entry("Cancel", "dialog", "Abbrechen"));
    table_->Add(Entry("Cancel", "Editor", "Verwerfen"));
    table_->Add(Entry("Empty", "", ""));
    EXPECT_EQ(U16(YTranslate("CANCEL", "Dialog")), u"Abbrechen");
    EXPECT_EQ(U16(YTranslate("cancel", "EDITOR")), u"Verwerfen");
    // A known text under an unknown context does not borrow the translation of another context.
    EXPECT_EQ(U16(YTranslate("Cancel", "Other")), u"Cancel");
    EXPECT_EQ(U16(YTranslate("Missing")), u"Missing");
    // An empty translation falls back to the text itself.
    EXPECT_EQ(U16(YTranslate("Empty")), u"Empty");
    EXPECT_EQ(U16(table_->Lookup("Cancel", "DIALOG")), u"Abbrechen");
}

TEST_F(YTranslationWithTable, FindsEveryEntryOfACrowdedBucket) {
    // Texts of 20 characters or more that agree at indexes 0 and 4 share a
    // hash, so all of these land in one bucket.
    const int32 n = 37;
    for (int32 i = n - 1; i >= 0; --i) {
        YString text = YString::FromText("abcdefghijklmnopqrst-");
        // Since 7 and 37 have no common factor, i * 7 % n takes each value from 0 to 36 once, but
        // out of order: 30, 23, 16 and so on. The bucket therefore has to sort entries that arrive
        // shuffled. Padding to three digits keeps all texts at 24 characters.
        text.Append(YString::FromInt64(i * 7 % n, 10, 3, u'0'));
        YString translation = YString::FromText("t");
        translation.Append(YString::FromInt64(i * 7 % n, 10, 0, u' '));
        table_->Add(new YTranslationKey{text, YString(), translation});
    }
    // Confirms that the entries really share one bucket; spread out, they would not test the
    // search within it.
    int32 used = 0;
    for (int32 b = 0; b < YTranslationTable::kBuckets; ++b) {
        if (table_->GetBucket(b).count > 0) ++used;
    }
    EXPECT_EQ(used, 1);
    for (int32 i = 0; i < n; ++i) {
        YString text = YString::FromText("ABCDEFGHIJKLMNOPQRST-");
        text.Append(YString::FromInt64(i, 10, 3, u'0'));
        std::u16string expected = u"t" + U16(YString::FromInt64(i, 10, 0, u' '));
        EXPECT_EQ(U16(YTranslate(text)), expected);
    }
    // This text has the same hash as the entries, so the miss has to come from comparing keys in
    // the full bucket, not from finding an empty one.
    YString absent = YString::FromText("abcdefghijklmnopqrst-999");
    EXPECT_EQ(U16(YTranslate(absent)), U16(absent));
}

TEST_F(YTranslationWithTable, BucketsStaySortedAndEqualKeysGoFirst) {
    table_->Add(Entry("Open", "", "first"));
    table_->Add(Entry("OPEN", "", "second"));
    // The low eight bits of the hash select the bucket.
    const YTranslationTable::Bucket& bucket = table_->GetBucket(YStringPair::Hash("open", "") & 255);
    ASSERT_EQ(bucket.count, 2);
    // The later of two equal keys stands in front of the earlier one, and both stay in the bucket.
    EXPECT_EQ(U16(bucket[0]->translation), u"second");
}

TEST(YTranslation, ShutdownRemovesTheTable) {
    YTranslationTable* table = new YTranslationTable;
    table->Add(Entry("Yes", "", "Ja"));
    YTranslationTable::Install(table);
    EXPECT_EQ(U16(YTranslate("Yes")), u"Ja");
    // A second table replaces the first.
    YTranslationTable* second = new YTranslationTable;
    second->Add(Entry("Yes", "", "Oui"));
    YTranslationTable::Install(second);
    EXPECT_EQ(U16(YTranslate("Yes")), u"Oui");
    YTranslationTable::Shutdown();
    EXPECT_EQ(YTranslationTable::Current(), nullptr);
    EXPECT_EQ(U16(YTranslate("Yes")), u"Yes");
    YTranslationTable::Shutdown();  // nothing installed: nothing happens
}

}  // namespace
