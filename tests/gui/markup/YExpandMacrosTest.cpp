#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "gui/markup/YExpandMacros.h"

namespace {

std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), static_cast<size_t>(b.Size()));
}

struct Table {
    YList<YString> keys, values;
    Table& Add(const char* key, const char* value) {
        keys.Add(YString::FromText(key));
        values.Add(YString::FromText(value));
        return *this;
    }
};

TEST(YExpandMacrosTest, ReplacesEveryKeyWithoutRegardToCase) {
    Table t;
    t.Add("{data}", "/D").Add("{app}", "/A");
    YString text("{DATA}/x:{app}/y:{Data}");
    EXPECT_EQ(3, YExpandMacros(text, t.keys, t.values));
    EXPECT_EQ("/D/x:/A/y:/D", Utf8(text));
}

TEST(YExpandMacrosTest, ValuesNamingLaterOrEarlierKeysExpandInFull) {
    // An earlier key inside a later value needs a second pass.
    Table t;
    t.Add("{data}", "/root/data").Add("{mine}", "{data}/mine");
    YString text("{mine}/file");
    EXPECT_EQ(2, YExpandMacros(text, t.keys, t.values));
    EXPECT_EQ("/root/data/mine/file", Utf8(text));
}

TEST(YExpandMacrosTest, FirstOfTwoEqualKeysWinsAndUnknownBracesStay) {
    Table t;
    t.Add("{x}", "first").Add("{X}", "second");
    YString text("{x} {unknown} {");
    EXPECT_EQ(1, YExpandMacros(text, t.keys, t.values));
    EXPECT_EQ("first {unknown} {", Utf8(text));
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
    t.keys.Add(YString("{a}"));
    EXPECT_THROW(YExpandMacros(text, t.keys, t.values), YException);
}

}  // namespace
