#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "core/YColor.h"
#include "gui/values/YLink.h"
#include "gui/window/YControl.h"

class YButton;
class YDrawer;

// A segmented level bar: a faint bar over the whole scale and the owner's
// ranges over it, horizontal when wider than high, else filling upwards.
// The owner writes the fields, keeps the ranges alive and invalidates the
// meter; every paint reads the ranges' current ends.
class YBarMeter : public YControl {
public:
    class Range {
    public:
        virtual void Paint(YBarMeter* meter, YDrawer* drawer) = 0;
        // Takes the range's current ends.
        virtual void Update() = 0;

    protected:
        ~Range() = default;
    };

    // Ends read from two linked doubles at each paint.
    class RangeBase : public Range {
    public:
        RangeBase() : lowerBound(0.0), upperBound(0.0) {}
        void Update() override;

        double from = 0.0;
        double to = 0.0;
        YLink<double> lowerBound;
        YLink<double> upperBound;

    protected:
        ~RangeBase() = default;
    };

    // A zone's own colour when its alpha is not 0, else the drawer's
    // standard colour of its index.
    static YColor ZoneColor(YDrawer* drawer, int32 stdIndex, const YColor& own);

    class RangeColor : public RangeBase {
    public:
        void Paint(YBarMeter* meter, YDrawer* drawer) override;
        int32 stdColor = 1;
        YColor color{0, 0, 0, 0};
    };

    class Range2Colors : public RangeBase {
    public:
        void Paint(YBarMeter* meter, YDrawer* drawer) override;
        int32 stdColorA = 1, stdColorB = 5;
        YColor colorA{0, 0, 0, 0}, colorB{0, 0, 0, 0};
        double split = 0.5;
    };

    class Range3Colors : public RangeBase {
    public:
        void Paint(YBarMeter* meter, YDrawer* drawer) override;
        int32 stdColorA = 1, stdColorB = 1, stdColorC = 5;
        YColor colorA{0, 0, 0, 0}, colorB{0, 0, 0, 0}, colorC{0, 0, 0, 0};
        double split1 = 1.0 / 3.0, split2 = 2.0 / 3.0;
    };

    // withText: a caption button at the right (textAtRight) or bottom edge,
    // whose click fires notifyEvent.
    YBarMeter(YControl* parent, const YString& id, bool withText, bool textAtRight);
    ~YBarMeter() override;

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;
    // Lights the segments that from..to (scale values) covers.
    void DrawBar(YDrawer* drawer, double from, double to, const YColor& color);

    // The second colour of gradients and four-pixel segments: darker for a
    // bright colour, lighter for a dark one.
    static YColor SecondColor(const YColor& color);

    double scaleMinimum = 0.0;
    double scaleMaximum = 1.0;
    YButton* textButton = nullptr;
    int32 segmentSize = 2;
    // Not owned.
    YList<Range*> ranges;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> notifyEvent;

private:
    void OnCaptionClick(YOnClickParams* params);
};
