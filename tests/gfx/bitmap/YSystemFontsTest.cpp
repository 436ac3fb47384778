/*
 * Checks how YFont scans the system fonts folder into an ordered list, finds a file by face and
 * style, groups files into families, and saves a font to XML and loads it back. The fixture lays
 * out real font files in nested folders before a test triggers the scan, because the list is built
 * once and then kept until the engine is shut down. Tests that need another folder content start
 * from the plain FontTest fixture and copy their own files. Flags in the list are 1 for italic, 2
 * for bold and 3 for both, and many expectations rest on the order of the entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YCoreStatics.h"
#include "gfx/bitmap/YFont.h"
#include "io/YXmlItem.h"
#include "tests/gfx/bitmap/YFontFixture.h"

using namespace yfonttest;

namespace {

// A path without a slash comes back whole: rfind then gives npos, and npos + 1 wraps to 0.
std::string BaseName(const YString& path) {
    const std::string s = ToStd(path);
    return s.substr(s.rfind('/') + 1);
}

// The list as "face|flags|file" lines.
std::string ListText() {
    std::string out;
    const YFont::DescriptorList& list = YFont::SystemFonts();
    for (int32 i = 0; i < list.count; ++i)
        out += ToStd(list[i]->faceName) + "|" + std::to_string(list[i]->styleFlags) + "|" +
               BaseName(list[i]->fileName) + "\n";
    return out;
}

// Eight valid font files over three folder levels, plus two files that the scan must pass over.
// The folder is filled in SetUp and not scanned there, so a test decides when the list is built.
class SystemFontsTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        const std::string folder = SystemFontsFolder();
        CopyFonts(folder, {"DejaVuSerif.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf",
                           "DejaVuMathTeXGyre.ttf", "DejaVuSansMono.ttf"});
        // Subfolders are scanned too; the extension's case does not matter.
        CopyFonts(folder + "/more", {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"});
        std::filesystem::rename(folder + "/more/DejaVuSans.ttf", folder + "/more/Sans.TTF");
        CopyFonts(folder + "/more/deeper", {"DejaVuSerif-Bold.ttf"});
        // Neither a file of another type nor a broken font file is listed.
        ytest::WriteFile(folder + "/readme.txt", "fonts");
        ytest::WriteFile(folder + "/broken.otf", std::string(3000, 'x'));
    }
};

TEST_F(SystemFontsTest, TheListHoldsEveryFontFileInItsOrder) {
    YFont::EnsureSystemFonts();
    // Entries are ordered by face name, and the two files named DejaVu Serif follow with flags 1
    // before 2. That order matters beyond this test, since a lookup that accepts any style takes
    // the first entry of the name.
    EXPECT_EQ(
        "DejaVu Math TeX Gyre|0|DejaVuMathTeXGyre.ttf\n"
        "DejaVu Sans|2|DejaVuSans-Bold.ttf\n"
        "DejaVu Sans Book|0|Sans.TTF\n"
        "DejaVu Sans Mono Book|0|DejaVuSansMono.ttf\n"
        "DejaVu Serif|1|DejaVuSerif-Italic.ttf\n"
        "DejaVu Serif|2|DejaVuSerif-Bold.ttf\n"
        "DejaVu Serif Bold Italic|3|DejaVuSerif-BoldItalic.ttf\n"
        "DejaVu Serif Book|0|DejaVuSerif.ttf\n",
        ListText());
    // Index 5 is the bold one of the two DejaVu Serif entries. The whole path is compared here, as
    // ListText shows the base name alone and would not notice a lost subfolder.
    EXPECT_EQ(ToStd(YString::FromText((SystemFontsFolder() + "/more/deeper/DejaVuSerif-Bold.ttf").c_str())),
              ToStd(YFont::SystemFonts()[5]->fileName));
    // Scanned once: a file added later is not seen.
    CopyFonts(SystemFontsFolder(), {"DejaVuSans-Oblique.ttf"});
    YFont::EnsureSystemFonts();
    EXPECT_EQ(8, YFont::SystemFonts().count);
}

TEST_F(SystemFontsTest, TheEngineRestartScansAgain) {
    YFont::EnsureSystemFonts();
    EXPECT_EQ(8, YFont::SystemFonts().count);
    YShutdownFontEngine();
    // The shutdown must empty the list; if it stayed filled, the next start would have no reason
    // to scan and the file added below would be missed.
    EXPECT_EQ(0, YFont::SystemFonts().count);
    CopyFonts(SystemFontsFolder(), {"DejaVuSans-Oblique.ttf"});
    YStartFontEngine();
    // No EnsureSystemFonts call follows the restart, so the list must be there already or be built
    // by the lookup itself. The style is asked for strictly, with italic set and no fallback.
    EXPECT_EQ("DejaVu Sans Oblique", ToStd(YFont::FindSystemFontFile(YString("DejaVu Sans Oblique"), false, true,
                                                                       false)
                                                  .faceName));
    EXPECT_EQ(9, YFont::SystemFonts().count);
}

TEST_F(SystemFontsTest, LookupByFaceAndStyle) {
    // Names are matched without regard to case. With anyStyle false the flags must agree exactly;
    // with it true an exact style is not needed and the first entry of the name serves, as for
    // bold italic DejaVu Serif, which gives the italic file.
    struct {
        const char* face;
        bool bold, italic, anyStyle;
        const char* file;
    } cases[] = {
        {"DejaVu Serif", true, false, false, "DejaVuSerif-Bold.ttf"},
        {"DejaVu Serif", false, true, false, "DejaVuSerif-Italic.ttf"},
        {"dejavu serif", true, false, false, "DejaVuSerif-Bold.ttf"},
        // No such style: the first entry of the name when any style will do.
        {"DEJAVU SERIF", true, true, true, "DejaVuSerif-Italic.ttf"},
        {"DejaVu Serif Bold Italic", true, true, false, "DejaVuSerif-BoldItalic.ttf"},
        {"DejaVu Math TeX Gyre", false, false, false, "DejaVuMathTeXGyre.ttf"},
        {"dejavu math tex gyre", true, false, true, "DejaVuMathTeXGyre.ttf"},
        {"DejaVu Sans", false, false, true, "DejaVuSans-Bold.ttf"},
    };
    for (const auto& c : cases) {
        const YFontDescriptor& d = YFont::FindSystemFontFile(YString(c.face), c.bold, c.italic, c.anyStyle);
        EXPECT_EQ(c.file, BaseName(d.fileName)) << c.face << c.bold << c.italic;
    }
    // The name exists with italic and with bold, but not with both in one file, so the strict
    // search fails. Its message differs from the one for an unknown name, and callers can tell the
    // two cases apart.
    EXPECT_YEXCEPTION(YFont::FindSystemFontFile(YString("DejaVu Serif"), true, true, false),
                      "Font DejaVu Serif was not found in the system with correct styles.", 0);
    EXPECT_YEXCEPTION(YFont::FindSystemFontFile(YString("DejaVu Math TeX Gyre"), true, false, false),
                      "Font DejaVu Math TeX Gyre was not found in the system with correct styles.", 0);
    // The whole name must match: a common prefix of the listed faces is not enough, and neither is
    // a listed face with more text after it.
    EXPECT_YEXCEPTION(YFont::FindSystemFontFile(YString("DejaVu"), false, false, true),
                      "Font DejaVu was not found in the system.", 0);
    EXPECT_YEXCEPTION(YFont::FindSystemFontFile(YString("DejaVu Serif Book Extra"), false, false, true),
                      "Font DejaVu Serif Book Extra was not found in the system.", 0);
}

TEST_F(FontTest, TheFirstFamilyOfTheListIsFoundWhole) {
    // Three files of one name, first in the list: the search lands in the
    // middle and must walk back to the first entry.
    CopyFonts(SystemFontsFolder(), {"DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf"});
    // The same italic file in a subfolder gives a second entry with equal name and flags. In the
    // order italic, italic copy, bold, the middle entry is the copy, so a search that stopped
    // there would return the wrong path.
    CopyFonts(SystemFontsFolder() + "/copy", {"DejaVuSerif-Italic.ttf"});
    YFont::EnsureSystemFonts();
    ASSERT_EQ(3, YFont::SystemFonts().count);
    for (bool anyStyle : {false, true}) {
        const YFontDescriptor& italic = YFont::FindSystemFontFile(YString("dejavu serif"), false, true, anyStyle);
        EXPECT_EQ(ToStd(YString::FromText((SystemFontsFolder() + "/DejaVuSerif-Italic.ttf").c_str())),
                  ToStd(italic.fileName));
        // Neither style is asked for and no plain file exists, so the first entry of the name is
        // expected: the italic one from the top folder.
        EXPECT_EQ(ToStd(YString::FromText((SystemFontsFolder() + "/DejaVuSerif-Italic.ttf").c_str())),
                  ToStd(YFont::FindSystemFontFile(YString("DejaVu Serif"), false, false, true).fileName));
    }
    EXPECT_EQ("DejaVuSerif-Bold.ttf",
              BaseName(YFont::FindSystemFontFile(YString("DejaVu Serif"), true, false, false).fileName));
}

// The folder exists but holds no files. The lookup must then report an unknown name, and the
// family query must leave the list empty rather than fail.
TEST_F(FontTest, AnEmptyFontsFolderFindsNothing) {
    std::filesystem::create_directories(SystemFontsFolder());
    EXPECT_YEXCEPTION(YFont::FindSystemFontFile(YString("DejaVu Sans"), false, false, true),
                      "Font DejaVu Sans was not found in the system.", 0);
    YList<YFontFamily, YItemType::Owned> families;
    YFont::GetSystemFontFamilies(families);
    EXPECT_EQ(0, families.count);
}

TEST_F(SystemFontsTest, FamiliesCollectTheirStyles) {
    YList<YFontFamily, YItemType::Owned> families;
    families.Add(new YFontFamily());  // the caller's entries stay
    YFont::GetSystemFontFamilies(families);
    std::string text;
    for (const YFontFamily* f : families)
        text += ToStd(f->faceName) + "|" + std::to_string(f->hasBold) + "|" + std::to_string(f->hasItalic) + "\n";
    // A style that is present reads as 255, not 1. The two DejaVu Serif files, flags 1 and 2,
    // merge into one family with both styles, while DejaVu Serif Bold Italic has another face name
    // and stays a family of its own. The first line is the blank entry added by the caller.
    EXPECT_EQ(
        "|0|0\n"
        "DejaVu Math TeX Gyre|0|0\n"
        "DejaVu Sans|255|0\n"
        "DejaVu Sans Book|0|0\n"
        "DejaVu Sans Mono Book|0|0\n"
        "DejaVu Serif|255|255\n"
        "DejaVu Serif Bold Italic|255|255\n"
        "DejaVu Serif Book|0|0\n",
        text);
}

// The requested styles end up in styleFlags even when the file lacks them. DejaVu Sans Mono Book
// has flags 0 and gains bold; DejaVu Serif asked for both styles falls back to its italic file and
// gains bold. Where a bold file exists, it is taken as it is.
TEST_F(SystemFontsTest, LoadSystemFontSynthesisesTheMissingStyles) {
    struct {
        const char* face;
        bool bold, italic;
        const char* file;
        uint32 flags;
    } cases[] = {
        {"DejaVu Sans Mono Book", true, false, "DejaVuSansMono.ttf", YFontDescriptor::kBold},
        {"DejaVu Serif", true, false, "DejaVuSerif-Bold.ttf", YFontDescriptor::kBold},
        {"DejaVu Serif", true, true, "DejaVuSerif-Italic.ttf", YFontDescriptor::kBold | YFontDescriptor::kItalic},
    };
    for (const auto& c : cases) {
        YFont font;
        font.LoadSystemFont(YString(c.face), c.bold, c.italic, true);
        EXPECT_EQ(c.file, BaseName(font.fileName)) << c.face;
        EXPECT_EQ(c.flags, font.styleFlags) << c.face;
    }
    YFont font;
    EXPECT_YEXCEPTION(font.LoadSystemFont(YString("Nothing"), false, false, true),
                      "Font Nothing was not found in the system.", 0);
}

TEST_F(SystemFontsTest, XmlFormRoundTrips) {
    YFont font;
    // No file has both styles under this name, so the italic file is loaded and bold is added. The
    // saved item therefore says bold although its file is not, which is what separates the two
    // ways of loading below.
    font.LoadSystemFont(YString("DejaVu Serif"), true, true, true);
    font.SetSize(-13.5, 0);
    font.charSpacing = -2;
    YXmlItem item;
    font.SaveToXml(item);
    EXPECT_EQ(ToStd(font.fileName), ToStd(item.GetAttribute(YString("filename"), YString("?"))));
    EXPECT_EQ("DejaVu Serif", ToStd(item.GetAttribute(YString("face"), YString("?"))));
    EXPECT_EQ("1", ToStd(item.GetAttribute(YString("bold"), YString("?"))));
    EXPECT_EQ("1", ToStd(item.GetAttribute(YString("italic"), YString("?"))));
    EXPECT_EQ("-13.500000000000", ToStd(item.GetAttribute(YString("height"), YString("?"))));
    EXPECT_EQ("0.000000000000", ToStd(item.GetAttribute(YString("width"), YString("?"))));
    EXPECT_EQ("-2", ToStd(item.GetAttribute(YString("charspace"), YString("?"))));

    // The file wins; its own styles come without synthesis.
    YFont loaded;
    loaded.LoadFromXml(item);
    EXPECT_EQ(ToStd(font.fileName), ToStd(loaded.fileName));
    EXPECT_EQ(uint32(YFontDescriptor::kItalic), loaded.styleFlags);
    EXPECT_EQ(-13.5, loaded.Height());
    EXPECT_EQ(-2, loaded.charSpacing);

    // Without the file, the face with its styles.
    item.SetAttribute(YString("filename"), YString::FromText((ytest::TempDir() + "/gone.ttf").c_str()));
    YFont byFace;
    byFace.LoadFromXml(item);
    EXPECT_EQ("DejaVuSerif-Italic.ttf", BaseName(byFace.fileName));
    EXPECT_EQ(uint32(YFontDescriptor::kBold | YFontDescriptor::kItalic), byFace.styleFlags);

    // A plain font writes neither style nor spacing; defaults read back.
    YXmlItem plainItem;
    YFont plain;
    plain.LoadSystemFont(YString("DejaVu Sans Mono Book"), false, false, false);
    plain.SetSize(12, 0);
    plain.SaveToXml(plainItem);
    // The question mark is the default handed to GetAttribute, so getting it back means that the
    // attribute was not written.
    EXPECT_EQ("?", ToStd(plainItem.GetAttribute(YString("bold"), YString("?"))));
    EXPECT_EQ("?", ToStd(plainItem.GetAttribute(YString("italic"), YString("?"))));
    EXPECT_EQ("?", ToStd(plainItem.GetAttribute(YString("charspace"), YString("?"))));
    YXmlItem faceOnly;
    faceOnly.SetAttribute(YString("face"), YString("DejaVu Sans Mono Book"));
    YFont defaults;
    // A value other than the default, so that the 0 expected below proves that loading resets the
    // spacing when the attribute is absent.
    defaults.charSpacing = 5;
    defaults.LoadFromXml(faceOnly);
    EXPECT_EQ(16, defaults.Height());
    EXPECT_EQ(0, defaults.Width());
    EXPECT_EQ(0, defaults.charSpacing);
    // The line height belongs to the default height of 16, so loading must also bring the metrics
    // up to date.
    EXPECT_EQ(19, defaults.lineHeight);
}

// Looks at the startup row without running it: both function pointers must be set, and asking for
// the row must not fill the list.
TEST(FontListStartup, TheCoreStartupBuildsAndEndsTheList) {
    const YStartupRow row = YStartupFontList();
    EXPECT_NE(nullptr, row.build);
    EXPECT_NE(nullptr, row.exit);
    EXPECT_EQ(0, YFont::SystemFonts().count);
}

}  // namespace
