#pragma once

#include <memory>
#include <vector>

#include "core/YColor.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YCursor.h"
#include "gfx/bitmap/YFont.h"
#include "gui/window/YStyle.h"

class YResourceLibrary;
class YResourceEntry;

// The part of every concrete style that does not depend on how controls are
// drawn: the style's resource pack (its definition and pictures), the tables
// read from that definition (colours, fonts, cursors, icons, message
// bitmaps, metrics, control sizes, state alphas, resize factors, per-type
// content rendering) and the frame arithmetic that follows from two answers
// of the concrete style, its border sizes and its caption heights.
class YBaseStyle : public YStyle {
public:
    // What a control type does to the colours of its content: invert -1
    // inherits from the parent, 0 no, 1 yes.
    struct ContentRendering {
        int8 invert = 0;
        uint8 textShadowAlpha = 0;
    };
    struct Size {
        int32 x = 0;
        int32 y = 0;
    };

    YBaseStyle();
    // Frees the pack, then the bitmaps, icons, fonts and cursors.
    ~YBaseStyle() override;

    void LoadResources(YStream& stream) override;
    void SaveResources(YStream& stream) override;
    void LoadSettings(YXmlItem& item) override;
    void SaveSettings(YXmlItem& item) override;
    // Finds the style file when there is no pack yet, then reads every table
    // and what the concrete style adds. The fonts, cursors and pictures are
    // read into a new record and the plain tables are put back on failure,
    // so a definition that fails leaves the previous look whole.
    void LoadDefinition(YWindows* owner) override;
    // The configuration window of the colours; the changed flag.
    int32 Configure(YControl* parent) override;

    YBitmap* GetStdIcon(int32 icon, YControl* control, uint32 drawState) override;
    YBitmap* GetStdBitmap(int32 bitmap, YControl* control, uint32 drawState) override;
    YFont* GetStdFont(int32 font, YControl* control, uint32 drawState) override;
    YCursor* GetStdCursor(int32 cursor) override;
    YColor GetStdColor(int32 color, YControl* control, uint32 drawState) override;
    int32 GetMetric(int32 metric) override;
    uint8 GetContentRendering(YControl* control) override;
    int32 ScaleX(int32 value) override;
    int32 ScaleY(int32 value) override;
    // Sets the control's StyleFlag when the nearest control up the tree whose
    // type says yes or no about inversion says yes.
    void PrepareControl(YControl* control) override;
    int32 GetStyleOption(YControl* control, YControlMessage* message) override;
    void ReleaseControl(YControl* control) override;
    void GetWindowShape(YControl* control, YAlphaMask& mask) override;

    // Frame geometry.
    void AdjustRectForCaption(YControl* control, YRect& rect) override;
    int32 ClientToOuter(YControl* control, bool height, int32 size) override;
    int32 OuterToClient(YControl* control, bool height, int32 size) override;
    void ComputeClientRects(YControl* control, YRect& clientRect, YRect& layoutRect) override;
    bool IsInClientArea(YControl* control, int32 x, int32 y) override;
    bool IsInCaption(YControl* control, int32 x, int32 y) override;
    void GetMinimalClientSize(YControl* control, int32& width, int32& height) override;
    void GetDefaultSize(YControl* control, int32& width, int32& height) override;
    void GetCollapsedSize(YControl* control, int32& width, int32& height) override;
    int32 GetOuterSize(YControl* control, int32 clientWidth, int32 clientHeight, int32& width, int32& height,
                       int32 borderKind) override;

    // The caption bar height of a control type with a caption (not none).
    virtual int32 GetCaptionHeight(int32 controlType, int32 captionType, bool windowBorder) = 0;
    // The border of a control type: kind 0 around the client rectangle, 1
    // around the layout rectangle.
    virtual void GetBorderSize(int32 controlType, int32 kind, int32& x, int32& y) = 0;

    // Takes the pack; the pack it replaces is freed.
    void SetResourcePack(YResourceLibrary* pack);
    YResourceLibrary* ResourcePack() const { return pack_; }

    YColor MainColor(int32 index) const { return mainColors_[index]; }
    // What the configuration window edits in place.
    YColor& MainColorRef(int32 index) { return mainColors_[index]; }
    YColor IconColor() const { return iconColor_; }
    double ResizeFactorX() const { return resizeX_; }
    double ResizeFactorY() const { return resizeY_; }
    Size DefaultControlSize(int32 type) const { return defaultSizes_[type]; }
    Size MinimalControlSize(int32 type) const { return minimalSizes_[type]; }
    ContentRendering GetContentRenderingOf(int32 type) const { return contentRendering_[type]; }
    // Disabled, focused, highlighted, clicked.
    float StateAlpha(int32 index) const { return stateAlpha_[index]; }

protected:
    // The fonts, cursors, icons and message bitmaps of one definition.
    struct Resources {
        YCursor cursors[YStdCursor::kCount];
        YFont fonts[YStdFont::kCount];
        YBitmap icons[YStdIcon::kCount];
        YBitmap bitmaps[YStdBitmap::kCount];
    };

    // What a concrete style reads of the definition after the base tables,
    // kept aside: a throw undoes the whole load.
    virtual void ReadOwnDefinition() {}
    // Takes over what ReadOwnDefinition kept aside; never throws.
    virtual void CommitOwnDefinition() {}
    // Controls paint straight into their window's back buffer: the renderer
    // that does so, made once with the owner and kept across reloads.
    void UseWindowRenderer(YWindows* owner);

    // The pack, or "Style resources have not been loaded.".
    YResourceLibrary& Pack();
    // The picture of the resource id from the pack, else 1 x 1 transparent;
    // resampled by the resize factors when they leave 1 .. 1.5.
    void LoadStyleBitmap(YBitmap& bitmap, const YString& id, bool resize);
    // The borders of the control for the kind: the window metrics for a
    // control with a window border, else the type's.
    void ControlBorders(YControl* control, int32 kind, int32& x, int32& y);
    int32 CaptionHeightOf(YControl* control);

    // The current record's tables.
    YCursor* cursors_ = nullptr;
    YFont* fonts_ = nullptr;
    YBitmap* icons_ = nullptr;
    YBitmap* bitmaps_ = nullptr;
    YColor colors_[YStdColor::kCount];
    int32 metrics_[YStdMetric::kCount];
    float stateAlpha_[4];
    // Owned; null until loaded.
    YResourceLibrary* pack_ = nullptr;
    YColor mainColors_[4];
    YColor iconColor_;
    double resizeX_ = 1.0;
    double resizeY_ = 1.0;
    Size defaultSizes_[YControlType::kCount];
    Size minimalSizes_[YControlType::kCount];
    ContentRendering contentRendering_[YControlType::kCount];

private:
    struct PlainTables;
    void PointAt(Resources& resources);
    void ReadBaseDefinition(YResourceLibrary& root);
    void FindStyleFile(YWindows* owner);
    void LoadControlSizes(YXmlItem& root);
    void LoadMetrics(YXmlItem& root);
    void LoadFonts(YXmlItem& root);
    void LoadFont(YFont& font, YXmlItem& fonts, int32 index);
    void LoadCursors();
    void LoadColors(YXmlItem& root);
    void LoadContentRendering(YXmlItem& root);

    std::unique_ptr<Resources> resources_;
    // Records replaced by later loads, kept while the style lives: a caller
    // that is painting or measuring may still hold one of their fonts or
    // pictures.
    std::vector<std::unique_ptr<Resources>> retired_;
};
