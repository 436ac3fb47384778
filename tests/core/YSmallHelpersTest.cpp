/*
 * Exercises small core helpers, each test standing alone: buffer ordering, list search,
 * power-of-two text, anchor positions, a name table that ignores case, the global string list and
 * a few records. Most tests run a table of inputs or fill a structure and then read its public
 * fields directly, so they also fix internal layout such as sort order and bucket choice. The
 * global list outlives a single test, which is why its test clears it before ending.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/YAnchorPosition.h"
#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YGlobalStrings.h"
#include "core/YListHelpers.h"
#include "core/YNameValueTable.h"
#include "core/YPowerOfTwoText.h"
#include "core/YSmallRecords.h"
#include "tests/core/YStringTestUtil.h"

namespace {

YByteBuffer Buffer(const std::string& bytes) {
    YByteBuffer b;
    b.Resize(int32(bytes.size()));
    if (!bytes.empty()) std::memcpy(b.Data(), bytes.data(), bytes.size());
    return b;
}

// Reduces a comparison result to -1, 0 or 1, so that rows with equal sizes do not depend on the
// exact value returned.
int Sign(int32 v) { return (v > 0) - (v < 0); }

TEST(YByteBufferCompare, SizeFirstThenBytes) {
    // Size decides before content: "a" against "zzzz" gives 1 - 4 = -3 whatever the letters are.
    // In the last row 0xFF ranks above 0x01, while as signed chars it would be -1 and rank below.
    const struct {
        const char* a;
        const char* b;
        int32 sizeDifference;  // checked exactly when the sizes differ
        int sign;
    } cases[] = {
        {"abc", "ab", 1, 1},
        {"a", "zzzz", -3, -1},
        {"abc", "abd", 0, -1},
        {"abd", "abc", 0, 1},
        {"abc", "abc", 0, 0},
        {"", "", 0, 0},
        {"\xff", "\x01", 0, 1},  // bytes compare unsigned
    };
    for (const auto& c : cases) {
        const int32 r = YByteBuffer::Compare(Buffer(c.a), Buffer(c.b));
        if (c.sizeDifference != 0) {
            EXPECT_EQ(c.sizeDifference, r) << c.a << " / " << c.b;
        }
        EXPECT_EQ(c.sign, Sign(r)) << c.a << " / " << c.b;
    }
    // Borrowed bytes compare like owned ones.
    uint8 raw[3] = {'a', 'b', 'c'};
    YByteBuffer borrowed;
    borrowed.Attach(raw, 3);
    EXPECT_EQ(0, YByteBuffer::Compare(borrowed, Buffer("abc")));
}

TEST(YListContainsInt, Values) {
    YList<int32> list;
    EXPECT_FALSE(YListContainsInt(list, 0));
    for (int32 v : {3, -7, 0, 3}) list.Add(v);
    EXPECT_TRUE(YListContainsInt(list, -7));
    EXPECT_TRUE(YListContainsInt(list, 0));
    EXPECT_TRUE(YListContainsInt(list, 3));
    EXPECT_FALSE(YListContainsInt(list, 4));
}

TEST(YPowerOfTwoText, StoresTheExponentAndReadsThePowerBack) {
    // The stored exponent is that of the largest power not above the number: 512 <= 1000 < 1024
    // gives 9, and reading 9 back gives 512 rather than 1000.
    const struct {
        const char16_t* text;
        int32 exponent;
        const char16_t* readBack;
    } cases[] = {
        {u"8", 3, u"8"},
        {u"1000", 9, u"512"},
        {u"1", 0, u"1"},
        {u"1023", 9, u"512"},
        {u"1024", 10, u"1024"},
        {u"12abc", 3, u"8"},  // the number ends at the first other character
        {u"4294967295", 31, u"2147483648"},
    };
    for (const auto& c : cases) {
        // A start value that no row expects shows that the call really stored an exponent.
        int32 exponent = -99;
        // One function works in both directions. A text with a number stores the exponent and
        // returns an empty string; an empty text leaves the exponent alone and returns its power
        // as text.
        EXPECT_EQ(u"", U16(YPowerOfTwoText(exponent, YString::FromWide(reinterpret_cast<const char16*>(c.text)))));
        EXPECT_EQ(c.exponent, exponent) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(c.readBack, U16(YPowerOfTwoText(exponent, YString())));
    }
    // 35 modulo 32 is 3, and 2 to the power 3 is 8.
    int32 exponent = 35;  // a stored exponent is taken modulo 32
    EXPECT_EQ(u"8", U16(YPowerOfTwoText(exponent, YString())));
}

TEST(YPowerOfTwoText, RefusesNumbersWithoutAPowerOfTwoToStore) {
    // Zero, negative numbers and texts without digits have no exponent to store. 4294967296 is one
    // more than the largest number accepted above, so it marks the upper limit of the range.
    for (const char* text : {"0", "-8", "abc", "-", "4294967296", "99999999999"}) {
        int32 exponent = 5;
        try {
            YPowerOfTwoText(exponent, YString(text));
            ADD_FAILURE() << text;
        } catch (const YException& e) {
            EXPECT_EQ(YException::kInvalidArgument, e.Code());
            EXPECT_EQ(u"Invalid power of two (" + U16(YString(text)) + u").", U16(e.Message()));
        }
        // The exponent must keep its earlier value when the text is refused, so a caller can catch
        // the exception and carry on with it.
        EXPECT_EQ(5, exponent) << text;
    }
}

// Supplies the members YGetAnchorPosition works with: a position of its own and a list of pointers
// to children of the same type.
struct Item {
    int32 x;
    int32 y;
    YList<Item*> children;
};

TEST(YGetAnchorPosition, OwnPositionOrFirstChilds) {
    // The children are declared before parent, so they are destroyed after it and the pointers in
    // its list stay valid throughout.
    Item first{5, 6, {}};
    Item second{7, 8, {}};
    Item parent{1, 2, {}};
    int32 x = 0, y = 0;
    YGetAnchorPosition(parent, x, y);
    EXPECT_EQ(1, x);
    EXPECT_EQ(2, y);
    parent.children.Add(&first);
    parent.children.Add(&second);
    // With children present the first one's position replaces the parent's own; the second child,
    // at 7 and 8, has no influence.
    YGetAnchorPosition(parent, x, y);
    EXPECT_EQ(5, x);
    EXPECT_EQ(6, y);
}

// Looks a name up through its hash and a comparison that returns 0 on a match. Both must ignore
// case, or "rEd" could be sought in a different bucket from "red". A missing name gives -1, which
// no test stores as a value.
int32 ValueOf(const YNameValueTable& table, const YString& name) {
    const YNameValueEntry* e = table.entries.Find(
        YString::HashNoCase(name), name, [](const YNameValueEntry& entry, const YString& key) {
            return YString::CompareNoCase(entry.name, 0, key, 0, 0x7FFFFFFF);
        });
    return e == nullptr ? -1 : e->value;
}

TEST(YNameValueTable, AddKeepsTheFirstOfEachNameInAnyCase) {
    YNameValueTable table;
    table.Add("red", 1);
    table.Add("Red", 2);
    table.Add("RED", 3);
    EXPECT_EQ(1, table.entries.total);
    ASSERT_EQ(1, table.names.count);
    EXPECT_EQ(u"red", U16(table.names[0]));
    EXPECT_EQ(1, ValueOf(table, "rEd"));

    // 26 new names and a repeated "BLUE". Together with "red" that makes 27 entries, and the
    // values run from 10 for "green" to 35 for "omega".
    const char* more[] = {"green", "Blue", "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta",
                          "theta", "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi",
                          "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega", "BLUE"};
    int32 value = 10;
    for (const char* name : more) table.Add(name, value++);
    EXPECT_EQ(27, table.entries.total);
    EXPECT_EQ(27, table.names.count);
    // A strict "less than" between neighbours proves both that the names are sorted without regard
    // to case and that no name occurs twice.
    for (int32 i = 1; i < table.names.count; ++i)
        EXPECT_LT(YString::CompareNoCase(table.names[i - 1], 0, table.names[i], 0, 0x7FFFFFFF), 0);
    EXPECT_EQ(10, ValueOf(table, "GREEN"));
    EXPECT_EQ(11, ValueOf(table, "blue"));
    EXPECT_EQ(35, ValueOf(table, "Omega"));
    // An entry belongs in the bucket given by the low five bits of its hash. An entry in another
    // bucket would be missed by a lookup that starts from the hash.
    for (int32 b = 0; b < 32; ++b) {
        const YList<YNameValueEntry>& bucket = table.entries.buckets[b];
        for (int32 i = 0; i < bucket.count; ++i)
            EXPECT_EQ(b, YString::HashNoCase(bucket[i].name) & 31) << U16(bucket[i].name).size();
    }
}

TEST(YGlobalStringList, ClearReleasesEveryStringAndTheBuffer) {
    YList<YString>& list = YGlobalStringList();
    // Two calls must return the same object, since the clear function takes no argument and has to
    // reach the list used here.
    EXPECT_EQ(&list, &YGlobalStringList());
    list.Add(YString::FromText("one"));
    list.Add(YString::FromText("two"));
    YClearGlobalStringList();
    EXPECT_EQ(0, list.count);
    EXPECT_EQ(nullptr, list.items);
    list.Add(YString::FromText("again"));  // still usable after a clear
    EXPECT_EQ(1, list.count);
    // Leaves the list empty for whatever runs later in the same process.
    YClearGlobalStringList();
}

TEST(YSmallRecords, FactoryAdminTextAndSettings) {
    YList<YNamedRecord, YItemType::Owned> list;
    const YString name = YString::FromText("name");
    YNamedRecord* r = YAddNamedRecord(list, name, 4, -5);
    ASSERT_EQ(1, list.count);
    // The returned pointer is the one stored in the list, so the caller can go on filling in the
    // record in place.
    EXPECT_EQ(r, list[0]);
    EXPECT_EQ(u"name", U16(r->name));
    EXPECT_EQ(name.OwnedChars(), r->name.OwnedChars());  // a shared copy
    EXPECT_EQ(0, r->counters[0]);
    EXPECT_EQ(0, r->counters[2]);
    EXPECT_EQ(4, r->a);
    EXPECT_EQ(-5, r->b);

    const YString admin = YAdminText();
    EXPECT_TRUE(admin.IsBorrowed());
    EXPECT_EQ(u"Admin", U16(admin));

    YSettingsRecord s;
    // Fills the record with a nonzero pattern first, so a field that the initializer skipped would
    // fail its check instead of being zero by luck.
    std::memset(&s, 0xAB, sizeof s);
    YInitSettingsRecord(s);
    EXPECT_EQ(1.0, s.scales[0]);
    EXPECT_EQ(1.0, s.scales[2]);
    EXPECT_EQ(0.001, s.steps[0]);
    EXPECT_EQ(0.3, s.steps[3]);
    EXPECT_EQ(0.0, s.offsets[1]);
    EXPECT_EQ(1, s.enabled);
    EXPECT_EQ(3, s.numbers[2]);
    EXPECT_EQ(1, s.numbers[3]);
    EXPECT_EQ(0, s.flag);
    for (const YSettingsRecord::Range& range : s.ranges) {
        EXPECT_EQ(0, range.words[1]);
        EXPECT_EQ(0.0, range.start);
        EXPECT_EQ(1.0, range.end);
        EXPECT_EQ(0.0, range.low);
        EXPECT_EQ(1.0, range.high);
        EXPECT_EQ(0, range.bytes[2]);
    }
}

}  // namespace
