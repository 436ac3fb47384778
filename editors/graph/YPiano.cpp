/*
 * Draws a scrollable piano keyboard and turns mouse input into key marks or a key selection.
 * Painting and KeyAt both work from kKeyTable and the offset returned by GetScrollPosition, so a
 * change of geometry has to reach both. Scrolling takes one of two forms: a scroll bar that holds
 * the position itself, or border buttons that work through ScrollTo and scrollOffset. A press runs
 * through OnMessage, OnMousePress and KeyAt, changes the owner's marks or the selected key and
 * then fires the events. Methods holding the window lock call others that take it again, so the
 * lock has to be re-enterable.
 */
#include "editors/graph/YPiano.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YLayout.h"
#include "app/YModule.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

// Both columns of edges rise from C to B; KeyAt relies on this when it stops at the first edge
// beyond x. A black key is wide in the upper row but only two pixels wide in the lower one: C
// sharp is painted from 10 to 19 above and from 14 to 15 below.
const YPiano::Key YPiano::kKeyTable[12] = {
    {9, 13, false},  {19, 15, true},  {28, 29, false}, {38, 31, true},  {46, 46, false}, {55, 61, false},
    {65, 63, true},  {73, 77, false}, {83, 79, true},  {91, 92, false}, {101, 94, true}, {109, 109, false},
};

namespace {

// E and B stop a pixel short: the gap before F and before the next C.
int32 SpanEnd(int32 key, int32 rightEdge) { return key == 4 || key == 11 ? rightEdge - 1 : rightEdge; }

// Restores the drawer's clip rectangle, also when painting throws.
struct ClipScope {
    // Intersects with the clip already set, so painting cannot leave an area that the caller has
    // narrowed.
    ClipScope(YDrawer* d, const YRect& r) : drawer(d), saved(d->GetClipRect()) {
        YRect clip{std::max(saved.left, r.left), std::max(saved.top, r.top), std::min(saved.right, r.right),
                   std::min(saved.bottom, r.bottom)};
        drawer->SetClipRect(clip);
    }
    ~ClipScope() { drawer->SetClipRect(saved); }
    YDrawer* drawer;
    YRect saved;
};

}  // namespace

// Creates one scrolling form and leaves the pointers of the other null; the scrolling methods test
// for that to tell the forms apart.
YPiano::YPiano(YControl* parent, const YString& id, bool borderButtons) : YControl(parent, id) {
    if (borderButtons) {
        leftButton = YNewArrowButton(this, "Left", YStdIcon::Left);
        rightButton = YNewArrowButton(this, "Right", YStdIcon::Right);
        // The step is stored with the button, so one handler serves both directions: 55 pixels is
        // half an octave, negative to the left.
        leftButton->extensions.Set(kScrollStepTag, 1, -55);
        rightButton->extensions.Set(kScrollStepTag, 1, 55);
        leftButton->OnClick.AddHandler(this, &YPiano::OnScrollButton);
        rightButton->OnClick.AddHandler(this, &YPiano::OnScrollButton);
        (new YLayoutLeft(this))->AddControl(leftButton);
        (new YLayoutRight(this))->AddControl(rightButton);
    } else {
        scrollBar = new YScrollBar(this, YString("ScrollBar"), 1, 0, 100, 0, 10, 16);
        scrollBar->OnNotify.AddHandler(this, &YPiano::OnScrollBar);
        (new YLayoutBottom(this))->AddControl(scrollBar);
    }
    // Has to follow the creation of the controls, because it sets the visibility of those that
    // exist.
    SetScrollable(true);
}

YPiano::~YPiano() = default;

void YPiano::SetScrollable(bool on) {
    scrollable = on;
    for (YControl* c : {static_cast<YControl*>(scrollBar), static_cast<YControl*>(leftButton),
                        static_cast<YControl*>(rightButton)})
        if (c != nullptr)
            c->SetVisible(on);
}

// A scrollable piano may shrink to one pixel, as the rest is reached by scrolling. Otherwise all
// octaves have to fit: 10 × 110 = 1100 pixels by default.
void YPiano::GetMinimalContentSize(int32& width, int32& height) {
    width = scrollable ? 1 : octaveCount * kOctaveWidth;
    height = 56;
}

void YPiano::UpdateClientArea() {
    YControl::UpdateClientArea();
    UpdateScrollBar();
}

// Keeps the position and renews the range and the page size. Nothing watches octaveCount, so after
// a change to it either this or ScrollTo must run before the bar covers the new width.
void YPiano::UpdateScrollBar() {
    if (scrollBar == nullptr)
        return;
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    scrollBar->SetRange(0, octaveCount * kOctaveWidth, scrollBar->position, ClientWidth(), false);
}

// With a scroll bar its own position counts and scrollOffset is ignored.
int32 YPiano::GetScrollPosition() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return scrollBar != nullptr ? scrollBar->position : scrollOffset;
}

void YPiano::ScrollTo(int32 offset) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        if (scrollBar != nullptr) {
            scrollBar->SetRange(0, octaveCount * kOctaveWidth, offset, ClientWidth(), false);
        } else {
            // The upper limit is applied before the lower one, so a keyboard narrower than the
            // client area ends at 0. With 1100 pixels of keys and 300 shown the largest offset is
            // 800; with 1200 shown the limit of -100 becomes 0.
            offset = std::min(offset, octaveCount * kOctaveWidth - ClientWidth());
            scrollOffset = std::max(offset, 0);
        }
    }
    Invalidate();
}

void YPiano::EnsureKeyVisible(int32 key) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 width = ClientWidth();
    // Without a laid-out client area there is no shown part to compare with, so the offset stays
    // as it is.
    if (width <= 0 || clientRect.bottom < clientRect.top)
        return;
    // Spaces the keys evenly instead of reading the table, which is near enough for scrolling.
    // Multiplying before dividing keeps the precision: key 60 gives 550, and with 200 pixels shown
    // it is centred by the offset 550 - 100 = 450.
    const int32 x = key * kOctaveWidth / 12;
    const int32 offset = GetScrollPosition();
    if (x < offset || x >= offset + width + 1)
        ScrollTo(x - (width + 1) / 2);
}

// A bound link makes the piano read and write the caller's variable, which must outlive that use.
// An unbound link returns to the piano's own selectedKey, taking over the link's value if it has
// one. If nothing would change, the method returns without repainting or scrolling.
void YPiano::SetSelectedKeyBinding(const YLink<int32>& binding) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        if (binding.IsBound()) {
            if (binding.target == selectedKeyTarget)
                return;
            selectedKeyTarget = binding.target;
        } else {
            if (selectedKeyTarget == &selectedKey && (!binding.hasValue || binding.value == selectedKey))
                return;
            selectedKeyTarget = &selectedKey;
            if (binding.hasValue)
                selectedKey = binding.value;
        }
    }
    Invalidate();
    EnsureKeyVisible(*selectedKeyTarget);
}

void YPiano::OnScrollBar(YOnNotifyParams*) { Invalidate(); }

void YPiano::OnScrollButton(YOnClickParams* params) {
    auto* button = static_cast<YControl*>(params->sender);
    const int32 slot = button->extensions.Find(kScrollStepTag);
    if (slot < 0)
        return;
    ScrollTo(GetScrollPosition() + int32(button->extensions.Slot(slot).value));
}

// The 13 pixels at the bottom belong to the octave labels and hit no key. With a client area from
// 0 to 55, h is 42: rows 0 to 28 use the upper edges, 29 to 42 the lower ones, and below that the
// result is -1.
int32 YPiano::KeyAt(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 h = clientRect.bottom - clientRect.top - 13;
    if (y < clientRect.top || y > h)
        return -1;
    const int32 base = clientRect.left - GetScrollPosition();
    const bool upper = y <= 2 * h / 3;
    for (int32 o = 0; o < octaveCount; ++o)
        for (int32 k = 0; k < 12; ++k)
            if (x < base + kOctaveWidth * o + (upper ? kKeyTable[k].upperRight : kKeyTable[k].lowerRight))
                return 12 * o + k;
    return -1;
}

void YPiano::OnMousePress(int32 x, int32 y) {
    const int32 key = KeyAt(x, y);
    if (key >= 0) {
        bool changed = true;
        {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            // A mark array takes precedence over the selected key, which then stays untouched. The
            // array needs an entry for each key of octaveCount octaves, since KeyAt can return any
            // of them.
            if (marks != nullptr)
                marks[key] = marks[key] == 0 ? 1 : 0;
            else if (*selectedKeyTarget != key)
                *selectedKeyTarget = key;
            else
                changed = false;
        }
        // Pressing the key that is already selected changes nothing and skips this notification.
        // The lock has been released by now, so handlers do not run under the one taken above.
        if (changed) {
            FireOnNotify();
            Invalidate();
        }
    }
    YOnNotifyParams params{YGlobalWindows, this};
    changeEvent.Fire(&params);
}

bool YPiano::OnMessage(YControlMessage* message) {
    const int32 x = message->x - windowOffset.x;
    const int32 y = message->y - windowOffset.y;
    switch (message->kind) {
        case YControlMessage::LeftDown:
            OnMousePress(x, y);
            return true;
        case YControlMessage::MouseMove: {
            const int32 key = KeyAt(x, y);
            // Repaints only when the pointer crosses into another key, not on each mouse move.
            if (key != hoverKey) {
                hoverKey = key;
                Invalidate();
            }
            return true;
        }
        case YControlMessage::Wheel:
            // Counts whole wheel notches of 120, at 22 pixels each: a delta of -240 scrolls 44
            // pixels to the left.
            ScrollTo(GetScrollPosition() + message->wheelDelta / 120 * 22);
            return true;
        case YControlMessage::MouseLeave:
            hoverKey = -1;
            Invalidate();
            return true;
        default:
            return YControl::OnMessage(message);
    }
}

// Raises the largest channel by n and scales the others with it, which keeps the hue. The limit of
// 235 fits n = 20, the value Paint passes; a larger n could push the result past 255. Black has no
// ratio to keep and would divide by zero, so it becomes a grey of level q.
YColor YPiano::Brighten(const YColor& c, int32 n) {
    const int32 p = std::max({int32(c.red), int32(c.green), int32(c.blue)});
    const int32 q = p > 235 ? 255 : p + n;
    if (p == 0)
        return YColor{uint8(q), uint8(q), uint8(q), c.alpha};
    return YColor{uint8(c.red * q / p), uint8(c.green * q / p), uint8(c.blue * q / p), c.alpha};
}

// Lowers the largest channel by 40, but not below 0, and scales the others in proportion: (100,
// 50, 0) becomes (60, 30, 0).
YColor YPiano::Darken40(const YColor& c) {
    const int32 p = std::max({int32(c.red), int32(c.green), int32(c.blue)});
    const int32 q = p < 40 ? 0 : p - 40;
    if (p == 0)
        return YColor{uint8(q), uint8(q), uint8(q), c.alpha};
    return YColor{uint8(c.red * q / p), uint8(c.green * q / p), uint8(c.blue * q / p), c.alpha};
}

uint8 YPiano::GetStyleAlpha(YDrawer* drawer) {
    int32 s = 255;
    if (YStyle* style = GetEffectiveStyle())
        s = style->GetMetric(IsEnabledInTree() ? YStdMetric::AlphaEnabled : YStdMetric::AlphaDisabled) & 0xFF;
    // Adding 1 before the shift lets a style value of 255 leave the alpha unchanged, while 0 gives
    // 0. For 127 and an alpha of 255 the result is 128 × 255 >> 8 = 127.
    return uint8(((s + 1) * drawer->GetStdColor(YStdColor::Shape).alpha) >> 8);
}

void YPiano::Paint(YDrawer* drawer) {
    const int32 L = clientRect.left, T = clientRect.top, B = clientRect.bottom;
    const int32 h = B - T - 13;
    const int32 split = 2 * h / 3;
    const int32 lh = ScaleClientHeight(14);
    const uint8 a = GetStyleAlpha(drawer);
    const YColor markColor = drawer->GetStdColor(YStdColor::Red);
    const YColor whiteHighlight = drawer->GetStdColor(YStdColor::Blue);
    const YColor blackHighlight{uint8(whiteHighlight.red / 2), uint8(whiteHighlight.green / 2),
                                uint8(whiteHighlight.blue / 2), whiteHighlight.alpha};
    const YColor white{240, 240, 240, a};
    const YColor black{20, 20, 20, a};
    const uint32 op = YColorOp::Alphablend;
    auto scaleAlpha = [a](YColor c) {
        c.alpha = uint8(((c.alpha + 1) * a) >> 8);
        return c;
    };
    // Octaves are drawn whole even when scrolled partly out of view, so the clip has to cut them
    // at the client area.
    ClipScope clip(drawer, clientRect);
    const int32 x0 = L - GetScrollPosition();
    for (int32 j = 0; j < octaveCount; ++j) {
        const int32 ox = x0 + kOctaveWidth * j;
        for (int32 k = 0; k < 12; ++k) {
            const int32 i = 12 * j + k;
            const Key& key = kKeyTable[k];
            const bool marked = marks != nullptr ? marks[i] != 0 : i == *selectedKeyTarget;
            const bool highlighted = highlights != nullptr && highlights[i] != 0;
            // A colours the upper row and the seam between the rows, Bc the foot of the lower row.
            // A mark outranks a highlight. On a black key, the mark and the hover light leave Bc
            // alone.
            YColor A, Bc;
            if (!key.black) {
                A = Bc = marked ? markColor : highlighted ? whiteHighlight : white;
            } else if (marked) {
                A = markColor;
                Bc = black;
            } else {
                A = Bc = highlighted ? blackHighlight : black;
            }
            if (i == hoverKey) {
                A.alpha = uint8(std::min(255, A.alpha + 20));
                A = Brighten(A, 20);
                if (!key.black)
                    Bc = A;
            }
            A = scaleAlpha(A);
            Bc = scaleAlpha(Bc);
            // The upper gradient ends in A and the lower one starts with it, so no step shows at
            // the split.
            const YColor top = Brighten(A, 20);
            const YColor bottom = Darken40(Bc);
            // A span starts one pixel after the previous key's right edge, so the keys of a row do
            // not overlap.
            const int32 upperStart = k == 0 ? 0 : kKeyTable[k - 1].upperRight + 1;
            const int32 lowerStart = k == 0 ? 0 : kKeyTable[k - 1].lowerRight + 1;
            drawer->FillRectangleGradient(ox + upperStart, T, ox + SpanEnd(k, key.upperRight), split, top, A, 2, op);
            drawer->FillRectangleGradient(ox + lowerStart, split + 1, ox + SpanEnd(k, key.lowerRight), h, A, bottom, 2,
                                          op);
        }
        // Stops at 108 of 110 pixels, which leaves a gap between the label strips of neighbouring
        // octaves.
        drawer->FillRectangle(ox, B - lh + 1, ox + 108, B, black, op);
        // Without names the octaves are numbered from firstOctave: with -2, the fourth octave is
        // labelled 1.
        const YString label = octaveNames != nullptr ? YString(octaveNames[j]) : YString::FromInt64(firstOctave + j, 10, 0, ' ');
        drawer->AlignedTextOut(drawer->GetStdFont(-1), ox, B - lh + 1, ox + 108, B, label, 9, white, op);
    }
}

void YPiano::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("Piano"), YString()));
    item.SetAttribute(YString("control"),
                      YTranslate(YString("Piano provides easy way to mark a set of keys for some purpose."), YString()));
    for (const char* text :
         {"<control>Left mouse button</control> marks or unmarks particular key.",
          "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if it cannot fit."})
        item.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(text), YString()));
}
