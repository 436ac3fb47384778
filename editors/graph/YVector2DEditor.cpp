/*
 * Edits a direction as a line from the centre of a circle. The vector lives in ownValue or in a
 * variable supplied through a link, and value points to the one in use. Mouse input arrives
 * through SetFromPoint, loaded XML and state through SetValueLink; both normalise the vector, set
 * changed and request a repaint. Only SetFromPoint also notifies.
 */
#include "editors/graph/YVector2DEditor.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YScan.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YControlMessage.h"
#include "io/YXmlItem.h"

namespace {

// Scales to length 1, so (3, 4) becomes (0.6, 0.8). The zero vector has no direction and would
// divide by zero, so it stays zero.
void Normalise(YVector2DT<double>& v) {
    if (v.x == 0.0 && v.y == 0.0)
        return;
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    v.x /= length;
    v.y /= length;
}

// The tolerance lies far below the spacing of doubles near 1, so for unit vectors this is
// practically an exact comparison.
bool Differs(const YVector2DT<double>& a, const YVector2DT<double>& b) {
    return std::fabs(a.x - b.x) > 1e-50 || std::fabs(a.y - b.y) > 1e-50;
}

// "{0},{1}" or else "{0};{1}"; false when neither gives two numbers.
bool ScanPair(const YString& text, YVector2DT<double>& out) {
    for (const char* pattern : {"{0},{1}", "{0};{1}"}) {
        // Starts afresh for each pattern, so a number read by a failed first attempt does not
        // carry over; out is written only on success.
        YVector2DT<double> v{0.0, 0.0};
        YScan scan = YScan::Create(YString(pattern), text);
        scan.NextDouble(v.x).NextDouble(v.y);
        if (scan.GetCount() == 2) {
            out = v;
            return true;
        }
    }
    return false;
}

}  // namespace

YVector2DEditor::YVector2DEditor(YControl* parent, const YString& id, const YVectorLink& link)
    : YControl(parent, id) {
    // Sets value before Normalise dereferences it.
    link.BindTo(ownValue, value);
    Normalise(*value);
    SetFlag(Flag::TabStop, true);
    controltype = YControlType::Control;
    layoutratiox = 0;
    layoutratioy = 0;
    layoutplacement = 0;
    SetYUp(false);
}

void YVector2DEditor::GetMinimalContentSize(int32& width, int32& height) {
    width = ScaleClientWidth(64);
    height = ScaleClientHeight(64);
}

// Copies both components under one lock, so they belong to the same vector.
YVector2DT<double> YVector2DEditor::GetValue() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return *value;
}

// A bound link switches to the caller's variable, which must outlive its use here and is
// normalised in place. A link with only a value writes into the current target, even if that
// belongs to a caller. An empty link returns to ownValue.
void YVector2DEditor::SetValueLink(const YVectorLink& link) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (link.IsBound()) {
        value = link.target;
    } else if (link.hasValue) {
        // Compares before normalising: with (1, 0) stored, a link value of (2, 0) counts as
        // different and goes through the full update, though the result is the same.
        if (!Differs(link.value, *value))
            return;
        *value = link.value;
    } else {
        value = &ownValue;
    }
    Normalise(*value);
    changed = 1;
    Invalidate();
}

void YVector2DEditor::SetFromPoint(int32 x, int32 y) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        const int32 cx = (clientRect.left + clientRect.right) / 2;
        const int32 cy = (clientRect.top + clientRect.bottom) / 2;
        const double dx = double(x - GetWindowX() - cx);
        // Pixel rows grow downwards, so y-up mode swaps the operands. A point 30 right of and 40
        // below the centre gives (0.6, 0.8), or (0.6, -0.8) with y up. The centre itself gives the
        // zero vector.
        const double dy = IsYUp() ? double(cy - (y - GetWindowY())) : double((y - GetWindowY()) - cy);
        YVector2DT<double> v{dx, dy};
        Normalise(v);
        *value = v;
        changed = 1;
    }
    Invalidate();
    // Runs after the block above has released its lock, so handlers are not called under it.
    FireOnNotify();
}

// Changes only how y is read and drawn; the stored vector stays, so the line flips vertically.
void YVector2DEditor::SetYUp(bool up) {
    if (IsYUp() == up)
        return;
    SetFlag(Flag::SubclassFlag4, up);
    Invalidate();
}

void YVector2DEditor::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YColor shape = drawer->GetStdColor(1);
    YColor faint = shape;
    // Dims the circle and the centre dot to a little under half: an alpha of 255 becomes 120.
    faint.alpha = uint8((shape.alpha * 120 + 120) >> 8);
    const int32 cx = (clientRect.left + clientRect.right) / 2;
    const int32 cy = (clientRect.top + clientRect.bottom) / 2;
    const int32 r =
        std::min(clientRect.right - clientRect.left + 1, clientRect.bottom - clientRect.top + 1) / 2;
    drawer->FillCircle(cx, cy, 3, faint, YColorOp::Alphablend);
    drawer->DrawCircle(cx, cy, r, faint, YColorOp::Alphablend);
    const double ex = cx + r * value->x;
    // Mirrors the sign rule of SetFromPoint and uses the same centre; otherwise the line would not
    // point to where the user clicked.
    const double ey = IsYUp() ? cy - r * value->y : cy + r * value->y;
    drawer->MoveTo(YVector2DT<int>{cx, cy});
    drawer->LineTo(YVector2DT<int>{int32(std::lround(ex)), int32(std::lround(ey))}, shape, YColorOp::Alphablend);
}

// Presses and moves are consumed here even with no button held. The coordinates are passed on
// unchanged because SetFromPoint subtracts the window position itself.
bool YVector2DEditor::OnMessage(YControlMessage* message) {
    if (message->kind != YControlMessage::LeftDown && message->kind != YControlMessage::MouseMove)
        return YControl::OnMessage(message);
    Invalidate();
    // The press itself marked the button pressed on the editor; a pointer
    // that only passes over leaves the vector alone.
    if (HasFlag(Flag::LeftPressed))
        SetFromPoint(message->x, message->y);
    return true;
}

// Missing or unreadable text leaves the vector as it was.
void YVector2DEditor::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    const YString text = item.GetAttribute(YString("value"), YString());
    YVector2DT<double> v{0.0, 0.0};
    if (text.Length() > 0 && ScanPair(text, v))
        SetValueLink(YVectorLink(v));
}

void YVector2DEditor::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("Vector editor"), YString()));
    item.SetAttribute(YString("control"),
                      YTranslate(YString("Vector editor is a simple control used to specify a 2D vector."), YString()));
    item.AddSubItem(YString("controlitem"))
        ->SetText(YTranslate(
            YString("<control>Click/drag using left mouse button</control> to set the vector direction."), YString()));
}

bool YVector2DEditor::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::SaveState(item);
    item.SetAttribute(YString("x"), YString::FromDouble(value->x, 12));
    item.SetAttribute(YString("y"), YString::FromDouble(value->y, 12));
    return true;
}

// The current components serve as defaults, so a state holding only one coordinate keeps the other
// before the pair is normalised. SetValueLink takes the lock again while it is held here.
void YVector2DEditor::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::LoadState(item);
    YVector2DT<double> v;
    v.y = YString::ToDouble(item.GetAttribute(YString("y"), YString::FromDouble(value->y, 6)));
    v.x = YString::ToDouble(item.GetAttribute(YString("x"), YString::FromDouble(value->x, 6)));
    SetValueLink(YVectorLink(v));
}
