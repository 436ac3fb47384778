/*
 * Tests the textured style from pack to pixels. Most fixture tests describe a pack as a
 * TexturedSpec, load it, and then inspect the parsed tables, the measured sizes or a control
 * painted on a small bitmap. The TexturedDrawing tests skip the pack, fill state images by hand
 * and call the static drawing functions, with a bitmap or a recording drawer as the target. The
 * closing tests load the built-in style, which brings its own pack, and check that its pictures,
 * icons and fonts are really there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/markup/YContentData.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YResourceLibrary.h"
#include "io/YXmlItem.h"
#include "tests/gui/style/YRecordingDrawer.h"
#include "tests/gui/style/YTexturedFixture.h"
#include "gui/style/YDefaultStyle.h"

using namespace ystyletest;

// The style's view of value widgets that this test program fakes: every
// control shows its value, and a tracker's values are these two.
namespace {
// Both values outlive a test, so one that paints a whole tracker through DrawBackground sets them
// first.
double gTrackP = 0.0;
double gTrackQ = 0.0;
}  // namespace
// This function and the next stay outside the unnamed namespace: they need external linkage for
// the style's own code to link to them.
bool YStyleReadShowsValue(YControl*) { return true; }
bool YStyleReadTrackValues(YControl*, double& p, double& q) {
    p = gTrackP;
    q = gTrackQ;
    return true;
}

namespace {

// A bitmap drawer with a draw state of its own.
class StateDrawer : public YDrawerToYBitmap {
public:
    explicit StateDrawer(YBitmap* target) : YDrawerToYBitmap(target) {}
    uint8 GetDrawState() override { return state; }
    void SetDrawState(uint8 s) override { state = s; }
    // Starts at 1, the value for which a button is painted in its normal state.
    uint8 state = 1;
};

// The recording drawer with a draw state and filled circles.
class StateRecorder : public RecordingDrawer {
public:
    uint8 GetDrawState() override { return state; }
    void SetDrawState(uint8 s) override { state = s; }
    void FillCircle(int32 cx, int32 cy, int32 r, const YColor& c, uint32 op) override {
        calls.push_back("fillcircle " + std::to_string(cx) + "," + std::to_string(cy) + " r" + std::to_string(r) +
                        Color(c) + " op" + std::to_string(op));
    }
    uint8 state = 1;
};

// Reads the four bytes as red, green, blue and alpha. The coordinates are not checked here, so
// callers keep them within the bitmap.
YColor Pixel(const YBitmap& bitmap, int32 x, int32 y) {
    const uint8* p = bitmap.PixelAt(x, y);
    return YColor{p[0], p[1], p[2], p[3]};
}

const YStyleStateImage& Normal(const YStyleImageSet& set) { return set.states[YStyleImageSet::Normal]; }

// A white track, a red fill and a value box of the given picture colour whose
// size is its minimal width.
TexturedSpec TrackerSpec(YColor box, int32 boxWidth) {
    // The box picture is only 4 pixels in size. Because the state is measured by corners, minw
    // decides the width, so a test can ask for a box of 74 columns without such a picture.
    // Gradient 0 keeps the track and the fill flat, which allows exact pixel comparisons.
    TexturedSpec spec;
    spec.pack.pictures["box"] = {4, box};
    spec.elements["tracker"] =
        "<tracker enablevaluebutton=\"1\"><image><normal color=\"FFFFFFFF\" Gradient=\"0\"/></image>"
        "<selector><normal color=\"FF0000FF\" Gradient=\"0\"/></selector>"
        "<valuebutton><normal minimalsizebycorners=\"1\"><image id=\"box\" minw=\"" +
        std::to_string(boxWidth) + "\"/></normal></valuebutton></tracker>";
    return spec;
}

TEST_F(TexturedTest, DescribesItselfAndAnswersWithoutADefinition) {
    YTexturedStyle style;
    const YStyleDescriptor d = style.GetDescription();
    EXPECT_EQ("YTexturedStyle", ToStd(d.name));
    EXPECT_EQ("Universal textured style using XML definition", ToStd(d.description));
    EXPECT_EQ(1, d.textured);
    // The tables already hold defaults before anything is loaded: full alpha for the states and a
    // gradient of 16.
    EXPECT_EQ(255, style.Tables().button.image.alphas[3]);
    EXPECT_EQ(16, Normal(style.Tables().window.body).gradient);
    // LoadResources was not called, so there is no pack to take a definition from.
    EXPECT_YEXCEPTION(style.LoadDefinition(nullptr), "No style definition has been found.", 0);
}

TEST_F(TexturedTest, InheritanceCornersAlphaAndGradient) {
    TexturedSpec spec;
    spec.pack.pictures["p40"] = {40, YColor{10, 20, 30, 255}};
    spec.pack.pictures["p20"] = {20, YColor{10, 20, 30, 255}};
    // Attributes on the image element are defaults for the states and pictures below it. The
    // second picture adds its own vcorner and minh and still receives hcorner and minw from the
    // set.
    spec.elements["button"] =
        "<button contentmovex=\"1\" contentmovey=\"2\"><image hcorner=\"6\" minw=\"4\" Gradient=\"40\" alpha=\"300\" "
        "color=\"FF000080\" borderx=\"3\" bordery=\"4\" HLalpha=\"99\">"
        "<normal><image id=\"p40\"/><image id=\"p20\" vcorner=\"2\" minh=\"9\"/></normal>"
        "<hl Gradient=\"0\" color=\"\"/></image></button>";
    YTexturedStyle style;
    LoadTextured(style, spec);
    const YStyleImageSet& set = style.Tables().button.image;
    const YStyleStateImage& normal = Normal(set);
    // An assertion rather than an expectation, because the next lines index both pictures.
    ASSERT_EQ(2, normal.images.count);
    // hcorner 6 with minw 4: 2 x 6 + 1.
    EXPECT_EQ(13, normal.images.items[0]->minw);
    EXPECT_EQ(13, normal.images.items[1]->minw);
    // The written minimum stands: the corner rule used for the width would ask for only 2 x 2 + 1
    // = 5 here.
    EXPECT_EQ(9, normal.images.items[1]->minh);
    EXPECT_EQ(6, normal.images.items[1]->hcorner);
    // The state takes its first picture's size; Gradient stays the default.
    EXPECT_EQ(40, normal.width);
    EXPECT_EQ(16, normal.gradient);
    // The definition says 300, which does not fit in eight bits: 300 - 256 = 44.
    EXPECT_EQ(44, normal.alpha);
    EXPECT_EQ(0x80, normal.color.alpha);
    EXPECT_EQ(0, set.states[YStyleImageSet::Highlighted].gradient);
    // An empty colour is absent: inherited from the set.
    EXPECT_EQ(0x80, set.states[YStyleImageSet::Highlighted].color.alpha);
    // Attributes alone make a state defined; it needs no picture. The focused state does not occur
    // in the XML and stays undefined.
    EXPECT_TRUE(set.states[YStyleImageSet::Highlighted].defined);
    EXPECT_FALSE(set.states[YStyleImageSet::Focused].defined);
    EXPECT_EQ(99, set.alphas[YStyleImageSet::Highlighted]);
    // Margins and the minimal size of the button: the last picture's size.
    int32 bx = 0, by = 0;
    style.GetBorderSize(YControlType::Button, 0, bx, by);
    EXPECT_EQ(3, bx);
    EXPECT_EQ(4, by);
    EXPECT_GE(style.MinimalControlSize(YControlType::Button).x, 20);
    // bx and by still hold 3 and 4 from the button, so the zeros prove that the call writes its
    // outputs for a type without borders as well.
    style.GetBorderSize(YControlType::Static, 0, bx, by);
    EXPECT_EQ(0, bx);
    EXPECT_EQ(0, by);
}

TEST_F(TexturedTest, CaptionHeightsScaleTwiceForTheImage) {
    TexturedSpec spec;
    // With a factor of 1.5 the two heights below come apart: 22 x 1.5 = 33 for the caption, and 33
    // x 1.5 = 49.5, cut to 49, for its image.
    spec.pack.root["ResizeY"] = "1.5";
    spec.elements["window"] =
        "<window><image><normal/></image>" + Caption("smallcaption", 14) +
        "<normalcaption captionheight=\"22\" topborder=\"3\"><normal/></normalcaption>" + Caption("largecaption", 26) +
        "</window>";
    YTexturedStyle style;
    LoadTextured(style, spec);
    // Captions are stored as small, normal, large, so index 1 is the one replaced above.
    const YStyleCaption& caption = style.Tables().window.captions[1];
    EXPECT_EQ(33, caption.captionheight);
    EXPECT_EQ(49, caption.captionimageheight);
    // The caption height of 33 plus the top border of 3, which is not scaled. Passing true as the
    // last argument leaves the border out and gives 33.
    EXPECT_EQ(36, style.GetCaptionHeight(YControlType::Window, YCaptionType::Normal, false));
    EXPECT_EQ(33, style.GetCaptionHeight(YControlType::Window, YCaptionType::Normal, true));
    EXPECT_EQ(0, style.GetCaptionHeight(YControlType::Window, YCaptionType::None, false));
    // A switcher reports no caption height and yet has a caption record, so a height of 0 must not
    // be read as the absence of a record.
    EXPECT_EQ(0, style.GetCaptionHeight(YControlType::Switcher, YCaptionType::Normal, false));
    EXPECT_NE(nullptr, style.GetCaptionRecord(YControlType::Switcher, YCaptionType::Normal));
    EXPECT_EQ(0, style.GetCaptionHeight(YControlType::Button, YCaptionType::Normal, false));
}

TEST_F(TexturedTest, PicturesAreAdjustedAndRecoloured) {
    TexturedSpec spec;
    spec.pack.pictures["grey"] = {2, YColor{127, 127, 127, 200}};
    // Pure red, the target that changecolortomain0 pulls the grey picture toward in the
    // highlighted state.
    spec.pack.root["maincolor0"] = "FF0000FF";
    spec.elements["button"] =
        "<button><image><normal><image id=\"grey\" changecontrast=\"1\" changebrightness=\"0.5\"/></normal>"
        "<hl><image id=\"grey\" changecolortomain0=\"255\"/></hl><clicked><image id=\"missing\"/></clicked>"
        "</image></button>";
    YTexturedStyle style;
    LoadTextured(style, spec);
    const YStyleImageSet& set = style.Tables().button.image;
    const YColor bright = Pixel(Normal(set).images.items[0]->bitmap, 1, 1);
    // Contrast 1 with brightness 0.5 doubles the grey: 127 becomes 254. The alpha of 200 is left
    // alone.
    EXPECT_EQ(254, bright.red);
    EXPECT_EQ(254, bright.blue);
    EXPECT_EQ(200, bright.alpha);
    // Fully toward red, at the grey's own value.
    const YColor red = Pixel(set.states[YStyleImageSet::Highlighted].images.items[0]->bitmap, 0, 0);
    // The grey's value of 127 is kept within rounding, hence the bounds instead of exact numbers.
    EXPECT_GT(red.red, 120);
    EXPECT_LT(red.green, 5);
    EXPECT_EQ(200, red.alpha);
    // A picture the pack lacks is one transparent pixel.
    const YBitmap& missing = set.states[YStyleImageSet::Clicked].images.items[0]->bitmap;
    EXPECT_EQ(1, missing.width);
    EXPECT_EQ(0, Pixel(missing, 0, 0).alpha);
}

TEST_F(TexturedTest, RadioBoxesCopyCheckBoxesWhenTheDefinitionHasNone) {
    TexturedSpec spec;
    // The element set has no entry for radio boxes, so the border of 5 and the green found in the
    // radio table can only come from this check box.
    spec.elements["checkbox"] =
        "<checkbox><image borderx=\"5\"><normal color=\"00FF00FF\"/></image><on><normal/></on><off><normal/></off>"
        "<grayed><normal/></grayed></checkbox>";
    YTexturedStyle style;
    LoadTextured(style, spec);
    EXPECT_EQ(5, style.Tables().radio.image.borderx);
    EXPECT_EQ(255, Normal(style.Tables().radio.image).color.green);
    int32 bx = 0, by = 0;
    style.GetBorderSize(YControlType::CheckBox, 0, bx, by);
    EXPECT_EQ(5, bx);
}

// Loading a definition is all or nothing. Each case puts one fault next to several valid changes,
// and none of those changes may show up afterwards.
TEST_F(TexturedTest, AFailedDefinitionLeavesThePreviousLook) {
    TexturedSpec spec;
    spec.elements["button"] = "<button><image borderx=\"7\"><normal/></image></button>";
    YTexturedStyle style;
    LoadTextured(style, spec);
    const TexturedSpec good = spec;
    // Controls may keep these pointers across a reload, so both the addresses and what they point
    // to are compared after each failure.
    YFont* font = style.GetStdFont(YStdFont::Normal, nullptr, 1);
    // Copied as a number, since a failed load could alter the font in place while its address
    // stays the same.
    const int32 lineHeight = font->lineHeight;
    YCursor* cursor = style.GetStdCursor(YStdCursor::Cross);
    YBitmap* cursorImage = cursor->image;
    YBitmap* icon = style.GetStdIcon(YStdIcon::Close, nullptr, 1);
    const YColor text = style.GetStdColor(YStdColor::Text, nullptr, 1);

    struct Case {
        const char* element;
        std::string xml;
        const char* message;
    };
    const Case cases[] = {
        {"splitter", "<splitter><vimage><normal/></vimage></splitter>", "Could not find required subitem (himage)."},
        {"hscrollbar", "<hscrollbar><image><normal/></image><locator><normal/></locator></hscrollbar>",
         "Could not find required attribute (arrowsize)."},
        {"button", "<button><image><normal op=\"Blend\"/></image></button>",
         "Invalid YColorOp identifier to parse (Blend)."},
        {"button", "<button><image><normal fill=\"Tile\"/></image></button>",
         "Invalid YBitmapFill identifier to parse (Tile)."},
        // The base tables fail after the fonts, cursors and pictures are read.
        {"colors", "", "Could not find required attribute (blue)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TexturedSpec bad = good;
        // A valid change that would show as a border of 9 if it leaked through. It is set before
        // the fault, so the cases that break the button itself overwrite it.
        bad.elements["button"] = "<button><image borderx=\"9\"><normal/></image></button>";
        if (std::string(c.element) == "colors")
            bad.pack.colors = "<colors text=\"FFFFFFFF\" shape=\"404040FF\" highlight=\"FF0000FF\" "
                              "light=\"EEEEEEFF\" dark=\"202020FF\" red=\"FF0000FF\" green=\"00FF00FF\"/>";
        else
            bad.elements[c.element] = c.xml;
        // Would double the horizontal factor, which is checked to be 1.0 still.
        bad.pack.root["ResizeX"] = "2";
        bad.pack.fonts = "<fonts><normal id=\"font\" height=\"30\"/><bold id=\"font\"/><italic id=\"font\"/>"
                         "<small id=\"font\"/><large1 id=\"font\"/><large2 id=\"font\"/><large3 id=\"font\"/>"
                         "</fonts>";
        // The present close icon is 1 pixel wide, so a width of 5 would betray a picture taken
        // from the failed pack.
        bad.pack.pictures["iconclose"] = {5, YColor{255, 0, 0, 255}};
        // LoadTextured is written out here because only the definition may fail; reading the
        // resources has to succeed.
        WritePack(bad.Build(), ytest::TempDir() + "/packfiles", PackPath());
        YFileStream file(Text(PackPath()), 1);
        style.LoadResources(file);
        file.Close();
        EXPECT_YEXCEPTION(style.LoadDefinition(nullptr), c.message, 0);
        EXPECT_EQ(7, style.Tables().button.image.borderx);
        EXPECT_EQ(1.0, style.ResizeFactorX());
        EXPECT_EQ(font, style.GetStdFont(YStdFont::Normal, nullptr, 1));
        // A font refilled from the failed pack would be built for height 30 and would not keep the
        // old line height.
        EXPECT_EQ(lineHeight, font->lineHeight);
        EXPECT_EQ(cursor, style.GetStdCursor(YStdCursor::Cross));
        EXPECT_EQ(cursorImage, cursor->image);
        EXPECT_EQ(icon, style.GetStdIcon(YStdIcon::Close, nullptr, 1));
        EXPECT_EQ(1, icon->width);
        EXPECT_EQ(text.red, style.GetStdColor(YStdColor::Text, nullptr, 1).red);
    }
    // The same pack without the fault is taken whole.
    TexturedSpec fixed = good;
    fixed.pack.pictures["iconclose"] = {5, YColor{255, 0, 0, 255}};
    LoadTextured(style, fixed);
    // The new icon is a different object: the style now answers with the 5 pixel picture, while
    // the pointer fetched at the start still shows the old one.
    EXPECT_EQ(5, style.GetStdIcon(YStdIcon::Close, nullptr, 1)->width);
    EXPECT_EQ(1, icon->width) << "the earlier picture stays for whoever holds it";
}

TEST_F(TexturedTest, SettingsPickTheDefinitionFileByNameThenDefaultThenAnyPack) {
    const std::string folder = ytest::TempDir() + "/styles";
    std::filesystem::create_directories(folder);
    YTexturedStyle style;
    style.SetStorageFolder(Text(folder));
    YXmlItem item;
    // The requested name stays the same throughout; only the files in the folder change from step
    // to step.
    item.SetAttribute(YString("Style"), YString("Mine"));
    // The folder exists but holds no pack yet, so even the last choice, any pack at all, finds
    // nothing.
    EXPECT_YEXCEPTION(style.LoadSettings(item), "No styles are available. Please reinstall the software.", 0);

    TexturedSpec spec;
    for (const char* name : {"maincolor0", "maincolor1", "maincolor2", "maincolor3"})
        spec.pack.root[name] = "808080FF";
    // Neither the requested name nor the default, so it is chosen only as long as it is the sole
    // pack.
    WritePack(spec.Build(), ytest::TempDir() + "/packfiles", folder + "/Other.yrf");
    style.LoadSettings(item);
    EXPECT_EQ("Other", ToStd(style.DefinitionName()));

    // copy_file reports an error if its target exists, so the order of the steps also relies on a
    // folder without these files.
    std::filesystem::copy_file(folder + "/Other.yrf", folder + "/Default.yrf");
    style.LoadSettings(item);
    EXPECT_EQ("Default", ToStd(style.DefinitionName()));

    std::filesystem::copy_file(folder + "/Other.yrf", folder + "/Mine.yrf");
    style.LoadSettings(item);
    EXPECT_EQ("Mine", ToStd(style.DefinitionName()));
    style.LoadDefinition(nullptr);
    YXmlItem saved;
    style.SaveSettings(saved);
    EXPECT_EQ("Mine", ToStd(saved.GetAttribute(YString("Style"), YString())));
}

TEST(TexturedDrawing, GradientColours) {
    // The brightest channel moves by the gradient and the others follow in proportion. White has
    // no room above 255, so it goes down instead: 255 - 32 = 223. Alpha is untouched.
    const YColor a = YTexturedStyle::GradientColor(YColor{255, 255, 255, 27}, 32);
    EXPECT_EQ(223, a.red);
    EXPECT_EQ(223, a.blue);
    EXPECT_EQ(27, a.alpha);
    // Here there is room: 30 + 16 = 46, and the others scale by 46 / 30, so 10 becomes 15.3 and 20
    // becomes 30.7, both cut to whole numbers.
    const YColor b = YTexturedStyle::GradientColor(YColor{10, 20, 30, 255}, 16);
    EXPECT_EQ(15, b.red);
    EXPECT_EQ(30, b.green);
    EXPECT_EQ(46, b.blue);
}

TEST(TexturedDrawing, TheFirstFittingImageIsDrawnThenFillAndOutline) {
    YStyleStateImage state;
    auto add = [&state](int32 minw, int32 width) {
        YStyleImage* image = new YStyleImage();
        image->minw = minw;
        // The pictures differ in width so that the recorded call reveals which one was drawn.
        image->bitmap.Resize(width, 4);
        state.images.Add(image);
    };
    add(64, 64);
    add(10, 12);
    add(0, 3);
    state.color = YColor{255, 255, 255, 27};
    state.gradient = 0;
    state.rectanglecolor = YColor{9, 9, 9, 255};
    state.rectangleborderx = 2;
    RecordingDrawer drawer;
    // The rectangle includes both ends, so it is 40 columns wide. The first picture needs 64 and
    // is passed over, the second needs 10 and is taken, and the third would fit too but comes
    // later.
    YTexturedStyle::DrawState(state, drawer, YRect{0, 0, 39, 9}, 255);
    ASSERT_GE(drawer.calls.size(), 3u);
    EXPECT_NE(std::string::npos, drawer.calls[0].find("w12")) << drawer.calls[0];
    // The border of 2 moves both sides in: 0 becomes 2 and 39 becomes 37. Counted from the back,
    // because the picture before it may take more than one call.
    EXPECT_EQ("fill 2,0,37,9 c255/27 op1", drawer.calls[drawer.calls.size() - 2]);
    EXPECT_EQ("outline 2,0,37,9 c9/255 op1", drawer.calls.back());

    // Nothing fits: colours only.
    RecordingDrawer narrow;
    // 64 is more than the 40 columns available, so now all three pictures are ruled out and only
    // the fill and the outline remain.
    state.images.items[1]->minw = 64;
    state.images.items[2]->minw = 64;
    YTexturedStyle::DrawState(state, narrow, YRect{0, 0, 39, 9}, 255);
    ASSERT_EQ(2u, narrow.calls.size());
    state.cornersize = 4;
    RecordingDrawer round;
    YTexturedStyle::DrawState(state, round, YRect{0, 0, 39, 9}, 128);
    ASSERT_EQ(2u, round.calls.size());
    // The alpha passed in scales the colour's own: 27 x 128 / 255 = 13.6, recorded as 14. The
    // corner size turns the plain fill into a rounded one.
    EXPECT_EQ("roundfill 2,0,37,9 r4 c255/14 op1", round.calls[0]);
}

TEST(TexturedDrawing, CaptionTextIsCentredInTheFreePart) {
    // Fits the whole bar centred: (10 + 40 / 2 ..).
    const YRect bar{0, 0, 99, 19};
    YRect t = YTexturedStyle::CenterCaptionText(YRect{0, 0, 99, 19}, bar, 40);
    // Of 100 columns the text takes 40, leaving 30 on either side: 30 to 69, both ends included.
    EXPECT_EQ(30, t.left);
    EXPECT_EQ(69, t.right);
    // Buttons take the right 40 columns: centred over the bar it would
    // overlap them, so it is centred in the free part.
    t = YTexturedStyle::CenterCaptionText(YRect{0, 0, 59, 19}, bar, 40);
    // Centred over the whole bar the text would reach column 69, past the free part's end at 59.
    // Within those 60 columns it leaves 10 on each side.
    EXPECT_EQ(10, t.left);
    EXPECT_EQ(49, t.right);
    // Wider than the bar: the free part unchanged.
    t = YTexturedStyle::CenterCaptionText(YRect{0, 0, 59, 19}, bar, 120);
    EXPECT_EQ(0, t.left);
    EXPECT_EQ(59, t.right);
}

// Contents drawn through it are fully opaque and have no borders.
class OpaqueContentDrawer : public StateDrawer {
public:
    using StateDrawer::StateDrawer;
    // The zeros matter for the positions checked below: a border or layout space would shift the
    // picture.
    int32 GetStdValue(int32 index) override { return index == YStdMetric::AlphaEnabled ? 255 : 0; }
};

TEST_F(TexturedTest, ACaptionContentRecordIsDrawnCentredInTheCaption) {
    TexturedSpec spec;
    spec.elements["window"] =
        "<window><image><normal color=\"000000FF\" Gradient=\"0\"/></image>" + Caption("smallcaption", 14) +
        "<normalcaption captionheight=\"20\" contentleftborder=\"10\" contentrightborder=\"30\"><normal/>"
        "</normalcaption>" + Caption("largecaption", 26) + "</window>";
    YTexturedStyle style;
    LoadTextured(style, spec);
    YControl window;
    window.controltype = YControlType::Window;
    window.captiontype = YCaptionType::Normal;
    window.sizex = 120;
    window.sizey = 60;
    YBitmap mark(6, 6);
    mark.Fill(YColor{255, 0, 0, 255});
    // Without a record and without a text nothing is drawn; with a record
    // its picture stands in the middle of the bar less its borders.
    for (bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord);
        if (withRecord) {
            YSharedContent* content = nullptr;
            YSharedContent::Create(content);
            content->data.SetBitmap(&mark);
            window.SetCaptionContent(content);
            // The creator's reference is given up before drawing, so the window has to keep the
            // record alive with one of its own.
            YSharedContent::Release(content);
        }
        YBitmap canvas(120, 60);
        canvas.Fill(YColor{0, 0, 0, 255});
        OpaqueContentDrawer drawer(&canvas);
        style.DrawBackground(&window, &drawer);
        // Start values of an empty box: the first red pixel replaces all four, and right stays at
        // -1 when there is none.
        int32 left = 1000, right = -1, top = 1000, bottom = -1;
        for (int32 y = 0; y < 60; ++y)
            for (int32 x = 0; x < 120; ++x)
                if (Pixel(canvas, x, y).red > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (!withRecord) {
            EXPECT_EQ(-1, right);
            continue;
        }
        // Both ends are included, so a mark 6 columns wide spans a difference of 5.
        EXPECT_EQ(5, right - left);
        // The bar's free part runs from 10 to 89: centred at 49.5.
        EXPECT_EQ(47, left);
        // Rows 0 to 19 belong to the caption, so the mark does not spill into the window's body.
        EXPECT_LT(bottom, 20);
    }
    // Locals die in reverse order, the mark before the window, so the window lets go of the record
    // while the mark still exists.
    window.SetCaptionContent(nullptr);
}

TEST(TexturedDrawing, ClippedElementsRestoreTheClipWhenDrawingThrows) {
    YStyleImageSet set;
    set.states[0].defined = true;
    set.states[0].height = 5;
    YStyleImage* image = new YStyleImage();
    image->bitmap.Resize(4, 4);
    image->fill = 9;  // no such fill: the nine-part drawing throws
    image->hcorner = 1;
    image->vcorner = 1;
    set.states[0].images.Add(image);
    // Three entry points that narrow the clip by themselves, each run against the same broken
    // picture.
    const std::pair<const char*, std::function<void(YDrawer&)>> entries[] = {
        {"element", [&](YDrawer& d) { YTexturedStyle::DrawElementClipped(set.states[0], d, 0, 0, 30, 30, 255); }},
        {"state element", [&](YDrawer& d) { YTexturedStyle::DrawStateElementClipped(set, d, 0, 0, 30, 30, 1); }},
        {"caption strip", [&](YDrawer& d) { YTexturedStyle::DrawCaptionStrip(set, d, YRect{0, 0, 30, 30}, 1); }},
    };
    for (const auto& [what, draw] : entries) {
        YBitmap canvas(50, 50);
        YDrawerToYBitmap drawer(&canvas);
        // Differs from the canvas and from the rectangle being drawn, so a clip left narrowed, or
        // reset to the whole bitmap, would be noticed.
        drawer.SetClipRect(YRect{5, 5, 40, 40});
        EXPECT_THROW(draw(drawer), YException) << what;
        // Read after the exception has passed through, so the old clip must have come back during
        // unwinding and not in code that follows the drawing.
        const YRect clip = drawer.GetClipRect();
        EXPECT_EQ(5, clip.left) << what;
        EXPECT_EQ(40, clip.right) << what;
    }
}

TEST(TexturedDrawing, AClippedElementIsDrawnAtItsOwnHeightInsideTheRectangle) {
    YStyleStateImage state;
    state.defined = true;
    state.height = 4;
    state.gradient = 0;
    state.color = YColor{255, 0, 0, 255};
    YBitmap canvas(20, 20);
    canvas.Fill(YColor{0, 0, 0, 255});
    YDrawerToYBitmap drawer(&canvas);
    // Covers columns 2 to 9. With a height of 4 starting at row 3 it covers rows 3 to 6, although
    // the rectangle reaches down to row 15.
    YTexturedStyle::DrawElementClipped(state, drawer, 2, 3, 9, 15, 255);
    EXPECT_EQ(255, Pixel(canvas, 2, 3).red);
    EXPECT_EQ(255, Pixel(canvas, 9, 6).red);
    EXPECT_EQ(0, Pixel(canvas, 9, 7).red) << "only the element's height";
    EXPECT_EQ(0, Pixel(canvas, 10, 3).red) << "clipped to the rectangle";
    EXPECT_EQ(0, Pixel(canvas, 1, 3).red);
}

TEST(TexturedDrawing, TheSizeOfAnElement) {
    auto image = [](int32 w, int32 h, int32 minw, int32 minh) {
        YStyleImage* made = new YStyleImage();
        made->bitmap.Resize(w, h);
        made->minw = minw;
        made->minh = minh;
        return made;
    };
    YStyleStateImage plain;
    plain.width = 7;
    plain.height = 3;
    YStyleStateImage byCorners;
    byCorners.minimalsizebycorners = 1;
    // Width and height are maximised separately: 20 comes from this picture and 9 from the next,
    // so the result matches neither of them alone.
    byCorners.images.Add(image(4, 4, 20, 2));
    byCorners.images.Add(image(4, 4, 10, 9));
    YStyleStateImage lastImage;
    // Set to an unlikely width to show that the state's own size no longer counts once it has
    // pictures.
    lastImage.width = 99;
    lastImage.images.Add(image(30, 30, 0, 0));
    lastImage.images.Add(image(12, 5, 0, 0));
    struct Case {
        const char* what;
        const YStyleStateImage* element;
        int32 w, h;
    };
    for (const Case& c : {Case{"no images: its own size", &plain, 7, 3},
                          Case{"by corners: the largest minimum", &byCorners, 20, 9},
                          Case{"else the last image", &lastImage, 12, 5}}) {
        // Starts from values no element has, so an output left unwritten fails the comparison.
        int32 w = -1, h = -1;
        YTexturedStyle::GetElementSize(*c.element, w, h);
        EXPECT_EQ(c.w, w) << c.what;
        EXPECT_EQ(c.h, h) << c.what;
    }
}

TEST(TexturedDrawing, TheWordsOfTheStyleValues) {
    // The words run from index 0 to 26; the neighbours on both sides, -1 and 27, must throw
    // instead of reading outside the table.
    EXPECT_EQ("deflayoutspace", ToStd(YStyleValueToText(0)));
    EXPECT_EQ("checkboxiconsize", ToStd(YStyleValueToText(18)));
    EXPECT_EQ("windowbordersizey", ToStd(YStyleValueToText(26)));
    for (int32 bad : {-1, 27})
        EXPECT_THROW(YStyleValueToText(bad), YException) << bad;
}

TEST_F(TexturedTest, AButtonIsDrawnInEachOfItsStates) {
    TexturedSpec spec;
    // Each state gets a flat grey of its own, so a single pixel tells which state was chosen.
    spec.elements["button"] =
        "<button contentmovex=\"1\" contentmovey=\"1\"><image Gradient=\"0\">"
        "<normal color=\"808080FF\" Gradient=\"0\"/><hl color=\"A0A0A0FF\" Gradient=\"0\"/>"
        "<clicked color=\"404040FF\" Gradient=\"0\"/><disabled color=\"C0C0C0FF\" Gradient=\"0\"/></image></button>";
    YTexturedStyle style;
    LoadTextured(style, spec);
    YControl button;
    button.controltype = YControlType::Button;
    button.captiontype = YCaptionType::None;
    button.sizex = 30;
    button.sizey = 12;
    struct Case {
        uint8 state;
        uint8 grey;
    };
    // The states add up from parts: 1 is normal, 1 + 4 highlighted and 1 + 8 clicked. In 13 = 1 +
    // 4 + 8 both are present and clicked wins. Without the 1 the button is drawn as disabled.
    for (const Case& c : {Case{1, 0x80}, Case{5, 0xA0}, Case{9, 0x40}, Case{13, 0x40}, Case{0, 0xC0}}) {
        YBitmap canvas(30, 12);
        canvas.Fill(YColor{0, 0, 0, 255});
        StateDrawer drawer(&canvas);
        drawer.SetDrawState(c.state);
        style.DrawBackground(&button, &drawer);
        EXPECT_EQ(c.grey, Pixel(canvas, 15, 6).red) << int(c.state);
        // The corner is compared as well as the middle, so the colour has to fill the button up to
        // its edge.
        EXPECT_EQ(c.grey, Pixel(canvas, 0, 0).green) << int(c.state);
    }
    YRect content{2, 2, 20, 8};
    style.AdjustContentRect(&button, content);
    // The definition asks for a content move of 1, yet the rectangle stays put for a button that
    // was only created and sized.
    EXPECT_EQ(2, content.left);
}

TEST_F(TexturedTest, TrackerValueBoxAndTrack) {
    YTexturedStyle style;
    LoadTextured(style, TrackerSpec(YColor{0, 0, 0, 255}, 74));
    YControl tracker;
    tracker.controltype = YControlType::Tracker;
    tracker.captiontype = YCaptionType::None;
    tracker.sizex = 100;
    tracker.sizey = 10;
    YRect box = style.GetTrackerValueButtonRect(&tracker);
    // The box is 74 columns wide and ends at the tracker's last column: 26 to 99, both included.
    EXPECT_EQ(26, box.left);
    EXPECT_EQ(99, box.right);
    EXPECT_EQ(0.0, style.TrackerValueFromPosition(&tracker, -5));
    // Positions are held to the range: -5 lies before the bar and gives 0, while 60 lies inside
    // the box, past the end of the bar, and gives 1.
    EXPECT_EQ(1.0, style.TrackerValueFromPosition(&tracker, 60));
    tracker.sizex = 90;
    // The box needs a tracker at least 1.3 times its width, here 96.2 columns. 100 was enough, 90
    // is not, and the rectangle comes back empty.
    EXPECT_TRUE(style.GetTrackerValueButtonRect(&tracker).IsEmpty());

    // P = Q: the selector shows one column.
    tracker.sizex = 40;
    // Set right before painting, because DrawBackground fetches the pair through the faked reader.
    // At 40 columns there is no box either, so the track covers the whole width.
    gTrackP = 0.0;
    gTrackQ = 0.0;
    YBitmap canvas(40, 10);
    canvas.Fill(YColor{0, 0, 0, 255});
    StateDrawer drawer(&canvas);
    style.DrawBackground(&tracker, &drawer);
    EXPECT_EQ(255, Pixel(canvas, 0, 5).red);
    // Green tells the fill from the track, as red is 255 in both: column 0 is filled and column 1
    // is already white track.
    EXPECT_EQ(0, Pixel(canvas, 0, 5).green);
    EXPECT_EQ(255, Pixel(canvas, 1, 5).green);
    EXPECT_EQ(255, Pixel(canvas, 39, 5).green);
    // Painting the selector must not leave the clip narrowed to its single column.
    EXPECT_EQ(40, drawer.GetClipRect().right + 1);
}

TEST_F(TexturedTest, RotatorTreeAndRows) {
    TexturedSpec spec;
    YTexturedStyle style;
    LoadTextured(style, spec);
    YControl rotator;
    rotator.controltype = YControlType::Rotator;
    rotator.captiontype = YCaptionType::None;
    rotator.sizex = 40;
    rotator.sizey = 40;
    double dx = 0.0, dy = 0.0;
    style.GetRotatorDirection(&rotator, 0.5, dx, dy);
    // A value of 0.5 points straight up, which is negative y in screen coordinates. The comparison
    // allows for floating point error.
    EXPECT_NEAR(0.0, dx, 1e-6);
    EXPECT_NEAR(-1.0, dy, 1e-6);
    EXPECT_NEAR(0.5, style.RotatorValueFromPoint(&rotator, 20, 5), 1e-9);
    // The scale starts at the bottom left, runs over the top and ends at the bottom right, so two
    // columns at the lower edge separate exactly 0 from exactly 1.
    EXPECT_EQ(0.0, style.RotatorValueFromPoint(&rotator, 19, 39));
    EXPECT_EQ(1.0, style.RotatorValueFromPoint(&rotator, 21, 39));

    StateRecorder drawer;
    // With false as the last argument the expander must show a horizontal and a vertical stroke,
    // which together form a plus around the centre at 4,4.
    style.DrawTreeExpander(&rotator, &drawer, YRect{0, 0, 8, 8}, 4, 4, false);
    bool minus = false, plus = false;
    for (const std::string& call : drawer.calls) {
        // rfind with position 0 only matches at the start of the text, so colours and further
        // details of the call do not matter.
        minus = minus || call.rfind("line 3,4,4,4", 0) == 0;
        plus = plus || call.rfind("line 4,3,4,4", 0) == 0;
    }
    EXPECT_TRUE(minus);
    EXPECT_TRUE(plus);
    bool radius2 = false;
    for (const std::string& call : drawer.calls)
        radius2 = radius2 || call.rfind("circle 4,4 r2", 0) == 0;
    EXPECT_TRUE(radius2);
}

TEST_F(TexturedTest, AnElementRaisesTheSizesOfItsControlType) {
    TexturedSpec spec;
    YTexturedStyle style;
    LoadTextured(style, spec);
    const auto before = style.DefaultControlSize(YControlType::Switcher);
    YStyleStateImage element;
    // Built from the size the style reports now, so the test holds whatever width the definition
    // gave.
    element.width = before.x + 5;
    element.height = 1;
    style.RaiseControlSizes(element, YControlType::Switcher);
    EXPECT_EQ(before.x + 5, style.DefaultControlSize(YControlType::Switcher).x);
    EXPECT_EQ(before.y, style.DefaultControlSize(YControlType::Switcher).y) << "never lowered";
    // One element raises the minimal size along with the default size.
    EXPECT_EQ(before.x + 5, style.MinimalControlSize(YControlType::Switcher).x);
    // kCount is one past the last type, so it must be turned away before it is used as an index.
    style.RaiseControlSizes(element, YControlType::kCount);  // no such type: nothing
}

TEST_F(TexturedTest, ATrackerBarFillsFromP1ToP2AndShowsTheValueBoxOnlyWhenItFits) {
    YTexturedStyle style;
    LoadTextured(style, TrackerSpec(YColor{0, 0, 255, 255}, 20));
    // Tables() gives only read access, while DrawTrackerBar takes a set it may modify.
    YStyleTrackSet& set = const_cast<YStyleTrackSet&>(style.Tables().tracker);
    YControl tracker;
    tracker.controltype = YControlType::Tracker;
    struct Case {
        int32 width;
        int32 fillColumn;  // p1 = p2 = 0.5
        bool box;
    };
    // The box is 20 wide: from 26 columns (1.3 x 20) on it takes x2 - 20 .. x2
    // and the bar ends one column before it; at 25 the whole bar is track.
    for (const Case& c : {Case{40, 9, true}, Case{26, 2, true}, Case{25, 12, false}}) {
        SCOPED_TRACE(c.width);
        YBitmap canvas(c.width, 6);
        canvas.Fill(YColor{0, 0, 0, 255});
        StateDrawer drawer(&canvas);
        // At width 40 the box takes 19 to 39 and the bar 0 to 18, whose middle is 9. At 26 the box
        // takes 5 to 25 and the bar 0 to 4, middle 2. At 25 there is no box, the bar is 0 to 24
        // and its middle 12.
        style.DrawTrackerBar(set, drawer, &tracker, 0.5, 0.5, 0, 0, c.width - 1, 5, 1);
        int32 filled = 0;
        for (int32 x = 0; x < c.width; ++x)
            if (Pixel(canvas, x, 3).red == 255 && Pixel(canvas, x, 3).green == 0)
                ++filled;
        // Equal values still show one column. Testing red and green together leaves out both the
        // white track and the blue box.
        EXPECT_EQ(1, filled);
        EXPECT_EQ(255, Pixel(canvas, c.fillColumn, 3).red);
        EXPECT_EQ(0, Pixel(canvas, c.fillColumn, 3).green);
        // The last column belongs to the blue box, with little green, or to the white track, with
        // full green.
        EXPECT_EQ(c.box, Pixel(canvas, c.width - 1, 3).green < 128) << "the box, else the track";
        EXPECT_EQ(c.width, drawer.GetClipRect().right + 1) << "the clip comes back";
    }
}

TEST_F(TexturedTest, APackWhoseHeaderClaimsMoreThanItHoldsIsRefused) {
    YMemoryStream stream;
    // These 12 bytes are all the stream holds, so whatever content the header announces cannot be
    // read.
    const uint8 header[12] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    stream.Write(header, 12);
    // Writing leaves the position at the end, so the reader has to be taken back to the start.
    stream.Seek(0, YStream::kBegin);
    YTexturedStyle style;
    EXPECT_THROW(style.LoadResources(stream), YException);
    // The pack is set only after it has been read whole; a failed read leaves none behind.
    EXPECT_EQ(nullptr, style.ResourcePack());
}

TEST_F(TexturedTest, SettingAPackFreesTheOneItReplaces) {
    YTexturedStyle style;
    style.SetResourcePack(new YResourceLibrary());
    style.SetResourcePack(new YResourceLibrary());
    // Setting the pack already in use must not free it, or the style would keep a dangling
    // pointer.
    style.SetResourcePack(style.ResourcePack());
    EXPECT_NE(nullptr, style.ResourcePack());
    // The leak checker of the test build reports a pack left behind.
}

}  // namespace

namespace {

// A picture the pack lacks is replaced by a single pixel, so only a width above 1 counts as real.
// The count is tested before the first item is touched.
bool HasPicture(const YStyleStateImage& state) {
    return state.defined && state.images.count > 0 && state.images.items[0]->bitmap.width > 1;
}

TEST_F(TexturedTest, TheBuiltInPackDrawsEveryControlOfTheInstaller) {
    YBuiltinStyle style;
    // No LoadResources call is needed: this style supplies its own pack.
    style.LoadDefinition(nullptr);
    EXPECT_EQ("YTexturedStyle", ToStd(style.GetDescription().name));
    const YTexturedTables& t = style.Tables();
    struct Case {
        const char* name;
        const YStyleImageSet* set;
    };
    // The entries point into the style's tables, so they are valid only while the style lives and
    // is not reloaded.
    const Case sets[] = {{"window", &t.window.body},          {"panel", &t.panel.body},
                         {"control", &t.control.body},        {"edit", &t.edit.body},
                         {"menu", &t.menu.body},              {"button", &t.button.image},
                         {"checkbox on", &t.check.on},        {"checkbox off", &t.check.off},
                         {"checkbox grayed", &t.check.grayed}, {"radio on", &t.radio.on},
                         {"radio off", &t.radio.off},         {"progress", &t.progress.image},
                         {"progress fill", &t.progress.selector}, {"tracker", &t.tracker.image},
                         {"hscroll", &t.hscroll.image},       {"hscroll thumb", &t.hscroll.locator},
                         {"vscroll", &t.vscroll.image},       {"vscroll thumb", &t.vscroll.locator},
                         {"tab", &t.tabset.item},             {"tab selected", &t.tabset.selecteditem},
                         {"menubar item", &t.menubar.item},   {"list row", &t.listRows.selecteditem},
                         {"list cursor", &t.listRows.selector}, {"splitter", &t.splitter.vimage}};
    for (const Case& c : sets)
        EXPECT_TRUE(HasPicture(c.set->states[YStyleImageSet::Normal])) << c.name;
    for (const YStyleFrameSet* frame : {&t.window, &t.panel, &t.control, &t.edit, &t.menu})
        for (const YStyleCaption& caption : frame->captions)
            EXPECT_TRUE(HasPicture(caption.set.states[YStyleImageSet::Normal]));
    for (int32 s = 0; s < YStyleImageSet::kStates; ++s)
        EXPECT_TRUE(HasPicture(t.button.image.states[s])) << "button state " << s;
    for (int32 s : {YStyleImageSet::Highlighted, YStyleImageSet::Clicked})
        EXPECT_TRUE(HasPicture(t.captionbutton.image.states[s])) << "caption button state " << s;
    EXPECT_GT(t.checkIcons.on.width, 1);
    EXPECT_GT(style.GetCaptionHeight(YControlType::Window, YCaptionType::Normal, false), 10);
    EXPECT_GT(style.GetStdFont(YStdFont::Bold, nullptr, 0)->Height(), 1.0);
    // Every standard icon and message-box picture shows something: a button
    // of an icon alone (an information box's OK) is never blank.
    const auto inked = [](const YBitmap* picture) {
        // Null and pictures under 8 pixels on either side count as blank, which also rules out the
        // single transparent pixel used for a picture the pack does not hold.
        if (picture == nullptr || picture->width < 8 || picture->height < 8) return false;
        for (int32 y = 0; y < picture->height; ++y)
            for (int32 x = 0; x < picture->width; ++x)
                if (picture->PixelAt(x, y)[3] != 0) return true;
        return false;
    };
    for (int32 i = 0; i < YStdIcon::kCount; ++i)
        EXPECT_TRUE(inked(style.GetStdIcon(i, nullptr, 0))) << "icon " << i;
    for (int32 i = 0; i < YStdBitmap::kCount; ++i)
        EXPECT_TRUE(inked(style.GetStdBitmap(i, nullptr, 0))) << "picture " << i;
}

TEST_F(TexturedTest, TheBuiltInPackTakesTheBoldAndItalicFilesOfItsFamily) {
    // A face's bold and italic files carry the family's name with style
    // flags: the pack must ask for them so, or every font falls back to the
    // regular file and no heading, default button or <b> text is bold.
    const std::string folder = yfonttest::SystemFontsFolder();
    // Copied before the definition is loaded, since the fonts checked below have to resolve to
    // files in this folder.
    yfonttest::CopyFonts(folder, {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"});
    YBuiltinStyle style;
    style.LoadDefinition(nullptr);
    struct Case {
        YStdFont::Enum font;
        const char* file;
    };
    // Small shares the regular file and the three large fonts share the bold one, so seven fonts
    // rest on three files.
    const Case cases[] = {{YStdFont::Normal, "DejaVuSans.ttf"},       {YStdFont::Bold, "DejaVuSans-Bold.ttf"},
                          {YStdFont::Italic, "DejaVuSans-Oblique.ttf"}, {YStdFont::Small, "DejaVuSans.ttf"},
                          {YStdFont::Large1, "DejaVuSans-Bold.ttf"},    {YStdFont::Large2, "DejaVuSans-Bold.ttf"},
                          {YStdFont::Large3, "DejaVuSans-Bold.ttf"}};
    for (const Case& c : cases) {
        const YFont* font = style.GetStdFont(c.font, nullptr, 0);
        // Compares the full path, so a font of the same name found in another folder would fail.
        EXPECT_EQ(folder + "/" + c.file, ToStd(font->fileName)) << ToStd(YEnumName(c.font));
    }
    const YFont* normal = style.GetStdFont(YStdFont::Normal, nullptr, 0);
    // The file name alone is not enough: the font itself must also report the matching style
    // flags.
    EXPECT_FALSE(normal->IsBold() || normal->IsItalic());
    EXPECT_TRUE(style.GetStdFont(YStdFont::Large1, nullptr, 0)->IsBold());
    EXPECT_TRUE(style.GetStdFont(YStdFont::Italic, nullptr, 0)->IsItalic());
}

}  // namespace
