/*
 * Checks the preset preview: a graph saves its points to an XML item, CreatePreview compares the
 * ranges stored there with its own and, if they agree, draws a framed curve into a bitmap kept by
 * a shared content holder. A small drawer type supplies the size scaling and the colours. The
 * tests read the resulting pixels or the holder's state and release the holders they received.
 */
#include <gtest/gtest.h>

#include <set>

#include "editors/graph/YEnvelopeGraph.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/markup/YContentData.h"
#include "io/YXmlItem.h"

namespace {

// The style queries of the control a preview is made for.
struct StyleDrawer : YDrawer {
    double scaleX = 1.0;
    double scaleY = 1.0;
    YColor frame{10, 20, 30, 255};
    YColor shape{200, 0, 0, 255};
    int32 ResizeX(int32 v) override { return int32(v * scaleX); }
    int32 ResizeY(int32 v) override { return int32(v * scaleY); }
    YColor GetStdColor(int32 index) override { return index == 7 ? frame : (index == 1 ? shape : YColor{0, 0, 0, 255}); }
};

// An envelope over 0..1 x 0..1 rising from 0.25 to 0.75, saved as a preset.
void MakePreset(YXmlItem& preset) {
    YEnvelopeGraph source;
    source.Points().AddEndPoints(0.25, 0.75);
    preset.SetName(YString("preset"));
    source.SavePreset(preset);
}

// The bitmap belongs to the holder, so the pointer is good only until the holder is released or
// given another preview.
YBitmap* ImageOf(YSharedContent* holder) {
    EXPECT_NE(holder, nullptr);
    EXPECT_EQ(holder->data.imageKind, YContentData::kImageBitmap);
    EXPECT_EQ(holder->data.attachmentKind, YContentData::kAttachmentOwned);
    return holder->data.imageValue.bitmap;
}

TEST(YEnvelopePreviewTest, APreviewIsAFramedIconWithTheCurveInside) {
    YXmlItem preset;
    MakePreset(preset);
    YEnvelopeGraph graph;
    StyleDrawer style;
    YSharedContent* holder = nullptr;
    ASSERT_TRUE(graph.CreatePreview(preset, holder, style));
    YBitmap* image = ImageOf(holder);
    ASSERT_EQ(image->width, 48);
    ASSERT_EQ(image->height, 48);
    for (int32 i = 0; i < 48; ++i)
        for (const auto& p : {std::make_pair(i, 0), std::make_pair(i, 47), std::make_pair(0, i), std::make_pair(47, i)}) {
            const uint8* px = image->PixelAt(p.first, p.second);
            // The frame is drawn at about an eighth of its style alpha: 255 gives 32 here, and 64
            // gives 8 in the next test.
            ASSERT_EQ(px[3], 32) << p.first << "," << p.second;
            ASSERT_EQ(px[0], 10);
            ASSERT_EQ(px[2], 30);
        }
    // Inside the frame only the curve is drawn, in the shape colour, across
    // columns 1 to 46; it rises from row 34.5 to row 11.5.
    std::set<int32> columns;
    for (int32 y = 1; y < 47; ++y)
        for (int32 x = 1; x < 47; ++x) {
            const uint8* px = image->PixelAt(x, y);
            // Empty pixels keep the frame's red value with alpha 0, so only alpha tells whether
            // the curve covers a pixel.
            if (px[3] == 0) {
                EXPECT_EQ(px[0], 10);
                continue;
            }
            columns.insert(x);
            EXPECT_NEAR(px[0], 200, 4);  // overlapping line ends blend
            // The inner area has 46 rows, so y = 0.25 falls at 46 - 0.25 * 46 = 34.5 and y = 0.75
            // at 11.5. A half row spreads over two, hence the bounds 11 and 35 and the sums of two
            // pixels at the ends below.
            EXPECT_GE(y, 11);
            EXPECT_LE(y, 35);
        }
    ASSERT_EQ(columns.size(), 46u);
    EXPECT_EQ(*columns.begin(), 1);
    EXPECT_EQ(*columns.rbegin(), 46);
    EXPECT_GT(image->PixelAt(1, 34)[3] + image->PixelAt(1, 35)[3], 0);
    EXPECT_GT(image->PixelAt(46, 11)[3] + image->PixelAt(46, 12)[3], 0);
    YSharedContent::Release(holder);
}

TEST(YEnvelopePreviewTest, TheStyleScalesTheIconAndASharedHolderIsCopiedFirst) {
    YXmlItem preset;
    MakePreset(preset);
    YEnvelopeGraph graph;
    StyleDrawer style;
    style.scaleX = 1.5;
    style.frame.alpha = 64;
    YSharedContent* holder = nullptr;
    YSharedContent::Create(holder);
    holder->data.SetText(YString("kept"));
    // The second reference makes the content shared, so the preview must go into a copy and leave
    // this one without an image.
    holder->AddRef();
    YSharedContent* other = holder;
    ASSERT_TRUE(graph.CreatePreview(preset, holder, style));
    EXPECT_NE(holder, other);
    EXPECT_EQ(other->data.flags & YContentData::kImage, 0);
    YBitmap* image = ImageOf(holder);
    EXPECT_EQ(image->width, 72);
    EXPECT_EQ(image->height, 48);
    EXPECT_EQ(image->PixelAt(0, 0)[3], 8);
    // A second preview into the same holder releases the first image (the
    // leak checker sees one that is not).
    ASSERT_TRUE(graph.CreatePreview(preset, holder, style));
    EXPECT_NE(ImageOf(holder), nullptr);
    YSharedContent::Release(holder);
    YSharedContent::Release(other);
}

TEST(YEnvelopePreviewTest, PresetsOfAnotherRangeGetNoPreviewButStillLoad) {
    YXmlItem preset;
    MakePreset(preset);
    YEnvelopeGraph graph;
    graph.Points().maxX = 2.0;
    StyleDrawer style;
    YSharedContent* holder = nullptr;
    // The preset says maxx 1 and the graph 2, so the preview is refused and the holder stays null.
    // Loading has no such check: the points keep their x and are not stretched to the wider range.
    EXPECT_FALSE(graph.CreatePreview(preset, holder, style));
    EXPECT_EQ(holder, nullptr);
    ASSERT_TRUE(graph.LoadPreset(preset));
    ASSERT_EQ(graph.Points().Count(), 2);
    EXPECT_EQ(graph.Points().Point(1).x, 1.0);
    EXPECT_EQ(graph.Points().maxX, 2.0);
}

TEST(YEnvelopePreviewTest, MissingRangesCompareTheEnvelopesOwnAsWrittenAndReadBack) {
    struct Case {
        double maxY;
        bool preview;
    } cases[] = {{1.0, true}, {1.0 / 3.0, false}};
    // Absent ranges are replaced by the graph's own after a trip through twelve-decimal text. 1.0
    // survives it; 1/3 comes back as 0.333333333333, which no longer equals the graph's value, so
    // there is no preview.
    for (const Case& c : cases) {
        YXmlItem preset;
        preset.SetName(YString("preset"));
        YEnvelopeGraph graph;
        graph.Points().maxY = c.maxY;
        StyleDrawer style;
        YSharedContent* holder = nullptr;
        EXPECT_EQ(graph.CreatePreview(preset, holder, style), c.preview) << c.maxY;
        EXPECT_EQ(holder != nullptr, c.preview);
        if (holder)
            YSharedContent::Release(holder);
    }
}

TEST(YEnvelopePreviewTest, TheCurveNeedsRoomAndAYRangeWithHeight) {
    YEnvelopePoints list;
    list.maxX = 1.0;
    list.AddEndPoints(0.0, 0.0);
    // The frame takes one pixel on each side, so a width or height of 2 leaves no room inside, and
    // a maxY equal to minY leaves no height to scale by. In these cases nothing may be drawn.
    struct Case {
        int32 w, h;
        double maxY;
    } cases[] = {{2, 10, 1.0}, {10, 2, 1.0}, {10, 10, 0.0}};
    for (const Case& c : cases) {
        YBitmap bitmap(c.w, c.h);
        bitmap.Fill(YColor{0, 0, 0, 0});
        list.maxY = c.maxY;
        YDrawerToYBitmap drawer(&bitmap);
        list.DrawPreviewCurve(drawer, YColorOp::Overlay);
        for (int32 y = 0; y < c.h; ++y)
            for (int32 x = 0; x < c.w; ++x)
                EXPECT_EQ(bitmap.PixelAt(x, y)[3], 0);
    }
}

}  // namespace
