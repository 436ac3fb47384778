/*
 * Both passes start from ComputeCorners, which measures the four inner layouts one by one and
 * thickens each band to fit the corner controls touching it. Measure turns those thicknesses into
 * the accumulators; Place cuts the rectangle with them, serves the corners and inner layouts, and
 * returns the middle. Controls come in through LoadControlParameters: a corner control is
 * registered in this layout's own list, while a band control goes to the inner layout, so
 * RemoveControl here deals with corner controls.
 */
#include "gui/window/YLayoutCorner.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "gui/window/YControl.h"
#include "io/YXmlItem.h"

namespace {

// The position in this table is the corner number, so the order must match the Corner enum:
// "corner2" is BottomLeft.
const char* const kCornerTargets[4] = {"corner0", "corner1", "corner2", "corner3"};

bool Is(const YString& text, const char* word) {
    return YString::CompareNoCase(text, 0, YString(word), 0, 0x7FFFFFFF) == 0;
}

// What one band needs when it is measured alone at minimal sizes.
struct BandNeeds {
    int32 W = 0, H = 0, w = 0, h = 0;
};

// The accumulators start at zero, so the result holds the band's own needs, untouched by earlier
// layouts; its edge spacings are dropped.
BandNeeds MeasureAlone(YLayout& band, YControl* owner) {
    BandNeeds n;
    int32 L = 0, T = 0, R = 0, B = 0;
    band.ComputeMinimalSize(owner, n.W, n.H, n.w, n.h, L, T, R, B);
    return n;
}

}  // namespace

// The inner layouts get no owner, which keeps them out of the owner's layout list. That list owns
// its layouts and would also run these members a second time.
YLayoutCorner::YLayoutCorner(YControl* owner)
    : YLayout(owner), leftColumn(nullptr), rightColumn(nullptr), topRow(nullptr), bottomRow(nullptr) {}

// The inner layouts go with their members (bottom row first), then the base
// releases the corner controls.
YLayoutCorner::~YLayoutCorner() = default;

// Expects a corner from 0 to 3 and a control that is not null.
void YLayoutCorner::SetCornerControl(int32 corner, YControl* control) {
    if (corners[corner] != nullptr) {
        YControl* previous = corners[corner];
        corners[corner] = nullptr;
        YLayout::RemoveControl(previous);
    }
    RegisterControl(control);
    control->layoutplacement = 0;
    corners[corner] = control;
}

void YLayoutCorner::LoadControlParameters(YControl* control, YXmlItem& item) {
    YString target = item.GetRequiredAttribute(YString("target"));
    for (int32 i = 0; i < 4; ++i) {
        if (Is(target, kCornerTargets[i])) {
            SetCornerControl(i, control);
            return;
        }
    }
    YLayout* band = nullptr;
    if (Is(target, "left"))
        band = &leftColumn;
    else if (Is(target, "top"))
        band = &topRow;
    else if (Is(target, "right"))
        band = &rightColumn;
    else if (Is(target, "bottom"))
        band = &bottomRow;
    // An unknown target throws before any list or corner has changed.
    if (band == nullptr)
        throw YException(YString(), YTranslate(YString("Invalid target for corner layout.")), 0);
    band->AddControl(control);
    band->LoadControlParameters(control, item);
}

void YLayoutCorner::RemoveControl(YControl* control) {
    YLayout::RemoveControl(control);
    // A control deleted or moved away must not stay behind in its corner.
    for (YControl*& slot : corners) {
        if (slot == control) {
            slot = nullptr;
            break;
        }
    }
}

void YLayoutCorner::AddControl(YControl*) {}

YLayoutCorner::Bands YLayoutCorner::ComputeCorners(YControl* owner) {
    Bands b;
    BandNeeds left = MeasureAlone(leftColumn, owner);
    BandNeeds right = MeasureAlone(rightColumn, owner);
    BandNeeds top = MeasureAlone(topRow, owner);
    BandNeeds bottom = MeasureAlone(bottomRow, owner);
    b.left = left.W;
    b.right = right.W;
    b.top = top.H;
    b.bottom = bottom.H;
    b.innerHeight = std::max(left.h, right.h);
    b.innerWidth = std::max(top.w, bottom.w);
    // A corner control lies in two bands and can thicken both. With a left band of 40 and a top
    // band of 20, a top left control of minimal size 50 x 15 gives left 50 and top 20.
    auto raise = [](int32& x, int32& y, const YControl* corner) {
        if (corner == nullptr)
            return;
        x = std::max(x, corner->minimalSize.x);
        y = std::max(y, corner->minimalSize.y);
    };
    raise(b.left, b.top, corners[TopLeft]);
    raise(b.right, b.top, corners[TopRight]);
    raise(b.left, b.bottom, corners[BottomLeft]);
    raise(b.right, b.bottom, corners[BottomRight]);
    return b;
}

void YLayoutCorner::Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R,
                            int32& B, const SizeComputer&) {
    Bands b = ComputeCorners(owner);
    // Without corner controls this is 0, which does no harm because the counts below are 0 too.
    int32 sp = GetBorderSize(true);
    auto count = [this](int32 first, int32 second) {
        return (corners[first] != nullptr ? 1 : 0) + (corners[second] != nullptr ? 1 : 0);
    };
    int32 X = b.left + b.right + sp * std::max(count(TopLeft, BottomLeft), count(TopRight, BottomRight));
    int32 Y = b.top + b.bottom + sp * std::max(count(TopLeft, TopRight), count(BottomLeft, BottomRight));
    W += X;
    H += Y;
    // The frame covers part of the inner size asked for so far, and the rest must still hold the
    // bands' contents. With w 200, X 60 and innerWidth 150, w drops to 140 and rises to 150.
    w = std::max(0, w - X);
    h = std::max(0, h - Y);
    w = std::max(w, b.innerWidth);
    h = std::max(h, b.innerHeight);
    L = T = R = B = 0;
}

YRect YLayoutCorner::Place(YControl* owner, YRect rect) {
    int32 sp = GetBorderSize(false);
    Bands b = ComputeCorners(owner);
    const int32 x1 = rect.left, y1 = rect.top, x2 = rect.right, y2 = rect.bottom;
    // Rectangle edges are inclusive; xl and xr are the first and last column between the side
    // bands. For x from 0 to 99, left 20 and right 10 they are 20 and 89, so the bands cover 0 to
    // 19 and 90 to 99.
    const int32 xl = x1 + b.left, xr = x2 - b.right, yt = y1 + b.top, yb = y2 - b.bottom;
    const bool tl = corners[TopLeft] != nullptr, tr = corners[TopRight] != nullptr;
    const bool bl = corners[BottomLeft] != nullptr, br = corners[BottomRight] != nullptr;
    if (tl)
        corners[TopLeft]->PlaceInRect({x1, y1, xl - 1, yt - 1});
    if (tr)
        corners[TopRight]->PlaceInRect({xr + 1, y1, x2, yt - 1});
    if (bl)
        corners[BottomLeft]->PlaceInRect({x1, yb + 1, xl - 1, y2});
    if (br)
        corners[BottomRight]->PlaceInRect({xr + 1, yb + 1, x2, y2});
    // A band gives one spacing to a corner control at either end.
    leftColumn.Place(owner, {x1, yt + (tl ? sp : 0), xl - 1, yb - (bl ? sp : 0)});
    topRow.Place(owner, {xl + (tl ? sp : 0), y1, xr - (tr ? sp : 0), yt - 1});
    rightColumn.Place(owner, {xr + 1, yt + (tr ? sp : 0), x2, yb - (br ? sp : 0)});
    bottomRow.Place(owner, {xl + (bl ? sp : 0), yb + 1, xr - (br ? sp : 0), y2});
    // A band of zero thickness takes no spacing from the inside.
    auto spaced = [sp](int32 band) { return band > 0 ? band + sp : band; };
    // Bands wider than the rectangle leave an empty inside, never one of
    // negative extent that later layouts would turn into negative sizes.
    int32 left = std::min(x1 + spaced(b.left), x2 + 1);
    int32 top = std::min(y1 + spaced(b.top), y2 + 1);
    // For x from 0 to 99, bands of 80 and 60 and a spacing of 4, left is 84 and right is max(83,
    // 35) = 83, a width of 0.
    return {left, top, std::max(left - 1, x2 - spaced(b.right)), std::max(top - 1, y2 - spaced(b.bottom))};
}

uint8 YLayoutCorner::GetStretchFlags() {
    return static_cast<uint8>(leftColumn.GetStretchFlags() | rightColumn.GetStretchFlags() |
                              topRow.GetStretchFlags() | bottomRow.GetStretchFlags());
}
