/*
 * Reserves margins around a rectangle without placing a control. The margins come from the
 * constructor or from the description, Place cuts them off the rectangle it is given, and Measure
 * adds them to the size totals.
 */
#include "gui/window/YLayoutOccupyBorder.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "io/YXmlItem.h"

namespace {

// GetCachedAttribute takes no name, so it has to follow the HasAttribute call for the same
// attribute directly.
int32 IntOr(YXmlItem& item, const char* name, int32 fallback) {
    if (!item.HasAttribute(YString(name)))
        return fallback;
    return static_cast<int32>(YString::ToInt64(item.GetCachedAttribute(), 10));
}

}  // namespace

YLayoutOccupyBorder::YLayoutOccupyBorder(YControl* owner, int32 left, int32 top, int32 right, int32 bottom)
    : YLayout(owner), leftMargin(left), topMargin(top), rightMargin(right), bottomMargin(bottom) {}

void YLayoutOccupyBorder::LoadFromXml(YXmlItem& item) {
    YLayout::LoadFromXml(item);
    leftMargin = IntOr(item, "x1", leftMargin);
    // Set before the bottom margin, which falls back to this value. Without "y1" a layout built
    // with top 2 and bottom 4 therefore ends with 2 for both.
    topMargin = IntOr(item, "y1", topMargin);
    rightMargin = IntOr(item, "x2", rightMargin);
    // Descriptions have always had a bottom margin equal to the top one.
    bottomMargin = IntOr(item, "y1", topMargin);
}

void YLayoutOccupyBorder::AddControl(YControl*) {
    throw YException(YString(),
                     YFormat::Create(YTranslate(YString("Service \"{0}\" is not implemented.")))
                         .ArgText("add control to occupy-space layout")
                         .GetResult(),
                     YException::kNotImplemented);
}

YRect YLayoutOccupyBorder::Place(YControl*, YRect rect) {
    int32 left = rect.left + leftMargin;
    int32 top = rect.top + topMargin;
    // Margins wider than the rectangle cannot turn it inside out: for 0 to 9 with margins 8 and 5,
    // left is 8 and right is max(8, 4) = 8.
    return {left, top, std::max(left, rect.right - rightMargin), std::max(top, rect.bottom - bottomMargin)};
}

void YLayoutOccupyBorder::Measure(YControl*, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T,
                                  int32& R, int32& B, const SizeComputer&) {
    int32 sp = GetBorderSize(true);
    H += sp + topMargin + bottomMargin;
    h = std::max(0, h - sp - topMargin - bottomMargin);
    w = std::max(w, leftMargin + rightMargin);
    W += sp + leftMargin + rightMargin;
    w = std::max(0, w - sp - leftMargin - rightMargin);
    h = std::max(h, topMargin + bottomMargin);
    L = T = R = B = 0;
}
