#pragma once

#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YControl.h"

class YAudioBuffer;

// The stereo image of a two-channel buffer: every frame is a point whose
// height is the channels' sum and whose horizontal place their difference,
// accumulated into a picture that is rebuilt only when the size changes or
// the owner asks for it.
class YAudioPhaseScope : public YControl {
public:
    // Option bits of options.
    enum : uint32 { ShowMeanAngle = 1 };

    YAudioPhaseScope(YControl* parent, const YString& id);
    ~YAudioPhaseScope() override;

    void Paint(YDrawer* drawer) override;
    // The next paint rebuilds the picture.
    void Redraw() override;
    // Rebuilds the picture when its size is out of date; true when it drew one.
    virtual bool UpdateImage();

    // Not owned; shown with at least one frame and exactly two channels.
    YAudioBuffer* source = nullptr;
    int32 firstFrame = 0;
    int32 lastFrame = 2147483647;
    YBitmap image;
    uint32 options = 0;

private:
    void DrawPoints(int32 first, int32 last, double& angleSum, int32& angleCount);
};
