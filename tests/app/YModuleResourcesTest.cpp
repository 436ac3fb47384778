/*
 * Checks where a program takes its resources and its style from when several sources are present.
 * Install and MakePack place programs and pack files around a temporary bundle, the probe is run
 * with "resources" or "style", and Field reads its answer. Each source gets different contents, so
 * the answer tells which one was used. Some tests build up their files step by step, and the later
 * checks depend on what earlier steps left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "YChildProcess.h"
#include "core/YSharedBuffer.h"
#include "io/YResourceLibrary.h"
#include "platform/YFileSystem.h"
#include "tests/support/YTestSupport.h"

namespace {

const std::string kProbe = YMODULE_PROBE;
const std::string kPackedProbe = YMODULE_PROBE_PACKED;
const std::string kStylePack = YTEST_STYLE_PACK;

YString Text(const std::string& utf8) {
    YString s;
    YSharedBuffer b;
    // Sized before the loop, which writes by index and does not make the buffer grow.
    b.Resize(int32(utf8.size()));
    for (size_t i = 0; i < utf8.size(); ++i)
        b.Writable().Data()[i] = uint8(utf8[i]);
    s.AssignUtf8(b);
    return s;
}

// Pass false for executable when the file is data, such as a style pack.
void Install(const std::string& from, const std::string& path, bool executable) {
    ASSERT_EQ(YPlatform::CreateFolders(path.substr(0, path.rfind('/')), 0755), 0);
    ASSERT_EQ(YPlatform::CopyFileData(from, path).code, 0);
    if (executable) {
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
}

// Writes a pack file holding one plain resource per entry.
void MakePack(const std::string& path, const std::map<std::string, std::string>& resources) {
    // All packs of a test share this source folder. pack.xml is rewritten on each call and lists
    // just that call's entries. The ids serve as file names and go into the XML unescaped, so they
    // must be plain names.
    const std::string folder = ytest::TempDir() + "/pack-sources";
    std::string definition = "<pack><resources>";
    for (const auto& r : resources) {
        ytest::WriteFile(folder + "/" + r.first, r.second);
        definition += "<resource id=\"" + r.first + "\" filename=\"" + r.first + "\"/>";
    }
    ytest::WriteFile(folder + "/pack.xml", definition + "</resources></pack>");
    // The target folder may not exist yet: Contents/Resources, for one, is not made by Install.
    ASSERT_EQ(YPlatform::CreateFolders(path.substr(0, path.rfind('/')), 0755), 0);
    YResourceLibrary::BuildPack(Text(folder + "/pack.xml"), Text(path));
}

std::string Field(const std::string& output, const std::string& key) {
    const std::string marker = key + "=";
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return "<missing>";
    const size_t end = output.find('\n', at);
    return output.substr(at + marker.size(), end - at - marker.size());
}

TEST(YModuleResources, BuiltInPackComesFirst) {
    const std::string dir = ytest::TempDir();
    const std::string program = dir + "/Tool.app/Contents/MacOS/tool";
    Install(kPackedProbe, program, true);
    // Present, but never looked at while the built-in pack loads.
    MakePack(dir + "/Tool.yrf", {{"outer", "x"}});
    ytest::ChildResult r = ytest::RunChild(program, program, {"resources"}, dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The names come from the built-in pack alone; "outer" from Tool.yrf must not appear among
    // them.
    EXPECT_EQ(Field(r.output, "resources"), "ystyle|greeting");
    EXPECT_EQ(Field(r.output, "greeting"), "hello from the program");

    r = ytest::RunChild(program, program, {"style"}, dir);
    EXPECT_EQ(Field(r.output, "style"), "test:built-in style");
}

TEST(YModuleResources, ModuleResourceFileBesideOrInsideTheBundle) {
    const std::string dir = ytest::TempDir();
    const std::string program = dir + "/Tool.app/Contents/MacOS/tool";
    Install(kProbe, program, true);
    // Both files carry the bundle's name, "Tool", and not that of the program "tool" inside it.
    const std::string beside = dir + "/Tool.yrf", inside = dir + "/Tool.app/Contents/Resources/Tool.yrf";
    struct Case {
        const char* label;
        bool besideFile, insideFile;
        std::string resources;
    } cases[] = {
        {"none", false, false, ""},
        {"inside only", false, true, "inner"},
        {"both", true, true, "outer"},
    };
    for (const Case& c : cases) {
        // Each row starts with neither file, or a pack from the row before would answer for it.
        std::remove(beside.c_str());
        std::remove(inside.c_str());
        if (c.besideFile)
            MakePack(beside, {{"outer", "1"}});
        if (c.insideFile)
            MakePack(inside, {{"inner", "2"}});
        ytest::ChildResult r = ytest::RunChild(program, program, {"resources"}, dir);
        EXPECT_EQ(r.exitCode, 0) << c.label << "\n" << r.output;
        EXPECT_EQ(Field(r.output, "resources"), c.resources) << c.label;
    }

    // A damaged file leaves the resources empty; the program still runs.
    ytest::WriteFile(beside, std::string("\0\0\0\0\xff\xff\0\0", 8));
    // The pack inside the bundle is still there from the last row. The empty answer therefore also
    // shows that a damaged file beside the bundle is not made up for by the one inside.
    ytest::ChildResult r = ytest::RunChild(program, program, {"resources"}, dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Field(r.output, "resources"), "");
}

TEST(YModuleResources, ModuleWithoutExtensionAddsOne) {
    const std::string dir = ytest::TempDir();
    const std::string program = dir + "/opt/tool/mymodule";
    Install(kProbe, program, true);
    // Outside a bundle the module path is the program file itself, so ".yrf" is added to
    // "mymodule" as a whole.
    MakePack(dir + "/opt/tool/mymodule.yrf", {{"mine", "m"}});
    ytest::ChildResult r = ytest::RunChild(program, program, {"resources"}, dir);
    EXPECT_EQ(Field(r.output, "name"), "mymodule");
    EXPECT_EQ(Field(r.output, "resources"), "mine");
}

TEST(YModuleResources, StyleFallsBackToStyleFiles) {
    const std::string dir = ytest::TempDir();
    const std::string program = dir + "/apps/Tool.app/Contents/MacOS/tool";
    Install(kProbe, program, true);
    // Kept apart from the module's folder, so that a style file in the current folder and one
    // beside the module can be told from each other.
    const std::string work = dir + "/work";
    ASSERT_EQ(YPlatform::CreateFolders(work, 0755), 0);

    // No resource and no file.
    ytest::ChildResult r = ytest::RunChild(program, program, {"style"}, work);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.output.find("\nNo style definition has been found.\n"), std::string::npos) << r.output;

    // In the current folder.
    Install(kStylePack, work + "/ystyle.yrf", false);
    r = ytest::RunChild(program, program, {"style"}, work);
    EXPECT_EQ(Field(r.output, "style"), "test:built-in style") << r.output;

    // Beside the module comes first; a "ystyle" resource that cannot be
    // read as a style falls back to it as well.
    MakePack(dir + "/apps/ystyle.yrf", {{"mark", "beside\n"}});
    MakePack(dir + "/apps/Tool.yrf", {{"ystyle", "not a pack"}});
    // work/ystyle.yrf from the step before is still in place, so ":beside" shows that the file
    // next to the module wins over the one in the current folder.
    r = ytest::RunChild(program, program, {"style"}, work);
    EXPECT_EQ(Field(r.output, "style"), ":beside") << r.output;
}

}  // namespace
