/*
 * Checks two audio views by the pixels they produce. Each fixture creates its view in the test
 * window, keeps the sample buffer itself and sets the view's rectangle directly instead of going
 * through a layout. A test fills the buffer, renders through Rebuild, UpdateImage or Paint, and
 * reads alpha and colour back from the bitmap. Source and rectangle have to be in place before
 * rendering, and the phase scope needs a Redraw to notice new frames as long as its size stays the
 * same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YAudioImage.h"
#include "audio/YAudioPhaseScope.h"
#include "core/YEnumNames.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "gui/window/YPanel.h"
#include "tests/audio/YAudioTestXml.h"
#include "tests/support/YUiWindowTest.h"

namespace {

// Byte 3 of a pixel is its alpha; 0 means that nothing was drawn there.
uint8 Alpha(const YBitmap& b, int32 x, int32 y) { return b.PixelAt(x, y)[3]; }

class AudioImageTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        image = new YAudioImage(window, YString("image"));
    }
    // Right and bottom are inclusive, hence the - 1: SetArea(100, 50) gives {10, 10, 109, 59},
    // which renders as 100 by 50 pixels.
    void SetArea(int32 w, int32 h) { image->graphArea = {10, 10, 10 + w - 1, 10 + h - 1}; }

    YAudioImage* image = nullptr;
    YAudioBuffer buffer;
};

TEST_F(AudioImageTest, WithoutASourceTheRangeIsOneAndNothingIsRendered) {
    SetArea(100, 50);
    image->Redraw();
    EXPECT_EQ(0.0, image->xMin);
    EXPECT_EQ(1.0, image->xMax);
    EXPECT_FALSE(image->graph.Image().IsValid());
}

TEST_F(AudioImageTest, TheVisiblePartOfTheSourceIsRendered) {
    // 88200 frames at 44100 Hz last 2 seconds, the xMax expected below.
    buffer.Prepare(1, 44100, 88200, true);
    // Inside the view 0.25 .. 0.5 the signal rises to 1; just outside it falls to -1.
    buffer.data[0][22049] = -1.0f;
    buffer.data[0][22050] = 1.0f;
    buffer.data[0][44100] = 1.0f;
    buffer.data[0][44101] = -1.0f;
    image->graph.SetSource(image, &buffer, nullptr, true);
    SetArea(300, 101);
    image->Redraw();
    EXPECT_DOUBLE_EQ(2.0, image->xMax);
    // The view limits are fractions of the whole source, not seconds: 0.25 * 88200 = 22050 and 0.5
    // * 88200 = 44100, exactly the two frames set to 1. Read as seconds they would select frames
    // 11025 to 22050.
    image->viewXFrom = 0.25;
    image->viewXTo = 0.5;
    image->graph.Rebuild(image);
    const YBitmap& b = image->graph.Image();
    ASSERT_EQ(300, b.width);
    ASSERT_EQ(101, b.height);
    // Row 0 shows the value 1 and row 100 the value -1. A view one frame too wide at either end
    // would take in a -1 and colour row 100 of the outer column.
    for (int32 x : {0, 299}) {
        EXPECT_EQ(240, Alpha(b, x, 0)) << "the frames at both ends, column " << x;
        EXPECT_EQ(0, Alpha(b, x, 100)) << "no frame outside, column " << x;
    }
}

TEST_F(AudioImageTest, DecibelScalesPlaceMinus60dB) {
    buffer.Prepare(1, 44100, 4000, true);
    // 20 * log10(0.001) = -60 dB. The signal is constant, so a single row of the column may be
    // coloured.
    for (int32 i = 0; i < 4000; ++i)
        buffer.data[0][i] = 0.001f;
    image->graph.SetSource(image, &buffer, nullptr, true);
    SetArea(40, 151);
    struct Case {
        int32 scale;
        int32 row;
    } cases[] = {{3, 100}, {4, 75}};
    for (const Case& c : cases) {
        image->graph.amplitudeScale = c.scale;
        image->graph.Rebuild(image);
        for (int32 y = 0; y < 151; ++y)
            EXPECT_EQ(y == c.row ? 240 : 0, Alpha(image->graph.Image(), 39, y)) << c.scale << " " << y;
    }
}

TEST_F(AudioImageTest, APaintAfterAResizeRebuildsAtTheNewSize) {
    buffer.Prepare(1, 44100, 1000, true);
    image->graph.SetSource(image, &buffer, nullptr, true);
    SetArea(100, 50);
    image->graph.Rebuild(image);
    // Neither Redraw nor Rebuild follows the new area, so Paint itself has to find that the 100 by
    // 50 image no longer fits.
    SetArea(200, 80);
    // The target is larger than the area's far corner at (209, 89), so the whole graph fits into
    // it.
    YBitmap target(260, 120);
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(image);
    drawer.bitmap = &target;
    image->graph.Paint(image, &drawer);
    EXPECT_EQ(200, image->graph.Image().width);
    EXPECT_EQ(80, image->graph.Image().height);
}

TEST_F(AudioImageTest, TheAxesShowTimeAndVolume) {
    // The texts need neither a source nor an area. Level 0, whose logarithm is not finite, reads
    // as a word instead of a number.
    EXPECT_EQ("250 ms", Text(image->XValueToText(0.25)));
    EXPECT_EQ("silence", Text(image->YValueToText(0.0)));
    EXPECT_EQ(&image->amplitudeAxis, image->yRenderer);
}

// --- The phase scope ----------------------------------------------------------------

class PhaseScopeTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        scope = new YAudioPhaseScope(window, YString("scope"));
        // Inclusive edges again: the scope is 101 pixels wide and high, with its centre at pixel
        // 50.
        scope->clientRect = {0, 0, 100, 100};
        buffer.Prepare(2, 44100, 0, true);
        // The scope keeps this pointer, so Frames can prepare the same buffer again without
        // setting the source anew.
        scope->source = &buffer;
    }
    void Frames(int32 n) { buffer.Prepare(2, 44100, n, true); }
    void Frame(int32 i, float l, float r) {
        buffer.data[0][i] = l;
        buffer.data[1][i] = r;
    }
    // Fills the frames so that frame i lands alone on its own pixel, with a
    // first frame of peak 1 (gain 1, full brightness).
    std::vector<std::pair<int32, int32>> DistinctPoints(int32 count) {
        // Inverts the scope's mapping, h = (R - L) / 2 to the right and k = -(L + R) / 2
        // downwards, with 49 pixels per unit. For i = 41 the pixel is (31, 61), so h = -18.5 / 49,
        // k = 11.5 / 49, L = 7 / 49 and R = -30 / 49; back again, 50 + 49 * h = 31.5 falls into
        // column 31. The added 0.5 aims at pixel centres, away from rounding limits. The buffer
        // needs count + 1 frames, and up to 400 points stay below frame 0's peak.
        std::vector<std::pair<int32, int32>> pixels;
        Frame(0, 1.0f, 1.0f);
        for (int32 i = 1; i <= count; ++i) {
            const int32 column = 30 + i % 40, row = 60 + i / 40;
            const double h = (column - 50 + 0.5) / 49, k = (row - 50 + 0.5) / 49;
            Frame(i, float(-h - k), float(h - k));
            pixels.emplace_back(column, row);
        }
        return pixels;
    }

    YAudioPhaseScope* scope = nullptr;
    YAudioBuffer buffer;
};

TEST_F(PhaseScopeTest, MonoFillsTheCentreColumnAndOppositeChannelsTheCentreRow) {
    struct Case {
        float sign;
        bool column;
    } cases[] = {{1.0f, true}, {-1.0f, false}};
    for (const Case& c : cases) {
        Frames(500);
        for (int32 i = 0; i < 500; ++i) {
            // The angle runs to 24.95, almost four periods, so the points spread over both halves
            // of the line. Equal channels make R - L zero, opposite ones make L + R zero.
            const float v = std::sin(i * 0.05f);
            Frame(i, v, c.sign * v);
        }
        scope->Redraw();
        ASSERT_TRUE(scope->UpdateImage());
        int32 drawn = 0;
        for (int32 y = 0; y < 101; ++y)
            for (int32 x = 0; x < 101; ++x)
                if (Alpha(scope->image, x, y) != 0) {
                    ++drawn;
                    EXPECT_EQ(50, c.column ? x : y);
                }
        // Without this an empty image would pass the loop above.
        EXPECT_GT(drawn, 50);
    }
}

TEST_F(PhaseScopeTest, ThePointStrengthFollowsTheFrameCount) {
    struct Case {
        int32 frames;
        uint8 alpha;
    } cases[] = {{1000, 255}, {200000, 2}};  // 49 * 49 * 128 / n: 307 -> 255, 1 -> at least 2
    for (const Case& c : cases) {
        Frames(c.frames);
        // The filler frames all fall on one pixel, so they raise the frame count without touching
        // the pixels under test. DistinctPoints has to come afterwards, as it overwrites the first
        // 401 of them.
        for (int32 i = 0; i < c.frames; ++i)
            Frame(i, 1.0f, 1.0f);
        const auto pixels = DistinctPoints(400);
        scope->Redraw();
        ASSERT_TRUE(scope->UpdateImage());
        const YColor shape = scope->GetStyleColor(YStdColor::Shape);
        for (const auto& p : pixels) {
            ASSERT_EQ(c.alpha, Alpha(scope->image, p.first, p.second)) << c.frames << " frames";
            EXPECT_EQ(shape.red, scope->image.PixelAt(p.first, p.second)[0]);
        }
    }
}

TEST_F(PhaseScopeTest, TheImageIsRebuiltOnlyWhenAskedOrResized) {
    Frames(100);
    DistinctPoints(50);
    // A new scope builds its image on the first call, even without a Redraw.
    EXPECT_TRUE(scope->UpdateImage());
    EXPECT_FALSE(scope->UpdateImage()) << "a second paint keeps the image";
    scope->Redraw();
    EXPECT_TRUE(scope->UpdateImage());
    // Only the size changes here, with no Redraw: edges 0 to 80 inclusive give the 81 pixels
    // checked below.
    scope->clientRect = {0, 0, 80, 80};
    EXPECT_TRUE(scope->UpdateImage());
    EXPECT_EQ(81, scope->image.width);
}

TEST_F(PhaseScopeTest, AnythingButTwoChannelsShowsNothing) {
    buffer.Prepare(1, 44100, 100, true);
    EXPECT_FALSE(scope->UpdateImage());
    EXPECT_FALSE(scope->image.IsValid());
    // The right number of channels but no frames is refused as well.
    buffer.Prepare(2, 44100, 0, true);
    EXPECT_FALSE(scope->UpdateImage());
}

TEST_F(PhaseScopeTest, AnEvenRectangleIsWidenedByAPixel) {
    Frames(100);
    DistinctPoints(50);
    // Each call starts from a fresh white target, so the two results don't influence each other.
    auto paint = [&](const YRect& client) {
        scope->clientRect = client;
        scope->Redraw();
        YBitmap target(120, 120);
        target.Fill(YColor{255, 255, 255, 255});
        YDrawerUsingStyle<YDrawerToYBitmap> drawer(scope);
        drawer.bitmap = &target;
        scope->Paint(&drawer);
        // Where the first guide line ends, (right - dx, bottom - dy), in
        // the style's inverted shape colour; elsewhere the empty image
        // shades the white by a step.
        return target.PixelAt(84, 84)[0] < 250;
    };
    // Odd and even describe right minus left, 99 and 100, not the number of pixels. The first line
    // ends at 99 - 16 = 83; widening moves the right edge to 101, and 101 - 17 = 84 is the pixel
    // that the lambda reads.
    const auto odd = paint(YRect{0, 0, 99, 99});     // 100 wide: dx = 16
    const auto even = paint(YRect{0, 0, 100, 100});  // widened to 102: dx = 17
    EXPECT_FALSE(odd) << "the line ends at (83, 83)";
    EXPECT_TRUE(even);
}

}  // namespace
