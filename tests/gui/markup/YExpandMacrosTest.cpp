/*
 * Runs YExpandMacros on small tables of keys and values and checks both the number it returns and
 * the text it rewrites in place. Each test fills a Table, whose two lists are matched by position,
 * and passes them with a YString. Cyclic values and lists of unequal length have to end in a
 * YException, the cyclic ones with the text unchanged.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "gui/markup/YExpandMacros.h"

namespace {

std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), static_cast<size_t>(b.Size()));
}

// Add appends to both lists and so keeps them equally long; the last test adds to keys directly to
// break that.
struct Table {
    YList<YString> keys, values;
    Table& Add(const char* key, const char* value) {
        keys.Add(YString::FromText(key));
        values.Add(YString::FromText(value));
        return *this;
    }
};

TEST(YExpandMacrosTest, ExpandsTheKeysOfTheTable) {
    const struct {
        const char* what;
        const char* entries[2][2];
        const char* text;
        // Replacements, not passes: {mine} turns into {data}/mine and {data} then into /root/data,
        // which makes 2.
        int count;
        const char* expanded;
    } cases[] = {
        {"every key, without regard to case",
         {{"{data}", "/D"}, {"{app}", "/A"}}, "{DATA}/x:{app}/y:{Data}", 3, "/D/x:/A/y:/D"},
        // An earlier key inside a later value needs a second pass.
        {"values naming later or earlier keys expand in full",
         {{"{data}", "/root/data"}, {"{mine}", "{data}/mine"}}, "{mine}/file", 2, "/root/data/mine/file"},
        {"the first of two equal keys wins; unknown braces stay",
         {{"{x}", "first"}, {"{X}", "second"}}, "{x} {unknown} {", 1, "first {unknown} {"},
    };
    for (const auto& c : cases) {
        Table t;
        t.Add(c.entries[0][0], c.entries[0][1]).Add(c.entries[1][0], c.entries[1][1]);
        YString text(c.text);
        EXPECT_EQ(c.count, YExpandMacros(text, t.keys, t.values)) << c.what;
        EXPECT_EQ(c.expanded, Utf8(text)) << c.what;
    }
}

TEST(YExpandMacrosTest, CyclicValuesThrowAndLeaveTheTextAlone) {
    const char* cases[][4] = {
        {"{a}", "{a}/more", "{b}", "b"},   // a value naming its own key
        {"{a}", "{b}", "{b}", "{a}"},      // two values naming each other
    };
    for (const auto& c : cases) {
        Table t;
        t.Add(c[0], c[1]).Add(c[2], c[3]);
        YString text("x{a}y");
        try {
            YExpandMacros(text, t.keys, t.values);
            ADD_FAILURE() << "no exception for " << c[1];
        } catch (const YException& e) {
            // The message has to quote the text as it was passed in, not a partly expanded form.
            EXPECT_EQ("The macros in \"x{a}y\" expand without end.", Utf8(e.Message()));
        }
        EXPECT_EQ("x{a}y", Utf8(text));
    }
}

TEST(YExpandMacrosTest, EmptyTableAndMismatchedLists) {
    Table t;
    YString text("{a}");
    EXPECT_EQ(0, YExpandMacros(text, t.keys, t.values));
    EXPECT_EQ("{a}", Utf8(text));
    // One key now stands against no value.
    t.keys.Add(YString("{a}"));
    EXPECT_THROW(YExpandMacros(text, t.keys, t.values), YException);
}

}  // namespace
