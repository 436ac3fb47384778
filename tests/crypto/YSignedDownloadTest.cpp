// The maker's signed statement of a mirror's file: it holds only whole, for
// the key that signed it, and a hostile answer is refused without harm.
#include "crypto/YSignedDownload.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// Two different 32-byte Ed25519 seeds. Ed25519 signing is deterministic, so a statement made twice
// from the same seed and fields has the same signature.
const std::string kSecret(32, '\x5a');
const std::string kOtherSecret(32, '\x3c');

// The raw digest of a five-byte file, which is why the statements here give size 5. Text built by
// hand has to pass it through YSHA256::Hex first.
std::string Digest() { return YSHA256::Digest("bytes", 5); }

// A statement of the second form, binding "product" released 2026-01-15.
YSignedDownload::Statement Bound() {
    YSignedDownload::Statement made;
    made.name = "P.dat";
    made.size = 5;
    made.sha256 = Digest();
    made.bound = true;
    made.product = "product";
    made.release = "2026-01-15 10:00:00.000";
    return made;
}

TEST(YSignedDownloadTest, AStatementHoldsForItsKeyAndNamesWhatWasSigned) {
    // The short form of Make takes the name, size and digest directly. A name may contain a slash,
    // and Read gives it back unchanged.
    const std::string statement = YSignedDownload::Make(kSecret, "downloads/P.dat", 5, Digest());
    YSignedDownload::Statement read;
    ASSERT_EQ(YSignedDownload::Read(YEd25519::PublicKeyOf(kSecret), statement, &read), YSignedDownload::kHolds);
    EXPECT_EQ(read.name, "downloads/P.dat");
    EXPECT_EQ(read.size, 5);
    EXPECT_EQ(read.sha256, Digest());
    // The same bytes are refused under another public key, so the outcome depends on the key the
    // caller passes in and not on the statement alone.
    EXPECT_EQ(YSignedDownload::Read(YEd25519::PublicKeyOf(kOtherSecret), statement, &read),
              YSignedDownload::kOtherSigner);
}

TEST(YSignedDownloadTest, AChangedOrBrokenStatementIsRefused) {
    const std::string good = YSignedDownload::Make(kSecret, "P.dat", 5, Digest());
    // Swaps the first occurrence of a piece of the good statement without signing again, so the
    // old signature stays on the changed text. The piece must occur in the statement: a failed
    // find gives npos, and replace would throw.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Two kinds of refusal are told apart. Text that still parses but was changed gives
    // kOtherSigner, since a signature that no longer fits looks the same as one by another key.
    // Text that breaks the form gives kMalformed. The nineteen-digit size is 5 followed by 18
    // zeros, which a signed 64-bit integer could still hold, so it is refused for more than
    // overflow.
    struct Case {
        const char* name;
        std::string text;
        YSignedDownload::Check check;
    } cases[] = {
        {"another name", replaced("filename P.dat", "filename Q.dat"), YSignedDownload::kOtherSigner},
        {"another size", replaced("size 5", "size 6"), YSignedDownload::kOtherSigner},
        {"nothing", "", YSignedDownload::kMalformed},
        {"cut before the signature", good.substr(0, good.find("signature")), YSignedDownload::kMalformed},
        {"cut in the signature", good.substr(0, good.size() - 2) + "\n", YSignedDownload::kMalformed},
        {"bytes after it", good + "x", YSignedDownload::kMalformed},
        {"a carriage return", replaced("size 5\n", "size 5\r\n"), YSignedDownload::kMalformed},
        {"a size that is no number", replaced("size 5", "size 5x"), YSignedDownload::kMalformed},
        {"a size of nineteen digits", replaced("size 5", "size 5" + std::string(18, '0')),
         YSignedDownload::kMalformed},
        {"upper-case digits", replaced("sha256 ", "sha256 A"), YSignedDownload::kMalformed},
        {"longer than a statement can be", good + std::string(5000, '\n'), YSignedDownload::kMalformed},
        {"a control character in the name", replaced("P.dat", "P\x01.dat"), YSignedDownload::kMalformed},
    };
    for (const Case& c : cases) {
        YSignedDownload::Statement read;
        // Both kinds of refusal must leave the caller's statement as it was; this marker would be
        // lost if Read filled in fields before it had checked the text and the signature.
        read.name = "untouched";
        EXPECT_EQ(YSignedDownload::Read(YEd25519::PublicKeyOf(kSecret), c.text, &read), c.check) << c.name;
        EXPECT_EQ(read.name, "untouched") << c.name;
    }
}

// The second form binds the product, the release and an expiry; its times
// are read in one form only, and one of another form is named, not taken.
TEST(YSignedDownloadTest, TheBoundFormNamesProductReleaseAndExpiry) {
    YSignedDownload::Statement made = Bound();
    // The expiry has six fraction digits and the release three. Both lengths are accepted, and the
    // text is kept as written beside the parsed time.
    made.expires = "2027-01-15 10:00:00.250000";
    const std::string good = YSignedDownload::Make(kSecret, made);
    const std::string key = YEd25519::PublicKeyOf(kSecret);
    YSignedDownload::Statement read;
    ASSERT_EQ(YSignedDownload::Read(key, good, &read), YSignedDownload::kHolds);
    EXPECT_TRUE(read.bound);
    EXPECT_EQ(read.product, "product");
    EXPECT_EQ(read.release, made.release);
    EXPECT_LT(read.releaseTime, read.expiresTime);
    // The parsed times are in microseconds. No 29 February lies between the two dates, so they are
    // 365 days and a quarter of a second apart. The cast comes first because 365 * 86400 * 1000000
    // does not fit in 32 bits.
    EXPECT_EQ(read.expiresTime - read.releaseTime, int64(365) * 86400 * 1000000 + 250000);
    // The first form is still read, and says it binds nothing more.
    ASSERT_EQ(YSignedDownload::Read(key, YSignedDownload::Make(kSecret, "P.dat", 5, Digest()), &read),
              YSignedDownload::kHolds);
    EXPECT_FALSE(read.bound);

    // Signed by hand: the maker's tool writes no such time.
    const auto signedWith = [&](const std::string& release) {
        // The lines must follow the order and spelling of the second form exactly, or the result
        // would be kMalformed before its times were looked at. Only the release varies; the expiry
        // is the valid one from above.
        const std::string body = "signed download 2\nfilename P.dat\nsize 5\nsha256 " + YSHA256::Hex(Digest()) +
                           "\nproduct product\nrelease " + release + "\nexpires " + made.expires + "\n";
        // The signature covers the body up to and including its last newline, but not the
        // signature line itself. It is written as hex, while Sign returns raw bytes.
        return body + "signature " + YSHA256::Hex(YEd25519::Sign(kSecret, body.data(), body.size())) + "\n";
    };
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        YSignedDownload::Check check;
    } cases[] = {
        {"another release", replaced("release 2026-01-15", "release 2026-01-16"), YSignedDownload::kOtherSigner},
        {"a later expiry", replaced("expires 2027", "expires 2099"), YSignedDownload::kOtherSigner},
        {"another product", replaced("product product", "product other"), YSignedDownload::kOtherSigner},
        {"the second form's lines missing", replaced("signed download 2", "signed download 1"),
         YSignedDownload::kMalformed},
        {"no expiry", replaced("expires ", "valid "), YSignedDownload::kMalformed},
        {"a release signed in words", signedWith("yesterday noon"), YSignedDownload::kLooseTime},
        {"a release signed out of the calendar", signedWith("2026-13-45 99:99:99"), YSignedDownload::kLooseTime},
    };
    for (const auto& c : cases) {
        YSignedDownload::Statement out;
        EXPECT_EQ(YSignedDownload::Read(key, c.text, &out), c.check) << c.name;
    }
    YSignedDownload::Statement out;
    // Unlike the other refusals, a loose time still fills in the statement, so a caller can show
    // the text that was signed.
    ASSERT_EQ(YSignedDownload::Read(key, signedWith("yesterday noon"), &out), YSignedDownload::kLooseTime);
    EXPECT_EQ(out.release, "yesterday noon");
    // Nothing of another form is made.
    made.release = "yesterday noon";
    EXPECT_ANY_THROW(YSignedDownload::Make(kSecret, made));
}

// The third form names when it was signed too. Nothing is made that was
// never valid or carries a release dated after its signing, and a statement
// is judged by its dates against the clock (five minutes aside); one of the
// second form, which names no signing time, by its release.
TEST(YSignedDownloadTest, TheDatedFormNamesWhenItWasSignedAndIsJudgedByTheClock) {
    // Parses a time of the exact form into microseconds, the unit of signingTime and of the clock
    // given to DatesFault. It uses EXPECT_TRUE because the ASSERT macros return without a value,
    // which a lambda with a result does not allow.
    const auto at = [](const char* text) {
        YDateTime time;
        EXPECT_TRUE(YDateTime::ReadExact(YString(text), &time)) << text;
        return time.ToMicroseconds();
    };
    YSignedDownload::Statement made = Bound();
    made.dated = true;
    made.signing = "2026-06-01 12:00:00.000";
    made.expires = "2026-07-01 12:00:00.000";
    const std::string good = YSignedDownload::Make(kSecret, made);
    const std::string key = YEd25519::PublicKeyOf(kSecret);
    YSignedDownload::Statement read;
    ASSERT_EQ(YSignedDownload::Read(key, good, &read), YSignedDownload::kHolds);
    EXPECT_TRUE(read.dated);
    EXPECT_EQ(read.signing, made.signing);
    EXPECT_EQ(read.signingTime, at("2026-06-01 12:00:00"));
    std::string changed = good;
    // The search includes the year because the statement's first line also begins with "signed".
    // The 17 characters are "signed " and the ten of the date, so the time of day stays.
    changed.replace(changed.find("signed 2026-06-01"), 17, "signed 2026-05-01");
    EXPECT_EQ(YSignedDownload::Read(key, changed, &read), YSignedDownload::kOtherSigner);
    changed = good;
    // Removes the whole line: 7 characters for "signed ", 23 for the time and 1 for the newline. A
    // dated statement without it is malformed rather than read as the second form.
    changed.erase(changed.find("signed 2026"), 31);
    EXPECT_EQ(YSignedDownload::Read(key, changed, &read), YSignedDownload::kMalformed);

    const struct {
        const char* name;
        const char* release;
        const char* signing;
        const char* expires;
    } never[] = {
        {"valid until it was signed", "2026-01-15 10:00:00", "2026-06-01 12:00:00", "2026-06-01 12:00:00"},
        {"valid until before it was signed", "2026-01-15 10:00:00", "2026-06-01 12:00:00", "2026-05-01 12:00:00"},
        {"a release dated after its signing", "2026-06-01 12:00:00.1", "2026-06-01 12:00:00", "2026-07-01 12:00:00"},
    };
    // Each case changes only the three times of a statement that Make accepts. The expiry must be
    // strictly later than the signing, as equal times are refused too. The five minutes allowed
    // for clocks do not apply here: a release a tenth of a second after the signing is already too
    // late.
    for (const auto& c : never) {
        YSignedDownload::Statement bad = made;
        bad.release = c.release;
        bad.signing = c.signing;
        bad.expires = c.expires;
        EXPECT_THROW(YSignedDownload::Make(kSecret, bad), YException) << c.name;
    }

    // Read again, because the cases below point at this statement and the last two reads were
    // refused.
    ASSERT_EQ(YSignedDownload::Read(key, good, &read), YSignedDownload::kHolds);
    // The copy keeps its signing text and time and loses only the flag, so the cases with it show
    // that the flag alone decides whether the signing or the release is judged.
    YSignedDownload::Statement undated = read;
    undated.dated = false;
    // The limit is inclusive: from 11:55:00 to 12:00:00 is exactly 300 seconds and is taken, while
    // one microsecond more is refused. The message cuts the clock's fraction off instead of
    // rounding, so 11:54:59.999999 is shown as 11:54:59. A statement past its expiry gives no
    // fault here, so the caller has to compare expiresTime itself.
    const struct {
        const char* name;
        const YSignedDownload::Statement* statement;
        const char* now;
        std::string fault;  // empty: taken
    } cases[] = {
        {"signed now", &read, "2026-06-01 12:00:00", ""},
        {"signed five minutes after the clock", &read, "2026-06-01 11:55:00", ""},
        {"signed more than five minutes after the clock", &read, "2026-06-01 11:54:59.999999",
         "The statement was signed at 2026-06-01 12:00:00.000 UTC, more than 5 minutes after this computer's clock "
         "(2026-06-01 11:54:59 UTC): that time has not come yet, so it is not taken. If this computer's clock is "
         "behind, set it right and try again."},
        {"past its expiry, which its reader judges", &read, "2027-01-01 00:00:00", ""},
        {"without a signing time, its release five minutes after the clock", &undated, "2026-01-15 09:55:00", ""},
        {"without a signing time, its release further", &undated, "2026-01-15 09:54:59",
         "The release it carries is dated 2026-01-15 10:00:00.000 UTC, more than 5 minutes after this computer's "
         "clock (2026-01-15 09:54:59 UTC): that time has not come yet, so it is not taken. If this computer's clock "
         "is behind, set it right and try again."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U16(YSignedDownload::DatesFault(*c.statement, at(c.now))), U16(YString(c.fault.c_str()))) << c.name;
    }
}

}  // namespace
