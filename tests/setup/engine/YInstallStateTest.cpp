#include "setup/engine/YInstallState.h"

#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

TEST(YInstallStateTest, SavedStateKeepsTheDefinitionAndAddsTheRootAttributes) {
    YXmlItem root;
    Parse(root, R"(<setup name="Product" id="p1"><files enabled="1" currentpath="/x"><file name="f" op="create"/></files></setup>)");
    YFile::CreatePath(Text(T("main")));
    YSaveInstallationState(root, Text(T("main")), 1);
    const std::string text = Read("main/setup.state");
    EXPECT_EQ(0u, text.find("<?xml")) << text;
    EXPECT_NE(std::string::npos, text.find("utf-8")) << text;
    YXmlItem loaded;
    loaded.LoadFile(Text(T("main/setup.state")));
    EXPECT_EQ(T("main"), Utf8(loaded.GetRequiredAttribute(YString("mainpath"))));
    EXPECT_EQ("1", Utf8(loaded.GetRequiredAttribute(YString("adminrights"))));
    EXPECT_EQ("Product", Utf8(loaded.GetRequiredAttribute(YString("name"))));
    EXPECT_EQ("/x", Utf8(loaded.FindSubItem(YString("files"))->GetRequiredAttribute(YString("currentpath"))));
    // Attributes are written in name order.
    EXPECT_LT(text.find("adminrights"), text.find("mainpath"));
    EXPECT_LT(text.find("mainpath"), text.find("name="));

    YSaveInstallationState(root, Text(T("main")), 0);
    loaded.LoadFile(Text(T("main/setup.state")));
    EXPECT_EQ("0", Utf8(loaded.GetRequiredAttribute(YString("adminrights"))));
    // A folder that does not exist fails.
    EXPECT_THROW(YSaveInstallationState(root, Text(T("nowhere")), 1), YException);
}

}  // namespace
