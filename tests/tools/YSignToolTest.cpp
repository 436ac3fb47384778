// ysign as a maker runs it: a key pair is made whole or not at all, and a
// secret key file that is a public key, or that others may read, signs
// nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/YDateTime.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedDownload.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

#ifdef YSIGN_TOOL

namespace {

// status is the exit code, or -1 when the shell did not exit normally; errors is the text on
// standard error. Standard output is thrown away.
struct Ran {
    int status;
    std::string errors;
};

// ysign with the arguments, in the test's folder.
Ran Sign(const std::string& arguments) {
    // The command changes into the test's folder, so names in the arguments are relative to where
    // ytest::ReadFile and WriteFile work. The arguments reach the shell unquoted, which lets one
    // string carry several; a value with a space, such as a release, needs its own single quotes.
    // With leak detection off, a leak report cannot change the exit code.
    const std::string folder = ytest::TempDir();
    const std::string command = "cd '" + folder + "' && ASAN_OPTIONS=detect_leaks=0 '" YSIGN_TOOL "' " + arguments +
                                " > /dev/null 2> '" + folder + "/errors.txt'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. A tool ended by a signal gives -1 or
    // the shell's 128 plus the signal number, so it is taken neither for a success (0) nor for a
    // refusal (1).
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ytest::ReadFile("errors.txt")};
}

bool Exists(const std::string& name) {
    struct stat st;
    return ::stat((ytest::TempDir() + "/" + name).c_str(), &st) == 0;
}

// An empty part is found in any text, so the tables' cases with an empty refusal pass this check
// whatever the tool prints.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Needs an earlier "key maker.secret maker.public" in the same test. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::string PublicKey() {
    std::string key;
    EXPECT_TRUE(YEd25519::KeyFromText(ytest::Text(ytest::ReadFile("maker.public")), &key));
    return key;
}

TEST(YSignToolTest, AKeyPairIsMadeWholeOrNotAtAll) {
    ytest::WriteFile("taken.public", "someone's file");
    // The public key's file is in the way, so the secret must not stay behind alone: it would
    // block the retry below, which uses the same name.
    const Ran refused = Sign("key maker.secret taken.public");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Has(refused.errors, "taken.public")) << refused.errors;
    EXPECT_FALSE(Exists("maker.secret"));
    EXPECT_EQ(ytest::ReadFile("taken.public"), "someone's file");

    // Nothing stands in the way of a retry.
    EXPECT_EQ(Sign("key maker.secret maker.public").status, 0);
    struct stat st;
    ASSERT_EQ(::stat((ytest::TempDir() + "/maker.secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(PublicKey().size(), YEd25519::kKeySize);
    // Never over an existing pair.
    EXPECT_EQ(Sign("key maker.secret other.public").status, 1);
    EXPECT_FALSE(Exists("other.public"));
}

TEST(YSignToolTest, OnlyASecretKeyFileOfItsOwnerAloneSigns) {
    ASSERT_EQ(Sign("key maker.secret maker.public").status, 0);
    const std::string secretText = ytest::ReadFile("maker.secret");
    ytest::WriteFile("product.dat", "the maker's bytes");
    // Takes the 64 digits after the first space at or beyond position 15, which passes over spaces
    // in the first 15 characters. The result is bare digits, without the words around them in the
    // secret key file.
    ytest::WriteFile("bare.secret", secretText.substr(secretText.find(' ', 15) + 1, 64) + "\n");
    // A key of small order where a secret key file names its public key, or
    // given alone.
    const std::string zero(64, '0');
    // The public key stands after the last space of the secret key file. Replacing just its 64
    // digits leaves the rest as ysign wrote it, so the refusal comes from that key.
    std::string smallPublic = secretText;
    smallPublic.replace(smallPublic.rfind(' ') + 1, 64, zero);
    ytest::WriteFile("small.secret", smallPublic);
    ytest::WriteFile("zero.key", zero + "\n");
    const std::string smallOrder =
        "of small order (as 64 zero digits are): no key, since anyone can make signatures that hold for such a key";
    // The mode is set on the key file before each run. The cases of a wrong key use 0600, which
    // passes the check on permissions, so their refusal comes from the content; maker.secret at
    // 0644 and 0640 has the right content and fails on the mode.
    struct Case {
        const char* name;
        std::string keyFile;
        unsigned mode;
        std::string refusal;  // empty: signed
    } cases[] = {
        {"the public key given as the secret", "maker.public", 0600, "holds a single key, as a public key file does"},
        {"bare digits of a secret", "bare.secret", 0600, "holds a single key, as a public key file does"},
        {"a secret key file naming a public key of small order", "small.secret", 0600,
         "\"small.secret\" names its public key " + smallOrder +
             ": it is no secret key file of \"ysign key\", which makes no such key."},
        {"a single key of small order", "zero.key", 0600,
         "\"zero.key\" holds a single key, as a public key file does, not a secret key (and one " + smallOrder +
             "): give the secret key file that \"ysign key\" made."},
        {"a secret others may read", "maker.secret", 0644, "Others than its owner may read or change the secret key"},
        {"a secret its group may read", "maker.secret", 0640, "(mode 0640)"},
        {"the owner's secret", "maker.secret", 0600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((ytest::TempDir() + "/product.dat.sig").c_str());
        ASSERT_EQ(::chmod((ytest::TempDir() + "/" + c.keyFile).c_str(), c.mode), 0);
        const Ran ran = Sign("sign " + c.keyFile + " product.dat");
        EXPECT_EQ(ran.status, c.refusal.empty() ? 0 : 1) << ran.errors;
        EXPECT_TRUE(Has(ran.errors, c.refusal)) << ran.errors;
        EXPECT_EQ(Exists("product.dat.sig"), c.refusal.empty());
        if (c.refusal.empty()) {
            const std::string signature = ytest::ReadFile("product.dat.sig");
            // 17 is the length of "the maker's bytes", the text written to product.dat above, so
            // these must change together. The .sig file is the bare signature, passed to Verify as
            // it was read.
            EXPECT_TRUE(YEd25519::Verify(PublicKey(), "the maker's bytes", 17, signature));
        }
        // The same refusals hold for a mirror's file.
        const Ran download = Sign("download --product p --release '2026-01-15 10:00:00.000' " + c.keyFile +
                                  " . product.dat");
        EXPECT_EQ(download.status, c.refusal.empty() ? 0 : 1) << download.errors;
        // This file is not removed between the cases, so the case that signs has to stay behind
        // those that are refused.
        EXPECT_EQ(Exists("product.dat.signed"), c.refusal.empty());
    }
}

// The statement binds the file's name, size and digest, the product and
// release it carries (a setup definition's own, a program's as given) and
// an expiry; what names no product and release, or a release of another
// form or another than the definition's, is not signed.
TEST(YSignToolTest, AMirrorsFileIsSignedWithItsNameSizeDigestAndRelease) {
    ASSERT_EQ(Sign("key maker.secret maker.public").status, 0);
    ytest::BuildDefinition(ytest::TempDir() + "/mirror/downloads/Setup.dat",
                           "<setup name=\"Product\" id=\"product\" time=\"2026-01-15 10:00:00.000\"/>");
    ytest::BuildDefinition(ytest::TempDir() + "/mirror/downloads/Ahead.dat",
                           "<setup name=\"Product\" id=\"product\" time=\"2999-01-15 10:00:00.000\"/>");
    ytest::WriteFile("mirror/downloads/Program.sh", "the installer's bytes");
    // Nothing is signed that carries a release dated later than its signing.
    const std::string ahead = "The release it carries is dated 2999-01-15 10:00:00.000 UTC, after the statement was "
                              "signed (";
    const std::string names = "--product product --release '2026-01-15 10:00:00.000' ";
    // The arguments stand directly before the key file's name in the command, so each text ends in
    // a space or is empty. The name is more than a label: its words "program" and "ahead" pick the
    // file to sign. The refusal may be a part of the message; the one for a release ahead stops at
    // the bracket, as the signing time follows.
    const struct {
        const char* name;
        std::string arguments;
        std::string refusal;  // empty: signed
    } cases[] = {
        {"a setup definition", "", ""},
        {"a setup definition, its own release given", names, ""},
        {"a setup definition given another release", "--release '2026-01-16 10:00:00.000' ",
         "is the setup definition of \"product\" released 2026-01-15 10:00:00.000, not of what was given"},
        {"a program named", names + "--valid 2 ", ""},
        {"a program without names", "", "is no setup definition, so it does not say which product and release"},
        {"a program's release in words", "--product product --release 'yesterday noon' ",
         "The release \"yesterday noon\" of"},
        {"a setup definition released ahead", "", ahead},
        {"a program released ahead", "--product product --release '2999-01-15 10:00:00.000' ", ahead},
        // The form the web installers of the previous release read.
        {"a setup definition in the second form", "--form 2 ", ""},
        {"a program in the second form", "--form 2 " + names + "--valid 2 ", ""},
        {"a program released ahead in the second form",
         "--form 2 --product product --release '2999-01-15 10:00:00.000' ", ahead},
        {"the third form named", "--form 3 ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "program" is looked for first, so "a program released ahead" takes Program.sh and gets
        // its date from --release, while "a setup definition released ahead" takes Ahead.dat with
        // the date inside it.
        const std::string file = std::string("downloads/") + (Has(c.name, "program")    ? "Program.sh"
                                                              : Has(c.name, "ahead") ? "Ahead.dat"
                                                                                     : "Setup.dat");
        ::unlink((ytest::TempDir() + "/mirror/" + file + ".signed").c_str());
        const Ran ran = Sign("download " + c.arguments + "maker.secret mirror " + file);
        EXPECT_EQ(ran.status, c.refusal.empty() ? 0 : 1) << ran.errors;
        EXPECT_TRUE(Has(ran.errors, c.refusal)) << ran.errors;
        EXPECT_EQ(Exists("mirror/" + file + ".signed"), c.refusal.empty());
        if (!c.refusal.empty()) continue;
        const std::string bytes = ytest::ReadFile("mirror/" + file);
        YSignedDownload::Statement statement;
        ASSERT_EQ(YSignedDownload::Read(PublicKey(), ytest::ReadFile("mirror/" + file + ".signed"), &statement),
                  YSignedDownload::kHolds);
        EXPECT_EQ(statement.name, file);
        EXPECT_EQ(statement.size, int64(bytes.size()));
        EXPECT_EQ(statement.sha256, YSHA256::Digest(bytes.data(), bytes.size()));
        EXPECT_TRUE(statement.bound);
        EXPECT_EQ(statement.product, "product");
        // One expected value serves all signed cases: Setup.dat carries this release itself, and
        // Program.sh is given the same by --release.
        EXPECT_EQ(statement.release, "2026-01-15 10:00:00.000");
        // Signed with its time (the third form, unless the second is asked
        // for), and valid for 30 days from it unless told otherwise; the
        // signing a moment before now.
        const int64 days = Has(c.arguments, "--valid 2") ? 2 : 30;
        const bool second = Has(c.arguments, "--form 2");
        EXPECT_EQ(statement.dated, !second);
        EXPECT_EQ(ytest::ReadFile("mirror/" + file + ".signed").rfind(second ? "signed download 2\n"
                                                                            : "signed download 3\n",
                                                                     0),
                  0u);
        YDateTime now;
        now.SetNowUniversal();
        if (!second) {
            // The times are in microseconds: 2 days are 172800000000, more than 32 bits hold, and
            // days being int64 makes the whole product 64 bits wide. The second form is not dated,
            // so this exact check is left to the third.
            EXPECT_EQ(statement.expiresTime - statement.signingTime, days * 86400 * 1000000) << statement.expires;
        }
        // An empty text means the dates hold. The third form is judged at its own signing time,
        // the second, which has none, at the current one.
        EXPECT_EQ(ytest::Utf8(YSignedDownload::DatesFault(statement, second ? now.ToMicroseconds()
                                                                            : statement.signingTime)),
                  "");
        // now was read after the tool had finished, so a little less than the full time is left.
        // For 2 days the result must lie above 169200 s and at most at 172801 s, an hour of slack
        // below and a second above.
        const int64 left = statement.expiresTime - now.ToMicroseconds();
        EXPECT_LE(left, days * 86400 * 1000000 + 1000000) << statement.expires;
        EXPECT_GT(left, (days * 86400 - 3600) * 1000000) << statement.expires;
    }
}

// An index of updates is signed only with dates its installers take: not
// signed later than the clock (five minutes aside), valid until after it
// was signed, and no entry dated after it was signed. Any other file, and
// an index of the protocol without signing times, is signed as it stands.
TEST(YSignToolTest, AnIndexIsSignedOnlyWithDatesItsInstallersTake) {
    ASSERT_EQ(Sign("key maker.secret maker.public").status, 0);
    // Makes an index with one entry, "Fix". The three times are put in unchecked, so a case can
    // give words instead of a time.
    const auto index = [](const std::string& signing, const std::string& expires, const std::string& release) {
        return "<updates product=\"product\" signed=\"" + signing + "\" expires=\"" + expires +
               "\"><update name=\"Fix\" time=\"" + release + "\" filename=\"fix.dat\"/></updates>";
    };
    // The years 2019, 2020 and 2999 keep the results independent of the day the test runs. The
    // expiry in the third case is 0.1 s before the signing. The index without "signed" has an
    // entry dated 2999 and is signed all the same, as there is no signing time to compare with;
    // the last file begins like XML but is none.
    const struct {
        const char* name;
        std::string bytes;
        std::string refusal;  // empty: signed
    } cases[] = {
        {"an index signed in the past",
         index("2020-01-01 00:00:00.0", "2999-01-01 00:00:00.0", "2019-01-01 00:00:00.0"),
         ""},
        {"an index signed years ahead",
         index("2999-01-01 00:00:00.0", "2999-02-01 00:00:00.0", "2019-01-01 00:00:00.0"),
         "\"index.xml\" is not signed: The index of updates was signed at 2999-01-01 00:00:00.0 UTC, more than 5 "
         "minutes after this computer's clock ("},
        {"an index valid until before it was signed",
         index("2020-01-01 00:00:00.0", "2019-12-31 23:59:59.9", "2019-01-01 00:00:00.0"),
         "\"index.xml\" is not signed: The index of updates was signed at 2020-01-01 00:00:00.0 UTC and is valid "
         "until 2019-12-31 23:59:59.9 UTC, no later than it was signed: it was never valid, so it is not taken."},
        {"an entry dated after the signing",
         index("2020-01-01 00:00:00.0", "2999-01-01 00:00:00.0", "2999-01-01 00:00:00.0"),
         "\"index.xml\" is not signed: The update \"Fix\" is dated 2999-01-01 00:00:00.0 UTC, after the index of "
         "updates was signed (2020-01-01 00:00:00.0 UTC): nothing signed names a time that had not come when it was "
         "signed, so it is not taken."},
        {"an index signed at a time in words", index("last week", "2999-01-01 00:00:00.0", "2019-01-01 00:00:00.0"),
         "\"index.xml\" is not signed: the time \"last week\" (\"signed\") of the index is not of the form"},
        {"an index of the protocol without signing times",
         "<updates><update name=\"Fix\" time=\"2999-01-01 00:00:00.0\" filename=\"fix.dat\"/></updates>", ""},
        {"a file that is no index", "<\x01\x02 binary bytes", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::WriteFile("index.xml", c.bytes);
        ::unlink((ytest::TempDir() + "/index.xml.sig").c_str());
        const Ran ran = Sign("sign maker.secret index.xml");
        EXPECT_EQ(ran.status, c.refusal.empty() ? 0 : 1) << ran.errors;
        EXPECT_TRUE(Has(ran.errors, c.refusal)) << ran.errors;
        EXPECT_EQ(Exists("index.xml.sig"), c.refusal.empty());
    }
}

}  // namespace

#endif
