#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YHistogram.h"
#include "gui/dialogs/YImageViewer.h"
#include "gui/window/YPanel.h"
#include "tests/gui/style/YRecordingDrawer.h"
#include "tests/support/YUiWindowTest.h"

namespace {

YHistogramChannel Block(std::initializer_list<std::pair<int, uint64>> bins) {
    YHistogramChannel block{};
    uint64 sum = 0;
    for (auto [bin, count] : bins) {
        block.counts[bin] = count;
        block.peak = std::max(block.peak, count);
        sum += count;
    }
    block.meanCount = sum / 256;
    return block;
}

// Each column as the number of rows it covers, from the bottom up.
std::string Heights(const YBitmap& strip) {
    std::string out;
    for (int32 x = 0; x < strip.width; ++x) {
        int32 n = 0;
        for (int32 y = 0; y < strip.height; ++y)
            n += strip.PixelAt(x, y)[3] != 0;
        out += (x ? "," : "") + std::to_string(n);
    }
    return out;
}

YBitmap Strip(int32 width, int32 height) {
    YBitmap strip(width, height);
    strip.Fill(YColor{0, 0, 0, 0});
    return strip;
}

std::string Describe(YImageViewer::HistogramViewer* viewer) {
    std::string id;
    for (int32 i = 0; i < viewer->id.Length(); ++i)
        id += char(viewer->id[i]);
    return id + std::to_string(viewer->channelColor) + " ";
}

std::string DrawnAt(int32 clientWidth, int32 clientHeight, int32 imageWidth, int32 imageHeight) {
    YImageViewer viewer(nullptr, YString("viewer"), false);
    viewer.clientRect = YRect{10, 20, 10 + clientWidth - 1, 20 + clientHeight - 1};
    YBitmap image(imageWidth, imageHeight);
    viewer.SetImage(&image);
    ystyletest::RecordingDrawer drawer;
    viewer.Paint(&drawer);
    return drawer.calls.empty() ? "nothing" : drawer.calls[0];
}

}  // namespace

TEST(ImageViewer, ImagesShrinkToFitCentredAndAreNeverEnlarged) {
    struct Case {
        int32 cw, ch, w, h;
        const char* drawn;
    } cases[] = {
        {100, 80, 40, 20, "blit 39,49,78,68 w40 from 0,0 a255 op1"},
        // Centres truncate: (x1 + x2 - w) / 2. Twice the width, half the height: the client width, a quarter of its height.
        {100, 80, 200, 40, "stretched 9,49,108,68 w200 src 0,0,199,39 a255 op1"},
        // Too high: the height decides.
        {100, 80, 50, 160, "stretched 47,19,71,98 w50 src 0,0,49,159 a255 op1"},
        // Too wide and, scaled to the width, still too high.
        {100, 80, 200, 400, "stretched 39,19,78,98 w200 src 0,0,199,399 a255 op1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.drawn, DrawnAt(c.cw, c.ch, c.w, c.h)) << c.cw << "x" << c.ch << " " << c.w << "x" << c.h;
    YImageViewer viewer(nullptr, YString("viewer"), false);
    ystyletest::RecordingDrawer drawer;
    viewer.Paint(&drawer);
    EXPECT_TRUE(drawer.calls.empty());
}

TEST(ImageViewer, WithoutHistogramsTheViewerHasNoStrips) {
    YImageViewer plain(nullptr, YString("plain"), false);
    EXPECT_EQ(0, plain.children.count);
    YImageViewer strips(nullptr, YString("strips"), true);
    ASSERT_EQ(4, strips.children.count);
    std::string ids;
    for (int32 i = 0; i < 4; ++i)
        ids += Describe(strips.viewers[i]);
    EXPECT_EQ("v1 r5 g6 b7 ", ids);
    // The strips are not on the screen: nothing is counted.
    YBitmap image(4, 4);
    strips.SetImage(&image);
    EXPECT_EQ(&image, strips.image);
    EXPECT_EQ(nullptr, strips.viewers[0]->block);
}

TEST(Histogram, AGreyImageReachesTheTopOnlyAtItsLevel) {
    // 16 x 16 grey pixels: the reference is four times the mean bin, 4.
    YHistogramChannel block = Block({{100, 256}});
    YBitmap strip = Strip(256, 11);
    YDrawHistogram(block, strip, 0, 0, 255, 10, YColor{255, 0, 0, 255});
    const std::string heights = Heights(strip);
    std::string expected;
    for (int32 x = 0; x < 256; ++x)
        expected += (x ? "," : "") + std::string(x == 100 ? "11" : "1");
    EXPECT_EQ(expected, heights);
    EXPECT_EQ(255, strip.PixelAt(100, 0)[0]);
}

TEST(Histogram, NarrowStripsAverageTheBinsBetweenColumns) {
    // Five columns stand for the bins 0, 63, 127, 191 and 255; the second
    // takes the mean of bins 0 to 63.
    YHistogramChannel block = Block({{0, 640}, {10, 1280}, {127, 640}, {255, 640}});
    YBitmap strip = Strip(5, 21);
    YDrawHistogram(block, strip, 0, 0, 4, 20, YColor{0, 0, 255, 255});
    // Peak 1280, mean 12, reference 48: bin 0 overflows; the mean of bins
    // 0..63 is 30, 12 of 20 rows; the others take 640 / 65 = 9, 3 rows.
    EXPECT_EQ("21,13,4,4,4", Heights(strip));
}

TEST(Histogram, AOneColumnStripShowsTheMeanOfAllBins) {
    YHistogramChannel block = Block({{0, 1024}, {200, 1024}});
    YBitmap strip = Strip(1, 33);
    YDrawHistogram(block, strip, 0, 0, 0, 32, YColor{0, 255, 0, 255});
    // Mean of all bins 8 against the reference min(1024, 32) = 32: a quarter.
    EXPECT_EQ("9", Heights(strip));
}

TEST(Histogram, FewPixelsNeverDivideByNothing) {
    // Four pixels: the mean bin is 0.
    YHistogramChannel block = Block({{7, 3}, {9, 1}});
    YBitmap strip = Strip(256, 5);
    YDrawHistogram(block, strip, 0, 0, 255, 4, YColor{255, 255, 255, 255});
    // Bins 7 and 9 reach the top, bin 8 covers the bottom row.
    EXPECT_EQ("1,1,1,1,1,1,1,5,1,5,1", Heights(strip).substr(0, 21));
    YHistogramChannel empty{};
    YBitmap untouched = Strip(3, 3);
    YDrawHistogram(empty, untouched, 0, 0, 2, 2, YColor{255, 255, 255, 255});
    EXPECT_EQ("0,0,0", Heights(untouched));
}

TEST(Histogram, BarsBlendIntoWhatIsThere) {
    YHistogramChannel block = Block({{0, 300}});
    YBitmap strip(1, 1);
    strip.Fill(YColor{0, 0, 0, 0});
    // Alpha 127 gives a = (128 * 255) >> 8 = 127.
    YDrawHistogram(block, strip, 0, 0, 0, 0, YColor{200, 100, 50, 127});
    EXPECT_EQ(200, strip.PixelAt(0, 0)[0]);
    EXPECT_EQ(127, strip.PixelAt(0, 0)[3]);
    YDrawHistogram(block, strip, 0, 0, 0, 0, YColor{0, 0, 250, 127});
    const uint8* p = strip.PixelAt(0, 0);
    EXPECT_EQ((200 * 128 + 0 * 127) >> 8, p[0]);
    EXPECT_EQ((50 * 128 + 250 * 127) >> 8, p[2]);
    EXPECT_EQ(254, p[3]);
}

namespace {

class ShownImageViewerTest : public ytest::UiWindowTest {};

}  // namespace

TEST_F(ShownImageViewerTest, AShownViewerCountsTheImageForItsStrips) {
    auto* viewer = new YImageViewer(window, YString("viewer"), true);
    window->SetClientControl(viewer);
    window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
    Place(20, 40, 700, 600);
    Open();
    YBitmap image(4, 2);
    image.Fill(YColor{10, 200, 30, 255});
    image.PixelAt(0, 0)[0] = 250;
    viewer->SetImage(&image);
    ASSERT_EQ(&viewer->histogram.channels[YHistogram::kValue], viewer->viewers[0]->block);
    EXPECT_EQ(&viewer->histogram.channels[YHistogram::kRed], viewer->viewers[1]->block);
    EXPECT_EQ(&viewer->histogram.channels[YHistogram::kBlue], viewer->viewers[3]->block);
    EXPECT_EQ(7u, viewer->viewers[1]->block->counts[10]);
    EXPECT_EQ(1u, viewer->viewers[0]->block->counts[250]);
    EXPECT_EQ(7u, viewer->viewers[0]->block->counts[200]);
    viewer->SetImage(nullptr);
    EXPECT_EQ(nullptr, viewer->viewers[0]->block);
    ui.Settle();
}
