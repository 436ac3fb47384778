// The sample product rebuilt as tests rebuild it: with their own loopback
// addresses and a payload written into their own folder.
#include "tools/YSampleProduct.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "app/YLargeResourceLibrary.h"
#include "io/YXmlItem.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

namespace {

using ytest::Text;
using ytest::Utf8;

TEST(YSampleProductTest, PayloadIsWrittenWithItsModesAndLineEnds) {
    YSampleProduct::WritePayload(Text(ytest::TempDir() + "/payload"));
    // The stat must succeed before the mode is looked at, since a failed call leaves the structure
    // unset.
    struct stat st;
    ASSERT_EQ(stat((ytest::TempDir() + "/payload/run-sample.sh").c_str(), &st), 0);
    // The mask drops the file type bits, which stat puts into the same field.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // A search backwards from position 0 can match just at the start. The line feed right after
    // "sh" also rules out a carriage return there.
    EXPECT_EQ(ytest::ReadFile("payload/run-sample.sh").rfind("#!/bin/sh\n", 0), 0u);
    const std::string licence = ytest::ReadFile("payload/licence.txt");
    const std::string bom = ytest::ReadFile("payload/licence-bom.txt");
    // The first line feed must belong to the first CR LF pair: with the pair at 10, both sides are
    // 11. A bare line feed earlier makes the left side smaller, and a text without line ends fails
    // too, as npos + 1 wraps to 0.
    EXPECT_EQ(licence.find('\n'), licence.find("\r\n") + 1);
    EXPECT_NE(licence.find("\xA9"), std::string::npos);
    EXPECT_EQ(bom.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bom.find("\xC2\xA9"), std::string::npos);
    EXPECT_EQ(bom.size(), 3 + licence.size() + 1);
}

TEST(YSampleProductTest, DefinitionsTakeTheTestsAddresses) {
    const YString payload = Text(ytest::TempDir() + "/payload");
    YSampleProduct::WritePayload(payload);
    YSetupDatBuilder::Options options = YSampleProduct::DefaultOptions(payload);
    // Variables have to be set before Build, which receives them through the options.
    YSampleProduct::SetVariable(options, YString("updateaddress"), YString("127.0.0.1:5555/u"));
    YSampleProduct::SetVariable(options, YString("mirror1"), YString("127.0.0.1:6666/m"));

    YSampleProduct::Build(YString("setup.xml"), Text(ytest::TempDir() + "/setup.dat"), options);
    YSampleProduct::Build(YString("web.xml"), Text(ytest::TempDir() + "/web.dat"), options);
    // An MD5 digest in hex takes 32 characters, so exactly one more byte follows it.
    EXPECT_EQ(ytest::ReadFile("setup.dat.md5").size(), 33u);

    YLargeResourceLibrary setup;
    setup.OpenFile(Text(ytest::TempDir() + "/setup.dat"));
    EXPECT_EQ(Utf8(setup.GetAttribute(YString("updateaddress"), YString())), "127.0.0.1:5555/u");
    // This test never sets this address, so it shows that changing other variables leaves a
    // default alone.
    EXPECT_EQ(Utf8(setup.GetAttribute(YString("noteaddress"), YString())), "127.0.0.1:18484");
    YLargeResourceLibrary web;
    web.OpenFile(Text(ytest::TempDir() + "/web.dat"));
    YXmlItem* mirror = web.FindSubItem(YString("downloadinformation"))->FindSubItem(YString("mirror"));
    // Ends the test here if the element is missing, before the pointer is used.
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(Utf8(mirror->Text()), "127.0.0.1:6666/m");
}

// A definition outside the sample's folder, named by its absolute path.
TEST(YSampleProductTest, AnAbsoluteDefinitionPathIsTakenAsItIs) {
    const std::string path = ytest::TempDir() + "/elsewhere/mine.xml";
    ytest::WriteFile(path,
                     "<setup name=\"Mine\" id=\"mine\"><downloadinformation filename=\"mine.dat\">"
                     "<mirror>${mirror1}</mirror></downloadinformation></setup>\n");
    // The folder is named for the options but not written by this test; the definition above lists
    // no files.
    const YString payload = Text(ytest::TempDir() + "/payload");
    YSetupDatBuilder::Options options = YSampleProduct::DefaultOptions(payload);
    YSampleProduct::SetVariable(options, YString("mirror1"), YString("127.0.0.1:6666/m"));

    YSampleProduct::Build(Text(path), Text(ytest::TempDir() + "/mine.dat"), options);
    YLargeResourceLibrary mine;
    mine.OpenFile(Text(ytest::TempDir() + "/mine.dat"));
    // The id comes from the definition written above, which proves that this file was built and
    // not one of the sample's.
    EXPECT_EQ(Utf8(mine.GetAttribute(YString("id"), YString())), "mine");
    YXmlItem* mirror = mine.FindSubItem(YString("downloadinformation"))->FindSubItem(YString("mirror"));
    ASSERT_NE(mirror, nullptr);
    // The ${mirror1} in the definition has been replaced by the value set in the options.
    EXPECT_EQ(Utf8(mirror->Text()), "127.0.0.1:6666/m");
}

}  // namespace
