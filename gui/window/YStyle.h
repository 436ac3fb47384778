#pragma once

#include "app/YDynamicLibrary.h"
#include "app/YEventTarget.h"
#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"

class YAlphaMask;
class YBitmap;
class YControl;
class YCursor;
class YDrawer;
class YFont;
class YRenderer;
class YStream;
class YWindows;
class YXmlItem;
struct YControlMessage;

// The frame kinds, caption kinds, standard resources and metrics are the
// core's enumerations (core/YEnumNames.h, with their words); here are the
// sizes of those that do not give them.
namespace YControlType {
constexpr int32 kCount = 21;
}

// The word of a style value (a YStdMetric, 0..26) as style definitions write
// it. Any other index throws.
YString YStyleValueToText(int32 index);
namespace YCaptionType {
constexpr int32 kCount = 4;
}
namespace YStdColor {
constexpr int32 kCount = 8;
}
namespace YStdFont {
constexpr int32 kCount = 8;
}
namespace YStdCursor {
constexpr int32 kCount = 14;
}
namespace YStdBitmap {
constexpr int32 kCount = 5;
}
namespace YStdIcon {
constexpr int32 kCount = 53;
}


// What a style says of itself, for the repository and the style manager.
struct YStyleDescriptor {
    int32 version = 0;
    uint8 textured = 0;
    YString name;
    YString description;
    YString copyright;
};

// How every control looks and how large its frame is. Controls ask the
// style of their window (else the window manager's default style) right
// before each call, under the window's lock, and never keep the pointer.
//
// The draw state handed to the queries: 1 enabled, 2 focused, 4 highlighted,
// 8 clicked. Rectangles include both corners; sizes are in pixels.
class YStyle : public YEventTarget {
public:
    YStyle() = default;
    YStyle(const YStyle&) = delete;
    YStyle& operator=(const YStyle&) = delete;
    // Frees the renderer.
    ~YStyle() override;

    virtual YStyleDescriptor GetDescription() = 0;
    // Replaces the resource pack by the one read from the stream; a failure
    // keeps the previous pack.
    virtual void LoadResources(YStream& stream) = 0;
    virtual void SaveResources(YStream& stream) = 0;
    // The storage folder when set, else system folder 0 joined with "YStyles".
    virtual YString GetStorageFolder();
    // User settings applied to, and taken from, the loaded definition;
    // nothing in the base.
    virtual void LoadSettings(YXmlItem& item);
    virtual void SaveSettings(YXmlItem& item);
    // Records the window manager that owns the style; the base does nothing
    // more.
    virtual void LoadDefinition(YWindows* owner);
    // Runs the style's configuration window; 1 when the style changed. The
    // base has none and answers 0.
    virtual int32 Configure(YControl* parent);

    // Resources stay the style's and live until the next LoadDefinition.
    virtual YBitmap* GetStdIcon(int32 icon, YControl* control, uint32 drawState) = 0;
    virtual YBitmap* GetStdBitmap(int32 bitmap, YControl* control, uint32 drawState) = 0;
    virtual YFont* GetStdFont(int32 font, YControl* control, uint32 drawState) = 0;
    virtual YCursor* GetStdCursor(int32 cursor) = 0;
    // The alpha already reduced for the draw state; control may be null.
    virtual YColor GetStdColor(int32 color, YControl* control, uint32 drawState) = 0;
    virtual int32 GetMetric(int32 metric) = 0;
    // The text shadow alpha of the control's type; 255 in the base.
    virtual uint8 GetContentRendering(YControl* control);

    // The rectangle's top becomes the caption height when the control has a
    // caption.
    virtual void AdjustRectForCaption(YControl* control, YRect& rect) = 0;
    // Adds (ClientToOuter) or removes (OuterToClient) both borders of one
    // axis: false the width, true the height.
    virtual int32 ClientToOuter(YControl* control, bool height, int32 size) = 0;
    virtual int32 OuterToClient(YControl* control, bool height, int32 size) = 0;
    // Where the control draws its content and where its layouts place
    // children, in its own coordinates.
    virtual void ComputeClientRects(YControl* control, YRect& clientRect, YRect& layoutRect) = 0;
    virtual bool IsInClientArea(YControl* control, int32 x, int32 y) = 0;
    virtual bool IsInCaption(YControl* control, int32 x, int32 y) = 0;
    virtual void GetMinimalClientSize(YControl* control, int32& width, int32& height) = 0;
    virtual void GetDefaultSize(YControl* control, int32& width, int32& height) = 0;
    // Width 0 keeps the width; the height is the caption's or the frame's.
    virtual void GetCollapsedSize(YControl* control, int32& width, int32& height) = 0;
    // The resize factors applied, truncated toward zero; identity in the base.
    virtual int32 ScaleX(int32 value);
    virtual int32 ScaleY(int32 value);
    // The outer size around a client size; answers the outer height.
    virtual int32 GetOuterSize(YControl* control, int32 clientWidth, int32 clientHeight, int32& width,
                               int32& height, int32 borderKind) = 0;
    // Prepares a control before its first layout with this style.
    virtual void PrepareControl(YControl* control) = 0;
    // Offered every routed message before the control; not 0 ends the route.
    virtual int32 GetStyleOption(YControl* control, YControlMessage* message) = 0;
    // The renderer field; the control does not matter.
    virtual YRenderer* GetRenderer(YControl* control);
    // The whole look of a control of the control's type.
    virtual void DrawBackground(YControl* control, YDrawer* drawer) = 0;
    // Forgets what the style keeps for the control.
    virtual void ReleaseControl(YControl* control) = 0;
    // Fills a coverage mask that shapes a top-level window; an empty mask
    // keeps it rectangular. The base leaves the mask alone.
    virtual void GetWindowShape(YControl* control, YAlphaMask& mask);
    virtual void AdjustContentRect(YControl* control, YRect& rect) = 0;

    // Value controls.
    virtual double TrackerValueFromPosition(YControl* control, int32 position) = 0;
    // Empty when the style draws no value box.
    virtual YRect GetTrackerValueButtonRect(YControl* control) = 0;
    // The tracker's thumb, relative to the control: where its first value
    // stands on the track. Plainly a few pixels around that value's place
    // over the full width; styles with a track of their own override it.
    virtual YRect GetTrackerThumbRect(YControl* control);
    virtual void GetRotatorCentre(YControl* control, int32& x, int32& y) = 0;
    virtual double RotatorValueFromPoint(YControl* control, int32 x, int32 y) = 0;
    // The unit vector of a value.
    virtual void GetRotatorDirection(YControl* control, double value, double& dx, double& dy) = 0;
    virtual void ScrollBarMouse(YControl* control, YControlMessage* message) = 0;
    // 4 an arrow, 0 the track, 9 the thumb.
    virtual int32 ScrollBarHitTest(YControl* control, int32 x, int32 y) = 0;

    // Rows, tabs, menu bars and splitters.
    virtual void DrawItemCheckBox(YControl* control, YDrawer* drawer, int32 state, const YRect& rect) = 0;
    // Row state bit 8: selected.
    virtual void DrawListItem(YControl* control, YDrawer* drawer, const YRect& rect, int32 rowState,
                              bool focused) = 0;
    virtual void DrawTreeExpander(YControl* control, YDrawer* drawer, const YRect& rect, int32 x, int32 y,
                                  bool expanded) = 0;
    virtual void DrawTreeLine(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2) = 0;
    virtual void DrawTabItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                             bool selected) = 0;
    virtual void DrawMenuBarItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                                 bool selected, bool enabled) = 0;
    // Orientation 2: a vertical bar between columns; 1: a horizontal bar
    // between rows.
    virtual void DrawSplitterBar(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                                 int32 orientation, bool pressed) = 0;

    YWindows* WindowManager() const { return windowManager_; }

    // Keeps the module that made the style mapped until the style is
    // deleted through Delete; loading the next module into the same library
    // object then leaves this one in place.
    static void KeepModule(YStyle* style, YDynamicLibrary::LibraryHold hold);
    // Deletes the style (null is allowed), then lets its module go. The
    // destructor of a module's style runs in the module's code, so the hold
    // can only end after it.
    static void Delete(YStyle* style);
    void SetStorageFolder(const YString& folder) { storageFolder_ = folder; }

protected:
    // The normalised place of a tracker's first value; false without one.
    static bool TrackerThumbPosition(YControl* control, double& position);
    // The thumb centred on x, kept within the track from left to right.
    static YRect TrackerThumbAround(YControl* control, int32 x, int32 left, int32 right);
    // Owned; a concrete style creates it while loading its definition.
    YRenderer* renderer_ = nullptr;
    YWindows* windowManager_ = nullptr;
    YString storageFolder_;
};
