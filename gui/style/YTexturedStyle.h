#pragma once

#include <memory>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "gui/style/YBaseStyle.h"
#include "gui/style/YScrollBarGeometry.h"
#include "gui/style/YStyleImage.h"
#include "gui/style/YStyleWidgetQueries.h"

class YCaptionButton;
class YPanel;
struct YSharedContent;
class YXmlItem;

// A caption bar of one size.
struct YStyleCaption {
    YStyleImageSet set;
    YColor captiontextcolor{255, 255, 255, 255};
    uint32 captiontextop = 1;
    int32 captionfont = 0;
    // Both already multiplied by the vertical resize factor.
    int32 captionheight = 0;
    int32 topborder = 0;
    int32 captionimageheight = 0;
    int32 contenttopborder = 0;
    int32 contentbottomborder = 0;
    int32 contentleftborder = 0;
    int32 contentrightborder = 0;
    int32 captiontextoffset = 0;
    int32 backgroundundercaption = 0;
    int32 centertext = 1;
};

// A body with its three caption bars: small, normal, large.
struct YStyleFrameSet {
    YStyleImageSet body;
    YStyleCaption captions[3];
};

struct YStyleButtonSet {
    YStyleImageSet image;
    int32 contentmovex = 0;
    int32 contentmovey = 0;
};

struct YStyleCheckSet {
    YStyleImageSet image;
    YStyleImageSet on;
    YStyleImageSet off;
    YStyleImageSet grayed;
};

struct YStyleTrackSet {
    YStyleImageSet image;
    YStyleImageSet selector;
    YStyleImageSet valuebutton;
    int32 selectoroverlay = 0;
    int32 bordersize = 0;
    int32 enablevaluebutton = 0;
};

struct YStyleRotatorSet {
    YStyleImageSet image;
    YStyleImageSet selector;
    YStyleImageSet valuebutton;
    double baseangle = 0.785398;
    double selectorratio = 0.5;
};

struct YStyleScrollSet {
    YStyleImageSet image;
    YStyleImageSet locator;
    int32 arrowsize = 0;
    int32 minimallocator = 0;
};

struct YStyleItemSet {
    YStyleImageSet image;
    YStyleImageSet item;
    YStyleImageSet selecteditem;
};

struct YStyleListSet {
    YStyleImageSet selector;
    YStyleImageSet selecteditem;
};

struct YStyleSplitterSet {
    YStyleImageSet vimage;
    YStyleImageSet himage;
};

struct YStyleMargins {
    int32 borderx = 0;
    int32 bordery = 0;
    int32 contentoffsetx = 0;
    int32 contentoffsety = 0;
};

// Everything the textured definition fills; read whole into a fresh record
// and swapped in, so a definition that fails leaves the previous look.
struct YTexturedTables {
    YStyleFrameSet window;
    YStyleFrameSet panel;
    YStyleFrameSet control;
    YStyleFrameSet menu;
    YStyleFrameSet edit;
    YStyleButtonSet button;
    YStyleButtonSet captionbutton;
    YStyleCheckSet check;
    YStyleCheckSet radio;
    YStyleTrackSet tracker;
    YStyleTrackSet progress;
    YStyleRotatorSet rotator;
    YStyleScrollSet hscroll;
    YStyleScrollSet vscroll;
    YStyleItemSet tabset;
    YStyleItemSet menubar;
    YStyleItemCheckIcons checkIcons;
    uint8 checkIconAlpha = 255;
    YStyleListSet listRows;
    YStyleListSet menuRows;
    YColor treeLineColor{0, 0, 0, 0xA0};
    YColor treeFillColor{0xC0, 0xC0, 0xC0, 0xC0};
    int32 treeCrossInset = 3;
    YStyleSplitterSet splitter;
    YStyleMargins margins[YControlType::kCount];
};

// The default look: every control drawn from the pictures, colours and
// slicing rules of a textured definition.
class YTexturedStyle : public YBaseStyle {
public:
    YTexturedStyle();
    ~YTexturedStyle() override;

    YStyleDescriptor GetDescription() override;
    // The folder set on the style, else the system data folder joined with
    // "YTexturedStyles".
    YString GetStorageFolder() override;
    // Picks the definition file by the item's "Style", falling back to
    // "Default" and then to the folder's first "yrf" file.
    void LoadSettings(YXmlItem& item) override;
    void SaveSettings(YXmlItem& item) override;
    int32 Configure(YControl* parent) override;

    // The base preparation, then the control's caption panel and buttons.
    void PrepareControl(YControl* control) override;
    // Removes the caption panel and the caption record of the control.
    void ReleaseControl(YControl* control) override;
    void ComputeClientRects(YControl* control, YRect& clientRect, YRect& layoutRect) override;
    void GetCollapsedSize(YControl* control, int32& width, int32& height) override;
    void DrawBackground(YControl* control, YDrawer* drawer) override;
    void AdjustContentRect(YControl* control, YRect& rect) override;

    double TrackerValueFromPosition(YControl* control, int32 position) override;
    YRect GetTrackerValueButtonRect(YControl* control) override;
    YRect GetTrackerThumbRect(YControl* control) override;
    void GetRotatorCentre(YControl* control, int32& x, int32& y) override;
    double RotatorValueFromPoint(YControl* control, int32 x, int32 y) override;
    void GetRotatorDirection(YControl* control, double value, double& dx, double& dy) override;
    void ScrollBarMouse(YControl* control, YControlMessage* message) override;
    int32 ScrollBarHitTest(YControl* control, int32 x, int32 y) override;
    void DrawItemCheckBox(YControl* control, YDrawer* drawer, int32 state, const YRect& rect) override;
    void DrawListItem(YControl* control, YDrawer* drawer, const YRect& rect, int32 rowState, bool focused) override;
    void DrawTreeExpander(YControl* control, YDrawer* drawer, const YRect& rect, int32 x, int32 y,
                          bool expanded) override;
    void DrawTreeLine(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2) override;
    void DrawTabItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                     bool selected) override;
    void DrawMenuBarItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2, bool selected,
                         bool enabled) override;
    void DrawSplitterBar(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                         int32 orientation, bool pressed) override;

    int32 GetCaptionHeight(int32 controlType, int32 captionType, bool windowBorder) override;
    void GetBorderSize(int32 controlType, int32 kind, int32& x, int32& y) override;

    // The caption bar of a control type and caption type, or null.
    const YStyleCaption* GetCaptionRecord(int32 controlType, int32 captionType) const;
    const YTexturedTables& Tables() const { return *tables_; }
    const YString& DefinitionName() const { return definitionName_; }

    // One image set into a rectangle: the state and alpha the draw-state
    // flags choose, then DrawState.
    static void DrawElement(YStyleImageSet& set, YDrawer& drawer, const YRect& rect, uint32 flags);
    // The first image that fits, sliced; then the fill (graded unless the
    // gradient is 0 or the corners are rounded) and the outline.
    static void DrawState(YStyleStateImage& state, YDrawer& drawer, const YRect& rect, uint8 setAlpha);
    // The caption strip, clipped to the rectangle; the clip is restored
    // whatever happens.
    static void DrawCaptionStrip(YStyleImageSet& set, YDrawer& drawer, const YRect& rect, uint32 flags);
    // The second colour of a graded fill.
    static YColor GradientColor(const YColor& from, int32 gradient);
    // The size of an element: its own size without images, the largest
    // minw/minh by corners, else the last image's bitmap size.
    static void GetElementSize(const YStyleStateImage& state, int32& width, int32& height);
    // Raises the default and minimal sizes of a control type to at least the
    // element's size, so that no control is smaller than its texture.
    void RaiseControlSizes(const YStyleStateImage& element, int32 controlType);
    // One chosen state image across a rectangle at its own height, clipped
    // to the rectangle; the clip is restored whatever happens.
    static void DrawElementClipped(YStyleStateImage& state, YDrawer& drawer, int32 x1, int32 y1, int32 x2,
                                   int32 y2, uint8 alpha);
    // The same with the state and alpha the draw-state flags choose.
    static void DrawStateElementClipped(YStyleImageSet& set, YDrawer& drawer, int32 x1, int32 y1, int32 x2,
                                        int32 y2, uint32 flags);
    // A horizontal bar: the track, the fill from p1 to p2 (0..1), and the
    // value box at the right end when the set and the control show it and
    // the bar is wide enough. Positions are measured from x = 0.
    void DrawTrackerBar(YStyleTrackSet& set, YDrawer& drawer, YControl* control, double p1, double p2, int32 x1,
                        int32 y1, int32 x2, int32 y2, uint32 flags);
    // Where a caption text of width w goes between the span's edges inside
    // the text rectangle.
    static YRect CenterCaptionText(const YRect& text, const YRect& span, int32 w);

    // The caption bar of one control: a panel across the bar and the
    // standard buttons, made once and then shown or hidden. Owned by the
    // control's extension table; the panel is a child of the control.
    class ControlCaptionInstance : public YEventTarget {
    public:
        enum Button : int32 { kClose, kMaximize, kMinimize, kCollapse, kHelp, kButtons };
        explicit ControlCaptionInstance(YControl* control);
        void OnClose(YOnClickParams* params);
        void OnMaximize(YOnClickParams* params);
        void OnMinimize(YOnClickParams* params);
        void OnCollapse(YOnClickParams* params);
        void OnHelp(YOnClickParams* params);
        // A button made for one of the control's YCaptionButtons: marks the
        // description pushed, copies the toggle state into it and fires it.
        void OnExtra(YOnClickParams* params);

        YControl* owner;
        YPanel* panel;
        YControl* buttons[kButtons] = {nullptr, nullptr, nullptr, nullptr, nullptr};
        int32 count = 0;
    };
    // The control's caption record, or null.
    static ControlCaptionInstance* CaptionInstanceOf(YControl* control);

    // The button made for one YCaptionButton, owned through the
    // description's extension table: deleting the tag deletes the button.
    class SpecialCaptionButtonTag : public YObject {
    public:
        ~SpecialCaptionButtonTag() override;
        YControl* button = nullptr;
    };
    // The button made for a description, or null.
    static YControl* CaptionButtonOf(YCaptionButton* description);
    // The description a made button stands for, or null.
    static YCaptionButton* DescriptionOf(YControl* button);

protected:
    // The textured tables, read into a fresh record that replaces the
    // current one only when the whole definition has loaded.
    void ReadOwnDefinition() override;
    void CommitOwnDefinition() override;
    void UpdateCaptionButtons(ControlCaptionInstance& instance, YControl* control);
    // Makes, shows or hides the button in slot; a wanted one goes into a
    // new right-side layout of the caption panel, after an 8-pixel gap when
    // asked.
    void AddCaptionButton(ControlCaptionInstance& instance, YControl*& slot, bool wanted, const YString& name,
                          YSharedContent* content, void (ControlCaptionInstance::*click)(YOnClickParams*),
                          bool gap);
    void AddStandardCaptionButton(ControlCaptionInstance& instance, int32 slot, bool wanted, int32 icon,
                                  void (ControlCaptionInstance::*click)(YOnClickParams*));
    void AddExtraCaptionButton(ControlCaptionInstance& instance, YCaptionButton* description, int32 index);
    // Reads the textured elements of the definition root into tables.
    void ReadDefinition(YXmlItem& root, YTexturedTables& tables);
    void ReadImageSet(YXmlItem& element, YStyleImageSet& set);
    void ReadFrame(YXmlItem& element, YStyleFrameSet& frame);
    void ReadCaption(YXmlItem& element, YStyleCaption& caption);
    void RecolorImage(YBitmap& bitmap, int32 mainIndex, uint8 strength, bool withSaturation);
    YColor RecolorColor(YColor color, int32 mainIndex, uint8 strength, bool withSaturation);
    void BuildMargins(YTexturedTables& tables);
    void RaiseAllControlSizes(YTexturedTables& tables);

    // The state factor of the draw state (disabled, focused, highlighted,
    // clicked alphas multiplied).
    float StateFactor(uint32 drawState) const;
    void DrawFrame(YStyleFrameSet& frame, YControl* control, YDrawer& drawer, const YRect& rect, uint32 flags);
    void DrawCaptionText(YControl* control, const YStyleCaption& caption, YDrawer& drawer, uint32 flags);
    void DrawCheckBox(YControl* control, YDrawer& drawer, const YRect& rect, uint32 flags);
    void DrawRotator(YControl* control, YDrawer& drawer, int32 w, int32 h, uint32 flags);
    void DrawScrollBar(YControl* control, YDrawer& drawer, int32 w, int32 h, uint32 flags);
    YStyleScrollSet& ScrollSetOf(YControl* control);
    // The value box's minimal width, and whether the tracker shows it.
    int32 ValueBoxWidth(YControl* control, int32 width);

    std::unique_ptr<YTexturedTables> tables_;
    std::unique_ptr<YTexturedTables> pending_;
    YString definitionName_;
    YString defaultDefinitionName_;
};
