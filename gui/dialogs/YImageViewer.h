#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YHistogram.h"
#include "gui/window/YControl.h"

class YBitmap;

// Draws the bins of one channel as columns into rows y1..y2 of the target
// between x1 and x2, blending the colour into what is there. Tall bins are
// scaled against the smaller of the peak and four times the mean count, and
// cut at the target's clip rectangle. A strip one column wide shows the mean
// of all bins.
void YDrawHistogram(const YHistogramChannel& block, YBitmap& target, int32 x1, int32 y1, int32 x2, int32 y2,
                    const YColor& color);

// Shows a bitmap it does not own, scaled down to fit and centred, never
// enlarged; optionally with histogram strips of value, red, green and blue
// below it.
class YImageViewer : public YControl {
public:
    // One channel's strip.
    class HistogramViewer : public YControl {
    public:
        HistogramViewer(YControl* parent, const YString& id, const YString& caption, int32 channelColor);

        void GetMinimalContentSize(int32& width, int32& height) override;
        void Paint(YDrawer* drawer) override;

        // A YStdColor index.
        int32 channelColor;
        // Not owned; null draws nothing.
        const YHistogramChannel* block = nullptr;
    };

    YImageViewer(YControl* parent, const YString& id, bool showHistograms);

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;

    // Shows the bitmap (null: nothing). With histograms shown the channels
    // are counted again; set the image again after its pixels changed.
    void SetImage(YBitmap* bitmap);

    YBitmap* image = nullptr;
    YHistogram histogram{};
    // Value, red, green, blue; null without histograms.
    HistogramViewer* viewers[4] = {};
    bool showHistograms;
};
