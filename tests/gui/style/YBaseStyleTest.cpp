/*
 * Checks what a style reads from its resource pack, how it answers queries afterwards, and how it
 * finds, saves and refuses packs. A typical test fills a PackSpec, passes it to Load with a new
 * TestBaseStyle and then asks for colours, sizes, fonts, icons or cursors. Loading has two steps:
 * LoadResources replaces the pack, and LoadDefinition reads the values out of it, so a change to
 * the pack shows in the queries after the second step. When no pack is loaded, LoadDefinition
 * looks for one itself, and later tests cover the places it searches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/YModule.h"
#include "core/YAttachmentTable.h"
#include "gfx/bitmap/YCursor.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "tests/gui/style/YStyleFixture.h"

using namespace ystyletest;

namespace {

// Reads the four bytes of a pixel in the order red, green, blue, alpha.
YColor Pixel(const YBitmap& bitmap, int32 x, int32 y) {
    const uint8* p = bitmap.PixelAt(x, y);
    return YColor{p[0], p[1], p[2], p[3]};
}

// Compares alpha as well, so transparent black and transparent white count as different.
bool Same(YColor a, YColor b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

TEST_F(StyleTest, MainColoursDefaultToOpaqueWhiteAndTheRootGivesTheRest) {
    TestBaseStyle style;
    PackSpec spec;
    // Eight hex digits end in the alpha, 0x44 here; the six digits of maincolor3 leave it at 255.
    // The first two colours are left out so that their default shows.
    spec.root["maincolor2"] = "11223344";
    spec.root["maincolor3"] = "ABCDEF";
    Load(style, spec);
    EXPECT_TRUE(Same(YColor{255, 255, 255, 255}, style.MainColor(0)));
    EXPECT_TRUE(Same(YColor{255, 255, 255, 255}, style.MainColor(1)));
    EXPECT_TRUE(Same(YColor{0x11, 0x22, 0x33, 0x44}, style.MainColor(2)));
    EXPECT_TRUE(Same(YColor{0xAB, 0xCD, 0xEF, 255}, style.MainColor(3)));
    // Not set by this test: the default PackSpec brings it, as the definition cannot load without
    // an icon colour.
    EXPECT_TRUE(Same(YColor{0x10, 0x20, 0x30, 0xFF}, style.IconColor()));
    EXPECT_EQ(1.0, style.ResizeFactorX());
    EXPECT_EQ(1.0, style.ResizeFactorY());
}

TEST_F(StyleTest, ControlSizesFallBackAcrossTheTwoTables) {
    TestBaseStyle style;
    PackSpec spec;
    // The values differ so that the source of a result can be told from its number: 20 and 10 come
    // from this table's general attributes, 30 and 6 from those of the next.
    spec.defaultSizes = "<defaultcontrolsizes x=\"20\" y=\"10\" editx=\"90\" windowx=\"400\" windowy=\"300\"/>";
    spec.minimalSizes = "<minimalcontrolsizes x=\"30\" y=\"6\" buttony=\"4\" editx=\"50\"/>";
    Load(style, spec);
    // The window type never has a size of its own.
    EXPECT_EQ(0, style.DefaultControlSize(YControlType::Window).x);
    EXPECT_EQ(0, style.MinimalControlSize(YControlType::Window).y);
    EXPECT_EQ(0, style.DefaultControlSize(YControlType::Empty).x);
    // Minimal: its own attribute, else the "x"/"y" of the default table.
    EXPECT_EQ(20, style.MinimalControlSize(YControlType::Button).x);
    EXPECT_EQ(4, style.MinimalControlSize(YControlType::Button).y);
    EXPECT_EQ(50, style.MinimalControlSize(YControlType::Edit).x);
    // Default: its own attribute, else the larger of minimal and the minimal
    // table's "x"/"y".
    EXPECT_EQ(30, style.DefaultControlSize(YControlType::Button).x);
    // Own minimum 4 against 6 from the minimal table; in x it was 20 against 30.
    EXPECT_EQ(6, style.DefaultControlSize(YControlType::Button).y);
    EXPECT_EQ(90, style.DefaultControlSize(YControlType::Edit).x);
    // Edit has no y of its own: its minimum takes the 10 of the default table, which beats the 6
    // of the minimal one.
    EXPECT_EQ(10, style.DefaultControlSize(YControlType::Edit).y);
}

TEST_F(StyleTest, ResizeFactorsScaleDefaultSizesAndSomeMetrics) {
    TestBaseStyle style;
    PackSpec spec;
    spec.root["ResizeX"] = "1.2";
    spec.root["ResizeY"] = "1.4";
    spec.defaultSizes = "<defaultcontrolsizes buttonx=\"10\" buttony=\"10\"/>";
    spec.minimalSizes = "<minimalcontrolsizes buttonx=\"7\" buttony=\"7\"/>";
    // With 10 for every metric the result tells how it was scaled: 12 by the X factor, 14 by the Y
    // factor, 10 not at all.
    for (const char* m : YStdMetric::kNames)
        spec.root[m] = "10";
    spec.pictures["iconleft"] = {10, YColor{1, 2, 3, 255}};
    Load(style, spec);
    EXPECT_EQ(12, style.DefaultControlSize(YControlType::Button).x);
    EXPECT_EQ(14, style.DefaultControlSize(YControlType::Button).y);
    EXPECT_EQ(7, style.MinimalControlSize(YControlType::Button).x);
    const int32 byX[] = {YStdMetric::VSplitterSize,     YStdMetric::XSpaceInYContent, YStdMetric::XBorderInYContent,
                         YStdMetric::WindowBorderSizeX, YStdMetric::MaxStdIconSizeX,  YStdMetric::MaxStdBitmapSizeX};
    const int32 byY[] = {YStdMetric::DefaultListBoxItemHeight, YStdMetric::DefaultTreeItemHeight,
                         YStdMetric::HSplitterSize, YStdMetric::MaxStdIconSizeY, YStdMetric::MaxStdBitmapSizeY};
    int32 scaled = 0;
    for (int32 m : byX) {
        EXPECT_EQ(12, style.GetMetric(m)) << YStdMetric::kNames[m];
        ++scaled;
    }
    for (int32 m : byY) {
        EXPECT_EQ(14, style.GetMetric(m)) << YStdMetric::kNames[m];
        ++scaled;
    }
    // WindowBorderSizeY stays as given although WindowBorderSizeX follows the X factor.
    for (int32 m : {YStdMetric::YSpaceInYContent, YStdMetric::YBorderInYContent, YStdMetric::WindowBorderSizeY,
                    YStdMetric::DefLayoutSpace, YStdMetric::CheckBoxIconSize})
        EXPECT_EQ(10, style.GetMetric(m)) << YStdMetric::kNames[m];
    // Factors within 1 .. 1.5 leave the pictures as they are.
    EXPECT_EQ(10, style.GetStdIcon(YStdIcon::Left, nullptr, 1)->width);
    EXPECT_EQ(10, style.GetStdIcon(YStdIcon::Left, nullptr, 1)->height);
}

TEST_F(StyleTest, ScalingTruncatesTowardZero) {
    TestBaseStyle style;
    PackSpec spec;
    spec.root["ResizeX"] = "1.5";
    spec.root["ResizeY"] = "1.5";
    Load(style, spec);
    EXPECT_EQ(10, style.ScaleX(7));
    // -3 x 1.5 is -4.5; rounding down would give -5. In the same way 10.5 becomes 10.
    EXPECT_EQ(-4, style.ScaleY(-3));
}

TEST_F(StyleTest, SmallFactorsResamplePicturesAndMissingOnesAreTransparentPixels) {
    TestBaseStyle style;
    PackSpec spec;
    spec.root["ResizeX"] = "0.8";
    spec.root["ResizeY"] = "0.5";
    spec.pictures["iconleft"] = {10, YColor{1, 2, 3, 255}};
    spec.pictures["bitmapyes"] = {20, YColor{9, 9, 9, 255}};
    Load(style, spec);
    const YBitmap* left = style.GetStdIcon(YStdIcon::Left, nullptr, 1);
    // The factors apply per axis: 10 x 0.8 = 8 wide and 10 x 0.5 = 5 high.
    EXPECT_EQ(8, left->width);
    EXPECT_EQ(5, left->height);
    EXPECT_EQ(16, style.GetStdBitmap(YStdBitmap::Yes, nullptr, 1)->width);
    // A missing picture stays one pixel even when the factors shrink.
    const YBitmap* phone = style.GetStdIcon(YStdIcon::Phone, nullptr, 1);
    EXPECT_EQ(1, phone->width);
    EXPECT_EQ(1, phone->height);
    EXPECT_EQ(0, Pixel(*phone, 0, 0).alpha);
}

TEST_F(StyleTest, IconsAndBitmapsLoadAndInvertOnRequest) {
    TestBaseStyle style;
    PackSpec spec;
    spec.pictures["iconok"] = {3, YColor{10, 20, 30, 200}};
    spec.pictures["bitmapnotice"] = {2, YColor{10, 20, 30, 200}};
    spec.root["inverticons"] = "1";
    Load(style, spec);
    // Inverting takes the colour channels from 255, 255 - 10 = 245, and keeps the alpha of 200.
    // The attribute covers icons; the bitmap below keeps its colours.
    EXPECT_TRUE(Same(YColor{245, 235, 225, 200}, Pixel(*style.GetStdIcon(YStdIcon::Ok, nullptr, 0), 1, 1)));
    EXPECT_TRUE(Same(YColor{10, 20, 30, 200}, Pixel(*style.GetStdBitmap(YStdBitmap::Notice, nullptr, 0), 0, 0)));
    // The missing icons are inverted too: transparent black becomes
    // transparent white.
    EXPECT_TRUE(Same(YColor{255, 255, 255, 0}, Pixel(*style.GetStdIcon(YStdIcon::Eye, nullptr, 0), 0, 0)));
}

TEST_F(StyleTest, CheckBoxSizesAreAtLeastTheIconSize) {
    TestBaseStyle style;
    PackSpec spec;
    spec.root["checkboxiconsize"] = "16";
    spec.defaultSizes = "<defaultcontrolsizes checkboxx=\"40\" checkboxy=\"10\"/>";
    spec.minimalSizes = "<minimalcontrolsizes checkboxx=\"5\" checkboxy=\"5\"/>";
    Load(style, spec);
    EXPECT_EQ(40, style.DefaultControlSize(YControlType::CheckBox).x);
    // The icon size is a lower bound per axis: 10 rises to 16 while the width of 40 stays.
    EXPECT_EQ(16, style.DefaultControlSize(YControlType::CheckBox).y);
    EXPECT_EQ(16, style.MinimalControlSize(YControlType::CheckBox).x);
    EXPECT_EQ(16, style.MinimalControlSize(YControlType::CheckBox).y);
}

TEST_F(StyleTest, FontsComeFromThePackAndLarge4FromLarge3) {
    TestBaseStyle style;
    PackSpec spec;
    spec.fonts =
        "<fonts><normal id=\"font\" height=\"16\" spacebetweenchars=\"2\"/><bold id=\"font\" bold=\"1\"/>"
        "<italic id=\"font\"/><small id=\"font\"/><large1 id=\"font\" height=\"100000000\"/>"
        "<large2 id=\"font\"/><large3 id=\"font\"/></fonts>";
    Load(style, spec);
    // A size the font refuses shrinks by a tenth until it is taken.
    YFont* huge = style.GetStdFont(YStdFont::Large1, nullptr, 0);
    // One step down from 100000000 gives 90000000, so being strictly below that takes more than
    // one.
    EXPECT_LT(huge->Height(), 100000000.0 * 0.9);
    EXPECT_GT(huge->Height(), 1.0);
    EXPECT_GT(huge->lineHeight, 0);
    YFont* normal = style.GetStdFont(YStdFont::Normal, nullptr, 0);
    EXPECT_TRUE(normal->HasFace());
    EXPECT_EQ(16.0, normal->Height());
    EXPECT_EQ(2, normal->charSpacing);
    // large3 states no height and gets 12. large4 has no element of its own here; it comes from
    // large3 at three times the height, 36.
    EXPECT_EQ(12.0, style.GetStdFont(YStdFont::Large3, nullptr, 0)->Height());
    EXPECT_EQ(36.0, style.GetStdFont(YStdFont::Large4, nullptr, 0)->Height());
    // Each glyph advances 10 pixels at 16 pixels, spacing added.
    EXPECT_EQ(24, normal->GetTextWidth(YString("ab")));
}

TEST_F(StyleTest, FontsOutliveTheirPack) {
    TestBaseStyle style;
    Load(style, PackSpec());
    YFont* normal = style.GetStdFont(YStdFont::Normal, nullptr, 0);
    // Another pack replaces (and frees) the one the fonts were read from.
    YFileStream file(Text(PackPath()), 1);
    // Replaces the pack without reading a definition, so normal is still the font made from the
    // first one.
    style.LoadResources(file);
    file.Close();
    // Forces GetGlyph to draw from the font data again; a cached glyph would hide that the data
    // was gone.
    normal->ClearGlyphCache();
    ASSERT_NE(nullptr, normal->GetGlyph(u'W'));
    EXPECT_GT(normal->GetGlyph(u'W')->advanceX, 0);
}

TEST_F(StyleTest, FontFacesAreTriedInOrderBeforeTheResource) {
    std::filesystem::create_directories(ytest::RootDir() + "/System/Library/Fonts");
    // Has to be in place before Load, which looks the face names up.
    std::filesystem::copy_file(std::string(kDejaVuFolder) + "DejaVuSans.ttf",
                               ytest::RootDir() + "/System/Library/Fonts/DejaVuSans.ttf");
    TestBaseStyle style;
    PackSpec spec;
    spec.fonts =
        "<fonts><normal id=\"font\" height=\"10\"><face name=\"\"/><face name=\"No Such Face\"/>"
        "<face name=\"DejaVu Sans Book\" height=\"11\"/></normal><bold id=\"font\"><face name=\"Missing\"/></bold>"
        "<italic id=\"font\"/><small id=\"font\"/><large1 id=\"font\"/><large2 id=\"font\"/>"
        "<large3 id=\"font\"/></fonts>";
    Load(style, spec);
    EXPECT_EQ("DejaVu Sans Book", ToStd(style.GetStdFont(YStdFont::Normal, nullptr, 0)->faceName));
    // The first two faces, an empty name and an unknown one, are passed over. The height of the
    // face that is found, 11, wins over the 10 of its font element.
    EXPECT_EQ(11.0, style.GetStdFont(YStdFont::Normal, nullptr, 0)->Height());
    // Its one face does not exist, so the font resource of the pack is used.
    EXPECT_EQ("DejaVu Sans Mono Book", ToStd(style.GetStdFont(YStdFont::Bold, nullptr, 0)->faceName));
}

TEST_F(StyleTest, CompressedFontResourceIsRefused) {
    TestBaseStyle style;
    PackSpec spec;
    // The font data is not unpacked on loading: a compressed font resource makes Load throw.
    spec.compressFont = true;
    EXPECT_YEXCEPTION(Load(style, spec), "Attempt to attach compressed resource using memory-stream.", 0);
}

TEST_F(StyleTest, CursorsTakeTheirHotSpotAndTag) {
    TestBaseStyle style;
    PackSpec spec;
    spec.resourceAttributes["cursorcross"] = "hotx=\"3\" hoty=\"2\" minalpha=\"7\"";
    Load(style, spec);
    YCursor* cross = style.GetStdCursor(YStdCursor::Cross);
    ASSERT_NE(nullptr, cross->image);
    EXPECT_EQ(4, cross->image->width);
    EXPECT_EQ(3, cross->hotX);
    EXPECT_EQ(2, cross->hotY);
    EXPECT_EQ(7, cross->minAlpha);
    YCursor* hollow = style.GetStdCursor(YStdCursor::Hollow);
    // hotx, hoty and minalpha are optional: without them the hot spot is 0 and the minimal alpha
    // 50.
    EXPECT_EQ(0, hollow->hotX);
    EXPECT_EQ(50, hollow->minAlpha);
    // "Scri" probes from slot 3 and carries the cursor's index.
    EXPECT_EQ(3, cross->attachments.Find(0x69726353));
    EXPECT_EQ(1, cross->attachments.Slot(3).kind);
    EXPECT_EQ(YStdCursor::Cross, cross->attachments.Slot(3).value);
    // Loading again gives new cursors with one tag each; the earlier one
    // stays usable for whoever still holds it.
    YBitmap* before = cross->image;
    // Reads the definition again from the pack already loaded, which builds the cursors anew.
    style.LoadDefinition(nullptr);
    YCursor* earlier = cross;
    cross = style.GetStdCursor(YStdCursor::Cross);
    // The earlier cursor still holds the old image, so that address cannot have been reused and a
    // different pointer means a new image.
    EXPECT_NE(before, cross->image);
    EXPECT_EQ(before, earlier->image);
    EXPECT_EQ(4, earlier->image->width);
    // Goes through the eight slots because Find alone would not show a second tag under the same
    // key.
    int32 tags = 0;
    for (int32 i = 0; i < 8; ++i)
        tags += cross->attachments.Slot(i).key == 0x69726353 ? 1 : 0;
    EXPECT_EQ(1, tags);
}

TEST_F(StyleTest, RequiredPiecesOfTheDefinition) {
    struct Case {
        const char* what;
        void (*change)(PackSpec&);
        const char* message;
    };
    // Each case spoils one piece of a spec that would otherwise load, and the message names what
    // is missed first. Without a colors element the error is about its first attribute, whereas
    // sizes and fonts are reported as missing subitems.
    const Case cases[] = {
        {"icon colour", [](PackSpec& s) { s.root.erase("iconcolor"); },
         "Could not find required attribute (iconcolor)."},
        {"default sizes", [](PackSpec& s) { s.defaultSizes.clear(); },
         "Could not find required subitem (defaultcontrolsizes)."},
        {"minimal sizes", [](PackSpec& s) { s.minimalSizes.clear(); },
         "Could not find required subitem (minimalcontrolsizes)."},
        {"fonts", [](PackSpec& s) { s.fonts.clear(); }, "Could not find required subitem (fonts)."},
        {"a font", [](PackSpec& s) { s.fonts = "<fonts><normal id=\"font\"/></fonts>"; },
         "Could not find required subitem (bold)."},
        {"large3 for large4",
         [](PackSpec& s) {
             s.fonts = "<fonts><normal id=\"font\"/><bold id=\"font\"/><italic id=\"font\"/><small id=\"font\"/>"
                       "<large1 id=\"font\"/><large2 id=\"font\"/></fonts>";
         },
         "Could not find required subitem (large3)."},
        {"a font id", [](PackSpec& s) { s.fonts = "<fonts><normal/></fonts>"; },
         "Could not find required attribute (id)."},
        {"a colour", [](PackSpec& s) { s.colors = "<colors text=\"000000\"/>"; },
         "Could not find required attribute (shape)."},
        {"colours at all", [](PackSpec& s) { s.colors.clear(); }, "Could not find required attribute (text)."},
        {"a cursor", [](PackSpec& s) { s.pictures.erase("cursorwait"); },
         "Cannot find requested resource (cursorwait)."},
        {"the font file", [](PackSpec& s) { s.withFont = false; }, "Cannot find requested resource (font)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new style for each case, so that nothing loaded by the case before plays a part.
        TestBaseStyle style;
        PackSpec spec;
        c.change(spec);
        EXPECT_YEXCEPTION(Load(style, spec), c.message, 0);
    }
}

TEST_F(StyleTest, ColoursFollowTheDrawState) {
    TestBaseStyle style;
    PackSpec spec;
    spec.colors =
        "<colors text=\"102030FF\" shape=\"404040FF\" highlight=\"FF0000FF\" light=\"EEEEEEFF\" "
        "dark=\"202020FF\" red=\"FF000080\" green=\"00FF00FF\" blue=\"0000FFFF\" disabledalpha=\"0.5\" "
        "focusedalpha=\"0.8\" highlightedalpha=\"2\" clickedalpha=\"0.25\"/>";
    Load(style, spec);
    YControl control;
    // Either flag alone would invert the text colour, and the check for 0x10 at the end would
    // fail.
    control.SetFlag(YControl::Flag::StyleFlag, false);
    control.SetFlag(YControl::Flag::Highlighted, false);
    struct Case {
        int32 color;
        uint8 state;
        uint8 alpha;
    };
    // State bits: 1 enabled, 2 focused, 4 highlighted, 8 clicked. The factors of the bits that are
    // set multiply, and a missing bit 1 brings in disabledalpha; state 2 + 8 gives 0.5 x 0.8 x
    // 0.25 = 0.1. The product with the alpha is cut off, 63.75 to 63, and held at 255.
    const Case cases[] = {
        {YStdColor::Text, 1, 255},        // enabled
        {YStdColor::Text, 0, 127},        // disabled: 255 x 0.5
        {YStdColor::Text, 1 | 2, 204},    // focused
        {YStdColor::Text, 1 | 4, 255},    // highlighted, clamped
        {YStdColor::Text, 1 | 8, 63},     // clicked
        {YStdColor::Text, 2 | 8, 25},     // disabled, focused and clicked: 255 x 0.1
        {YStdColor::Red, 0, 64},          // 128 x 0.5
    };
    for (const Case& c : cases) {
        const YColor color = style.GetStdColor(c.color, &control, c.state);
        EXPECT_EQ(c.alpha, color.alpha) << int(c.color) << " state " << int(c.state);
    }
    // Without a control the colour is the table's.
    EXPECT_EQ(128, style.GetStdColor(YStdColor::Red, nullptr, 0).alpha);
    EXPECT_EQ(0x10, style.GetStdColor(YStdColor::Text, &control, 1).red);
}

TEST_F(StyleTest, EitherInversionFlagInvertsTheValueOfTheFirstFiveColours) {
    TestBaseStyle style;
    style.SetColor(YStdColor::Text, YColor{0, 0, 0, 255});
    style.SetColor(YStdColor::Dark, YColor{40, 40, 40, 200});
    style.SetColor(YStdColor::Red, YColor{255, 0, 0, 255});
    YControl control;
    // The flags work as an exclusive or: both together cancel out and black stays black.
    const struct {
        bool styleFlag;
        bool highlighted;
        uint8 textRed;
    } cases[] = {{false, false, 0}, {true, false, 255}, {false, true, 255}, {true, true, 0}};
    for (const auto& c : cases) {
        control.SetFlag(YControl::Flag::StyleFlag, c.styleFlag);
        control.SetFlag(YControl::Flag::Highlighted, c.highlighted);
        EXPECT_EQ(c.textRed, style.GetStdColor(YStdColor::Text, &control, 1).red);
    }
    control.SetFlag(YControl::Flag::StyleFlag, true);
    control.SetFlag(YControl::Flag::Highlighted, false);
    const YColor dark = style.GetStdColor(YStdColor::Dark, &control, 1);
    // 255 - 40 = 215; the alpha is left out of the inversion.
    EXPECT_EQ(215, dark.red);
    EXPECT_EQ(200, dark.alpha);
    // Colours beyond "dark" never invert.
    EXPECT_EQ(255, style.GetStdColor(YStdColor::Red, &control, 1).red);
    EXPECT_EQ(0, style.GetStdColor(YStdColor::Red, &control, 1).green);
}

TEST_F(StyleTest, ContentRenderingDefaultsAndReadsPerType) {
    TestBaseStyle style;
    PackSpec spec;
    // The panel sets invert but no shadow alpha, and edit has no element at all, so both kinds of
    // default show: -1 for invert, 100 for the shadow alpha.
    spec.extra = "<contentrendering><button invert=\"1\" textshadowalpha=\"30\"/><Panel invert=\"0\"/>"
                 "</contentrendering>";
    Load(style, spec);
    EXPECT_EQ(1, style.GetContentRenderingOf(YControlType::Button).invert);
    EXPECT_EQ(30, style.GetContentRenderingOf(YControlType::Button).textShadowAlpha);
    EXPECT_EQ(0, style.GetContentRenderingOf(YControlType::Panel).invert);
    EXPECT_EQ(100, style.GetContentRenderingOf(YControlType::Panel).textShadowAlpha);
    EXPECT_EQ(-1, style.GetContentRenderingOf(YControlType::Edit).invert);
    EXPECT_EQ(100, style.GetContentRenderingOf(YControlType::Edit).textShadowAlpha);
    YControl control;
    control.controltype = YControlType::Button;
    // Given a control, the answer is the text shadow alpha of its type, not the invert value.
    EXPECT_EQ(30, style.GetContentRendering(&control));
    control.controltype = YControlType::Static;
    EXPECT_EQ(100, style.GetContentRendering(&control));
}

TEST_F(StyleTest, PreparingAControlTakesInversionFromTheNearestDecidingType) {
    TestBaseStyle style;
    // -1 leaves the decision to the parent, 0 and 1 decide. Starting all types at -1 makes panel
    // and window the two that decide.
    for (int32 t = 0; t < YControlType::kCount; ++t)
        style.SetInvert(t, -1);
    style.SetInvert(YControlType::Panel, 1);
    style.SetInvert(YControlType::Window, 0);
    YControl root;
    root.controltype = YControlType::Window;
    YControl* panel = new YControl(&root, YString("panel"));
    panel->controltype = YControlType::Panel;
    YControl* button = new YControl(panel, YString("button"));
    button->controltype = YControlType::Button;
    YControl* lone = new YControl(&root, YString("lone"));
    lone->controltype = YControlType::Static;
    // Set beforehand so that the clearing can be seen.
    lone->SetFlag(YControl::Flag::StyleFlag, true);

    // Button is undecided and panel says 1, so the walk ends there and the 0 of the window is not
    // reached.
    style.PrepareControl(button);
    EXPECT_TRUE(button->HasFlag(YControl::Flag::StyleFlag));
    style.PrepareControl(lone);
    EXPECT_FALSE(lone->HasFlag(YControl::Flag::StyleFlag));
    // No deciding type up to the root: cleared.
    style.SetInvert(YControlType::Window, -1);
    style.SetInvert(YControlType::Panel, -1);
    button->SetFlag(YControl::Flag::StyleFlag, true);
    style.PrepareControl(button);
    EXPECT_FALSE(button->HasFlag(YControl::Flag::StyleFlag));
    // The walk starts at the control itself.
    style.SetInvert(YControlType::Button, 1);
    style.PrepareControl(button);
    EXPECT_TRUE(button->HasFlag(YControl::Flag::StyleFlag));
}

TEST_F(StyleTest, WithoutResourcesTheStyleSaysSoAndWritesNothing) {
    TestBaseStyle style;
    YMemoryStream out;
    EXPECT_YEXCEPTION(style.SaveResources(out), "Style resources have not been loaded.", 0);
    // The check comes before the first write: the stream stays empty, and the item below gets no
    // attributes.
    EXPECT_EQ(0, out.GetLength());
    YXmlItem item;
    EXPECT_YEXCEPTION(style.SaveSettings(item), "Style resources have not been loaded.", 0);
    EXPECT_YEXCEPTION(style.LoadSettings(item), "Style resources have not been loaded.", 0);
    EXPECT_EQ(0, item.AttributeCount());
}

TEST_F(StyleTest, WithoutAnyStyleFileTheDefinitionCannotLoad) {
    TestBaseStyle style;
    // No pack is loaded and none lies in the places searched, so the call throws and ResourcePack
    // stays null.
    EXPECT_YEXCEPTION(style.LoadDefinition(nullptr), "No style definition has been found.", 0);
    EXPECT_EQ(nullptr, style.ResourcePack());
}

TEST_F(StyleTest, TheStyleFileInTheWorkingFolderIsFound) {
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", ytest::TempDir() + "/ystyle.yrf");
    TestBaseStyle style;
    // No LoadResources before it: the search finds the file, loads it as the pack and reads the
    // definition from it.
    style.LoadDefinition(nullptr);
    ASSERT_NE(nullptr, style.ResourcePack());
    EXPECT_TRUE(Same(YColor{0x10, 0x20, 0x30, 0xFF}, style.IconColor()));
}

TEST_F(StyleTest, ABrokenPackKeepsThePreviousOne) {
    TestBaseStyle style;
    Load(style, PackSpec());
    YResourceLibrary* before = style.ResourcePack();
    const std::string bytes = ytest::ReadFile(PackPath());
    // The lengths end in different places: nothing at all, inside the 12-byte header, shortly
    // after it, and one byte before the end.
    for (size_t cut : {size_t(0), size_t(7), size_t(20), bytes.size() - 1}) {
        YMemoryStream broken;
        broken.Write(bytes.data(), int32(cut));
        broken.Seek(0, YStream::kBegin);
        EXPECT_THROW(style.LoadResources(broken), YException) << cut;
        // The same pointer, so the old pack was not replaced; LoadDefinition can still read it
        // afterwards.
        EXPECT_EQ(before, style.ResourcePack());
    }
    style.LoadDefinition(nullptr);
    EXPECT_TRUE(Same(YColor{0x10, 0x20, 0x30, 0xFF}, style.IconColor()));
}

TEST_F(StyleTest, SavedResourcesLoadIntoAnotherStyle) {
    TestBaseStyle style;
    PackSpec spec;
    spec.root["maincolor1"] = "01020304";
    spec.pictures["iconplay"] = {5, YColor{7, 8, 9, 255}};
    Load(style, spec);
    YMemoryStream saved;
    style.SaveResources(saved);
    saved.Seek(0, YStream::kBegin);
    const uint8* b = saved.GetData();
    // The saved form starts with four zero bytes, then the lengths of index and data, four bytes
    // each with the lowest first. That makes 12 bytes of header, and the two blocks fill the rest
    // exactly.
    EXPECT_EQ(0, b[0] | b[1] | b[2] | b[3]);
    // Put together byte by byte, so the result does not depend on the byte order of the machine.
    const uint32 indexLength = uint32(b[4]) | uint32(b[5]) << 8 | uint32(b[6]) << 16 | uint32(b[7]) << 24;
    const uint32 dataLength = uint32(b[8]) | uint32(b[9]) << 8 | uint32(b[10]) << 16 | uint32(b[11]) << 24;
    EXPECT_EQ(int64(12 + indexLength + dataLength), int64(saved.GetLength()));

    saved.Seek(0, YStream::kBegin);
    TestBaseStyle copy;
    copy.LoadResources(saved);
    copy.LoadDefinition(nullptr);
    EXPECT_TRUE(Same(YColor{1, 2, 3, 4}, copy.MainColor(1)));
    // 4, 4 is the last corner of the 5 x 5 picture, so a shortened picture would show.
    EXPECT_TRUE(Same(YColor{7, 8, 9, 255}, Pixel(*copy.GetStdIcon(YStdIcon::Play, nullptr, 0), 4, 4)));
}

TEST_F(StyleTest, SettingsGoIntoTheDefinitionAndBack) {
    TestBaseStyle style;
    PackSpec spec;
    // SaveSettings at the end throws if a main colour is missing from the definition, so all four
    // are given.
    spec.root["maincolor0"] = "FF0000FF";
    spec.root["maincolor1"] = "00FF00FF";
    spec.root["maincolor2"] = "0000FFFF";
    spec.root["maincolor3"] = "FFFFFFFF";
    Load(style, spec);
    YXmlItem settings;
    settings.SetAttribute(YString("maincolor1"), YString("123456FF"));
    settings.SetAttribute(YString("ResizeX"), YString("2"));
    style.LoadSettings(settings);
    // Nothing changes until the definition is read again.
    EXPECT_EQ(1.0, style.ResizeFactorX());
    EXPECT_EQ("2.000000000000", ToStd(style.ResourcePack()->GetAttribute(YString("ResizeX"), YString())));
    // ResizeY was not among the settings and is still written, with the factor 1.
    EXPECT_EQ("1.000000000000", ToStd(style.ResourcePack()->GetAttribute(YString("ResizeY"), YString())));
    style.LoadDefinition(nullptr);
    EXPECT_EQ(2.0, style.ResizeFactorX());
    EXPECT_TRUE(Same(YColor{0x12, 0x34, 0x56, 0xFF}, style.MainColor(1)));
    // maincolor0 was not in the settings and keeps the value of the pack.
    EXPECT_TRUE(Same(YColor{255, 0, 0, 255}, style.MainColor(0)));

    YXmlItem out;
    style.SaveSettings(out);
    EXPECT_EQ("123456FF", ToStd(out.GetAttribute(YString("maincolor1"), YString())));
    EXPECT_EQ("0000FFFF", ToStd(out.GetAttribute(YString("maincolor2"), YString())));
    EXPECT_EQ("2.000000000000", ToStd(out.GetAttribute(YString("ResizeX"), YString())));
    EXPECT_EQ("1.000000000000", ToStd(out.GetAttribute(YString("ResizeY"), YString())));
}

TEST_F(StyleTest, SavingSettingsNeedsEveryMainColourInTheDefinition) {
    TestBaseStyle style;
    Load(style, PackSpec());
    YXmlItem out;
    // MainColor falls back to white for a missing colour, but saving reads the definition and has
    // no such default.
    EXPECT_YEXCEPTION(style.SaveSettings(out), "Could not find required attribute (maincolor0).", 0);
}

TEST_F(StyleTest, TheRestAnswersNeutrally) {
    TestBaseStyle style;
    YControl control;
    EXPECT_EQ(0, style.GetStyleOption(&control, nullptr));
    style.ReleaseControl(&control);
    EXPECT_EQ(nullptr, style.GetRenderer(&control));
}

TEST_F(StyleTest, TheBoundDrawerAsksTheStyleForItsControlAndState) {
    TestBaseStyle style;
    PackSpec spec;
    spec.root["ResizeX"] = "2";
    spec.root["ResizeY"] = "3";
    spec.root["alphaenabled"] = "200";
    spec.root["alphadisabled"] = "90";
    Load(style, spec);
    YControl control;
    control.font = YStdFont::Large2;
    YDrawer surface;
    // State 0, so the drawer starts out as for a disabled control.
    YDrawerUsingStyle<YDrawer> drawer(&control, &style, 0);
    drawer.target = &surface;
    // -1 asks for the control's own font, large2 here.
    EXPECT_EQ(style.GetStdFont(YStdFont::Large2, nullptr, 0), drawer.GetStdFont(-1));
    EXPECT_EQ(style.GetStdFont(YStdFont::Bold, nullptr, 0), drawer.GetStdFont(YStdFont::Bold));
    EXPECT_EQ(style.GetStdIcon(YStdIcon::Help, nullptr, 0), drawer.GetStdIcon(YStdIcon::Help));
    EXPECT_EQ(style.GetStdBitmap(YStdBitmap::No, nullptr, 0), drawer.GetStdBitmap(YStdBitmap::No));
    EXPECT_EQ(90, drawer.GetControlAlpha());
    EXPECT_EQ(127, drawer.GetStdColor(YStdColor::Text).alpha);
    // The answers follow the drawer's state from here on: 90 becomes 200, and the text alpha goes
    // from 127 back to 255.
    drawer.SetDrawState(1);
    EXPECT_EQ(1, drawer.GetDrawState());
    EXPECT_EQ(200, drawer.GetControlAlpha());
    EXPECT_EQ(255, drawer.GetStdColor(YStdColor::Text).alpha);
    EXPECT_EQ(200, drawer.GetStdValue(YStdMetric::AlphaEnabled));
    EXPECT_EQ(14, drawer.ResizeX(7));
    EXPECT_EQ(21, drawer.ResizeY(7));
    // Without a control the own font is "normal".
    YDrawerUsingStyle<YDrawer> bare(nullptr, &style, 1);
    bare.target = &surface;
    EXPECT_EQ(style.GetStdFont(YStdFont::Normal, nullptr, 0), bare.GetStdFont(-1));
}

namespace {

// Makes a module the process's module for one test.
class ModuleScope {
public:
    // Members are built before the body runs, so the pointer refers to a finished module.
    ModuleScope() : saved_(YModuleInstance) { YModuleInstance = &module; }
    // Also runs when a test is left early, and before the member module is destroyed, so the
    // global pointer does not outlive its target.
    ~ModuleScope() { YModuleInstance = saved_; }
    YWindowsModule module;

private:
    YModule* saved_;
};

}  // namespace

TEST_F(StyleTest, TheModulesStyleResourceComesFirst) {
    PackSpec inner;
    // Differs from the 102030FF of the default spec, so the colour at the end tells which pack was
    // read.
    inner.root["iconcolor"] = "0A0B0CFF";
    // Written first because outer.xml names inner.yrf as a resource and BuildPack needs the file.
    WritePack(inner, ytest::TempDir() + "/inner", ytest::TempDir() + "/inner.yrf");
    // Another style file in the working folder is not looked at.
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", ytest::TempDir() + "/ystyle.yrf");
    ytest::WriteFile("outer.xml",
                     "<pack><resources><resource id=\"ystyle\" filename=\"inner.yrf\"/></resources></pack>");
    YResourceLibrary::BuildPack(Text(ytest::TempDir() + "/outer.xml"), Text(ytest::TempDir() + "/outer.yrf"));
    // Has to exist before the style searches, since the module's resources are found through
    // YModuleInstance.
    ModuleScope scope;
    YLoadResourcePackFromFile(scope.module.Resources(), Text(ytest::TempDir() + "/outer.yrf"));
    TestBaseStyle style;
    style.LoadDefinition(nullptr);
    EXPECT_TRUE(Same(YColor{10, 11, 12, 255}, style.IconColor()));
}

TEST_F(StyleTest, TheStyleFileBesideTheModuleComesBeforeTheWorkingFolder) {
    PackSpec beside;
    beside.root["iconcolor"] = "0A0B0CFF";
    std::filesystem::create_directories(ytest::TempDir() + "/apps");
    WritePack(beside, ytest::TempDir() + "/inner", ytest::TempDir() + "/apps/ystyle.yrf");
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", ytest::TempDir() + "/ystyle.yrf");
    ModuleScope scope;
    // The folder of this path is what counts; Setup.app itself is not created.
    scope.module.SetPath(Text(ytest::TempDir() + "/apps/Setup.app"));
    TestBaseStyle style;
    style.LoadDefinition(nullptr);
    EXPECT_TRUE(Same(YColor{10, 11, 12, 255}, style.IconColor()));
    // Without it, the working folder's.
    std::filesystem::remove(ytest::TempDir() + "/apps/ystyle.yrf");
    // A new style, as the first one already holds a pack and would not search again.
    TestBaseStyle other;
    other.LoadDefinition(nullptr);
    EXPECT_TRUE(Same(YColor{0x10, 0x20, 0x30, 0xFF}, other.IconColor()));
}

TEST_F(StyleTest, IndexesOutsideTheTablesAreRefused) {
    // No pack is loaded: the bounds hold on a bare style too, and valid indexes still get an
    // answer.
    TestBaseStyle style;
    EXPECT_YEXCEPTION(style.GetStdIcon(53, nullptr, 1), "Invalid index 53 of the style's icons.",
                      YException::kInvalidArgument);
    EXPECT_YEXCEPTION(style.GetStdBitmap(-1, nullptr, 1), "Invalid index -1 of the style's bitmaps.",
                      YException::kInvalidArgument);
    EXPECT_YEXCEPTION(style.GetStdFont(8, nullptr, 1), "Invalid index 8 of the style's fonts.",
                      YException::kInvalidArgument);
    EXPECT_YEXCEPTION(style.GetStdCursor(14), "Invalid index 14 of the style's cursors.",
                      YException::kInvalidArgument);
    EXPECT_YEXCEPTION(style.GetStdColor(8, nullptr, 1), "Invalid index 8 of the style's colours.",
                      YException::kInvalidArgument);
    EXPECT_YEXCEPTION(style.GetMetric(27), "Invalid index 27 of the style's metrics.", YException::kInvalidArgument);
    // 52 is the last icon, 53 was refused above; 26 is likewise the last metric.
    EXPECT_NE(nullptr, style.GetStdIcon(52, nullptr, 1));
    EXPECT_NE(nullptr, style.GetStdCursor(0));
    EXPECT_EQ(0, style.GetMetric(26));
}

TEST_F(StyleTest, ANormalFontWithoutAUsableSizeIsRefused) {
    // Shrinking by a tenth helps a size that is too large, not one below 1, so these are refused,
    // 0.5 included.
    for (const char* height : {"-12", "0", "0.5"}) {
        SCOPED_TRACE(height);
        TestBaseStyle style;
        PackSpec spec;
        spec.fonts = std::string("<fonts><normal id=\"font\" height=\"") + height +
                     "\"/><bold id=\"font\"/><italic id=\"font\"/><small id=\"font\"/><large1 id=\"font\"/>"
                     "<large2 id=\"font\"/><large3 id=\"font\"/></fonts>";
        EXPECT_YEXCEPTION(Load(style, spec),
                          "The normal font of the style has no usable size: its height must be 1 or more.", 0);
    }
}
