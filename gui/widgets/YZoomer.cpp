/*
 * Keeps a visible window, given by position and pageSize, within the range from minimum to
 * maximum, and shows it in a scroll bar with optional zoom buttons. Setters, zoom operations and
 * scrolling change these fields and then call Update, which clamps them, refreshes the children,
 * writes the two optional outputs and notifies on request. They hold the window lock while Update
 * takes it again, so the lock must allow nested entry by one thread. The children are created once
 * the orientation is known; until then Update works without them.
 */
#include "gui/widgets/YZoomer.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YLayout.h"
#include "io/YXmlItem.h"

using namespace YWidgetHelpers;

namespace {

// So small that adding it to a size such as 1.0, or subtracting it, leaves that size unchanged;
// there the button tests in Update compare the plain values.
constexpr double kMargin = 2.3e-308;

}  // namespace

// Creates no children, since the orientation is not known yet; LoadFromXml adds them.
YZoomer::YZoomer(YControl* parent, const YString& id) : YControl(parent, id) { Init(); }

YZoomer::YZoomer(YControl* parent, const YString& id, int32 orientation, double minimum_, double maximum_,
                 int32 buttons, double minimumPageSize_)
    : YControl(parent, id) {
    Init();
    minimum = minimum_;
    maximum = maximum_;
    minimumPageSize = minimumPageSize_;
    // The page covers the whole range, so the zoomer starts fully zoomed out.
    position = minimum;
    pageSize = maximum - minimum;
    CreateChildren(orientation, buttons);
    Update(false);
}

void YZoomer::Init() {
    SetFlag(Flag::TabStop, false);
    controltype = YControlType::Empty;
    UpdateStyleSize();
}

void YZoomer::CreateChildren(int32 orientation, int32 buttons) {
    // The bar must exist before the buttons, because AddButton reads its type to choose their
    // side. Its limits here are placeholders that Update replaces with 0 to kScale.
    scrollBar = new YScrollBar(this, YString("ScrollBar"), orientation, 0, 100, 0, 10, 1);
    SetClientControl(scrollBar);
    scrollBar->SetFlag(Flag::UseParentHelp, true);
    scrollBar->OnNotify.AddHandler(this, &YZoomer::OnScroll);
    if ((buttons & kZoomDefaultButton) != 0)
        zoomDefaultButton = AddButton("ZoomDefault", YStdIcon::ZoomDefault, &YZoomer::OnZoomDefault);
    if ((buttons & kZoomOutButton) != 0)
        zoomOutButton = AddButton("ZoomOut", YStdIcon::ZoomOut, &YZoomer::OnZoomOut);
    if ((buttons & kZoomInButton) != 0)
        zoomInButton = AddButton("ZoomIn", YStdIcon::ZoomIn, &YZoomer::OnZoomIn);
}

YButton* YZoomer::AddButton(const char* id, int32 icon, void (YZoomer::*handler)(YOnClickParams*)) {
    // Gives back the creation count when the function ends, even by an exception, while the button
    // keeps its own.
    ContentCount face{nullptr};
    YSharedContent::Create(face.content);
    face.content->data.SetStdIcon(icon);
    face.content->data.font = YStdFont::Normal;
    YButton* button = new YButton(this, YString(id), face.content);
    button->OnClick.AddHandler(this, handler);
    button->SetPushedLook(false);
    button->SetFlag(Flag::TabStop, false);
    button->SetFlag(Flag::UseParentHelp, true);
    // Buttons go to the right of a horizontal bar and below any other.
    YLayout* side = scrollBar->controltype == YControlType::HScrollBar ? static_cast<YLayout*>(new YLayoutRight(this))
                                                                        : new YLayoutBottom(this);
    side->AddControl(button);
    return button;
}

void YZoomer::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // An absent attribute means vertical and 0 means horizontal. The other fields keep their
    // present values when their attributes are missing.
    int32 vertical = 1;
    ReadInt(item, "vertical", vertical);
    ReadDouble(item, "mmin", minimum);
    ReadDouble(item, "mmax", maximum);
    ReadDouble(item, "minpagesize", minimumPageSize);
    ReadDouble(item, "pagesize", pageSize);
    ReadDouble(item, "position", position);
    // Each call creates a new set of children, so this belongs to a zoomer that has none yet.
    CreateChildren(vertical != 0 ? 2 : 1, kZoomInButton | kZoomOutButton | kZoomDefaultButton);
    Update(false);
}

void YZoomer::Update(bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const double range = maximum - minimum;
    // The page is clamped first because the highest position depends on it: in a range of 0 to
    // 100, page 40 at position 80 moves to 60. The lower bounds are applied last and win, so with
    // a range of 5 and a minimum page of 10 the page becomes 10 and the position stays at minimum.
    pageSize = std::max(std::min(pageSize, range), minimumPageSize);
    position = std::max(std::min(position, maximum - pageSize), minimum);
    // An empty range would divide by zero, so it gets a scale of 1.
    const double scale = std::fabs(range) < 1e-50 ? 1.0 : 1.0 / range;
    if (scrollBar != nullptr) {
        // Held to the scale: a page or position outside the range must not
        // overflow the conversion.
        auto toScale = [](double v) { return int32(std::max(0.0, std::min(double(kScale), v))); };
        // At least one unit, so that a deep zoom does not round the bar's page down to 0.
        const double page = std::max(1.0, pageSize * scale * kScale);
        scrollBar->SetRange(0, kScale, toScale(std::trunc((position - minimum) * scale * kScale)),
                            toScale(std::floor(page + 0.5)), false);
        // The step follows the page, so scrolling gets finer as the view is zoomed in.
        scrollBar->increase = toScale(std::trunc(scale * pageSize * scrollStepFraction * kScale));
    }
    if (zoomInButton != nullptr)
        zoomInButton->SetEnabled(pageSize > minimumPageSize + kMargin);
    if (zoomOutButton != nullptr)
        zoomOutButton->SetEnabled(pageSize < range - kMargin);
    if (zoomDefaultButton != nullptr)
        zoomDefaultButton->SetEnabled(pageSize < range - kMargin);
    // The outputs are written even without notify, and before the handlers run, so that these find
    // the new limits there.
    if (startOutput != nullptr)
        *startOutput = position;
    if (endOutput != nullptr)
        *endOutput = position + pageSize;
    if (notify) {
        FireOnNotify();
        if (linkedControl != nullptr)
            linkedControl->Invalidate();
    }
}

void YZoomer::SetRange(double newMinimum, double newMaximum, double newPosition, double newPageSize, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    minimum = newMinimum;
    maximum = newMaximum;
    position = newPosition;
    pageSize = newPageSize;
    // One Update after all four assignments clamps the new page and position against the new
    // range, not the old one.
    Update(notify);
}

void YZoomer::SetRange(double newMinimum, double newMaximum, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // An unchanged range ends here without a notification, even when notify is true.
    if (newMinimum == minimum && newMaximum == maximum)
        return;
    minimum = newMinimum;
    maximum = newMaximum;
    Update(notify);
}

void YZoomer::SetPageSize(double value, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (value == pageSize)
        return;
    pageSize = value;
    Update(notify);
}

void YZoomer::SetPosition(double value, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The test compares the value before clamping. With a range of 0 to 100, page 20 and position
    // 80, a request for 90 is clamped back to 80 but still notifies.
    if (value == position)
        return;
    position = value;
    Update(notify);
}

// The pointers are kept and written on every Update, so the targets must stay valid until other
// pointers or nulls replace them.
void YZoomer::SetOutputs(double* start, double* end, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    startOutput = start;
    endOutput = end;
    Update(notify);
}

void YZoomer::ZoomIn(bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Half of what the page loses goes before the new start, which keeps the centre in place. The
    // shift needs the old page size, so it comes first: with zoomFactor 0.5, position 0 and page
    // 100 become 25 and 50.
    position += (1.0 - zoomFactor) * pageSize * 0.5;
    pageSize *= zoomFactor;
    Update(notify);
}

void YZoomer::ZoomOut(bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The reverse of ZoomIn, so the page grows first and the shift uses the new size: 25 and 50 go
    // back to 0 and 100 with zoomFactor 0.5. Near an end of the range Update may move the centre.
    pageSize /= zoomFactor;
    position -= pageSize * (1.0 - zoomFactor) * 0.5;
    Update(notify);
}

void YZoomer::ZoomDefault(bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    pageSize = maximum - minimum;
    position = minimum;
    Update(notify);
}

void YZoomer::SetZoom(double fraction, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const double newPage = (maximum - minimum) * fraction;
    // Keeps the centre while the page becomes the given fraction of the range. In 0 to 100,
    // position 40 with page 20 and fraction 0.5 gives position 25 and page 50, both centred on 50.
    position = position + pageSize * 0.5 - newPage * 0.5;
    pageSize = newPage;
    Update(notify);
}

void YZoomer::ZoomInAt(double x, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The point x, in range units, keeps its relative place in the window. With zoomFactor 0.5,
    // position 0, page 100 and x at 80 give position 40 and page 50, and x is still four fifths
    // along.
    position = x - (x - position) * zoomFactor;
    pageSize *= zoomFactor;
    Update(notify);
}

void YZoomer::ZoomOutAt(double x, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    pageSize /= zoomFactor;
    position = x - (x - position) / zoomFactor;
    Update(notify);
}

void YZoomer::OnScroll(YOnNotifyParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Converts bar units back to the range: a quarter of kScale in a range of 0 to 200 gives 50.
    // The cast to double comes first, so no fraction is lost to integer division.
    position = minimum + double(scrollBar->position) * (maximum - minimum) / kScale;
    Update(true);
}

// Clicks always notify, whereas callers of the zoom methods choose.
void YZoomer::OnZoomIn(YOnClickParams*) { ZoomIn(true); }
void YZoomer::OnZoomOut(YOnClickParams*) { ZoomOut(true); }
void YZoomer::OnZoomDefault(YOnClickParams*) { ZoomDefault(true); }

void YZoomer::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("Zoomer"), YString()));
    item.SetAttribute(YString("control"),
                      YTranslate(YString("Zoomer provides a simple way to zoom and move in an enlargeable view. "),
                                 YString()));
    static const char* const kItems[] = {
        "<control>Plus (+) button</control> zooms-in.",
        "<control>Minus (-) button</control> zooms-out.",
        "<control>Slash (/) button</control> zooms to default ratio, which typically means full zoom-out.",
    };
    for (const char* text : kItems)
        item.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(text), YString()));
}

bool YZoomer::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::SaveState(item);
    WriteDouble(item, "mmin", minimum);
    WriteDouble(item, "mmax", maximum);
    // The state names the position "pos", while LoadFromXml reads it as "position".
    WriteDouble(item, "pos", position);
    WriteDouble(item, "pagesize", pageSize);
    return true;
}

void YZoomer::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::LoadState(item);
    const double newPage = ReadDoubleOr(item, "pagesize", pageSize);
    const double newPosition = ReadDoubleOr(item, "pos", position);
    const double newMaximum = ReadDoubleOr(item, "mmax", maximum);
    const double newMinimum = ReadDoubleOr(item, "mmin", minimum);
    // All four values go in together, so the saved window is clamped against the saved range.
    // Restoring does not notify, though the outputs are still updated.
    SetRange(newMinimum, newMaximum, newPosition, newPage, false);
}
