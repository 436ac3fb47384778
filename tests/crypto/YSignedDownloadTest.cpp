// The maker's signed statement of a mirror's file: it holds only whole, for
// the key that signed it, and a hostile answer is refused without harm.
#include "crypto/YSignedDownload.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"

namespace {

const std::string kSecret(32, '\x5a');
const std::string kOtherSecret(32, '\x3c');

std::string Digest() { return YSHA256::Digest("bytes", 5); }

TEST(YSignedDownloadTest, AStatementHoldsForItsKeyAndNamesWhatWasSigned) {
    const std::string statement = YSignedDownload::Make(kSecret, "downloads/P.dat", 5, Digest());
    YSignedDownload::Statement read;
    ASSERT_EQ(YSignedDownload::Read(YEd25519::PublicKeyOf(kSecret), statement, &read), YSignedDownload::kHolds);
    EXPECT_EQ(read.name, "downloads/P.dat");
    EXPECT_EQ(read.size, 5);
    EXPECT_EQ(read.sha256, Digest());
    EXPECT_EQ(YSignedDownload::Read(YEd25519::PublicKeyOf(kOtherSecret), statement, &read),
              YSignedDownload::kOtherSigner);
}

TEST(YSignedDownloadTest, AChangedOrBrokenStatementIsRefused) {
    const std::string good = YSignedDownload::Make(kSecret, "P.dat", 5, Digest());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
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
        read.name = "untouched";
        EXPECT_EQ(YSignedDownload::Read(YEd25519::PublicKeyOf(kSecret), c.text, &read), c.check) << c.name;
        EXPECT_EQ(read.name, "untouched") << c.name;
    }
}

}  // namespace
