/*
 * Draws an audio buffer's waveform into a bitmap and blends that bitmap over the graph area of an
 * editor. SetSource selects the buffer and the bitmap, Rebuild renders the visible part, and Paint
 * calls Rebuild itself when the bitmap's size no longer fits. The editor's view limits act as
 * fractions of the buffer and of the amplitude range, while its x limits in seconds are set apart
 * from them in Redraw. Changes to the bitmap in SetSource and Rebuild are made under the window
 * lock.
 */
#include "audio/YAudioImage.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "audio/YAudioBuffer.h"
#include "audio/YDrawWaveform.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/values/YUnitTexts.h"

namespace {

YString TimeText(YGraphEditor*, double seconds) { return YTimeToText(seconds); }

YString VolumeText(YGraphEditor*, double amplitude) { return YVolumeToText(amplitude); }

}  // namespace

void YAudioImageGraph::SetSource(YGraphEditor* editor, YAudioBuffer* buffer, YBitmap* target, bool release) {
    YSynchronizationGuard guard(editor != nullptr ? editor->GetWindowLock() : nullptr, kYSyncExclusive,
                                YControl::kWaitForever);
    source = buffer;
    // Switched before the release below, so it is the new target that gets freed; the previous
    // bitmap keeps its pixels.
    if (target != nullptr)
        image = target;
    if (editor == nullptr || release)
        image->Free();
    if (editor != nullptr)
        editor->Invalidate();
}

void YAudioImageGraph::Rebuild(YGraphEditor* editor) {
    YSynchronizationGuard guard(editor->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    const YRect& area = editor->graphArea;
    if (source == nullptr || area.IsEmpty()) {
        image->Free();
        return;
    }
    // The area's edges are inclusive: left 10 and right 109 make 100 columns.
    image->Resize(area.right - area.left + 1, area.bottom - area.top + 1);
    image->Fill(YColor{255, 255, 255, 0});
    YColor spans = editor->GetStyleColor(YStdColor::Red), lines = editor->GetStyleColor(YStdColor::Blue);
    spans.alpha = 255;
    lines.alpha = 255;
    const bool vertical = HasFlags(Vertical);
    const double timeFrom = vertical ? editor->viewYFrom : editor->viewXFrom;
    const double timeTo = vertical ? editor->viewYTo : editor->viewXTo;
    const double ampFrom = vertical ? editor->viewXFrom : editor->viewYFrom;
    const double ampTo = vertical ? editor->viewXTo : editor->viewYTo;
    const int32 n = source->length;
    // Turns a view fraction into a frame index inside the buffer: with 1000 frames, 0.5 gives 500,
    // and 1.0 gives 1000, which is held at 999.
    auto frame = [n](double fraction) { return std::max(0, std::min(int32(n * fraction), n - 1)); };
    const int32 first = frame(timeFrom), last = frame(timeTo);
    // The signed scale stretches the view's 0 .. 1 to -1 .. 1, so a limit of 0.25 becomes -0.5.
    // The other scales take the view limits unchanged.
    const double lo = amplitudeScale == 0 ? 2.0 * ampFrom - 1.0 : ampFrom;
    const double hi = amplitudeScale == 0 ? 2.0 * ampTo - 1.0 : ampTo;
    YDrawWaveform(*source, *image, vertical ? 1 : 0, first, last, float(lo), float(hi), &spans, &lines,
                  amplitudeScale);
    if (YStyle* style = editor->GetEffectiveStyle())
        if (YRenderer* renderer = style->GetRenderer(editor))
            renderer->BitmapChanged(image);
}

void YAudioImageGraph::Paint(YGraphEditor* editor, YDrawer* drawer) {
    if (source == nullptr)
        return;
    const YRect& area = editor->graphArea;
    // Never stretched from a picture of another size.
    if (image->width != area.right - area.left + 1 || image->height != area.bottom - area.top + 1)
        Rebuild(editor);
    // Rebuild leaves no picture when the area is empty.
    if (!image->IsValid())
        return;
    drawer->BitBltStretched(area.left, area.top, area.right, area.bottom, *image, 0, 0, image->width - 1,
                            image->height - 1, blitAlpha, YColorOp::Alphablend);
}

YAudioImage::YAudioImage(YControl* parent, const YString& id) : YGraphEditor(parent, id) {
    AddGraph(&graph, true);
    SetXValueFormatter(TimeText);
    SetValueFormatter(VolumeText);
    // Points at a member of this object, as the graph added above does; neither is a separate
    // allocation.
    yRenderer = &amplitudeAxis;
    yMin = 0.0;
    yMax = 1.0;
}

YAudioImage::~YAudioImage() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    // The graph is a member and is destroyed before the base class, so the list must not refer to
    // it by then.
    graphs.Clear();
}

void YAudioImage::Redraw() {
    graph.Rebuild(this);
    xMin = 0.0;
    // A source without a sample rate has no duration to show.
    const YAudioBuffer* source = graph.source;
    // The cast keeps the fraction: 22050 frames at 44100 give 0.5 s, where an integer division
    // would give 0.
    xMax = source != nullptr && source->sampleRate > 0 ? double(source->length) / source->sampleRate : 1.0;
    Invalidate();
}
