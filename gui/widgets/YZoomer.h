#pragma once

#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YControl.h"

class YButton;
class YScrollBar;

// The visible window of an enlargeable view along one axis: a page of a
// range from a position, moved by a scroll bar and resized by up to three
// icon buttons (zoom in, zoom out, whole range).
class YZoomer : public YControl {
public:
    // The scroll bar's fixed integer scale: 0 .. 2^30 - 1.
    static constexpr int32 kScale = 1073741823;
    // Bits of the buttons argument.
    enum : int32 { kZoomInButton = 1, kZoomOutButton = 2, kZoomDefaultButton = 4 };

    // Without children; loading adds them.
    YZoomer(YControl* parent, const YString& id);
    // orientation 1 horizontal, 2 vertical.
    YZoomer(YControl* parent, const YString& id, int32 orientation, double minimum, double maximum, int32 buttons,
            double minimumPageSize);

    void LoadFromXml(YXmlItem& item) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // Keeps the page and position inside the range, passes them on to the
    // scroll bar, buttons and outputs; notifies when asked.
    void Update(bool notify);
    void SetRange(double newMinimum, double newMaximum, double newPosition, double newPageSize, bool notify);
    // Only the range; nothing when both ends are unchanged.
    void SetRange(double newMinimum, double newMaximum, bool notify);
    void SetPageSize(double value, bool notify);
    void SetPosition(double value, bool notify);
    void SetOutputs(double* start, double* end, bool notify);
    void ZoomIn(bool notify);
    void ZoomOut(bool notify);
    void ZoomDefault(bool notify);
    void SetZoom(double fraction, bool notify);
    void ZoomInAt(double x, bool notify);
    void ZoomOutAt(double x, bool notify);

    YScrollBar* scrollBar = nullptr;
    YButton* zoomInButton = nullptr;
    YButton* zoomOutButton = nullptr;
    YButton* zoomDefaultButton = nullptr;
    double minimum = 0.0;
    double maximum = 1.0;
    double minimumPageSize = 0.1;
    double position = 0.0;
    double pageSize = 1.0;
    double* startOutput = nullptr;
    double* endOutput = nullptr;
    YControl* linkedControl = nullptr;
    double zoomFactor = 0.5;
    double scrollStepFraction = 0.15;

private:
    void Init();
    void CreateChildren(int32 orientation, int32 buttons);
    YButton* AddButton(const char* id, int32 icon, void (YZoomer::*handler)(YOnClickParams*));
    void OnScroll(YOnNotifyParams* params);
    void OnZoomIn(YOnClickParams* params);
    void OnZoomOut(YOnClickParams* params);
    void OnZoomDefault(YOnClickParams* params);
};
