#include <gtest/gtest.h>

#include <set>
#include <string>

#include "setup/engine/YInstallPaths.h"
#include "tests/setup/engine/YSetupTestText.h"

// A name the system gave reads as itself where it is plain text, and as no
// other name where it is not: every byte that is no visible character shows
// as U+FFFD and its two hex digits, the mark itself included.
TEST(YWorkNamesTest, ANameIsShownAsNoOtherNameReads) {
    std::set<std::string> shown;
    for (const ytest::ShownName& n : ytest::NamesShown()) {
        SCOPED_TRACE(n.shown);
        EXPECT_EQ(n.shown, ytest::Utf8(YRun::ShownText("/p/" + n.name)).substr(3));
        EXPECT_TRUE(shown.insert(n.shown).second);
    }
    // What the old reading made of two of them alike, and what is left of
    // bytes that form no character.
    EXPECT_EQ("\xEF\xBF\xBD" "C0" "\xEF\xBF\xBD" "AF" "\xEF\xBF\xBD" "ED" "\xEF\xBF\xBD" "A0" "\xEF\xBF\xBD" "80"
              "\xEF\xBF\xBD" "7F" "\xEF\xBF\xBD" "C2" "\xEF\xBF\xBD" "85",
              ytest::Utf8(YRun::ShownText("\xC0\xAF\xED\xA0\x80\x7F\xC2\x85")));
    EXPECT_EQ("\xF0\x9F\x99\x82 /a", ytest::Utf8(YRun::ShownText("\xF0\x9F\x99\x82 /a")));
}
