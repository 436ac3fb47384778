/*
 * Lays out pages that share one place and switches between them. Place positions the first visible
 * control and returns what is left of the rectangle, while Measure and GetStretchFlags take in
 * hidden pages too. ShowControls changes which page is visible and can then start a new layout of
 * the parent.
 */
#include "gui/window/YLayoutSwitch.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "gui/window/YControl.h"

namespace {

using Flag = YControl::Flag;

// Restores the window's paint flag however the switch ends.
class PaintSuspension {
public:
    // Remembers the flag's earlier value instead of assuming true, so a window whose painting was
    // already off stays off afterwards.
    explicit PaintSuspension(YControl* window)
        : window_(window), was_(window != nullptr && window->HasFlag(Flag::PaintEnabled)) {
        if (window_ != nullptr)
            window_->SetFlag(Flag::PaintEnabled, false);
    }
    ~PaintSuspension() {
        if (window_ != nullptr)
            window_->SetFlag(Flag::PaintEnabled, was_);
    }
    // A copy would put the flag back a second time, at the end of its own life.
    PaintSuspension(const PaintSuspension&) = delete;
    PaintSuspension& operator=(const PaintSuspension&) = delete;

private:
    YControl* window_;
    bool was_;
};

}  // namespace

YLayoutSwitch::YLayoutSwitch(YControl* owner) : YLayout(owner) {}

YRect YLayoutSwitch::Place(YControl*, YRect rect) {
    int32 sp = GetBorderSize(true);
    YControl* page = nullptr;
    for (YControl* c : controls) {
        if (c->HasFlag(Flag::Visible)) {
            page = c;
            break;
        }
    }
    if (page == nullptr)
        return rect;
    YRect cell = rect;
    YRect rest = rect;
    bool collapsed = page->HasFlag(Flag::Collapsed);
    // Ratio 0 means a fixed width. Right edges are inclusive: from left 0, a page of 100 with
    // border size 4 takes 0 to 99 and the rest starts at 104. Both values stop at rect.right when
    // space runs out.
    if (page->layoutratiox == 0) {
        // A collapsed size of 0 counts as not set and the normal size is used.
        int32 wp = collapsed && page->collapsedSize.x != 0 ? page->collapsedSize.x : page->sizex;
        cell.right = std::min(rect.right, rect.left + wp - 1);
        rest.left = std::min(rect.right, rect.left + wp + sp);
    }
    if (page->layoutratioy == 0) {
        int32 hp = collapsed && page->collapsedSize.y != 0 ? page->collapsedSize.y : page->sizey;
        cell.bottom = std::min(rect.bottom, rect.top + hp - 1);
        rest.top = std::min(rect.bottom, rect.top + hp + sp);
    }
    // A page stretching both ways takes the whole rectangle, so an empty one is returned.
    if (page->layoutratiox > 0 && page->layoutratioy > 0)
        rest = {0, 0, -1, -1};
    page->PlaceInRect(cell);
    return rest;
}

void YLayoutSwitch::Measure(YControl*, int32&, int32&, int32& w, int32& h, int32& L, int32& T, int32& R, int32& B,
                            const SizeComputer& computer) {
    // Every page counts, shown or not.
    int32 tallest = 0;
    // Heights come first because the width of a plastic page is computed for the tallest height.
    for (YControl* c : controls)
        tallest = std::max(tallest, computer.GetHeight(c));
    int32 widest = 0;
    for (YControl* c : controls) {
        int32 width = c->HasFlag(Flag::Plastic) ? c->ComputePlasticExtent(true, tallest) : computer.GetWidth(c);
        widest = std::max(widest, width);
    }
    w = std::max(w, widest);
    h = std::max(h, tallest);
    L = T = R = B = 0;
}

uint8 YLayoutSwitch::GetStretchFlags() {
    uint8 result = 0;
    for (YControl* c : controls)
        result = static_cast<uint8>(result | c->GetResizableDirections());
    return result;
}

// A null choice, or one outside the list, hides every page. The parent is then still found through
// the first control or the choice itself.
void YLayout::ShowControls(YControl* chosen, bool relayout) {
    if (controls.count == 0)
        return;
    YControl* parent = (chosen != nullptr ? chosen : controls.items[0])->parent;
    YControl* window = parent != nullptr ? parent->ownerWindow : nullptr;
    YSynchronizationGuard guard(window != nullptr ? window->GetWindowLock() : nullptr, kYSyncExclusive,
                                YControl::kWaitForever);
    {
        PaintSuspension suspension(window);
        for (int32 i = 0; i < controls.count; ++i)
            controls.items[i]->SetVisible(controls.items[i] == chosen);
    }
    // Runs after the block above has restored the paint flag, but still under the window lock.
    if (relayout && parent != nullptr)
        parent->RecalculateLayout();
}

// Unlike ShowControls, this takes no lock, leaves the paint flag alone and starts no layout.
void YControl::SetVisibleAll(const YList<YControl*>& list, bool visible) {
    for (int32 i = 0; i < list.count; ++i)
        list.items[i]->SetVisible(visible);
}
