// The sample bundle's setup definition as the build writes it: it loads as
// the installer loads it, and its components install and uninstall through
// the engine into the test's own folders.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "app/YLargeResourceLibrary.h"
#include "io/YFile.h"
#include "io/YStream.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YSetupPathMacros.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

namespace {

using ytest::Text;
using ytest::Utf8;

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

const std::string kPayload = std::string(YSAMPLE_DEFINITION_DIR) + "/payload/";

class YSampleBundleTest : public ::testing::Test {
protected:
    void SetUp() override { library.OpenFile(Text(YSAMPLE_SETUP_DAT)); }

    // What the components page and the install worker write before the
    // engine runs: every component enabled, its destination expanded.
    void PrepareComponents() {
        macros.CreatePathMacros();
        for (int32 i = 0; i < library.ChildCount(); ++i) {
            YXmlItem& files = *library.Child(i);
            if (Utf8(files.Name()) != "files") continue;
            files.SetAttribute(YString("enabled"), YString("1"));
            files.SetAttribute(YString("currentpath"),
                               macros.ExpandPathMacros(files.GetRequiredAttribute(YString("destination"))));
        }
    }

    std::string Folder(int32 index) { return Utf8(YFile::GetSystemFolder(index)); }

    YLargeResourceLibrary library;
    YSetupPathMacros macros;
};

TEST_F(YSampleBundleTest, DefinitionNamesTheProductAndItsLicence) {
    EXPECT_EQ(Utf8(library.GetRequiredAttribute(YString("name"))), "Sample Product");
    YXmlItem* licence = library.FindSubItem(YString("licence"));
    ASSERT_NE(licence, nullptr);
    YLargeResourceLibraryStream* stream = library.OpenResource(*licence, false);
    const std::string text = Utf8(YStream::ReadAllAsText(*stream, true));
    library.ReleaseResource(licence, stream);
    EXPECT_EQ(text, ytest::ReadFile(kPayload + "licence.txt"));
}

TEST_F(YSampleBundleTest, ComponentsInstallAndUninstallBelowTheTestRoot) {
    PrepareComponents();
    YInstallContext context;
    context.scratch.SetSize(YInstallContext::kBlockSize);
    YInstallFiles(context, library, &library, false);

    // System folder words of the definition: "{programfiles}", "{documents}".
    const std::string program = Utf8(macros.ExpandPathMacros(YString("{programfiles}"))) + "/Sample Product/";
    const std::string documents = Utf8(macros.ExpandPathMacros(YString("{documents}"))) + "/Sample Product/";
    ASSERT_EQ(program.rfind(ytest::TempDir(), 0), 0u) << program;
    EXPECT_EQ(ytest::ReadFile(program + "readme.txt"), ytest::ReadFile(kPayload + "readme.txt"));
    EXPECT_EQ(ytest::ReadFile(program + "settings.xml"), ytest::ReadFile(kPayload + "settings.xml"));
    EXPECT_EQ(ytest::ReadFile(documents + "docs/guide.txt"), ytest::ReadFile(kPayload + "docs/guide.txt"));
    EXPECT_EQ(context.doneItems, 3);
    EXPECT_EQ(context.failures, 0);

    YInstallFiles(context, library, nullptr, true);
    EXPECT_FALSE(Exists(program + "readme.txt"));
    EXPECT_FALSE(Exists(documents + "docs/guide.txt"));
    EXPECT_FALSE(Exists(program));
    EXPECT_EQ(context.failures, 0);
}

}  // namespace
