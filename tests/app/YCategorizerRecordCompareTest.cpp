/*
 * Checks that comparing two categorizer records goes through author, website, email and
 * description in that order, ignoring case, and stops at the first difference.
 */
#include "app/YCategorizerRecordCompare.h"

#include <gtest/gtest.h>

namespace {

YCategorizerItemInfo Record(const char* author, const char* website, const char* email, const char* description) {
    YCategorizerItemInfo info;
    info.author = YString::FromText(author);
    info.website = YString::FromText(website);
    info.email = YString::FromText(email);
    info.description = YString::FromText(description);
    return info;
}

// Reduces a result to -1, 0 or 1, so the test relies on its sign and not its size.
int32 Sign(int32 value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

TEST(CategorizerRecordCompareTest, TheFirstFieldThatDiffersDecidesWithoutRegardToCase) {
    const YCategorizerItemInfo base = Record("Ann", "www.b.org", "c@d.org", "Notes");
    struct Case {
        YCategorizerItemInfo other;
        int32 sign;
    };
    // In the third case website "b" against "a" gives 1, although email "c" against "z" alone
    // would give -1. An empty author sorts before "Ann".
    const Case cases[] = {
        {Record("ANN", "WWW.B.ORG", "C@D.ORG", "notes"), 0},
        {Record("Bob", "www.a.org", "c@d.org", "Notes"), -1},
        {Record("Ann", "www.a.org", "z@d.org", "Notes"), 1},
        {Record("Ann", "www.b.org", "c@d.org", "Notes and more"), -1},
        {Record("Ann", "www.b.org", "b@d.org", "Zzz"), 1},
        {Record("", "www.b.org", "c@d.org", "Notes"), 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.sign, Sign(YCategorizerRecordCompare(base, k.other)));
        // Swapping the records must flip the sign, and equal ones stay 0.
        EXPECT_EQ(-k.sign, Sign(YCategorizerRecordCompare(k.other, base)));
    }
}
