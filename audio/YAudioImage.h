#pragma once

#include "core/YTypes.h"
#include "editors/graph/YAxisRenderer.h"
#include "editors/graph/YGraph.h"
#include "editors/graph/YGraphEditor.h"
#include "gfx/bitmap/YBitmap.h"

class YAudioBuffer;

// The waveform of an audio buffer as a graph: the visible part is rendered
// into a bitmap at the graph area's size whenever the geometry or the view
// changes, and the bitmap is stretched over the area when painting.
class YAudioImageGraph : public YGraph {
public:
    // Time on the y axis, amplitude on the x axis.
    enum : uint32 { Vertical = 0x10 };

    YAudioImageGraph() {}

    // Stores the buffer (not owned) and, when a bitmap is given, draws into
    // it from now on. With an editor: the pixels are released when asked and
    // the editor is invalidated; without one they are always released.
    void SetSource(YGraphEditor* editor, YAudioBuffer* buffer, YBitmap* target, bool release);
    // Renders the visible samples at the graph area's size.
    void Rebuild(YGraphEditor* editor);
    YBitmap& Image() { return *image; }

    void Paint(YGraphEditor* editor, YDrawer* drawer) override;
    void UpdateTransform(YGraphEditor* editor) override { Rebuild(editor); }

    YAudioBuffer* source = nullptr;
    uint8 blitAlpha = 200;
    // 0 signed, 1 magnitude, 2 square, 3 decibels over 90 dB, 4 over 120 dB.
    int32 amplitudeScale = 0;

private:
    YBitmap own_;
    YBitmap* image = &own_;
};

// A graph editor that shows the waveform of an audio buffer over its
// duration in seconds, with a decibel axis for the amplitude.
class YAudioImage : public YGraphEditor {
public:
    YAudioImage(YControl* parent, const YString& id);
    ~YAudioImage() override;

    // Rebuilds the picture and takes the full x range from the source.
    void Redraw() override;

    YAudioImageGraph graph;
    YAxisRendererVolumedBLinear amplitudeAxis{0};
};
