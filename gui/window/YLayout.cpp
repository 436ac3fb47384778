/*
 * Arranges controls in strips along the edges of a rectangle and in the area that is left. Place
 * takes the free rectangle and answers what remains of it; Measure adds a layout's needs to
 * running totals passed by reference, with a size computer choosing between current and minimal
 * sizes. A strip first finds its thickness (MeasureColumn, MeasureRow), then its fixed lengths and
 * weights (SumColumn, SumRow), from which ArrangeColumn and ArrangeRow share out the free length.
 * The sums also write the sizes of plastic controls, so they have to run before arranging.
 */
#include "gui/window/YLayout.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

#include "app/YModule.h"

namespace {

using Flag = YControl::Flag;

bool IsVisible(const YControl* c) { return c->HasFlag(Flag::Visible); }
bool IsPlastic(const YControl* c) { return c->HasFlag(Flag::Plastic); }
bool IsCollapsed(const YControl* c) { return c->HasFlag(Flag::Collapsed); }

// Reads a decimal attribute into value when the element has it; only the low
// 32 bits count.
void ReadInt(YXmlItem& item, const char* name, int32& value) {
    // GetCachedAttribute takes no name: it relies on the HasAttribute call just before it, so
    // nothing may come between the two. Without the attribute, value keeps what it held.
    if (item.HasAttribute(YString(name)))
        value = static_cast<int32>(YString::ToInt64(item.GetCachedAttribute(), 10));
}

// The share of a weighted control; weights that do not add up to a positive
// total give nothing rather than a division by zero.
int32 Share(int32 amount, int32 ratio, int32 total) {
    if (total <= 0)
        return 0;
    // The product is formed in 64 bits, as amount times ratio may exceed 32. The division drops
    // the fraction: 100 at ratio 1 of 3 gives 33.
    return static_cast<int32>(static_cast<int64>(amount) * ratio / total);
}

}  // namespace

// --- Size computers -----------------------------------------------------------

int32 YLayout::CurrentSizeComputer::GetWidth(YControl* c) const {
    // The border counts on both sides. A plastic control answers with its minimal width, because
    // its size follows from the other dimension and is worked out by the layout itself.
    int32 border = 2 * c->layoutborderx;
    if (IsPlastic(c))
        return c->minimalSize.x + border;
    // A collapsed size of 0 means that none is set for this dimension; the control then counts
    // with its normal size.
    if (IsCollapsed(c) && c->collapsedSize.x != 0)
        return c->collapsedSize.x + border;
    return c->sizex + border;
}

int32 YLayout::CurrentSizeComputer::GetHeight(YControl* c) const {
    int32 border = 2 * c->layoutbordery;
    if (IsPlastic(c))
        return c->minimalSize.y + border;
    if (IsCollapsed(c) && c->collapsedSize.y != 0)
        return c->collapsedSize.y + border;
    return c->sizey + border;
}

int32 YLayout::MinimalSizeComputer::GetWidth(YControl* c) const {
    int32 border = 2 * c->layoutborderx;
    // A weighted control may shrink to its minimal width, so its present width does not count. One
    // without weight keeps its width and needs the larger of the two.
    if (c->layoutratiox != 0 || IsPlastic(c))
        return c->minimalSize.x + border;
    if (IsCollapsed(c) && c->collapsedSize.x != 0)
        return std::max(c->minimalSize.x, c->collapsedSize.x) + border;
    return std::max(c->minimalSize.x, c->sizex) + border;
}

int32 YLayout::MinimalSizeComputer::GetHeight(YControl* c) const {
    // Collapsed, a control needs no height at all here, not even its border, while the width above
    // still counts its collapsed size.
    if (IsCollapsed(c))
        return 0;
    int32 border = 2 * c->layoutbordery;
    if (c->layoutratioy != 0 || IsPlastic(c))
        return c->minimalSize.y + border;
    return std::max(c->minimalSize.y, c->sizey) + border;
}

// --- YLayout ------------------------------------------------------------------

YLayout::YLayout(YControl* owner) {
    // With an owner the layout enters itself in the owner's list; with null it stands alone.
    if (owner != nullptr)
        owner->layouts.Add(this);
}

// Each removal also clears the control's flag and its pointer to this layout, so none is left
// pointing at a destroyed one.
YLayout::~YLayout() {
    // The base removal, whatever a derived class made of RemoveControl.
    while (controls.count > 0)
        YLayout::RemoveControl(controls.items[0]);
    controls.Clear();
}

void YLayout::LoadFromXml(YXmlItem& item) {
    ReadInt(item, "layoutspace", layoutSpace);
    ReadInt(item, "deflayoutborderx", defaultLayoutBorderX);
    ReadInt(item, "deflayoutbordery", defaultLayoutBorderY);
}

void YLayout::LoadControlParameters(YControl*, YXmlItem&) {}

void YLayout::RegisterControl(YControl* control) {
    control->SetFlag(Flag::InLayout, true);
    // A negative default leaves the control's own border alone; 0 is a real value and removes the
    // border.
    if (defaultLayoutBorderX >= 0)
        control->layoutborderx = defaultLayoutBorderX;
    if (defaultLayoutBorderY >= 0)
        control->layoutbordery = defaultLayoutBorderY;
    control->placingLayout = this;
    controls.Add(control);
}

void YLayout::RemoveControl(YControl* control) {
    // Only the first match is removed.
    int32 index = -1;
    for (int32 i = 0; i < controls.count; ++i) {
        if (controls.items[i] == control) {
            index = i;
            break;
        }
    }
    // An absent control throws "Index out of range." before anything changes.
    controls.Delete(index);
    control->SetFlag(Flag::InLayout, false);
    control->placingLayout = nullptr;
}

// Clears the control's parameter, so LoadControlParameters has to come after this call or the
// value it read is lost.
void YLayout::AddControl(YControl* control) {
    RegisterControl(control);
    control->layoutParameter = 0;
}

void YLayout::DetachControl(YControl* control) { RemoveControl(control); }

// The answer is the room left over; a plain layout uses none and hands the rectangle back whole.
YRect YLayout::Place(YControl*, YRect rect) { return rect; }

void YLayout::Measure(YControl*, int32&, int32&, int32&, int32&, int32&, int32&, int32&, int32&,
                      const SizeComputer&) {}

// Differs from ComputeCurrentSize only in the computer it passes, so a derived class that
// overrides Measure serves both.
void YLayout::ComputeMinimalSize(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T,
                                 int32& R, int32& B) {
    MinimalSizeComputer computer;
    Measure(owner, W, H, w, h, L, T, R, B, computer);
}

void YLayout::ComputeCurrentSize(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T,
                                 int32& R, int32& B) {
    CurrentSizeComputer computer;
    Measure(owner, W, H, w, h, L, T, R, B, computer);
}

uint8 YLayout::GetStretchFlags() { return 0; }

int32 YLayout::GetBorderSize(bool useControlStyle) const {
    YStyle* style;
    if (useControlStyle) {
        // An empty layout answers 0 and leaves out even its own layoutSpace, as there is no
        // control to ask for a style.
        if (controls.count == 0)
            return 0;
        style = controls.items[0]->GetEffectiveStyle();
    } else {
        style = YGlobalWindows != nullptr ? YGlobalWindows->defaultStyle : nullptr;
    }
    // The style's spacing is the base and layoutSpace is added to it: 4 from the style and a
    // layoutSpace of 2 give 6. Without a style only layoutSpace counts.
    int32 space = style != nullptr ? style->GetMetric(YStdMetric::DefLayoutSpace) : 0;
    return space + layoutSpace;
}

// Goes through RemoveControl as derived classes define it. An override has to take the control off
// the list, or this loop does not end.
void YLayout::RemoveAll() {
    while (controls.count > 0)
        RemoveControl(controls.items[0]);
}

// Acts on controls registered from now on; those already in the layout keep their borders.
void YLayout::SetDefaultLayoutBorder(int32 x, int32 y) {
    defaultLayoutBorderX = x;
    defaultLayoutBorderY = y;
}

// --- Column and row stacking -------------------------------------------------

YLayoutSideBase::YLayoutSideBase(YControl* owner, int32 dir) : YLayout(owner), direction(dir) {}

// In strips the parameter is extra space after the control, on top of the common spacing.
void YLayoutSideBase::LoadControlParameters(YControl* control, YXmlItem& item) {
    ReadInt(item, "space", control->layoutParameter);
}

// Answers the number of visible controls and sets cw to the widest of them, borders included.
// Callers use the count to tell an empty column from one of zero width.
int32 YLayoutSideBase::MeasureColumn(const SizeComputer& computer, int32& cw) const {
    cw = 0;
    int32 visible = 0;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        cw = std::max(cw, computer.GetWidth(c));
        ++visible;
    }
    return visible;
}

// Adds up the column's length for the width cw. Each visible control brings one spacing along, the
// last one too, so t.fixed holds one sp more than lies between controls; ColumnLength and
// ArrangeColumn make up for it.
YLayoutSideBase::Totals YLayoutSideBase::SumColumn(const SizeComputer& computer, int32 cw, int32 sp) const {
    Totals t;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        if (IsPlastic(c)) {
            // Writes the control although the method is const: the height that goes with the width
            // inside the borders, which ArrangeColumn later reads from sizey when the control has
            // no weight.
            c->sizey = c->ComputePlasticExtent(false, cw - 2 * c->layoutborderx);
            // Kept apart because a weighted plastic control gets its height from the free space
            // when placed; only some callers add its natural height to the fixed part.
            if (c->layoutratioy != 0)
                t.weightedPlastic += c->sizey;
            else
                t.unweightedPlastic += c->sizey;
            t.weight += c->layoutratioy;
        } else if (c->layoutratioy == 0 || IsCollapsed(c)) {
            t.fixed += computer.GetHeight(c);
        } else {
            t.weight += c->layoutratioy;
        }
        t.fixed += sp + c->layoutParameter;
    }
    return t;
}

// Finds the shortest column in which every weighted control gets the height it asks for. Heights
// 20 and 30 with weights 1 and 3 want 20*4/1 = 80 and 30*4/3 = 40; the larger, 80, is taken and
// shares out as 20 and 60.
int32 YLayoutSideBase::ColumnLength(const SizeComputer& computer, int32 fixed, int32 weight, int32 sp) const {
    int32 q = 0;
    if (weight > 0) {
        for (YControl* c : controls) {
            if (!IsVisible(c) || c->layoutratioy == 0 || IsPlastic(c) || IsCollapsed(c))
                continue;
            q = std::max(q, Share(computer.GetHeight(c), weight, c->layoutratioy));
        }
    }
    // Takes off the spacing that follows the last control; a result below zero becomes 0.
    return std::max(0, fixed + q - sp);
}

void YLayoutSideBase::ArrangeColumn(int32 x1, int32 y1, int32 x2, int32 y2, int32 fixed, int32 weight,
                                    int32 sp) const {
    // Adding sp cancels the trailing spacing within fixed. With borders 0, sp 4, rows 0 to 99, two
    // controls of height 20 and one weighted, fixed is 52 and free is 104 - 52 = 52, and 20 + 4 +
    // 20 + 4 + 52 fills the 100 rows. When the fixed part is too long, weighted controls get 0.
    int32 free = std::max(0, (y2 - y1 + 1) + sp - fixed);
    int32 y = y1;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        int32 h;
        if (c->layoutratioy == 0 || IsCollapsed(c)) {
            h = IsCollapsed(c) && c->collapsedSize.y != 0 ? c->collapsedSize.y : c->sizey;
        } else {
            // Each share is cut from what is still free and from the weight still open, so
            // rounding leaves no gap: 100 among three weights of 1 gives 33, 67/2 = 33 and 34.
            // Both remainders have to shrink together.
            h = Share(free, c->layoutratioy, weight);
            free -= h;
            weight -= c->layoutratioy;
        }
        // The rectangle's ends are inclusive, hence the - 1.
        c->PlaceInRect({x1, y, x2, y + h - 1});
        y += h + sp + c->layoutParameter;
    }
}

int32 YLayoutSideBase::MeasureRow(const SizeComputer& computer, int32& ch) const {
    ch = 0;
    int32 visible = 0;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        ch = std::max(ch, computer.GetHeight(c));
        ++visible;
    }
    return visible;
}

// The counterpart of SumColumn with width and height exchanged, but for one rule: collapsing does
// not take the weight away here.
YLayoutSideBase::Totals YLayoutSideBase::SumRow(const SizeComputer& computer, int32 ch, int32 sp) const {
    Totals t;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        if (IsPlastic(c)) {
            c->sizex = c->ComputePlasticExtent(true, ch - 2 * c->layoutbordery);
            if (c->layoutratiox != 0)
                t.weightedPlastic += c->sizex;
            else
                t.unweightedPlastic += c->sizex;
            t.weight += c->layoutratiox;
        } else if (c->layoutratiox == 0) {
            t.fixed += computer.GetWidth(c);
        } else {
            t.weight += c->layoutratiox;
        }
        t.fixed += sp + c->layoutParameter;
    }
    return t;
}

int32 YLayoutSideBase::RowLength(const SizeComputer& computer, int32 fixed, int32 weight, int32 sp) const {
    int32 q = 0;
    if (weight > 0) {
        for (YControl* c : controls) {
            // Collapsed controls stay in, as SumRow counted their weight too.
            if (!IsVisible(c) || c->layoutratiox == 0 || IsPlastic(c))
                continue;
            q = std::max(q, Share(computer.GetWidth(c), weight, c->layoutratiox));
        }
    }
    return std::max(0, fixed + q - sp);
}

void YLayoutSideBase::ArrangeRow(int32 x1, int32 y1, int32 x2, int32 y2, int32 fixed, int32 weight,
                                 int32 sp) const {
    int32 free = std::max(0, (x2 - x1 + 1) + sp - fixed);
    int32 x = x1;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        int32 w;
        // The collapsed width matters only without a weight; a weighted control takes its share
        // even when collapsed.
        if (c->layoutratiox == 0) {
            w = IsCollapsed(c) && c->collapsedSize.x != 0 ? c->collapsedSize.x : c->sizex;
        } else {
            w = Share(free, c->layoutratiox, weight);
            free -= w;
            weight -= c->layoutratiox;
        }
        c->PlaceInRect({x, y1, x + w - 1, y2});
        x += w + sp + c->layoutParameter;
    }
}

// --- Side strips ----------------------------------------------------------------

YLayoutSide::YLayoutSide(YControl* owner, int32 dir) : YLayoutSideBase(owner, dir) {}

void YLayoutSide::ThrowInvalidDirection() {
    throw YException(YString(), YTranslate(YString("Invalid side-layout direction.")), 0);
}

// Places the strip at its edge and answers the rectangle less the strip and one spacing. With left
// 0, cw 50 and sp 4, a left strip covers 0 to 49 and the rest begins at 54. An empty or invisible
// strip takes nothing, not even the spacing.
YRect YLayoutSide::Place(YControl*, YRect rect) {
    int32 sp = GetBorderSize(true);
    if (controls.count == 0)
        return rect;
    if (direction < 0 || direction > 3)
        ThrowInvalidDirection();
    // A single plastic control has the whole length of the strip to itself, so its thickness can
    // be worked out from the real rectangle. This must precede MeasureColumn and MeasureRow, which
    // read minimalSize for plastic controls.
    if (controls.count == 1) {
        YControl* only = controls.items[0];
        if (IsPlastic(only) && IsVisible(only)) {
            if (IsColumn())
                only->minimalSize.x = only->ComputePlasticExtent(true, rect.bottom - rect.top + 1);
            else
                only->minimalSize.y = only->ComputePlasticExtent(false, rect.right - rect.left + 1);
        }
    }
    CurrentSizeComputer computer;
    if (IsColumn()) {
        int32 cw;
        if (MeasureColumn(computer, cw) == 0)
            return rect;
        Totals t = SumColumn(computer, cw, sp);
        // Tested after SumColumn, so plastic controls get their new heights even when the column
        // has no width and is not placed.
        if (cw <= 0)
            return rect;
        // Weighted plastic heights stay out: those controls are served from the free space by
        // their weight.
        int32 fixed = t.fixed + t.unweightedPlastic;
        if (direction == 0) {
            ArrangeColumn(rect.left, rect.top, rect.left + cw - 1, rect.bottom, fixed, t.weight, sp);
            rect.left += cw + sp;
        } else {
            ArrangeColumn(rect.right - cw + 1, rect.top, rect.right, rect.bottom, fixed, t.weight, sp);
            rect.right -= cw + sp;
        }
    } else {
        int32 ch;
        if (MeasureRow(computer, ch) == 0)
            return rect;
        Totals t = SumRow(computer, ch, sp);
        if (ch <= 0)
            return rect;
        int32 fixed = t.fixed + t.unweightedPlastic;
        if (direction == 1) {
            ArrangeRow(rect.left, rect.top, rect.right, rect.top + ch - 1, fixed, t.weight, sp);
            rect.top += ch + sp;
        } else {
            ArrangeRow(rect.left, rect.bottom - ch + 1, rect.right, rect.bottom, fixed, t.weight, sp);
            rect.bottom -= ch + sp;
        }
    }
    return rect;
}

void YLayoutSide::Measure(YControl*, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R,
                          int32& B, const SizeComputer& computer) {
    int32 sp = GetBorderSize(true);
    if (controls.count == 0)
        return;
    if (direction < 0 || direction > 3)
        ThrowInvalidDirection();
    if (IsColumn()) {
        int32 cw;
        if (MeasureColumn(computer, cw) == 0 || cw <= 0)
            return;
        Totals t = SumColumn(computer, cw, sp);
        int32 length = ColumnLength(computer, t.fixed + t.unweightedPlastic, t.weight, sp);
        // W grows by what w loses. w is the width that earlier layouts ask for and that this
        // column may lie within: after a row of length 100, a column of 30 with sp 4 gives W 34
        // and w 66, still 100 together.
        W += cw + sp;
        w -= cw + sp;
        // The part of the column's spacing that w did not cover. With w at 32 and cw + sp at 34, w
        // is now -2 and the edge is 2. It has to be read before w is raised to 0 below.
        int32 edge = std::max(0, std::min(sp, -w));
        if (direction == 0)
            L = edge;
        else
            R = edge;
        T = 0;
        B = 0;
        w = std::max(w, 0);
        h = std::max(h, length);
    } else {
        int32 ch;
        if (MeasureRow(computer, ch) == 0 || ch <= 0)
            return;
        Totals t = SumRow(computer, ch, sp);
        int32 length = RowLength(computer, t.fixed + t.unweightedPlastic, t.weight, sp);
        H += ch + sp;
        h -= ch + sp;
        L = 0;
        R = 0;
        int32 edge = std::max(0, std::min(sp, -h));
        if (direction == 1)
            T = edge;
        else
            B = edge;
        h = std::max(h, 0);
        w = std::max(w, length);
    }
}

void YLayoutSide::ComputeMinimalSize(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T,
                                     int32& R, int32& B) {
    // No rectangle is known yet, so the owner's scaled minimal client size stands in for the
    // strip's length. Place works the value out again from the real one.
    if (controls.count == 1 && owner != nullptr) {
        YControl* only = controls.items[0];
        if (IsPlastic(only) && IsVisible(only)) {
            if (IsColumn())
                only->minimalSize.x = only->ComputePlasticExtent(true, owner->ScaleClientHeight(owner->minclientsizey));
            else
                only->minimalSize.y = only->ComputePlasticExtent(false, owner->ScaleClientWidth(owner->minclientsizex));
        }
    }
    YLayout::ComputeMinimalSize(owner, W, H, w, h, L, T, R, B);
}

// Bit 1 stands for width and bit 2 for height. A strip can stretch only along its length, and one
// visible weighted control that resizes that way is enough. A bad direction answers 0 here instead
// of throwing.
uint8 YLayoutSide::GetStretchFlags() {
    if (direction < 0 || direction > 3)
        return 0;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        if (IsColumn()) {
            if (c->layoutratioy > 0 && (c->GetResizableDirections() & 2) != 0)
                return 2;
        } else if (c->layoutratiox > 0 && (c->GetResizableDirections() & 1) != 0) {
            return 1;
        }
    }
    return 0;
}

// --- Client layouts ----------------------------------------------------------

YLayoutClient::YLayoutClient(YControl* owner, int32 dir) : YLayoutSideBase(owner, dir) {}

// Fills the whole rectangle, so the thickness is not measured but taken from it. Direction means
// something else than in YLayoutSide: 0 is a row and any other value a column.
YRect YLayoutClient::Place(YControl*, YRect rect) {
    if (controls.count > 0) {
        CurrentSizeComputer computer;
        int32 sp = GetBorderSize(true);
        bool anyVisible = false;
        for (YControl* c : controls)
            anyVisible = anyVisible || IsVisible(c);
        if (direction != 0) {
            Totals t = SumColumn(computer, rect.right - rect.left + 1, sp);
            if (anyVisible)
                ArrangeColumn(rect.left, rect.top, rect.right, rect.bottom, t.fixed + t.unweightedPlastic, t.weight,
                              sp);
        } else {
            Totals t = SumRow(computer, rect.bottom - rect.top + 1, sp);
            if (anyVisible)
                ArrangeRow(rect.left, rect.top, rect.right, rect.bottom, t.fixed + t.unweightedPlastic, t.weight, sp);
        }
    }
    // An empty rectangle, of width -1 - 0 + 1 = 0: nothing is left over, even when this layout has
    // no controls.
    return {0, 0, -1, -1};
}

void YLayoutClient::Measure(YControl*, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R,
                            int32& B, const SizeComputer& computer) {
    if (controls.count == 0)
        return;
    int32 sp = GetBorderSize(true);
    if (direction != 0) {
        int32 cw;
        if (MeasureColumn(computer, cw) > 0) {
            Totals t = SumColumn(computer, cw, sp);
            // Unlike Place, this counts the weighted plastic heights as well, so the length asked
            // for has room for them.
            int32 length = ColumnLength(computer, t.fixed + t.weightedPlastic + t.unweightedPlastic, t.weight, sp);
            W += cw + sp;
            w = std::max(0, w - (cw + sp));
            h = std::max(h, length);
        }
    } else {
        int32 ch;
        if (MeasureRow(computer, ch) > 0) {
            Totals t = SumRow(computer, ch, sp);
            int32 length = RowLength(computer, t.fixed + t.weightedPlastic + t.unweightedPlastic, t.weight, sp);
            H += ch + sp;
            h = std::max(0, h - (ch + sp));
            w = std::max(w, length);
        }
    }
    // A client area reports no edge spacing and clears what earlier layouts set; with no controls
    // at all the early return leaves those values alone.
    L = T = R = B = 0;
}

// Both directions count whichever way the controls are stacked, and the bits of all visible
// controls are joined: one that stretches in width and another in height give 3.
uint8 YLayoutClient::GetStretchFlags() {
    uint8 result = 0;
    for (YControl* c : controls) {
        if (!IsVisible(c))
            continue;
        uint8 directions = c->GetResizableDirections();
        if (c->layoutratiox > 0)
            result = static_cast<uint8>(result | (directions & 1));
        if (c->layoutratioy > 0)
            result = static_cast<uint8>(result | (directions & 2));
    }
    return result;
}
