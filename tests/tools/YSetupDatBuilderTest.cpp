// The setup definition builder: its output against a library made by hand,
// the three compressions read back through the installer's reader, the
// checksum file, variables, and update packages padded to their sizes.
#include "tools/YSetupDatBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "crypto/YHashStream.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YSHA256.h"
#include "platform/YClock.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

namespace {

using ytest::Text;
using ytest::Utf8;

const std::string kData = YTOOLS_TEST_DATA;

// Finish has to come before the digits are taken, as MD5 adds its padding and length at the end.
// The digits are in upper case, which the checksum file test relies on. The length is narrowed to
// int32, so the input must stay below 2 GiB.
std::string Md5Hex(const std::string& bytes) {
    YMD5Stream md5(0);
    md5.Write(bytes.data(), int32(bytes.size()));
    md5.Finish();
    return Utf8(YMD5StreamHex(md5));
}

// Reads from wherever the stream stands, so a stream just written must be rewound first, as Bytes
// does. A negative count ends the loop like a zero, so such a failure shows as missing bytes in
// the caller's comparison.
std::string ReadAll(YStream& stream) {
    std::string out;
    char buffer[4096];
    int32 n;
    while ((n = stream.Read(buffer, sizeof(buffer))) > 0) out.append(buffer, size_t(n));
    return out;
}

std::string Bytes(YMemoryStream& stream) {
    stream.Seek(0, YStream::kBegin);
    return ReadAll(stream);
}

// Gives "(none)" for an attribute that is not there, which keeps it apart from one that is there
// but empty. Checks below compare with this word to show that the builder removed an attribute or
// did not add one.
std::string Attribute(const YXmlItem& item, const char* name) {
    return Utf8(item.GetAttribute(YString(name), YString("(none)")));
}

YSetupDatBuilder::Options OptionsFor(const std::string& folder, uint32 flags) {
    YSetupDatBuilder::Options options;
    options.flags = flags;
    options.sourceFolders.push_back(Text(folder));
    return options;
}

// Records no failure by itself: a call that returns normally gives "(no exception)", which then
// differs from the message the caller expects. Exceptions of other types pass through to gtest.
std::string ExpectThrow(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        return Utf8(e.Message());
    }
    return "(no exception)";
}

// The library tests/tools/data/handmade.dat was written with printf and
// md5sum from handmade.xml, a.txt and b.txt: the entries "Hello\n" and
// "xyz", the compact index text, the MD5 of that text, its length as eight
// little-endian bytes and four zero flag bytes.
TEST(YSetupDatBuilderTest, PlainOutputEqualsTheHandMadeLibrary) {
    YXmlItem definition;
    definition.LoadFile(Text(kData + "/handmade.xml"));
    YMemoryStream out;
    YSetupDatBuilder::Build(definition, out, OptionsFor(kData, 0));
    EXPECT_EQ(Bytes(out), ytest::ReadFile(kData + "/handmade.dat"));
}

TEST(YSetupDatBuilderTest, HandMadeLibraryLoadsThroughTheReader) {
    YLargeResourceLibrary library;
    library.OpenFile(Text(kData + "/handmade.dat"));
    // The library is itself the root item of its index, so the root's attributes are read from it
    // directly. The bytes C3 AF are UTF-8 for U+00EF, so a letter outside ASCII must survive the
    // index.
    EXPECT_EQ(Attribute(library, "name"), "T\xC3\xAFny");
    YXmlItem* a = library.FindSubItem(YString("file"));
    ASSERT_NE(a, nullptr);
    std::unique_ptr<YStream> stream(library.OpenResource(*a, false));
    EXPECT_EQ(ReadAll(*stream), "Hello\n");
}

// A definition with every kind of entry: files from two folders, a
// generated fill, the licence and the two images, and items without entry.
class YSetupDatVariantTest : public ::testing::TestWithParam<uint32> {
protected:
    // The inputs strain the copying in different ways: guide.txt has 70003 bytes and takes many
    // reads of ReadAll's buffer, and the licence holds CR LF pairs and a lone E9 byte, which is
    // not valid UTF-8 and could be altered by a conversion as text.
    void SetUp() override {
        ytest::WriteFile("src/readme.txt", "Read me first.\n");
        ytest::WriteFile("src/docs/guide.txt", std::string(70000, 'g') + "end");
        ytest::WriteFile("gen/licence.txt", "Licence\r\nterms \xE9\r\n");
        ytest::WriteFile("gen/top.tga", std::string(300, '\x01'));
        ytest::WriteFile("gen/left.tga", std::string(200, '\x02'));
        // The test finds the children of "files" by position, so their order matters: 0 is
        // readme.txt, 1 is gone.txt, and the text in front does not count as a child. The variable
        // stands once in an attribute and once in text, as both are to be replaced. big.bin has no
        // source; its bytes come from the seed in "fill".
        ytest::WriteFile("def.xml",
                         "<setup name=\"S\" updateaddress=\"${update}/x\">"
                         "<topimage source=\"top.tga\"/><leftimage source=\"left.tga\"/>"
                         "<licence source=\"licence.txt\" agreetext=\"OK\"/>"
                         "<files destination=\"{programfiles}/S\">Text ${update}"
                         "<file name=\"readme.txt\" op=\"create\" source=\"readme.txt\"/>"
                         "<file name=\"gone.txt\" op=\"delete\"/>"
                         "<dir name=\"docs\" op=\"create\">"
                         "<file name=\"guide.txt\" op=\"update\" source=\"docs/guide.txt\"/>"
                         "<file name=\"big.bin\" op=\"create\" fill=\"big\" fillsize=\"100000\"/>"
                         "</dir></files></setup>");
        options = OptionsFor(ytest::TempDir() + "/src", GetParam());
        options.sourceFolders.push_back(Text(ytest::TempDir() + "/gen"));
        options.variables.emplace_back(YString("update"), YString("127.0.0.1:8000"));
    }

    std::string Path(const std::string& name) { return ytest::TempDir() + "/" + name; }

    YSetupDatBuilder::Options options;
};

TEST_P(YSetupDatVariantTest, EveryEntryReadsBackItsBytesAndChecksum) {
    YSetupDatBuilder::BuildFile(Text(Path("def.xml")), Text(Path("setup.dat")), options);
    const std::string stored = ytest::ReadFile(Path("setup.dat"));
    // The trailer takes 16 bytes of MD5, 8 of length and 4 of flags, 28 in all. The assertion also
    // keeps the position size() - 4 below in range.
    ASSERT_GE(stored.size(), 28u);
    EXPECT_EQ(uint8(stored[stored.size() - 4]), GetParam());

    YLargeResourceLibrary library;
    library.OpenFile(Text(Path("setup.dat")));
    // The bits are written as the numbers 1 and 4 and not by their constants, so a change to the
    // constants' values, which would alter the file format, fails here.
    EXPECT_EQ(library.EntriesCompressed(), (GetParam() & 1) != 0);
    EXPECT_EQ(library.UsesBzip2(), (GetParam() & 4) != 0);
    EXPECT_EQ(Attribute(library, "updateaddress"), "127.0.0.1:8000/x");

    YXmlItem* files = library.FindSubItem(YString("files"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(Utf8(files->Text()), "Text 127.0.0.1:8000");

    // One entry to read back: its item, which belongs to the library, and the bytes it was built
    // from. isFile tells whether an "md5" is expected, since the images and the licence get none.
    struct Expected {
        YXmlItem* item;
        std::string bytes;
        bool isFile;
    };
    // The same seed and length as big.bin in def.xml give the same bytes, so the expected content
    // is made again here. The table below reads this stream to its end, so it serves once.
    std::unique_ptr<YStream> fill(YSetupDatBuilder::NewFillStream(YString("big"), 100000));
    YXmlItem* docs = files->FindSubItem(YString("dir"));
    ASSERT_NE(docs, nullptr);
    const std::vector<Expected> expected = {
        {library.FindSubItem(YString("topimage")), std::string(300, '\x01'), false},
        {library.FindSubItem(YString("leftimage")), std::string(200, '\x02'), false},
        {library.FindSubItem(YString("licence")), "Licence\r\nterms \xE9\r\n", false},
        {files->Child(0), "Read me first.\n", true},
        {docs->Child(0), std::string(70000, 'g') + "end", true},
        {docs->Child(1), ReadAll(*fill), true},
    };
    for (const Expected& e : expected) {
        ASSERT_NE(e.item, nullptr);
        SCOPED_TRACE(Utf8(e.item->Name()) + " " + Attribute(*e.item, "name"));
        // The size is that of the original bytes even when the entry is compressed: guide.txt
        // gives 70003 under each flag set.
        EXPECT_EQ(Attribute(*e.item, "filesize"), std::to_string(e.bytes.size()));
        EXPECT_EQ(Attribute(*e.item, "source"), "(none)");
        EXPECT_EQ(Attribute(*e.item, "fill"), "(none)");
        EXPECT_EQ(Attribute(*e.item, "md5"), e.isFile ? Md5Hex(e.bytes) : "(none)");
        std::unique_ptr<YStream> stream(library.OpenResource(*e.item, true));
        EXPECT_EQ(ReadAll(*stream), e.bytes);
    }
    // The item without entry stays without one.
    EXPECT_EQ(Attribute(*files->Child(1), "filestart"), "(none)");
    EXPECT_EQ(Attribute(*files->Child(1), "md5"), "(none)");
}

// Three runs: nothing compressed, entries and index compressed, and the same with bzip2. kBzip2 is
// set together with the two compression flags, as it picks the method while they say what is
// compressed.
INSTANTIATE_TEST_SUITE_P(Flags, YSetupDatVariantTest,
                         ::testing::Values(0u, YLargeResourceLibrary::kEntriesCompressed |
                                                   YLargeResourceLibrary::kIndexCompressed,
                                           YLargeResourceLibrary::kEntriesCompressed |
                                               YLargeResourceLibrary::kIndexCompressed |
                                               YLargeResourceLibrary::kBzip2));

TEST(YSetupDatBuilderTest, ChecksumFileIsThirtyThreeBytesOfUpperCaseHex) {
    const std::string bytes = "checksum me\n";
    ytest::WriteFile("setup.dat", bytes);
    // Writes beside the input, under its name with ".md5" added, and returns the digits without
    // the line end. The file is 32 digits and a newline, hence 33 bytes.
    const YString digits = YSetupDatBuilder::WriteChecksumFile(Text(ytest::TempDir() + "/setup.dat"));
    const std::string written = ytest::ReadFile("setup.dat.md5");
    EXPECT_EQ(written.size(), 33u);
    EXPECT_EQ(written, Md5Hex(bytes) + "\n");
    EXPECT_EQ(Utf8(digits) + "\n", written);
    EXPECT_EQ(written.find_first_of("abcdef"), std::string::npos);
}

TEST(YSetupDatBuilderTest, BadDefinitionsFailClearlyAndLeaveTheOutput) {
    ytest::WriteFile("old.dat", "previous library");
    // A release whose time no installer reads would be refused only as it
    // installs.
    const auto Loose = [](const std::string& time) {
        return "The definition's release \"time\" \"" + time +
               "\" is not of the form YYYY-MM-DD HH:MM:SS (UTC), the one the installers read: they could show no "
               "release newer than it, so one with administrator rights refuses it.";
    };
    struct Case {
        std::string xml;
        std::string message;
    };
    // The three key cases fail for different reasons: 63 digits are one short, 63 digits and a "g"
    // have the right length but a character that is not hexadecimal, and 64 zeros read as a key
    // but one of small order. The three times fail on the "T" between date and time, the missing
    // seconds and the empty text.
    const std::vector<Case> cases = {
        {"<s a=\"${nope}\"/>", "Unknown variable \"nope\" in the definition."},
        {"<s>${open</s>", "Unclosed variable in \"${open\"."},
        {"<s><file name=\"x\" source=\"missing.txt\"/></s>", "Source file \"missing.txt\" was not found."},
        {"<s><file name=\"x\" fill=\"f\" fillsize=\"12x\"/></s>", "Invalid \"fillsize\" \"12x\"."},
        // A maker's key that is no key would show only at the first update.
        {"<setup updatekey=\"" + std::string(63, 'a') + "\"/>",
         "The definition's \"updatekey\" \"" + std::string(63, 'a') +
             "\" is no key: it must be the 64 hexadecimal digits of the maker's Ed25519 public key (the public key "
             "file that \"ysign key\" made)."},
        {"<setup updatekey=\"" + std::string(63, 'a') + "g\"/>",
         "The definition's \"updatekey\" \"" + std::string(63, 'a') +
             "g\" is no key: it must be the 64 hexadecimal digits of the maker's Ed25519 public key (the public key "
             "file that \"ysign key\" made)."},
        {"<setup updatekey=\"" + std::string(64, '0') + "\"/>",
         "The definition's \"updatekey\" \"" + std::string(64, '0') +
             "\" is a key of small order (as 64 zero digits are): no key, since anyone can make signatures that hold "
             "for such a key. Name the maker's Ed25519 public key (the public key file that \"ysign key\" made)."},
        {"<setup time=\"2031-01-01T00:00:00\"/>", Loose("2031-01-01T00:00:00")},
        {"<setup time=\"2031-01-01 00:00\"/>", Loose("2031-01-01 00:00")},
        {"<setup time=\"\"/>", Loose("")},
    };
    for (const Case& c : cases) {
        ytest::WriteFile("bad.xml", c.xml);
        EXPECT_EQ(ExpectThrow([&] {
                      YSetupDatBuilder::BuildFile(Text(ytest::TempDir() + "/bad.xml"),
                                                  Text(ytest::TempDir() + "/old.dat"),
                                                  OptionsFor(ytest::TempDir(), 0));
                  }),
                  c.message);
        EXPECT_EQ(ytest::ReadFile("old.dat"), "previous library");
    }
    // A key of 64 digits is one, and a time of the exact form is one.
    ytest::WriteFile("good.xml",
                     "<setup updatekey=\"" + std::string(64, 'A') + "\" time=\"2031-01-01 00:00:00.5\"/>");
    // Building to the same path shows that the failures above came from the definitions and not
    // from the output. Upper case digits and a fraction of a second are accepted.
    YSetupDatBuilder::BuildFile(Text(ytest::TempDir() + "/good.xml"), Text(ytest::TempDir() + "/old.dat"),
                                OptionsFor(ytest::TempDir(), 0));
    EXPECT_NE(ytest::ReadFile("old.dat"), "previous library");
}

TEST(YSetupDatBuilderTest, FillBytesDependOnlyOnTheSeed) {
    std::unique_ptr<YStream> a(YSetupDatBuilder::NewFillStream(YString("seed"), 5000));
    std::unique_ptr<YStream> b(YSetupDatBuilder::NewFillStream(YString("seed"), 5000));
    std::unique_ptr<YStream> c(YSetupDatBuilder::NewFillStream(YString("other"), 5000));
    // Kept in a string because reading uses the stream up and the bytes are compared twice. 5000
    // bytes are more than ReadAll's buffer of 4096, so the sequence must also go on correctly from
    // one read to the next.
    const std::string first = ReadAll(*a);
    EXPECT_EQ(first.size(), 5000u);
    EXPECT_EQ(first, ReadAll(*b));
    EXPECT_NE(first, ReadAll(*c));
}

double WritingTime() {
    // 2027-03-04 05:06:07.250 UTC, seconds since 2001.
    return 825829567.25;
}

std::string Sha256Of(const std::string& bytes) { return Utf8(YSHA256::HexText(YSHA256::Digest(bytes.data(), bytes.size()))); }

TEST(YSetupDatBuilderTest, UpdateIndexPadsPackagesToTheirSizesAndBindsThemIntoTheIndex) {
    // The time source is global to the process, so it has to be taken away again for the tests
    // that follow. That happens right after the build and before the first ASSERT, which would
    // leave the function on failure.
    YPlatform::SetAbsoluteTimeSource(&WritingTime);
    ytest::WriteFile("pkg/new.txt", "new readme\n");
    // pad.bin has a fill but no "fillsize": the builder gives it the length that brings the
    // package to the "size" in the index. u2.xml has no such file and its entry no size, so that
    // package keeps the size it comes to.
    ytest::WriteFile("pkg/u1.xml",
                     "<update><files><file name=\"readme.txt\" op=\"update\" source=\"new.txt\"/>"
                     "<file name=\"pad.bin\" op=\"create\" fill=\"u1\"/></files></update>");
    ytest::WriteFile("pkg/u2.xml", "<update><files><file name=\"readme.txt\" op=\"update\" source=\"new.txt\"/>"
                                   "</files></update>");
    // The four children take different ways through the builder: a package built to a given size,
    // one built to its own size, an item that is no update, and an entry without "definition",
    // whose package must already be in the output folder.
    ytest::WriteFile("pkg/index.xml",
                     "<updates product=\"tool\">"
                     "<update name=\"One\" time=\"2027-01-01 00:00:00.000\" size=\"2048\" filename=\"one.dat\" "
                     "definition=\"u1.xml\" restart=\"1\">First</update>"
                     "<update name=\"Two\" time=\"2027-02-01 00:00:00.000\" filename=\"two.dat\" "
                     "definition=\"u2.xml\" execute=\"${prog}\"/>"
                     "<other/>"
                     "<update name=\"Built\" package=\"1\" time=\"2027-03-01 00:00:00.000\" filename=\"built.dat\"/>"
                     "</updates>");
    YSetupDatBuilder::Options options = OptionsFor(ytest::TempDir() + "/pkg", YLargeResourceLibrary::kEntriesCompressed |
                                                                                  YLargeResourceLibrary::kIndexCompressed);
    options.variables.emplace_back(YString("prog"), YString("run.sh"));
    // The expiry is the signing time plus these days: 2027-03-04 05:06:07.25 becomes 2027-03-11 at
    // the same time of day.
    options.validDays = 7;
    ytest::WriteFile("out/.keep", "");
    // A package the maker built before is bound as it stands.
    ytest::WriteFile("out/built.dat", "built before");
    YSetupDatBuilder::BuildUpdateIndex(Text(ytest::TempDir() + "/pkg/index.xml"), Text(ytest::TempDir() + "/out"),
                                       Text(ytest::TempDir() + "/out/index.xml"), options);
    YPlatform::SetAbsoluteTimeSource(nullptr);

    YXmlItem index;
    index.LoadFile(Text(ytest::TempDir() + "/out/index.xml"));
    ASSERT_EQ(index.ChildCount(), 4);
    EXPECT_EQ(Attribute(index, "product"), "tool");
    EXPECT_EQ(Attribute(index, "signed"), "2027-03-04 05:06:07.250000");
    EXPECT_EQ(Attribute(index, "expires"), "2027-03-11 05:06:07.250000");
    EXPECT_EQ(Attribute(*index.Child(3), "size"), "12");
    EXPECT_EQ(Attribute(*index.Child(3), "sha256"), Sha256Of("built before"));
    EXPECT_EQ(Attribute(*index.Child(2), "sha256"), "(none)");
    const std::string one = ytest::ReadFile("out/one.dat");
    const std::string two = ytest::ReadFile("out/two.dat");
    EXPECT_EQ(one.size(), 2048u);
    EXPECT_EQ(Attribute(*index.Child(0), "size"), "2048");
    EXPECT_EQ(Attribute(*index.Child(1), "size"), std::to_string(two.size()));
    // "definition" is of use to the builder alone and is dropped from the written index, while
    // "restart" and the text are carried over, and variables are replaced, as "execute" shows.
    EXPECT_EQ(Attribute(*index.Child(0), "definition"), "(none)");
    EXPECT_EQ(Attribute(*index.Child(0), "restart"), "1");
    EXPECT_EQ(Attribute(*index.Child(1), "execute"), "run.sh");
    EXPECT_EQ(Utf8(index.Child(0)->Text()), "First");
    EXPECT_EQ(Attribute(*index.Child(0), "sha256"), Sha256Of(one));
    EXPECT_EQ(Attribute(*index.Child(1), "sha256"), Sha256Of(two));

    for (const char* name : {"out/one.dat", "out/two.dat"}) {
        YLargeResourceLibrary package;
        package.OpenFile(Text(ytest::TempDir() + "/" + name));
        YXmlItem* file = package.FindSubItem(YString("files"))->FindSubItem(YString("file"));
        std::unique_ptr<YStream> stream(package.OpenResource(*file, false));
        EXPECT_EQ(ReadAll(*stream), "new readme\n") << name;
    }
}

// An index that cannot be bound is not written: one naming no product, an
// entry whose package is neither built nor there, or one that cannot fit,
// and one offering an entry dated after it is signed (now), or at a time
// the installers cannot read, which they would refuse.
TEST(YSetupDatBuilderTest, UpdateIndexRefusesWhatItCannotBuildOrBind) {
    YPlatform::SetAbsoluteTimeSource(&WritingTime);
    // The first file alone takes 5000 bytes, so a size of 2048 cannot be met, while 8192 leaves
    // room that the second, without "fillsize", fills up.
    ytest::WriteFile("pkg/u.xml", "<update><files><file name=\"a\" op=\"create\" fill=\"x\" fillsize=\"5000\"/>"
                                  "<file name=\"p\" op=\"create\" fill=\"p\"/></files></update>");
    // The message is the start of the expected text, so a case can stop before a part that varies,
    // such as the path after "Could not read". In the case of a late date, U lies a quarter of a
    // second before the signing and passes; V lies one microsecond after it, 07.250001 against
    // 07.250000, and is refused.
    const struct {
        const char* name;
        const char* index;
        const char* message;
    } cases[] = {
        {"no product", "<u><update name=\"U\" time=\"2027-01-01 00:00:00.000\" filename=\"u.dat\"/></u>",
         "The index names no product (\"product\" on its root): the \"id\" of the product's definition."},
        {"no package", "<u product=\"p\"><update name=\"U\" time=\"2027-01-01 00:00:00.000\" filename=\"gone.dat\"/></u>",
         "Could not read \""},
        {"a package that cannot fit",
         "<u product=\"p\"><update name=\"U\" time=\"2027-01-01 00:00:00.000\" size=\"2048\" filename=\"u.dat\" "
         "definition=\"u.xml\"/></u>",
         "The package does not fit into 2048 bytes."},
        {"an entry dated after the signing",
         "<u product=\"p\"><update name=\"U\" time=\"2027-03-04 05:06:07.000\" size=\"8192\" filename=\"u.dat\" "
         "definition=\"u.xml\"/>"
         "<update name=\"V\" time=\"2027-03-04 05:06:07.250001\" filename=\"u.dat\"/></u>",
         "The index is not written: The update \"V\" is dated 2027-03-04 05:06:07.250001 UTC, after the index of "
         "updates was signed (2027-03-04 05:06:07.250000 UTC): nothing signed names a time that had not come when "
         "it was signed, so it is not taken."},
        {"an entry dated in words",
         "<u product=\"p\"><update name=\"U\" time=\"next year\" size=\"8192\" filename=\"u.dat\" "
         "definition=\"u.xml\"/></u>",
         "The index is not written: the time \"next year\" (\"time\") of its entry \"U\" is not of the form "
         "YYYY-MM-DD HH:MM:SS, the one the installers read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::WriteFile("pkg/index.xml", c.index);
        ytest::WriteFile("out/.keep", "");
        // Cutting the text to the length of the expected message compares the beginning alone; a
        // shorter text, such as "(no exception)", stays whole and differs.
        EXPECT_EQ(ExpectThrow([&] {
                      YSetupDatBuilder::BuildUpdateIndex(Text(ytest::TempDir() + "/pkg/index.xml"),
                                                         Text(ytest::TempDir() + "/out"),
                                                         Text(ytest::TempDir() + "/out/index.xml"),
                                                         OptionsFor(ytest::TempDir() + "/pkg", 0));
                  }).substr(0, std::string(c.message).size()),
                  c.message);
        // access gives 0 for a file that exists. Nothing else in this test writes an index.xml
        // into out, so one found here came from a refused build.
        EXPECT_NE(0, ::access((ytest::TempDir() + "/out/index.xml").c_str(), F_OK));
    }
    YPlatform::SetAbsoluteTimeSource(nullptr);
}

}  // namespace
