#pragma once

#include "core/YList.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"

class YControl;
class YXmlItem;

// A placement rule that a control (the owner) applies to some of its
// children. The owner's layout list owns its layouts. The client-area pass
// hands each layout the rectangle left by the previous one; the minimal-size
// pass lets each add its needs to eight accumulators:
//   W, H        the width and height the layouts consume,
//   w, h        the inner width and height the rest must still provide,
//   L, T, R, B  the spacing left at each edge of the remaining area.
// The controls are normally the owner's children; a layout never deletes one.
class YLayout : public YObject {
public:
    // The outer extent of a control, twice its layout border included.
    class SizeComputer {
    public:
        virtual int32 GetWidth(YControl* control) const = 0;
        virtual int32 GetHeight(YControl* control) const = 0;

    protected:
        ~SizeComputer() = default;
    };
    // Children at their current sizes.
    class CurrentSizeComputer : public SizeComputer {
    public:
        int32 GetWidth(YControl* control) const override;
        int32 GetHeight(YControl* control) const override;
    };
    // Children at their minimal sizes; collapsed controls measure 0 high.
    class MinimalSizeComputer : public SizeComputer {
    public:
        int32 GetWidth(YControl* control) const override;
        int32 GetHeight(YControl* control) const override;
    };

    // Appended to the owner's layout list when there is an owner.
    explicit YLayout(YControl* owner);
    // Removes every control with the base RemoveControl.
    ~YLayout() override;
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;

    // "layoutspace", "deflayoutborderx", "deflayoutbordery".
    virtual void LoadFromXml(YXmlItem& item);
    // The control's per-layout attributes; none in the base.
    virtual void LoadControlParameters(YControl* control, YXmlItem& item);
    virtual void RegisterControl(YControl* control);
    // "Index out of range." for a control the layout does not hold, before
    // anything changes.
    virtual void RemoveControl(YControl* control);
    virtual void AddControl(YControl* control);
    virtual void DetachControl(YControl* control);
    // Places the controls in the rectangle and returns what is left.
    virtual YRect Place(YControl* owner, YRect rect);
    virtual void Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R,
                         int32& B, const SizeComputer& computer);
    virtual void ComputeMinimalSize(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T,
                                    int32& R, int32& B);
    virtual void ComputeCurrentSize(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T,
                                    int32& R, int32& B);
    // Bit 0: the layout stretches horizontally, bit 1 vertically.
    virtual uint8 GetStretchFlags();

    // The spacing: the style's "deflayoutspace" plus the layout space; with
    // useControlStyle the style of the first control's window, 0 without
    // controls; without it the default style.
    int32 GetBorderSize(bool useControlStyle) const;
    void RemoveAll();
    // Applies to the controls added afterwards.
    void SetDefaultLayoutBorder(int32 x, int32 y);

    // Shows the chosen control and hides every other one of the layout
    // (all with null), painting suspended meanwhile; then relayouts their
    // parent when asked.
    void ShowControls(YControl* chosen, bool relayout);

    // Not owned, in the order they were added.
    YList<YControl*> controls;
    int32 layoutSpace = 0;
    // 0 or more: copied into the layout border of every control added later.
    int32 defaultLayoutBorderX = -1;
    int32 defaultLayoutBorderY = -1;
};

// The common base of the side and client layouts: controls stacked in a
// column or a row, weighted ones sharing what the fixed ones leave.
class YLayoutSideBase : public YLayout {
public:
    YLayoutSideBase(YControl* owner, int32 direction);

    // "space": the room after the control.
    void LoadControlParameters(YControl* control, YXmlItem& item) override;

    int32 direction;

protected:
    // The totals of one stack.
    struct Totals {
        int32 weight = 0;           // D
        int32 fixed = 0;            // F
        int32 weightedPlastic = 0;  // Pw
        int32 unweightedPlastic = 0;  // Pu
    };

    int32 MeasureColumn(const SizeComputer& computer, int32& cw) const;
    Totals SumColumn(const SizeComputer& computer, int32 cw, int32 sp) const;
    int32 ColumnLength(const SizeComputer& computer, int32 fixed, int32 weight, int32 sp) const;
    void ArrangeColumn(int32 x1, int32 y1, int32 x2, int32 y2, int32 fixed, int32 weight, int32 sp) const;
    int32 MeasureRow(const SizeComputer& computer, int32& ch) const;
    Totals SumRow(const SizeComputer& computer, int32 ch, int32 sp) const;
    int32 RowLength(const SizeComputer& computer, int32 fixed, int32 weight, int32 sp) const;
    void ArrangeRow(int32 x1, int32 y1, int32 x2, int32 y2, int32 fixed, int32 weight, int32 sp) const;
};

// A strip at one edge of the remaining rectangle: 0 left, 1 top, 2 right,
// 3 bottom.
class YLayoutSide : public YLayoutSideBase {
public:
    YLayoutSide(YControl* owner, int32 direction);

    YRect Place(YControl* owner, YRect rect) override;
    void Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R, int32& B,
                 const SizeComputer& computer) override;
    void ComputeMinimalSize(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R,
                            int32& B) override;
    uint8 GetStretchFlags() override;

private:
    bool IsColumn() const { return direction == 0 || direction == 2; }
    [[noreturn]] static void ThrowInvalidDirection();
};

// Stacks its controls in the whole remaining rectangle and leaves nothing:
// 0 side by side, otherwise one above the other.
class YLayoutClient : public YLayoutSideBase {
public:
    YLayoutClient(YControl* owner, int32 direction);

    YRect Place(YControl* owner, YRect rect) override;
    void Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R, int32& B,
                 const SizeComputer& computer) override;
    uint8 GetStretchFlags() override;
};

class YLayoutLeft : public YLayoutSide {
public:
    explicit YLayoutLeft(YControl* owner) : YLayoutSide(owner, 0) {}
};

class YLayoutTop : public YLayoutSide {
public:
    explicit YLayoutTop(YControl* owner) : YLayoutSide(owner, 1) {}
};

class YLayoutRight : public YLayoutSide {
public:
    explicit YLayoutRight(YControl* owner) : YLayoutSide(owner, 2) {}
};

class YLayoutBottom : public YLayoutSide {
public:
    explicit YLayoutBottom(YControl* owner) : YLayoutSide(owner, 3) {}
};

class YLayoutHorizontal : public YLayoutClient {
public:
    explicit YLayoutHorizontal(YControl* owner) : YLayoutClient(owner, 0) {}
};

class YLayoutVertical : public YLayoutClient {
public:
    explicit YLayoutVertical(YControl* owner) : YLayoutClient(owner, 1) {}
};
