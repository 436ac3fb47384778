#pragma once

#include "app/YEventTarget.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"

class YAlphaMask;
class YControl;
class YCursor;
class YDrawer;
struct YColor;
struct YControlMessage;
class YRenderer;
class YWindows;

// The standard metrics a style supplies, by index.
namespace YStdMetric {
enum Enum : int32 {
    DefLayoutSpace, ScrollerLayoutSpace, XSpaceInYContent, YSpaceInYContent, XBorderInYContent,
    YBorderInYContent, DefaultListBoxItemHeight, ListBoxItemCheckBoxSize, DefaultTreeItemHeight,
    TreeItemCheckBoxSize, AlphaEnabled, AlphaDisabled, TabSetLeftSize, TabSetRightSize, TabSetOverlapSize,
    MenuBarLeftSize, MenuBarRightSize, MenuBarOverlapSize, CheckBoxIconSize, MaxStdIconSizeX,
    MaxStdIconSizeY, MaxStdBitmapSizeX, MaxStdBitmapSizeY, HSplitterSize, VSplitterSize,
    WindowBorderSizeX, WindowBorderSizeY,
};
}  // namespace YStdMetric

// How every control looks and how large its frame is. Controls ask the
// style of their window (else the window manager's default style) right
// before each call, under the window's lock, and never keep the pointer.
//
// This is the part of the interface that the control base drives: sizing
// geometry, preparation and release of controls, metrics and scaling. The
// drawing, resource and configuration operations join it with the styles
// that implement them.
class YStyle : public YEventTarget {
public:
    YStyle() = default;
    // Frees the renderer.
    ~YStyle() override;

    // Records the window manager that owns the style; the base does nothing
    // more.
    virtual void LoadDefinition(YWindows* owner);

    virtual int32 GetMetric(int32 metric) = 0;
    // The text shadow alpha of the control's type; 255 in the base.
    virtual uint8 GetContentRendering(YControl* control);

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
    // The renderer field; the control does not matter.
    virtual YRenderer* GetRenderer(YControl* control);
    // Forgets what the style keeps for the control.
    virtual void ReleaseControl(YControl* control) = 0;
    // Fills a coverage mask that shapes a top-level window; an empty mask
    // keeps it rectangular. The base leaves the mask alone.
    virtual void GetWindowShape(YControl* control, YAlphaMask& mask);

    // --- What input and painting ask of the style ---------------------------
    // Offered every routed message before the control; nonzero ends the
    // route with that answer.
    virtual int32 GetStyleOption(YControl* control, YControlMessage* message) = 0;
    // The standard colour of the control in the draw state; control may be null.
    virtual YColor GetStdColor(int32 index, YControl* control, uint32 drawState) = 0;
    // The cursor object of a standard cursor; owned by the style.
    virtual YCursor* GetStdCursor(int32 index) = 0;
    // Draws the whole look of a control of its type.
    virtual void DrawBackground(YControl* control, YDrawer* drawer) = 0;

    YWindows* WindowManager() const { return windowManager_; }

protected:
    // Owned; a concrete style creates it while loading its definition.
    YRenderer* renderer_ = nullptr;
    YWindows* windowManager_ = nullptr;
    YString storageFolder_;
};
