/*
 * Draws short mono signals into small bitmaps whose pixels can be worked out by hand. Each test
 * passes a sample range, a value range and a scale to YDrawWaveform and reads alpha back, where
 * 240 marks a fully drawn pixel and 0 an untouched one. Two colours tell the two ways of drawing
 * apart: kSpan for vertical spans when a column holds several samples, kLine for lines when
 * samples are scarcer than columns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YDrawWaveform.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "tests/audio/YAudioTestXml.h"

namespace {

// The three channels differ, so a mix-up of their order would show.
const YColor kSpan{200, 100, 50, 255};
const YColor kLine{10, 20, 30, 255};

YAudioBuffer Mono(const std::vector<float>& samples) {
    YAudioBuffer buffer;
    buffer.Prepare(1, 44100, int32(samples.size()), true);
    for (size_t i = 0; i < samples.size(); ++i)
        buffer.data[0][i] = samples[i];
    return buffer;
}

// White with alpha 0: whatever alpha turns up afterwards comes from the drawing.
YBitmap Transparent(int32 w, int32 h) {
    YBitmap bitmap(w, h);
    bitmap.Fill(YColor{255, 255, 255, 0});
    return bitmap;
}

uint8 Alpha(const YBitmap& b, int32 x, int32 y) { return b.PixelAt(x, y)[3]; }

TEST(DrawWaveformTest, AnEmptyBitmapThrowsAndAnEmptyBufferDrawsNothing) {
    YBitmap empty;
    // The buffer holds samples, so only the empty bitmap can be the cause of the exception.
    const YAudioBuffer buffer = Mono({0.5f, 0.25f});
    try {
        YDrawWaveform(buffer, empty, 0, 0, 1, -1, 1, &kSpan, &kLine, 0);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("Bitmap is not initialized.", Text(e.Message()));
    }
    YBitmap bitmap(5, 5);
    for (int32 i = 0; i < 25; ++i)
        bitmap.pixels[i * 4] = uint8(i * 9);  // a pattern that softening would change
    // 5 * 5 pixels of 4 bytes are 100 bytes.
    const std::vector<uint8> before(bitmap.pixels, bitmap.pixels + 100);
    YAudioBuffer none;
    YDrawWaveform(none, bitmap, 0, 0, 0, -1, 1, &kSpan, &kLine, 0);
    EXPECT_EQ(before, std::vector<uint8>(bitmap.pixels, bitmap.pixels + 100)) << "not even softened";
}

// Two rows only: every pixel is on the border, which softening leaves.
TEST(DrawWaveformTest, TwiceAsManySamplesAsColumnsPutTwoOnEachColumn) {
    for (int32 k = 0; k < 8; ++k) {
        // One spike among zeros marks its sample's column: spike 5 belongs to column 5 / 2 = 2. On
        // two rows the value 1 lies on row 0 and 0 on row 1, so row 0 is coloured only under the
        // spike.
        std::vector<float> samples(8, 0.0f);
        samples[k] = 1.0f;
        YBitmap bitmap = Transparent(4, 2);
        YDrawWaveform(Mono(samples), bitmap, 0, 0, 7, -1, 1, &kSpan, &kLine, 0);
        for (int32 x = 0; x < 4; ++x)
            EXPECT_EQ(x == k / 2 ? 240 : 0, Alpha(bitmap, x, 0)) << "spike " << k << " column " << x;
    }
}

TEST(DrawWaveformTest, SpanPixelsBlendTheColourAndGetAlpha240) {
    YBitmap bitmap = Transparent(4, 2);
    YDrawWaveform(Mono(std::vector<float>(8, 1.0f)), bitmap, 0, 0, 7, -1, 1, &kSpan, &kLine, 0);
    const uint8* p = bitmap.PixelAt(2, 0);
    // The shift divides by 256 rather than 255, so even full opacity loses one step: 51000 >> 8 =
    // 199 and 25500 >> 8 = 99.
    EXPECT_EQ((200 * 255) >> 8, p[0]);  // white under an opaque colour
    EXPECT_EQ((100 * 255) >> 8, p[1]);
    EXPECT_EQ(240, p[3]);
}

TEST(DrawWaveformTest, TheFirstSpanReachesZero) {
    YBitmap bitmap = Transparent(10, 101);
    // Rows count down from the top value: (1 - 0.5) * 50.5 = 25.25 gives row 25, and (1 - 0) *
    // 50.5 = 50.5 gives row 50.
    YDrawWaveform(Mono(std::vector<float>(20, 0.5f)), bitmap, 0, 0, 19, -1, 1, &kSpan, &kLine, 0);
    // 0.5 lies on row 25 and 0 on row 50 (50.5 pixels per unit).
    for (int32 y : {25, 40, 50})
        EXPECT_EQ(240, Alpha(bitmap, 0, y)) << y;
    EXPECT_EQ(0, Alpha(bitmap, 0, 51));
    EXPECT_EQ(0, Alpha(bitmap, 0, 24));
    EXPECT_EQ(240, Alpha(bitmap, 9, 25));
    EXPECT_EQ(0, Alpha(bitmap, 9, 40)) << "later spans stay at 0.5";
}

TEST(DrawWaveformTest, LinesReplacePixelsWithTheirCoverage) {
    // From the pen (0, 1) to the second sample at (10, 0), cut at column 9.
    YBitmap bitmap = Transparent(10, 2);
    // Two samples on ten columns are too few for spans, so they are joined by a line.
    YDrawWaveform(Mono({0.0f, 1.0f}), bitmap, 0, 0, 1, -1, 1, &kSpan, &kLine, 0);
    bool shared = false;
    for (int32 x = 0; x < 9; ++x) {
        const uint8 a0 = Alpha(bitmap, x, 0), a1 = Alpha(bitmap, x, 1);
        bool found = false;
        // Looks for one weight w that explains both rows: w for the upper pixel, the remaining 255
        // - w for the lower, each scaled by 241 / 256. Full coverage gives (255 * 241) >> 8 = 240,
        // the same alpha as a span.
        for (int32 w = 0; w <= 255 && !found; ++w)
            found = a0 == ((w * 241) >> 8) && a1 == (((255 - w) * 241) >> 8);
        EXPECT_TRUE(found) << "column " << x << ": " << int(a0) << " and " << int(a1);
        shared = shared || (a0 != 0 && a1 != 0);
        // The colour is stored unmixed even where coverage is partial; only alpha carries the
        // weight.
        EXPECT_EQ(kLine.red, bitmap.PixelAt(x, a0 != 0 ? 0 : 1)[0]);
    }
    EXPECT_TRUE(shared) << "anti-aliased";
    EXPECT_EQ(240, Alpha(bitmap, 9, 0)) << "the end point";
}

TEST(DrawWaveformTest, OneSampleDrawsItsPoint) {
    YBitmap bitmap = Transparent(10, 2);
    // First and last index are equal, so the range has no length to divide the columns by.
    YDrawWaveform(Mono({1.0f}), bitmap, 0, 0, 0, -1, 1, &kSpan, &kLine, 0);
    EXPECT_EQ(240, Alpha(bitmap, 0, 0));
    int32 drawn = 0;
    for (int32 i = 0; i < 20; ++i)
        drawn += bitmap.pixels[i * 4 + 3] != 0 ? 1 : 0;
    // Besides the point itself no other of the 20 pixels may be touched.
    EXPECT_EQ(1, drawn);
}

TEST(DrawWaveformTest, IndexesOutsideTheBufferAreLimitedToIt) {
    std::vector<float> samples(30);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 7) / 7.0f - 0.4f;
    const YAudioBuffer buffer = Mono(samples);
    YBitmap wide = Transparent(10, 20), exact = Transparent(10, 20);
    // -50 and 1000 have to become 0 and 29 before columns are assigned. Merely skipping the
    // missing samples would squeeze the 30 real ones into a column or so, and the bitmaps would
    // differ.
    YDrawWaveform(buffer, wide, 0, -50, 1000, -1, 1, &kSpan, &kLine, 0);
    YDrawWaveform(buffer, exact, 0, 0, 29, -1, 1, &kSpan, &kLine, 0);
    EXPECT_EQ(std::vector<uint8>(exact.pixels, exact.pixels + 800), std::vector<uint8>(wide.pixels, wide.pixels + 800));
}

TEST(DrawWaveformTest, AValueRangeWithoutExtentAndWildSamplesStayFinite) {
    const YAudioBuffer buffer = Mono({0.5f, 1e30f, -1e30f, 0.25f});
    YBitmap bitmap = Transparent(10, 10);
    // Equal limits leave a value range of 0 to divide by, and samples of 1e30 lie far outside what
    // an int32 row can hold.
    YDrawWaveform(buffer, bitmap, 0, 0, 3, 0.5f, 0.5f, &kSpan, &kLine, 0);
    YDrawWaveform(buffer, bitmap, 1, 0, 3, -1, 1, &kSpan, &kLine, 0);
    YDrawWaveform(buffer, bitmap, 0, 0, 3, -1, 1, &kSpan, &kLine, 4);
    SUCCEED() << "the sanitizers see no conversion of an infinite value";
}

TEST(DrawWaveformTest, DecibelScalesPlaceMinus60dB) {
    struct Case {
        int32 scale;
        int32 row;
    } cases[] = {{3, 100}, {4, 75}};  // 2/3 and 1/2 of 151 rows from the top
    for (const Case& c : cases) {
        YBitmap bitmap = Transparent(8, 151);
        // 0.001 is -60 dB. With the value 1, or 0 dB, at the top, 2/3 of the height corresponds to
        // a scale of 90 dB and 1/2 to one of 120 dB.
        YDrawWaveform(Mono(std::vector<float>(64, 0.001f)), bitmap, 0, 0, 63, 0, 1, &kSpan, &kLine, c.scale);
        // The last column is read, since the first span also reaches down to zero.
        for (int32 y = 0; y < 151; ++y)
            EXPECT_EQ(y == c.row ? 240 : 0, Alpha(bitmap, 7, y)) << "scale " << c.scale << " row " << y;
    }
}

}  // namespace
