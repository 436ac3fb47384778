#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YString.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gui/style/YBaseStyle.h"
#include "tests/gui/style/YNeutralStyle.h"
#include "gui/window/YControl.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YResourceLibrary.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/support/YTestSupport.h"

// Style packs written by the tests themselves: a definition with its
// pictures (TGA files drawn here) and a font file (a copy of a DejaVu file),
// packed with the resource pack writer.
namespace ystyletest {

using yfonttest::kDejaVuFolder;
using yfonttest::Text;
using yfonttest::ToStd;

// A TGA picture of w x h pixels of one colour.
inline void WritePicture(const std::string& path, int32 w, int32 h, YColor color) {
    YBitmap bitmap(w, h);
    bitmap.Fill(color);
    bitmap.SaveTGAFile(Text(path));
}

// The pieces of a definition; each may be changed before Write.
struct PackSpec {
    // Root attributes besides the required ones, written as given.
    std::map<std::string, std::string> root = {{"iconcolor", "102030FF"}};
    std::string defaultSizes = "<defaultcontrolsizes x=\"20\" y=\"10\"/>";
    std::string minimalSizes = "<minimalcontrolsizes x=\"8\" y=\"6\"/>";
    std::string fonts =
        "<fonts><normal id=\"font\" height=\"12\"/><bold id=\"font\"/><italic id=\"font\"/>"
        "<small id=\"font\"/><large1 id=\"font\"/><large2 id=\"font\"/><large3 id=\"font\"/></fonts>";
    std::string colors =
        "<colors text=\"000000FF\" shape=\"404040FF\" highlight=\"FF0000FF\" light=\"EEEEEEFF\" "
        "dark=\"202020FF\" red=\"FF0000FF\" green=\"00FF00FF\" blue=\"0000FFFF\" disabledalpha=\"0.5\"/>";
    std::string extra;
    // Pictures: resource id -> (size, colour). Every cursor is present unless
    // removed.
    std::map<std::string, std::pair<int32, YColor>> pictures;
    // Extra attributes of resource elements, by id.
    std::map<std::string, std::string> resourceAttributes;
    bool withFont = true;
    bool compressFont = false;

    PackSpec() {
        for (int32 i = 0; i < YStdCursor::kCount; ++i)
            pictures["cursor" + ToStd(YEnumName(YStdCursor::Enum(i)))] = {4, YColor{0, 0, 0, 255}};
    }
};

// Writes the definition and its files below folder, and the pack to path.
inline void WritePack(const PackSpec& spec, const std::string& folder, const std::string& path) {
    std::filesystem::create_directories(folder);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<style";
    for (const auto& [name, value] : spec.root)
        xml += " " + name + "=\"" + value + "\"";
    xml += ">" + spec.defaultSizes + spec.minimalSizes + spec.fonts + spec.colors + spec.extra + "<resources>";
    for (const auto& [id, picture] : spec.pictures) {
        const std::string file = id + ".tga";
        WritePicture(folder + "/" + file, picture.first, picture.first, picture.second);
        xml += "<resource id=\"" + id + "\" filename=\"" + file + "\"";
        auto more = spec.resourceAttributes.find(id);
        if (more != spec.resourceAttributes.end())
            xml += " " + more->second;
        xml += "/>";
    }
    if (spec.withFont) {
        std::filesystem::copy_file(std::string(kDejaVuFolder) + "DejaVuSansMono.ttf", folder + "/font.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        xml += std::string("<resource id=\"font\" filename=\"font.ttf\" compressed=\"") +
               (spec.compressFont ? "1" : "0") + "\"/>";
    }
    xml += "</resources></style>\n";
    ytest::WriteFile(folder + "/style.xml", xml);
    YResourceLibrary::BuildPack(Text(folder + "/style.xml"), Text(path));
}

// A base style with fixed borders and caption heights, and no drawing.
class TestBaseStyle : public NeutralDrawing<YBaseStyle> {
public:
    int32 GetCaptionHeight(int32, int32 captionType, bool windowBorder) override {
        return captionHeight + (windowBorder ? windowCaptionExtra : 0) + captionType * 0;
    }
    void GetBorderSize(int32, int32 kind, int32& x, int32& y) override {
        x = kind == 0 ? borderX : layoutBorderX;
        y = kind == 0 ? borderY : layoutBorderY;
    }

    void SetMetric(int32 metric, int32 value) { metrics_[metric] = value; }
    void SetColor(int32 color, YColor value) { colors_[color] = value; }
    void SetStateAlpha(int32 index, float value) { stateAlpha_[index] = value; }
    void SetInvert(int32 type, int8 invert) { contentRendering_[type].invert = invert; }
    void SetSizes(int32 type, int32 dx, int32 dy, int32 mx, int32 my) {
        defaultSizes_[type] = Size{dx, dy};
        minimalSizes_[type] = Size{mx, my};
    }

    int32 captionHeight = 18;
    int32 windowCaptionExtra = 0;
    int32 borderX = 2;
    int32 borderY = 2;
    int32 layoutBorderX = 2;
    int32 layoutBorderY = 2;
};

// Starts the font engine for each test and ends it after.
class StyleTest : public ::testing::Test {
protected:
    void SetUp() override { YStartFontEngine(); }
    void TearDown() override { YShutdownFontEngine(); }

    std::string PackPath() const { return ytest::TempDir() + "/pack.yrf"; }

    // Writes the spec's pack and loads it into the style, then the definition.
    void Load(TestBaseStyle& style, const PackSpec& spec) {
        WritePack(spec, ytest::TempDir() + "/packfiles", PackPath());
        YFileStream file(Text(PackPath()), 1);
        style.LoadResources(file);
        file.Close();
        style.LoadDefinition(nullptr);
    }
};

}  // namespace ystyletest
