/*
 * Shows a container of controls through a smaller area and shifts it with two scroll bars. A moved
 * bar notifies OnBarMoved, which asks for a new layout, and UpdateClientArea then refits the bars
 * and places the container at their negated positions. The bars are refitted without notification,
 * since that would ask for a layout from within the layout. YViewer builds on this with one
 * multi-line text in the container, whose size it can choose by measuring the content.
 */
#include "gui/widgets/YScroller.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gui/window/YRenderer.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YLayoutCorner.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "io/YXmlItem.h"

using namespace YWidgetHelpers;

namespace {

// Bar positions are pixels here, so this is the distance of one line step.
constexpr int32 kArrowStep = 16;
constexpr int32 kViewerBorder = 10;
constexpr int32 kViewerTextWidth = 200;

// One axis of the client-area update: the content's extent along it.
int32 FitAxis(YScrollBar* bar, int32 minimal, int32 viewport) {
    // Without a visible bar the axis does not scroll, and the content gets exactly the viewport's
    // extent.
    if (bar == nullptr || !bar->HasFlag(YControl::Flag::Visible))
        return viewport;
    // A minimum of 500 in a viewport of 300 gives a content of 500 and a bar from 0 to 500 with
    // page 300, which keeps its position as far as it still fits. A minimum of 200 is stretched to
    // 300 and the bar is reset.
    const int32 content = std::max(minimal, viewport);
    if (viewport < content)
        bar->SetRange(0, content, bar->position, viewport, false);
    else
        YResetScrollBar(bar, false);
    return content;
}

}  // namespace

void YResetScrollBar(YScrollBar* bar, bool notify) {
    bar->SetRange(0, 100, 0, 100, notify);
    // Has to follow SetRange, which enables the bar for these numbers because 100 >= 0 + 100
    // holds.
    bar->SetEnabled(false);
}

YScroller::YScroller(YControl* parent, const YString& id, int32 bars, int32 controlType) : YControl(parent, id) {
    SetFlag(Flag::TabStop, false);
    controltype = controlType;
    YLayoutCorner* corner = new YLayoutCorner(this);
    horizontalBar = new YScrollBar(this, YString("hscrollbar"), 1, 0, 100, 0, 10, 1);
    horizontalBar->increase = kArrowStep;
    // Both bars exist whatever the argument says, and an unwanted one is merely hidden. The other
    // methods can therefore use either without a null test, and LoadFromXml can show it later.
    horizontalBar->SetFlag(Flag::Visible, (bars & kHorizontalBar) != 0);
    corner->bottomRow.AddControl(horizontalBar);
    verticalBar = new YScrollBar(this, YString("vscrollbar"), 2, 0, 100, 0, 10, 1);
    verticalBar->increase = kArrowStep;
    verticalBar->SetFlag(Flag::Visible, (bars & kVerticalBar) != 0);
    corner->rightColumn.AddControl(verticalBar);
    // The gap between the bars and the scrolled area, whatever the layouts' own spacing.
    if (YStyle* s = GetEffectiveStyle())
        corner->layoutSpace = s->GetMetric(YStdMetric::ScrollerLayoutSpace) - s->GetMetric(YStdMetric::DefLayoutSpace);
    horizontalBar->OnNotify.AddHandler(this, &YScroller::OnBarMoved);
    verticalBar->OnNotify.AddHandler(this, &YScroller::OnBarMoved);
    container = new YContainer(this, YString("container"));
    UpdateStyleSize();
}

void YScroller::OnBarMoved(YOnNotifyParams*) { RecalculateLayout(); }

void YScroller::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    int32 shown = 0;
    // A missing key leaves the visibility chosen by the constructor.
    if (ReadInt(item, "hscrollbar", shown))
        horizontalBar->SetVisible(shown != 0);
    if (ReadInt(item, "vscrollbar", shown))
        verticalBar->SetVisible(shown != 0);
}

void YScroller::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::UpdateClientArea();
    // With both bars hidden the base class's result stands.
    if (!horizontalBar->HasFlag(Flag::Visible) && !verticalBar->HasFlag(Flag::Visible))
        return;
    // The edges are inclusive, hence the 1; an empty rectangle counts as 0.
    const int32 w = std::max(0, layoutRect.right - layoutRect.left + 1);
    const int32 h = std::max(0, layoutRect.bottom - layoutRect.top + 1);
    // Must precede the reading of the positions below, because a grown viewport can pull them
    // back: with a content of 500 and a viewport growing from 300 to 450, a position of 150
    // becomes 500 - 450 + 1 = 51.
    const int32 cw = FitAxis(horizontalBar, container->minimalSize.x, w);
    const int32 ch = FitAxis(verticalBar, container->minimalSize.y, h);
    const bool horizontal = horizontalBar->HasFlag(Flag::Visible);
    const bool vertical = verticalBar->HasFlag(Flag::Visible);
    container->posx = 0;
    container->posy = 0;
    // A hidden bar may still hold a position, which must not shift the container.
    container->positionOffset = {horizontal ? -horizontalBar->position : 0, vertical ? -verticalBar->position : 0};
    container->SetSizeRaw(cw, ch);
    container->UpdateWindowPosition();
}

void YScroller::GetMinimalContentSize(int32& width, int32& height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!horizontalBar->HasFlag(Flag::Visible))
        width = container->minimalSize.x;
    if (!verticalBar->HasFlag(Flag::Visible))
        height = container->minimalSize.y;
}

void YScroller::Redraw() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Comes first, since the layout reads the container's minimal size.
    container->ComputeMinimalSizeRecursive();
    RecalculateLayout();
}

// --- Viewer ----------------------------------------------------------------------

YViewer::YViewer(YControl* parent, const YString& id, YSharedContent* content, bool fit)
    : YScroller(parent, id, kVerticalBar, YControlType::Panel) {
    new YLayoutOccupyBorder(this, kViewerBorder, kViewerBorder, kViewerBorder, kViewerBorder);
    text = new YStaticMultiLine(container, YString("static"), content);
    text->layoutratiox = 100;
    text->layoutratioy = 100;
    text->SetFlag(Flag::Plastic, true);
    // A provisional width, which stays when no fit is asked for or nothing can be measured.
    text->minclientsizex = kViewerTextWidth;
    container->SetClientControl(text);
    if (fit)
        FitToWindow();
}

void YViewer::FitToWindow() {
    MeasuringDrawer measuring(text);
    if (measuring.drawer == nullptr)
        return;
    int32 width = DisplayedWidth();
    int32 height = DisplayedHeight();
    // A window not yet laid out is 1 by 1; the screen stands in for it.
    if ((width < 2 || height < 2) && GetWindowSystem() != nullptr) {
        const YRect area = GetScreenWorkArea();
        width = area.right - area.left + 1;
        height = area.bottom - area.top + 1;
    }
    FitInto(width, height, *measuring.drawer);
}

// Aims at half the window in each direction. Content wider than that is wrapped at half the width,
// and if it is then taller than half the height, the full half by half is taken and the rest
// scrolls. Content that fits is reshaped to the window's proportions.
void YViewer::FitInto(int32 width, int32 height, YDrawer& drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 halfWidth = width / 2;
    const int32 halfHeight = height / 2;
    if (halfWidth < 1 || halfHeight < 1)
        return;
    YSharedContent* content = text->GetContent();
    ContentCount count{content};
    YContentData& data = content->data;
    int32 cw = 0, ch = 0;
    data.Measure(content, drawer, cw, ch);
    int32 fittedWidth = halfWidth;
    int32 fittedHeight = halfHeight;
    bool fits = true;
    if (cw > halfWidth) {
        cw = halfWidth;
        ch = data.ComputeHeightForWidth(content, drawer, cw, nullptr);
        fits = ch <= halfHeight;
    }
    if (fits) {
        // Keeps the text's area but changes its shape. In a window of 800 by 600, a text of 300 by
        // 75 gives the root of 300 * 75 * 400 / 300 = 30000, a width of 173. The lower bound of a
        // quarter, here 100, stops short texts from becoming a narrow column.
        const double area = double(cw) * double(ch) * double(halfWidth) / double(halfHeight);
        fittedWidth = std::max(int32(std::trunc(std::sqrt(area))), halfWidth / 4);
        // The wrapping differs at the new width, so the height is measured again.
        fittedHeight = data.ComputeHeightForWidth(content, drawer, fittedWidth, nullptr);
    }
    text->minclientsizex = fittedWidth;
    text->minclientsizey = fittedHeight;
    minclientsizex = fittedWidth;
    minclientsizey = fittedHeight;
}
