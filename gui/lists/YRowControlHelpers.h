#pragma once

// What the list box and the tree control templates share: both show items
// as rows over a drawer, read the same keys and the same saved attributes.

#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"
#include "gfx/draw/YDrawer.h"
#include "io/YXmlItem.h"

namespace YRowControlHelpers {

// The key codes the rows answer.
enum : uint32 {
    kHome = 1, kEnd = 4, kPageUp = 11, kPageDown = 12, kReturn = 13,
    kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kSpace = 32, kA = 65,
};

constexpr YRect kEmpty = {0, 0, -1, -1};

inline bool SameTextNoCase(const YString& a, const YString& b) {
    return a.Length() == b.Length() && YString::CompareNoCase(a, 0, b, 0, a.Length()) == 0;
}

inline YRect Intersect(const YRect& a, const YRect& b) {
    return YRect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

inline bool Inside(const YRect& r, int32 x, int32 y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// A decimal attribute, else the fallback text read the same way.
inline int64 IntOr(YXmlItem& item, const char* name, const char* fallback) {
    return YString::ToInt64(item.GetAttribute(YString(name), YString(fallback)), 10);
}

// Puts the drawer's clip rectangle back at the end of a paint, whichever way
// it ends.
class ClipRestore {
public:
    explicit ClipRestore(YDrawer* drawer) : drawer_(drawer), clip_(drawer->GetClipRect()) {}
    ~ClipRestore() { drawer_->SetClipRect(clip_); }
    ClipRestore(const ClipRestore&) = delete;
    ClipRestore& operator=(const ClipRestore&) = delete;

    const YRect& Saved() const { return clip_; }

private:
    YDrawer* drawer_;
    YRect clip_;
};

// Puts the drawer's draw state back at the end of a row's drawing.
class DrawStateRestore {
public:
    explicit DrawStateRestore(YDrawer* drawer) : drawer_(drawer), state_(drawer->GetDrawState()) {}
    ~DrawStateRestore() { drawer_->SetDrawState(state_); }
    DrawStateRestore(const DrawStateRestore&) = delete;
    DrawStateRestore& operator=(const DrawStateRestore&) = delete;

private:
    YDrawer* drawer_;
    uint8 state_;
};

}  // namespace YRowControlHelpers
