/*
 * Keeps a position within a range of doubles, turns it into a fraction and a rounded percentage,
 * and repaints no more than a change needs. Normalize supplies the fraction both for the painted
 * text and for the repaint decision in SetPosition. Methods that write take the window lock
 * exclusively and then call others that take it again, as Advance does with SetPosition and
 * Normalize, so the lock has to admit a thread that already holds it.
 */
#include "gui/widgets/YProgressBar.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "io/YXmlItem.h"

using namespace YWidgetHelpers;

// The position starts at the minimum, so a new bar reads 0%, or 100% when both limits are equal.
YProgressBar::YProgressBar(YControl* parent, const YString& id, double minimum_, double maximum_)
    : YControl(parent, id), minimum(minimum_), maximum(maximum_), position(minimum_) {
    SetFlag(Flag::TabStop, false);
    controltype = YControlType::ProgressBar;
    layoutratioy = 0;
    UpdateStyleSize();
}

void YProgressBar::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    ReadDouble(item, "mmin", minimum);
    ReadDouble(item, "mmax", maximum);
    ReadDouble(item, "value", position);
}

double YProgressBar::Normalize(double x) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Avoids a division by zero. Otherwise 50 in a range of 0 to 200 gives 0.25, and a reversed
    // range works too: 25 between 100 and 0 gives -75 / -100 = 0.75.
    if (minimum == maximum)
        return 1.0;
    return (x - minimum) / (maximum - minimum);
}

double YProgressBar::GetPosition() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return Normalize(position);
}

int64 YProgressBar::RoundedPercentage(double fraction) {
    const double p = fraction * 100.0;
    // Rounding down first and then testing the remainder treats both signs alike: 12.5 becomes 13,
    // while -12.5 goes down to -13 and back up to -12.
    double rounded = std::floor(p);
    if (p - rounded >= 0.5)
        rounded += 1.0;
    // A position far outside the range (or not a number) must not overflow
    // the conversion; such a bar shows the nearest number it can.
    if (!(rounded == rounded))
        return 0;
    // An infinite value passes the test above and is cut here to a magnitude that int64 can hold.
    constexpr double kLimit = 1e15;
    return static_cast<int64>(std::max(-kLimit, std::min(kLimit, rounded)));
}

void YProgressBar::SetTwoMembers(double newMinimum, double newMaximum, bool redraw) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    minimum = newMinimum;
    maximum = newMaximum;
    if (redraw)
        Redraw();
}

void YProgressBar::SetMember(double newMinimum, bool redraw) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    minimum = newMinimum;
    if (redraw)
        Redraw();
}

double YProgressBar::Advance(double delta) {
    // Held across the read and the write, so that two threads advancing at once do not lose a
    // step.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetPosition(position + delta);
    return position;
}

void YProgressBar::SetPosition(double x) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (x == position)
        return;
    // Both fractions are taken before position is overwritten, since the first one depends on the
    // old value.
    const double before = Normalize(position);
    const double after = Normalize(x);
    position = x;
    // A new number means that the text has to be redrawn. In a range of 0 to 1000, going from 500
    // to 504 stays at 50% and repaints a strip, while going to 510 shows 51% and repaints
    // everything.
    if (RoundedPercentage(before) != RoundedPercentage(after)) {
        Invalidate();
        return;
    }
    // Sorted, because the position may also move backwards. The limits of 1e9 keep the conversion
    // to int32 defined for fractions far outside 0 to 1.
    const double low = std::min(before, after), high = std::max(before, after);
    const double span = double(sizex - 1);
    InvalidateRect(YRect{static_cast<int32>(std::max(-1e9, std::min(1e9, span * low))), 0,
                         static_cast<int32>(std::max(-1e9, std::min(1e9, span * high))), sizey - 1});
}

void YProgressBar::SetProgress(double newMinimum, double newMaximum, double newPosition) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    minimum = newMinimum;
    maximum = newMaximum;
    SetPosition(newPosition);
    // Needed even after SetPosition, which returns early for an unchanged position and otherwise
    // may repaint just a strip, although the new range can move the whole fill.
    Invalidate();
}

void YProgressBar::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YSharedContent* text = nullptr;
    YSharedContent::Create(text);
    try {
        text->data.SetText(YString::FromInt64(RoundedPercentage(GetPosition()), 10, 0, ' ') + YString("%"));
        text->data.textFlags = 25;
        text->data.Draw(text, *drawer, clientRect.left, clientRect.top, clientRect.right, clientRect.bottom);
    } catch (...) {
        // Drawing may throw; the content is released on this path as well before the exception
        // travels on.
        YSharedContent::Release(text);
        throw;
    }
    YSharedContent::Release(text);
}

void YProgressBar::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("Progress-bar"), YString()));
    item.SetAttribute(YString("control"),
                      YTranslate(YString("Progressbar shows state during a time consuming operation. The operation "
                                         "shall finish when the percentage reaches 100%."),
                                 YString()));
}
