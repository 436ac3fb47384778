#pragma once

#include "core/YList.h"
#include "core/YTypes.h"
#include "editors/graph/YEnvelopeCurves.h"

class YEnvelopePoints;

// A curve that gives a value for every abscissa; an envelope owner hands one
// to the helpers that follow its shape.
class YEnvelopeCurve {
public:
    virtual ~YEnvelopeCurve() {}
    virtual double ValueAt(double x) = 0;
    // Lets a curve that evaluates by a forward-moving cursor step back
    // before a smaller x is asked for.
    virtual void SeekBackward(double x) { (void)x; }
};

// An envelope point list compiled into segment items that cover the whole
// position axis. Single values go through a cursor that remembers the last
// item used; blocks are rendered in runs per item.
class YEnvelopeComputer : public YEnvelopeCurve {
public:
    // One stretch of the position axis, from the previous item's end up to
    // (not including) endX.
    class Item {
    public:
        double endX = 0.0;

        virtual ~Item() {}
        virtual Item* Clone() const { return nullptr; }
        virtual double Evaluate(double x) const;
        // n values at x0, x0 + dx, ... (x accumulates).
        virtual void RenderDouble(double* out, double x0, double dx, int32 n) const;
        virtual void RenderFloat(float* out, double x0, double dx, int32 n) const;
        // Difference quotients over 1e-10 unless a class knows its derivative.
        virtual double GetSlopeLeft(double x) const;
        virtual double GetSlopeRight(double x) const;
    };

    class ItemConstant : public Item {
    public:
        double value = 0.0;
        Item* Clone() const override { return new ItemConstant(*this); }
        double Evaluate(double) const override { return value; }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
        double GetSlopeLeft(double) const override { return 0.0; }
        double GetSlopeRight(double) const override { return 0.0; }
    };

    class ItemLinear : public Item {
    public:
        double offset = 0.0;
        double slope = 0.0;
        Item* Clone() const override { return new ItemLinear(*this); }
        double Evaluate(double x) const override { return offset + slope * x; }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
        double GetSlopeLeft(double) const override { return slope; }
        double GetSlopeRight(double) const override { return slope; }
    };

    class ItemQuadratic : public Item {
    public:
        YQuadraticCurve curve;
        Item* Clone() const override { return new ItemQuadratic(*this); }
        double Evaluate(double x) const override { return curve.Value(x); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
        double GetSlopeLeft(double x) const override { return Slope(x); }
        double GetSlopeRight(double x) const override { return Slope(x); }
        double Slope(double x) const { return (curve.A + curve.A) * x + curve.B; }
    };
    class ItemQuadraticSSE : public ItemQuadratic {
    public:
        Item* Clone() const override { return new ItemQuadraticSSE(*this); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
    };

    class ItemCubic : public Item {
    public:
        YCubicCurve curve;
        Item* Clone() const override { return new ItemCubic(*this); }
        double Evaluate(double x) const override { return curve.Value(x); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
        double GetSlopeLeft(double x) const override { return Slope(x); }
        double GetSlopeRight(double x) const override { return Slope(x); }
        double Slope(double x) const { return 3.0 * curve.A * x * x + 2.0 * curve.B * x + curve.C; }
    };
    // Derives from the base directly: its slopes are difference quotients.
    class ItemCubicSSE : public Item {
    public:
        YCubicCurve curve;
        Item* Clone() const override { return new ItemCubicSSE(*this); }
        double Evaluate(double x) const override { return curve.Value(x); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
    };

    class ItemFourthOrder : public Item {
    public:
        YFourthOrderCurve curve;
        Item* Clone() const override { return new ItemFourthOrder(*this); }
        double Evaluate(double x) const override { return curve.Value(x); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
        double GetSlopeLeft(double x) const override { return Slope(x); }
        double GetSlopeRight(double x) const override { return Slope(x); }
        double Slope(double x) const;
    };
    class ItemFourthOrderSSE : public ItemFourthOrder {
    public:
        Item* Clone() const override { return new ItemFourthOrderSSE(*this); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
    };

    class ItemBezier : public Item {
    public:
        YQuadraticBezier curve;
        Item* Clone() const override { return new ItemBezier(*this); }
        double Evaluate(double x) const override { return curve.Value(x); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
    };
    class ItemBezierSSE : public ItemBezier {
    public:
        Item* Clone() const override { return new ItemBezierSSE(*this); }
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
    };

    // y0 + dy (1 - (1 - u^k)^(1/k)), u the position within the segment.
    class ItemExponencial : public Item {
    public:
        double minusX0 = 0.0;
        double widthReciprocal = 0.0;
        double y0 = 0.0;
        double dy = 0.0;
        double k = 1.0;
        double kReciprocal = 1.0;
        Item* Clone() const override { return new ItemExponencial(*this); }
        double Evaluate(double x) const override;
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
    };

    class ItemStairs : public Item {
    public:
        double x0 = 0.0;
        double y0 = 0.0;
        double stepWidth = 1.0;
        double stepWidthReciprocal = 1.0;
        double stepHeight = 0.0;
        Item* Clone() const override { return new ItemStairs(*this); }
        double Evaluate(double x) const override;
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
        double GetSlopeLeft(double) const override { return 0.0; }
        double GetSlopeRight(double) const override { return 0.0; }
    };

    class ItemPulses : public Item {
    public:
        double x0 = 0.0;
        double firstLevel = 0.0;
        double secondLevel = 0.0;
        double halfPeriod = 1.0;
        double halfPeriodReciprocal = 1.0;
        Item* Clone() const override { return new ItemPulses(*this); }
        double Evaluate(double x) const override;
        void RenderDouble(double* out, double x0, double dx, int32 n) const override;
        void RenderFloat(float* out, double x0, double dx, int32 n) const override;
        double GetSlopeLeft(double) const override { return 0.0; }
        double GetSlopeRight(double) const override { return 0.0; }
    };

    YList<Item, YItemType::Owned> items;
    double cursorX = 0.0;
    int32 cursorIndex = 0;
    double minX = 0.0;
    double maxX = 0.0;
    double silenceStart = 1.7e308;

    YEnvelopeComputer() {}
    YEnvelopeComputer(const YEnvelopeComputer& other);
    YEnvelopeComputer& operator=(const YEnvelopeComputer& other);
    void CopyFrom(const YEnvelopeComputer& other);

    // Rebuilds the items from a point list. Throws "Invalid control point
    // type." for a segment type outside 0 .. 7.
    void Build(const YEnvelopePoints& points);
    // The value at x; the cursor only moves forward here.
    double ValueAt(double x) override;
    // The slope from the left at x of the segment ValueAt would use; the
    // cursor moves as it does there.
    double LeftSlopeAt(double x);
    // Moves the cursor back so that x can be evaluated after a larger position.
    void SeekBackward(double x);
    // count values at x0, x0 + dx, ... in runs per item.
    void Render(float* out, double x0, double dx, int32 count);
    void ComputeRange(double* out, double x0, double dx, int32 count);

private:
    void MoveForward(double x);
    template <class T>
    void RenderRuns(T* out, double x0, double dx, int32 count, bool snapToItemEnd);
};

// The handle of the segment from point i to point i + 1: on the curve at the
// middle of the segment for types whose handle lies on the curve, else the
// control point given by the curvatures.
void YEnvelopeSegmentPoint(const YEnvelopePoints& points, YEnvelopeComputer& computer, int32 i, double& x,
                           double& y);
