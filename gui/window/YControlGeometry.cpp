/*
 * Computes sizes and positions for a tree of controls and handles sizing and moving windows with
 * the pointer. RecalculateLayout sends a window through LayoutWindow, which gathers minimal sizes
 * from the children up when needed and then places controls from the parents down. The owner
 * window's PaintEnabled flag is the gate: while it is clear, new sizes are stored but start no
 * layout. Pointer tracking runs from BeginSizing or BeginMoving through TrackPointer to
 * EndTracking and shares sizingRect and sizingBorderCode. Methods that take the window lock call
 * each other, so one thread takes it repeatedly.
 */
#include <algorithm>
#include <cmath>

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

namespace {

using Flag = YControl::Flag;

// Edges are inclusive and an empty result is not normalised: spans 0..9 and 20..29 give 20..9,
// with right below left.
YRect Intersect(const YRect& a, const YRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Clears the owner window's PaintEnabled for a scope and puts the old value
// back on every exit.
class PaintEnabledOff {
public:
    explicit PaintEnabledOff(YControl* window) : window_(window) {
        if (window_ != nullptr) {
            // The old value is remembered instead of assuming true, so a scope opened while the
            // flag is already clear leaves it clear. A null window makes the scope do nothing.
            was_ = window_->HasFlag(Flag::PaintEnabled);
            window_->SetFlag(Flag::PaintEnabled, false);
        }
    }
    ~PaintEnabledOff() {
        if (window_ != nullptr)
            window_->SetFlag(Flag::PaintEnabled, was_);
    }
    // A copy would put the flag back a second time, possibly after someone else had changed it.
    PaintEnabledOff(const PaintEnabledOff&) = delete;
    PaintEnabledOff& operator=(const PaintEnabledOff&) = delete;

private:
    YControl* window_;
    bool was_ = false;
};

// Marks a control plastic while the aspect fit runs.
class PlasticScope {
public:
    // was_ is read in the initialiser list, before the body sets the flag. A control that was
    // plastic already stays so afterwards.
    explicit PlasticScope(YControl* control) : control_(control), was_(control->HasFlag(Flag::Plastic)) {
        control_->SetFlag(Flag::Plastic, true);
    }
    ~PlasticScope() { control_->SetFlag(Flag::Plastic, was_); }
    PlasticScope(const PlasticScope&) = delete;
    PlasticScope& operator=(const PlasticScope&) = delete;

private:
    YControl* control_;
    bool was_;
};

// Children before parents.
template <class F>
void ForEachPostOrder(YControl* control, const F& f) {
    for (int32 i = 0; i < control->children.count; ++i)
        ForEachPostOrder(control->children.items[i], f);
    f(control);
}

template <class F>
void ForEachPreOrder(YControl* control, const F& f) {
    f(control);
    for (int32 i = 0; i < control->children.count; ++i)
        ForEachPreOrder(control->children.items[i], f);
}

// Capability bit 2 selects how sizing is tracked: with it the window follows the pointer, without
// it only a frame is drawn until the pointer is released. No window system counts as no live
// resizing.
bool HasLiveResizing() {
    YWindowSystem* system = YControl::GetWindowSystem();
    return system != nullptr && (system->GetCapabilities() & 2) != 0;
}

}  // namespace

// --- Sizes of the content ------------------------------------------------------

void YControl::GetMinimalContentSize(int32& width, int32& height) {
    width = 0;
    height = 0;
}

void YControl::GetMinimalSize(int32& width, int32& height) {
    width = 0;
    height = 0;
    GetMinimalContentSize(width, height);
}

// Bit 1 stands for the horizontal and bit 2 for the vertical direction. The visible client control
// and the layouts are combined: a client giving 1 and a layout giving 2 make 3. Once the client
// gives 3 the layouts cannot add anything, so they are not asked.
uint8 YControl::GetResizableDirections() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    uint8 result = 0;
    if (clientControl != nullptr && clientControl->HasFlag(Flag::Visible)) {
        result = clientControl->GetResizableDirections();
        if (result == 3)
            return result;
    }
    for (int32 i = 0; i < layouts.count; ++i)
        result = static_cast<uint8>(result | layouts.items[i]->GetStretchFlags());
    return result;
}

// The base has no content to fit. A control that is marked Plastic or PlasticAdaptSize must
// override this, or the minimal-size pass ends in this exception.
int32 YControl::ComputePlasticSize(bool, int32) {
    throw YException(YString(),
                     YFormat::Create(YTranslate(YString("Service \"{0}\" is not implemented.")))
                         .ArgText("compute plastic control size")
                         .GetResult(),
                     YException::kNotImplemented);
}

// Works on outer sizes: the given side is reduced to its client extent, the content finds the
// other side, and that side is extended to the outer size again. The second conversion is for the
// opposite axis, hence the negated flag. Without a style both conversions drop out.
int32 YControl::ComputePlasticExtent(bool givenIsHeight, int32 given) {
    YStyle* s = GetEffectiveStyle();
    int32 client = s != nullptr ? s->OuterToClient(this, givenIsHeight, given) : given;
    int32 content = ComputePlasticSize(givenIsHeight, client);
    return s != nullptr ? s->ClientToOuter(this, !givenIsHeight, content) : content;
}

int32 YControl::PlasticOuterSize(bool byHeight, int32 given) { return ComputePlasticExtent(byHeight, given); }

int32 YControl::ScaleClientWidth(int32 value) const {
    YStyle* s = GetEffectiveStyle();
    return s != nullptr ? s->ScaleX(value) : value;
}

int32 YControl::ScaleClientHeight(int32 value) const {
    YStyle* s = GetEffectiveStyle();
    return s != nullptr ? s->ScaleY(value) : value;
}

void YControl::UpdateStyleSize() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (YStyle* s = GetEffectiveStyle())
        s->GetDefaultSize(this, sizex, sizey);
    // SetSize clamps to minimalSize, so a minimum left from the earlier style size would stop the
    // control from being made smaller.
    minimalSize = {0, 0};
}

// --- Minimal-size pass ------------------------------------------------------

void YControl::ComputeMinimalSize() { ComputeMinimalSizeImpl(false); }

void YControl::ComputeMinimalSizeRecursive() { ComputeMinimalSizeImpl(true); }

// Serves two passes. The recursive one finishes the children first and works with their minimal
// sizes. The other looks at this control alone, works with the current sizes of its layouts and
// client, and only lets it grow.
void YControl::ComputeMinimalSizeImpl(bool recursive) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (recursive) {
        for (int32 i = 0; i < children.count; ++i)
            children.items[i]->ComputeMinimalSizeRecursive();
    }
    YStyle* s = GetEffectiveStyle();
    // Here w and h collect the client area, while W and H collect what the layouts need around it.
    // The two pairs are added up further down. L, T, R and B are amounts the layouts report for
    // the four sides.
    int32 W = 0, H = 0, w = 0, h = 0, L = 0, T = 0, R = 0, B = 0;
    if (!recursive || HasFlag(Flag::LayoutsGiveMinimum)) {
        for (int32 i = 0; i < layouts.count; ++i) {
            if (recursive)
                layouts.items[i]->ComputeMinimalSize(this, W, H, w, h, L, T, R, B);
            else
                layouts.items[i]->ComputeCurrentSize(this, W, H, w, h, L, T, R, B);
        }
    }
    // Zero means no lower limit. Other values go through the style's scaling before they are
    // compared with the sizes in w and h.
    if (minclientsizex != 0)
        w = std::max(w, ScaleClientWidth(minclientsizex));
    if (minclientsizey != 0)
        h = std::max(h, ScaleClientHeight(minclientsizey));

    bool contributed = false;
    YControl* client = clientControl;
    if (client != nullptr && client->HasFlag(Flag::Visible)) {
        if (client->HasFlag(Flag::Plastic)) {
            // A plastic client trades width for height, so two candidates are tried and the one
            // that exceeds w and h less is taken. With w = 100 and h = 50, a height-first 140 x 60
            // exceeds by 40 + 10 = 50 and a width-first 100 x 90 by 0 + 40 = 40, so 100 x 90 is
            // used. A tie goes to width first.
            int32 heightFirstH = std::max(client->minimalSize.y, h);
            int32 heightFirstW = std::max(client->PlasticOuterSize(true, heightFirstH), w);
            int32 widthFirstW = std::max(client->minimalSize.x, w);
            int32 widthFirstH = std::max(client->PlasticOuterSize(false, widthFirstW), h);
            int32 heightFirstExcess = std::max(0, heightFirstW - w) + std::max(0, heightFirstH - h);
            int32 widthFirstExcess = std::max(0, widthFirstW - w) + std::max(0, widthFirstH - h);
            if (heightFirstExcess < widthFirstExcess) {
                w = heightFirstW;
                h = heightFirstH;
            } else {
                w = widthFirstW;
                h = widthFirstH;
            }
        } else if (recursive) {
            w = std::max(w, client->minimalSize.x);
            h = std::max(h, client->minimalSize.y);
        } else {
            w = std::max(w, client->DisplayedWidth());
            h = std::max(h, client->DisplayedHeight());
        }
        // The border lies on both sides of the client and is added after the comparison, so it
        // also widens a size that came from the layouts or the client minimum.
        w += 2 * client->layoutborderx;
        h += 2 * client->layoutbordery;
        contributed = true;
    }
    if (HasFlag(Flag::FreeChildrenExtendMinimum)) {
        for (int32 i = 0; i < children.count; ++i) {
            YControl* child = children.items[i];
            // Hidden children take no space, children in a layout were counted through it, and
            // overlay controls are not meant to enlarge the control.
            if (!child->HasFlag(Flag::Visible) || child->HasFlag(Flag::InLayout) ||
                child->HasFlag(Flag::OverlayControl))
                continue;
            // The far edge counts, not just the width: a child at 30 with a width of 50 needs 80.
            w = std::max(w, child->posx + child->DisplayedWidth());
            h = std::max(h, child->posy + child->DisplayedHeight());
            contributed = true;
        }
    }
    if (HasFlag(Flag::PlasticAdaptSize))
        AspectFit(w, h);
    // With neither a client nor a free child there is nothing between the side amounts, so they
    // are taken out of the total: W = 100 with L = R = 5 becomes 90 before w is added.
    if (!contributed) {
        W -= L + R;
        H -= T + B;
    }
    // AspectFit has already measured the content for the wanted ratio, so the plain content
    // minimum is left out in that case.
    if (!HasFlag(Flag::PlasticAdaptSize)) {
        int32 cw = 0, ch = 0;
        if (recursive)
            GetMinimalContentSize(cw, ch);
        else
            GetMinimalSize(cw, ch);
        w = std::max(w, cw);
        h = std::max(h, ch);
    }
    W += w;
    H += h;
    int32 minW = W, minH = H;
    if (s != nullptr) {
        int32 styleW = 0, styleH = 0;
        s->GetMinimalClientSize(this, styleW, styleH);
        // The style's minimum concerns the client area, so it has to be applied before
        // GetOuterSize turns the result into an outer size.
        W = std::max(W, styleW);
        H = std::max(H, styleH);
        s->GetOuterSize(this, W, H, minW, minH, 1);
    }

    if (!recursive) {
        // The current size is a lower limit here: a width of 120 with a minimum of 100 stays 120.
        // The flags handled below belong to the recursive pass only.
        SetSizeRaw(std::max(minW, sizex), std::max(minH, sizey));
        minimalSize = {minW, minH};
        return;
    }
    if (HasFlag(Flag::AutoDetectMinimalSize)) {
        // A kept minimum replaces the computed one for the remaining steps too, so the ratio and
        // the fitted size below are based on the stored value.
        if (HasFlag(Flag::KeepMinimalSize)) {
            minW = minimalSize.x;
            minH = minimalSize.y;
        } else {
            minimalSize = {minW, minH};
        }
    }
    // The minima become the layout ratios. AlignInSpan stretches a control with a nonzero ratio
    // over its whole span.
    if (HasFlag(Flag::RatioFromMinimum)) {
        layoutratiox = minW;
        layoutratioy = minH;
    }
    if (HasFlag(Flag::FitToMinimalSize) && !HasFlag(Flag::OverlayControl)) {
        // Without ExactMinimalSize the control can only grow here. With it, a larger control
        // shrinks to the minimum.
        int32 newW = HasFlag(Flag::ExactMinimalSize) ? minW : std::max(sizex, minW);
        int32 newH = HasFlag(Flag::ExactMinimalSize) ? minH : std::max(sizey, minH);
        if (IsWindow() && !HasFlag(Flag::KeepWindowSize)) {
            // A window whose content cannot stretch in a direction gets exactly the minimum there,
            // even when it was larger. With directions = 1 the width keeps the value from above
            // and the height becomes minH.
            uint8 directions = GetResizableDirections();
            if ((directions & 1) == 0)
                newW = minW;
            if ((directions & 2) == 0)
                newH = minH;
        }
        SetSizeRaw(newW, newH);
    }
}

// Searches for a plastic size close to a wanted ratio of width to height. Two candidates, A from
// the minimal content width and B from the current width, are refined in four rounds, each
// replacing the one that is further off.
void YControl::AspectFit(int32& w, int32& h) {
    PlasticScope plastic(this);
    // The ratio comes from the current size, so 200 x 100 with a factor of 1 gives 2.0. A height
    // of 0 counts as 1 to avoid a division by zero.
    double ratio = static_cast<double>(sizex) / std::max(1, sizey) * aspectFactor;
    int32 wA = 0, hA = 0;
    GetMinimalContentSize(wA, hA);
    // The minimal height from the call above is discarded: A needs the height that goes with its
    // width, or the pair would not be a possible size.
    hA = ComputePlasticSize(false, wA);
    YStyle* s = GetEffectiveStyle();
    int32 content = s != nullptr ? s->OuterToClient(this, false, sizex) : sizex;
    int32 hB = ComputePlasticSize(false, content);
    int32 wB = ComputePlasticSize(true, hB);
    // How far a candidate is from the target ratio; a width below 2 counts as 1.
    auto error = [ratio](int32 width, int32 height) {
        double e = ratio * height / (width < 2 ? 1 : width);
        // A zero or negative value, as from a height of 0, would break the reciprocal below. The
        // infinite error makes such a candidate the one to be replaced.
        if (e <= 0)
            return HUGE_VAL;
        // The reciprocal treats too wide and too narrow alike. With a ratio of 2, 100 x 50 gives
        // 1.0, the best value, while 200 x 50 gives 0.5 and 50 x 50 gives 2, so both count as 2.
        return std::max(e, 1.0 / e);
    };
    for (int32 round = 0; round < 4; ++round) {
        // Half of t is the width that suits the average height of both candidates: ratio 2 with
        // heights 40 and 60 gives t = 200 and u0 = 100.
        int32 t = static_cast<int32>(std::floor(ratio * (hA + hB) + 0.5));
        int32 u0 = t / 2;
        int32 v = ComputePlasticSize(false, u0);
        int32 u = ComputePlasticSize(true, v);
        // Arriving at a width already held would bring no progress, so the round tries the middle
        // between the two widths instead.
        if (u == wA || u == wB) {
            u0 = (wA + wB) / 2;
            v = ComputePlasticSize(false, u0);
            u = ComputePlasticSize(true, v);
        }
        if (error(wA, hA) > error(wB, hB)) {
            wA = u;
            hA = v;
        } else {
            wB = u;
            hB = v;
        }
    }
    w = std::max(w, wB);
    h = std::max(h, hB);
}

// --- Client-area pass --------------------------------------------------------

void YControl::AdjustClientRects(YRect&, YRect&) {}

// Runs in a fixed order: the style prepares the control and supplies the rectangles, the layouts
// consume the layout rectangle, the client gets the rest, and the visible part is cut out last.
// The parent must be done first, because its offset and rectangles are read here.
void YControl::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    DropUnusedHelpButton();
    YStyle* s = GetEffectiveStyle();
    if (s != nullptr) {
        s->PrepareControl(this);
        if (YRenderer* renderer = s->GetRenderer(this))
            renderer->PrepareControl(this);
        SetFlag(Flag::StylePrepared, true);
        s->ComputeClientRects(this, clientRect, layoutRect);
    }
    AdjustClientRects(clientRect, layoutRect);
    // Saved before the layouts take their share. Children in a layout are later clipped to this
    // full area, free children to what remains.
    fullLayoutRect = layoutRect;
    // The own offset has to be current before children are placed, since PlaceInRect adds a
    // child's position to its parent's windowOffset.
    UpdateWindowPosition();
    if (s != nullptr) {
        for (int32 i = 0; i < children.count; ++i) {
            YControl* child = children.items[i];
            // Collapsed sizes are refreshed before placing, because PlaceInRect uses collapsedSize
            // in place of the stored size.
            if (child->HasFlag(Flag::Collapsed))
                s->GetCollapsedSize(child, child->collapsedSize.x, child->collapsedSize.y);
        }
    }
    YRect remaining = layoutRect;
    // Each layout receives what the previous one left over, so the order of the list decides which
    // of them gets its space first.
    for (int32 i = 0; i < layouts.count; ++i)
        remaining = layouts.items[i]->Place(this, remaining);
    layoutRect = remaining;
    clientRect = Intersect(clientRect, layoutRect);
    if (clientControl != nullptr)
        clientControl->PlaceInRect(layoutRect);

    int32 width = DisplayedWidth();
    int32 height = DisplayedHeight();
    if (IsWindow() || parent == nullptr) {
        visibleRect = {0, 0, width - 1, height - 1};
        return;
    }
    int32 x = GetWindowX();
    int32 y = GetWindowY();
    // The control's rectangle in the parent's coordinates, as the parent's clip rectangles use
    // them.
    YRect own = {x, y, x + width - 1, y + height - 1};
    if (HasFlag(Flag::OverlayControl))
        own = Intersect(own, parent->visibleRect);
    else if (HasFlag(Flag::InLayout))
        own = Intersect(Intersect(own, parent->fullLayoutRect), parent->visibleRect);
    else
        own = Intersect(Intersect(own, parent->layoutRect), parent->visibleRect);
    // Moved back to the control's own coordinates. At x = -10 with a width of 50 in a parent
    // visible from 0, own is cut from -10..39 to 0..39, which becomes 10..49.
    visibleRect = {own.left - x, own.top - y, own.right - x, own.bottom - y};
}

void YControl::UpdateClientAreaTree() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // With the gate closed nothing is placed and ClientAreaComputed stays as it was.
    if (ownerWindow == nullptr || !ownerWindow->HasFlag(Flag::PaintEnabled))
        return;
    // The control comes before its children, because they clip against the rectangles computed
    // here. A hidden child is skipped together with its subtree.
    UpdateClientArea();
    for (int32 i = 0; i < children.count; ++i) {
        if (children.items[i]->HasFlag(Flag::Visible))
            children.items[i]->UpdateClientAreaTree();
    }
    SetFlag(Flag::ClientAreaComputed, true);
}

void YControl::OnWindowResized(YVector2DT<int32>, YVector2DT<int32>) {}

// --- Sizes ------------------------------------------------------------------

void YControl::SetSize(int32 width, int32 height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (width == sizex && height == sizey)
        return;
    if (!HasFlag(Flag::Collapsed)) {
        // Closing the gate makes SetSizeRaw store the size without a layout of its own. The scope
        // ends before RecalculateLayout, which would otherwise return at once.
        PaintEnabledOff off(ownerWindow);
        SetSizeRaw(std::max(width, minimalSize.x), std::max(height, minimalSize.y));
    }
    RecalculateLayout();
}

// Sets the size without applying the minimum, so callers clamp it first where they need to. The
// fields change before anything else runs, as the layout and the window system work from them.
void YControl::SetSizeRaw(int32 width, int32 height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (width == sizex && height == sizey)
        return;
    YVector2DT<int32> oldSize = {sizex, sizey};
    sizex = width;
    sizey = height;
    bool paintEnabled = ownerWindow != nullptr && ownerWindow->HasFlag(Flag::PaintEnabled);
    if (IsWindow()) {
        if (paintEnabled)
            RecalculateLayout();
        if (HasFlag(Flag::NativeWindow)) {
            if (YWindowSystem* system = GetWindowSystem())
                system->SetWindowSize(this, {sizex, sizey});
            OnWindowResized(oldSize, {sizex, sizey});
        }
    } else if (paintEnabled) {
        // A control in a layout shares its space with others, so the parent places all of them
        // again. A free control only needs repainting here.
        if (HasFlag(Flag::InLayout) && parent != nullptr) {
            parent->UpdateClientAreaTree();
            parent->Invalidate();
        } else {
            Invalidate();
        }
    }
}

void YControl::SyncFromNativeWindow(bool withSize) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return;
    YRect bounds = system->GetWindowBounds(this);
    posx = bounds.left;
    posy = bounds.top;
    if (!withSize)
        return;
    // Bounds are inclusive: left 10 and right 109 make a width of 100.
    int32 width = bounds.right + 1 - bounds.left;
    int32 height = bounds.bottom + 1 - bounds.top;
    if (HasFlag(Flag::Collapsed)) {
        if (collapsedSize.x != width || collapsedSize.y != height) {
            // The native size of a collapsed window goes to collapsedSize, so sizex and sizey keep
            // the size for the expanded state.
            collapsedSize = {width, height};
            RecalculateLayout();
        }
        return;
    }
    SetSizeRaw(std::max(width, minimalSize.x), std::max(height, minimalSize.y));
    RecalculateLayout();
}

void YControl::RecalculateLayout() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Does nothing for a control without an owner window or while the gate is closed. Whoever
    // closes the gate has to start the layout afterwards.
    if (ownerWindow == nullptr || !ownerWindow->HasFlag(Flag::PaintEnabled))
        return;
    if (IsWindow()) {
        LayoutWindow();
    } else if (HasFlag(Flag::Visible)) {
        Invalidate();
        UpdateClientAreaTree();
    }
}

void YControl::LayoutWindow() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The passes below call SetSizeRaw, which would start LayoutWindow again from inside itself if
    // the gate were open.
    SetFlag(Flag::PaintEnabled, false);
    bool placedByState = false;
    // The saved state is loaded once, on the first layout, before the size passes run. A restored
    // placement also suppresses the centring further down.
    if (HasFlag(Flag::AutoSaveState) && !HasFlag(Flag::StateFileLoaded)) {
        LoadStateFromFile();
        SetFlag(Flag::StateFileLoaded, true);
        placedByState = HasFlag(Flag::PlacementRestored);
    }
    YStyle* s = GetEffectiveStyle();
    if (HasFlag(Flag::Collapsed) && s != nullptr)
        s->GetCollapsedSize(this, collapsedSize.x, collapsedSize.y);
    RebuildTabRing();
    if (!HasFlag(Flag::AdaptivePassDone)) {
        // Children come first, so a parent measures its client and free children at the sizes they
        // have already grown to. The flag keeps later layouts from repeating the pass.
        ForEachPostOrder(this, [](YControl* c) {
            if (c->HasFlag(Flag::AdaptSize))
                c->ComputeMinimalSize();
        });
        SetFlag(Flag::AdaptivePassDone, true);
    }
    if (HasFlag(Flag::AutoDetectMinimalSize) && !HasFlag(Flag::MinimalSizeValid)) {
        ForEachPreOrder(this, [](YControl* c) {
            if (!c->HasFlag(Flag::InLayout) || !c->HasFlag(Flag::FitToMinimalSize))
                return;
            // Back to the style's default first: the minimal-size pass usually only enlarges a
            // control, so a size left from an earlier layout would otherwise survive as a lower
            // limit.
            if (YStyle* cs = c->GetEffectiveStyle())
                cs->GetDefaultSize(c, c->sizex, c->sizey);
        });
        ComputeMinimalSizeRecursive();
        SetFlag(Flag::MinimalSizeValid, true);
        uint8 directions = GetResizableDirections();
        SetFlag(Flag::ResizableX, (directions & 1) != 0);
        SetFlag(Flag::ResizableY, (directions & 2) != 0);
    }
    // The gate must be open again here, because UpdateClientAreaTree returns immediately while it
    // is closed.
    SetFlag(Flag::PaintEnabled, true);
    YWindowSystem* system = GetWindowSystem();
    // A window with a background bitmap gets no shape from the style, and an empty mask leaves the
    // window's shape alone.
    if (backgroundBitmap == nullptr && s != nullptr) {
        YAlphaMask shape;
        s->GetWindowShape(this, shape);
        if (shape.width > 0 && shape.height > 0 && system != nullptr)
            system->SetWindowShape(this, shape);
    }
    UpdateClientAreaTree();
    // Centring happens once and after the size passes, when the window's size is settled. The flag
    // is cleared even if a restored placement made centring unnecessary.
    if (HasFlag(Flag::MoveToScreenCenter)) {
        if (!placedByState)
            CenterOnScreen();
        SetFlag(Flag::MoveToScreenCenter, false);
    }
    if (system != nullptr)
        system->OnWindowRelayout(this);
    Invalidate();
    RefreshCursor();
}

void YControl::SetParent(YControl* newParent) {
    YControl* oldOwner = ownerWindow;
    // Both guards are created before any link changes, so the old and the new window stay locked
    // although GetWindowLock may give another result afterwards. Without a new parent the second
    // guard gets null.
    YSynchronizationGuard oldGuard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YSynchronizationGuard newGuard(newParent != nullptr ? newParent->GetWindowLock() : nullptr, kYSyncExclusive,
                                   kWaitForever);
    if (newParent == parent)
        return;
    // Walks up from the new parent. The test comes before any change, so the exception leaves the
    // tree as it was.
    for (YControl* p = newParent; p != nullptr; p = p->parent) {
        if (p == this)
            throw YException(YString(), YTranslate(YString("A control cannot become a child of its own subtree.")),
                             YException::kInvalidArgument);
    }
    YControl* oldParent = parent;
    if (oldParent != nullptr) {
        for (int32 i = 0; i < oldParent->children.count; ++i) {
            if (oldParent->children.items[i] == this) {
                oldParent->children.Delete(i);
                break;
            }
        }
    }
    parent = newParent;
    // Without a parent the control becomes its own owner window, otherwise it takes over the
    // parent's.
    YControl* newOwner = this;
    if (newParent != nullptr) {
        newParent->children.Add(this);
        newOwner = newParent->ownerWindow;
    }
    // The whole subtree moves with the control, so none of it keeps a window
    // that may go away without it.
    ForEachPreOrder(this, [newOwner](YControl* c) { c->ownerWindow = newOwner; });
    if (newOwner != oldOwner) {
        // Between windows both sides are laid out: the place it left, unless the control was its
        // own window, and the place it joined. Inside one window a single pass from the owner
        // covers both.
        YControl* from = oldParent != nullptr ? oldParent : oldOwner;
        if (from != nullptr && from != this)
            from->UpdateClientAreaTree();
        YControl* to = newParent != nullptr && newParent->parent != nullptr ? newParent->parent : newOwner;
        if (to != nullptr)
            to->UpdateClientAreaTree();
    } else if (newOwner != nullptr) {
        newOwner->UpdateClientAreaTree();
    }
}

// --- Layout cells -------------------------------------------------------------

void YControl::SetClientControl(YControl* child) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (child == clientControl)
        return;
    if (clientControl != nullptr)
        clientControl->SetFlag(Flag::InLayout, true);
    if (child != nullptr)
        child->SetFlag(Flag::InLayout, true);
    clientControl = child;
}

void YControl::PlaceInRect(const YRect& rect) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    bool collapsed = HasFlag(Flag::Collapsed);
    // A collapsed size of 0 counts as not known, and the normal size is used instead.
    int32 s = collapsed && collapsedSize.x != 0 ? collapsedSize.x : sizex;
    // Placement bits 1 and 2 mean left and right, 4 and 8 top and bottom. With neither bit of an
    // axis set, the control is centred on it.
    posx = AlignInSpan(layoutratiox, layoutborderx, rect.left, rect.right, (layoutplacement & 1) != 0,
                       (layoutplacement & 2) != 0, s);
    sizex = s;
    s = collapsed && collapsedSize.y != 0 ? collapsedSize.y : sizey;
    posy = AlignInSpan(layoutratioy, layoutbordery, rect.top, rect.bottom, (layoutplacement & 4) != 0,
                       (layoutplacement & 8) != 0, s);
    if (!collapsed)
        sizey = s;
    UpdateWindowPosition();
}

int32 YControl::AlignInSpan(int32 ratio, int32 border, int32 lo, int32 hi, bool start, bool end,
                            int32& size) const {
    if (ratio != 0 || HasFlag(Flag::Plastic)) {
        // Stretching overrides the placement bits: the span 0..99 with a border of 5 gives a size
        // of 90 at position 5.
        size = hi - lo - 2 * border + 1;
        return lo + border;
    }
    if (start)
        return lo + border;
    // Start wins if both bits are set. For the span 0..99, size 40 and border 5, the end position
    // is 99 - 5 - 40 + 1 = 55, covering 55..94.
    if (end)
        return hi - border - size + 1;
    // Centring ignores the border: size 40 in 0..99 lands at 30 and covers 30..69.
    return lo + (hi - lo - size + 1) / 2;
}

void YControl::UpdateWindowPosition() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (parent == nullptr) {
        windowOffset = {0, 0};
        return;
    }
    // Each offset builds on the parent's, so parents have to be updated before their children. The
    // root counts as 0, 0.
    windowOffset = {parent->windowOffset.x + GetWindowX(), parent->windowOffset.y + GetWindowY()};
}

// --- Interactive sizing and moving ----------------------------------------------

bool YControl::IsResizable(bool both) const {
    if (HasFlag(Flag::Collapsed) || backgroundBitmap != nullptr)
        return false;
    // With both set, the two directions must be resizable; otherwise one is enough.
    if (both)
        return HasFlag(Flag::ResizableX) && HasFlag(Flag::ResizableY);
    return HasFlag(Flag::ResizableX) || HasFlag(Flag::ResizableY);
}

bool YControl::IsMovable() const { return HasFlag(Flag::Movable) && !HasFlag(Flag::TopLeftAnchored); }

uint8 YControl::GetSizingBorderAt(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!IsResizable(false))
        return 0;
    int32 width = DisplayedWidth();
    int32 height = DisplayedHeight();
    int32 dx = std::min(x, width - x);
    int32 dy = std::min(y, height - y);
    int32 grip = sizingGrip;
    // Near a corner the grip grows fourfold, which makes diagonal sizing easier to hit. In a 200 x
    // 100 control with grip 4, the point 190, 90 is 10 from both edges, so the grip becomes 16 and
    // the code is 2 + 8 = 10, the bottom right corner.
    if (dx <= 4 * grip && dy <= 4 * grip)
        grip *= 4;
    uint8 code = 0;
    bool anchored = HasFlag(Flag::TopLeftAnchored);
    if (HasFlag(Flag::ResizableX)) {
        if (x > width - grip)
            code = 2;
        else if (x < grip && !anchored)
            code = 1;
    }
    if (HasFlag(Flag::ResizableY)) {
        if (y > height - grip)
            code = static_cast<uint8>(code | 8);
        else if (y < grip && !anchored)
            code = static_cast<uint8>(code | 4);
    }
    // A child at this point takes precedence over the border. ChildAt is given window coordinates,
    // hence the offset.
    if (code != 0 && ChildAt(x + windowOffset.x, y + windowOffset.y) != nullptr)
        return 0;
    return code;
}

namespace {

// One axis of the tracking rectangle: the start border moves the position
// and keeps the far edge, stopping at the minimum; the end border moves
// the far edge. The extent stays within the bounds.
void TrackAxis(int32 position, int32 size, int32 point, bool startBorder, bool endBorder, int32 minimum,
               int32 maximum, int32& outPosition, int32& outSize) {
    outPosition = position;
    outSize = size;
    if (startBorder) {
        outPosition = position + point;
        outSize = size - point;
        // With position 100, size 200 and point 30 the result is 130 and 170. Under a minimum of
        // 180 it becomes position 120 and size 180, and the far edge stays at 300.
        if (outSize < minimum) {
            outPosition = position + size - minimum;
            outSize = minimum;
        }
    } else if (endBorder) {
        outSize = point;
    }
    // The minimum is applied last, so it wins when the maximum is smaller.
    outSize = std::max(std::min(outSize, maximum), minimum);
}

}  // namespace

void YControl::ComputeTrackingRect(int32 x, int32 y) {
    // sizingRect holds the position in entries 0 and 1 and the size in 2 and 3. A direction that
    // is not resizable uses the minimum as its maximum too, so its extent comes out as the
    // minimum.
    TrackAxis(posx, sizex, x, (sizingBorderCode & 1) != 0, (sizingBorderCode & 2) != 0, minimalSize.x,
              HasFlag(Flag::ResizableX) ? maximalSize.x : minimalSize.x, sizingRect[0], sizingRect[2]);
    TrackAxis(posy, sizey, y, (sizingBorderCode & 4) != 0, (sizingBorderCode & 8) != 0, minimalSize.y,
              HasFlag(Flag::ResizableY) ? maximalSize.y : minimalSize.y, sizingRect[1], sizingRect[3]);
}

void YControl::ApplyTrackingRect() {
    if (HasFlag(Flag::TopLeftAnchored)) {
        // An anchored control changes only its size, and the position in sizingRect is not used.
        SetSizeRaw(sizingRect[2], sizingRect[3]);
        return;
    }
    if (YWindowSystem* system = GetWindowSystem())
        system->SetWindowBounds(this, {sizingRect[0], sizingRect[1], sizingRect[0] + sizingRect[2] - 1,
                                       sizingRect[1] + sizingRect[3] - 1});
}

void YControl::BeginSizing(int32 x, int32 y, uint8 borderCode) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Tracking starts from posx and posy, so they are brought up to date with the native window
    // first. The size is left alone.
    SyncFromNativeWindow(false);
    // Must be set before ComputeTrackingRect, which reads the borders from it.
    sizingBorderCode = borderCode;
    ComputeTrackingRect(x, y);
    YWindowSystem* system = GetWindowSystem();
    if (system != nullptr && !HasLiveResizing())
        system->DrawSizingFrame(this, sizingRect[0], sizingRect[1], sizingRect[2], sizingRect[3], true);
    SetFlag(Flag::Tracking, true);
    CaptureMouse();
}

void YControl::BeginMoving(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SyncFromNativeWindow(false);
    // While moving, the first two entries of sizingRect hold the point where the window was
    // grabbed, not a position.
    sizingRect[0] = x;
    sizingRect[1] = y;
    SetFlag(Flag::Moving, true);
    SetFlag(Flag::Tracking, true);
    CaptureMouse();
}

void YControl::TrackPointer(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!HasFlag(Flag::Tracking))
        return;
    YWindowSystem* system = GetWindowSystem();
    if (HasFlag(Flag::Moving)) {
        if (system != nullptr)
            system->SetWindowPosition(this, {x + posx - sizingRect[0], y + posy - sizingRect[1]});
        return;
    }
    if (sizingBorderCode == 0)
        return;
    if (!HasLiveResizing()) {
        // The old frame is addressed by its rectangle, so this call must come before
        // ComputeTrackingRect overwrites sizingRect.
        if (system != nullptr)
            system->DrawSizingFrame(this, sizingRect[0], sizingRect[1], sizingRect[2], sizingRect[3], false);
        ComputeTrackingRect(x, y);
        if (system != nullptr)
            system->DrawSizingFrame(this, sizingRect[0], sizingRect[1], sizingRect[2], sizingRect[3], true);
        return;
    }
    ComputeTrackingRect(x, y);
    ApplyTrackingRect();
}

void YControl::EndTracking(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!HasFlag(Flag::Tracking))
        return;
    // A move needs no final step, since TrackPointer has set each position directly.
    if (HasFlag(Flag::Moving)) {
        SetFlag(Flag::Moving, false);
        SetFlag(Flag::Tracking, false);
        ReleaseMouse();
        return;
    }
    YWindowSystem* system = GetWindowSystem();
    if (!HasLiveResizing() && system != nullptr)
        system->DrawSizingFrame(this, sizingRect[0], sizingRect[1], sizingRect[2], sizingRect[3], false);
    // The release point is applied in both modes. Without live resizing this is the first time the
    // window itself changes.
    ComputeTrackingRect(x, y);
    ApplyTrackingRect();
    // Cleared only now, because ComputeTrackingRect above still needs the borders.
    sizingBorderCode = 0;
    SetFlag(Flag::Tracking, false);
    ReleaseMouse();
}
