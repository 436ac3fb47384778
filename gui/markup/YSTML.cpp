/*
 * Implements the size references, containers, drawable objects and image table of a markup
 * document that is laid out and painted through a drawer. Containers pass measuring, layout and
 * drawing on to their children; layout stores each child's height and drawing stacks the children
 * by those heights, so layout has to run first. Objects report a natural size, from which Draw
 * works out an aligned box for DrawAt. Table images are looked up in the document named by the
 * context, while style metrics and standard pictures come from its drawer. Copying a document
 * clones its items but shares the registered bitmaps.
 */
#include "gui/markup/YSTML.h"

#include <algorithm>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"

namespace {

bool IsDigit(char16 c) { return c >= '0' && c <= '9'; }

}  // namespace

int32 YSTMLMetricIndex(const YString& name) {
    for (int32 i = 0; i < YStdMetric::kCount; ++i) {
        const YString entry(YStdMetric::kNames[i]);
        // The comparison covers only entry.Length() characters, so the length test keeps a longer
        // name that merely begins like an entry from matching.
        if (entry.Length() == name.Length() && YString::CompareNoCase(entry, 0, name, 0, entry.Length()) == 0)
            return i;
    }
    return 0;
}

// --- Size references ---------------------------------------------------------

YSTMLItemRef YSTMLItemRef::Parse(const YString& text) {
    YSTMLItemRef ref;
    if (text.Length() == 0)
        return ref;
    // Whatever does not start with a digit, a minus sign included, is read as a metric name; an
    // unknown one ends up as metric 0.
    if (!IsDigit(text.CharAt(0))) {
        ref.kind = kMetric;
        ref.metric = YSTMLMetricIndex(text);
        return ref;
    }
    int64 v = 0;
    for (int32 i = 0; i < text.Length() && IsDigit(text.CharAt(i)); ++i) {
        v = v * 10 + (text.CharAt(i) - '0');
        // Capping after each digit keeps v * 10 small, so a digit string of any length cannot
        // overflow.
        if (v > kSTMLMaxSize)
            v = kSTMLMaxSize;
    }
    ref.value = int32(v);
    // A percent sign anywhere in the text decides: "50%" gives kPercent with value 50, "50px"
    // gives 50 pixels.
    ref.kind = text.Find('%', 0) >= 0 ? kPercent : kPixels;
    return ref;
}

int32 YSTMLItemRef::Resolve(YSTMLContext& context, bool vertical) const {
    if (kind == kMetric)
        return context.drawer->GetStdValue(metric);
    return vertical ? context.drawer->ResizeY(value) : context.drawer->ResizeX(value);
}

int32 YSTMLItemRef::GetValue(YSTMLContext&, bool) const { return value; }

int32 YSTMLItemRef::ResolveWithin(YSTMLContext& context, int32 available, bool vertical) const {
    // Takes a share of available and drops the fraction: 33 percent of 50 gives 16. The product
    // needs int64 because value may reach 1 << 24.
    if (kind == kPercent)
        return int32(int64(available) * value / 100);
    return std::min(Resolve(context, vertical), available);
}

int32 YSTMLItemRef::Clamp(YSTMLContext& context, int32 minimum, int32 available, bool vertical) const {
    if (kind == kPercent)
        return std::max(minimum, int32(int64(available) * value / 100));
    const int32 r = Resolve(context, vertical);
    // The minimum wins even over the available space: minimum 50, available 30 and a size of 40
    // give 50, while minimum 10 gives 30.
    if (std::min(available, r) < minimum)
        return minimum;
    if (r > available)
        return available;
    return r;
}

// --- Containers --------------------------------------------------------------

void YSTMLContainer::CloneChildrenInto(YSTMLContainer& to) const {
    to.CopyItemFields(*this);
    for (int32 i = 0; i < items.count; ++i) {
        YSTMLItem* copy = items[i]->Clone();
        // Clone may return null, as the base item's does; such a child is left out of the copy.
        if (copy != nullptr)
            to.items.Add(copy);
    }
}

YSTMLItem* YSTMLContainer::Clone() const {
    YSTMLContainer* copy = new YSTMLContainer;
    try {
        CloneChildrenInto(*copy);
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

int32 YSTMLContainer::Layout(YSTMLContext& context, int32 width, int32 h) {
    int64 sum = 0;
    // Each child is offered the room its predecessors left, which drops below zero once they have
    // used more than h.
    for (int32 i = 0; i < items.count; ++i)
        sum += items[i]->Layout(context, width, YSTMLSaturate(h - sum));
    // The stored height is capped at h: with h 100, children returning 30 and 40 give 70, and
    // children returning 80 and 50 give 100.
    height = h < 0 ? h : int32(std::min<int64>(h, sum));
    return height;
}

int32 YSTMLContainer::MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) {
    int64 sum = 0;
    int32 used = 0;
    for (int32 i = 0; i < items.count; ++i) {
        int32 w = 0;
        sum += items[i]->MeasureAtWidth(context, width, w);
        // Children are stacked, so heights add up while the widest child sets the width: 40 by 10
        // and 60 by 20 give 60 by 30.
        used = std::max(used, w);
    }
    usedWidth = used;
    return YSTMLSaturate(sum);
}

int32 YSTMLContainer::GetMinimalWidth(YSTMLContext& context) {
    int32 w = 0;
    for (int32 i = 0; i < items.count; ++i)
        w = std::max(w, items[i]->GetMinimalWidth(context));
    return w;
}

int32 YSTMLContainer::GetMinimalHeight(YSTMLContext& context) {
    int64 h = 0;
    for (int32 i = 0; i < items.count; ++i)
        h += items[i]->GetMinimalHeight(context);
    return YSTMLSaturate(h);
}

void YSTMLContainer::DrawChildren(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32, bool inverted) {
    int32 y = y1;
    for (int32 i = 0; i < items.count; ++i) {
        YSTMLItem* child = items[i];
        // Coordinates are inclusive: a child of height 20 at y 10 gets rows 10 to 29, and the next
        // one starts at 30.
        child->Draw(context, x1, y, x2, y + child->height - 1, inverted);
        y += child->height;
    }
}

void YSTMLContainer::Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) {
    // The frame comes first so that its fill lies behind the children, and the flag it returns
    // replaces inverted for everything inside.
    const bool inv = YSTMLDrawFrame(*this, context, x1, y1, x2, y2, inverted, 0, 255);
    DrawChildren(context, x1, y1, x2, y2, inv);
}

bool YSTMLContainer::CanWrap() const {
    for (int32 i = 0; i < items.count; ++i)
        if (items[i]->CanWrap())
            return true;
    return false;
}

// --- Objects -----------------------------------------------------------------

void YSTMLObject::CopyObjectFields(const YSTMLObject& from) {
    CopyItemFields(from);
    widthRef = from.widthRef;
    heightRef = from.heightRef;
    align = from.align;
    valign = from.valign;
}

int32 YSTMLObject::Layout(YSTMLContext& context, int32, int32) {
    int32 h = GetNaturalSize(context).height;
    // A percent height has no effect on the layout; Draw applies it later against the box height.
    // Other heights can only raise the natural one.
    if (heightRef.kind != YSTMLItemRef::kPercent)
        h = std::max(h, heightRef.Resolve(context, true));
    height = h;
    return h;
}

int32 YSTMLObject::MeasureAtWidth(YSTMLContext& context, int32, int32& usedWidth) {
    const YSTMLSize size = GetNaturalSize(context);
    usedWidth = size.width;
    return size.height;
}

int32 YSTMLObject::GetMinimalWidth(YSTMLContext& context) { return GetNaturalSize(context).width; }

int32 YSTMLObject::GetMinimalHeight(YSTMLContext& context) { return GetNaturalSize(context).height; }

void YSTMLObject::Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) {
    YSTMLSize size = GetNaturalSize(context);
    int32 w = size.width, h = size.height;
    const int32 boxW = x2 - x1 + 1, boxH = y2 - y1 + 1;
    // The natural size is passed as the minimum, so a set reference can enlarge the object but not
    // shrink it.
    if (widthRef.IsSet())
        w = widthRef.Clamp(context, w, boxW, false);
    if (heightRef.IsSet())
        h = heightRef.Clamp(context, h, boxH, true);
    int32 x = x1, y = y1;
    // In a box from 0 to 99, a width of 20 starts at 0 for align 0, at 80 for align 2 and at 39
    // for other values.
    if (w < boxW)
        x = align == 0 ? x1 : align == 2 ? x2 - w + 1 : (x1 + x2 - w) / 2;
    if (h < boxH)
        y = valign == 0 ? y1 : valign == 2 ? y2 - h + 1 : (y1 + y2 - h) / 2;
    // The rectangle is cut to the box. An image too big for it is therefore scaled down, not
    // cropped, because its DrawAt stretches the whole bitmap into the rectangle.
    DrawAt(context, std::max(x1, x), std::max(y1, y), std::min(x + w - 1, x2), std::min(y + h - 1, y2), inverted);
}

YSTMLItem* YSTMLImage::Clone() const {
    YSTMLImage* copy = new YSTMLImage;
    copy->CopyObjectFields(*this);
    copy->kind = kind;
    copy->value = value;
    return copy;
}

YBitmap* YSTMLImage::GetBitmap(YSTMLContext& context) const {
    switch (kind) {
    case kTable:
        return context.document != nullptr ? context.document->LookupImage(context, value) : nullptr;
    case kStdIcon:
        return context.drawer->GetStdIcon(value);
    case kStdBitmap:
        return context.drawer->GetStdBitmap(value);
    default:
        return nullptr;
    }
}

YSTMLSize YSTMLImage::GetNaturalSize(YSTMLContext& context) {
    const YBitmap* bitmap = GetBitmap(context);
    // An absent picture counts as 0 by 0, and DrawAt paints nothing even where a set size gives it
    // a box.
    if (bitmap == nullptr)
        return {0, 0};
    return {bitmap->width, bitmap->height};
}

void YSTMLImage::DrawAt(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool) {
    const YBitmap* bitmap = GetBitmap(context);
    if (bitmap == nullptr || bitmap->width <= 0 || bitmap->height <= 0)
        return;
    YDrawer& drawer = *context.drawer;
    // Bit 0 of the draw state picks the enabled or disabled opacity. The value is clamped before
    // the cast, where 256 would wrap to 0.
    const int32 alpha =
        drawer.GetStdValue((drawer.GetDrawState() & 1) != 0 ? YStdMetric::AlphaEnabled : YStdMetric::AlphaDisabled);
    drawer.BitBltStretched(x1, y1, x2, y2, *bitmap, 0, 0, bitmap->width - 1, bitmap->height - 1,
                           uint8(std::clamp(alpha, 0, 255)), YColorOp::Alphablend);
}

YSTMLItem* YSTMLLine::Clone() const {
    YSTMLLine* copy = new YSTMLLine;
    copy->CopyObjectFields(*this);
    copy->size = size;
    copy->colour = colour;
    copy->alpha = alpha;
    copy->hspace = hspace;
    copy->vspace = vspace;
    return copy;
}

// Both margins count twice: the defaults, size 1 with spaces of 6, give 13 by 13.
YSTMLSize YSTMLLine::GetNaturalSize(YSTMLContext&) { return {2 * hspace + 1, size + 2 * vspace}; }

void YSTMLLine::DrawAt(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) {
    YColor c = colour == -1 ? context.colour : context.drawer->GetStdColor(colour);
    // Adding one before the shift lets an opaque colour keep the line's alpha: 200 with 255 gives
    // 200, and 200 with 0 gives 0.
    c.alpha = uint8((int32(alpha) * (c.alpha + 1)) >> 8);
    if (c.alpha == 0)
        return;
    if (inverted) {
        c.red = uint8(255 - c.red);
        c.green = uint8(255 - c.green);
        c.blue = uint8(255 - c.blue);
    }
    const int32 top = (y1 + y2 - size) / 2;
    context.drawer->FillRectangle(x1 + hspace, top, x2 - hspace, top + size - 1, c, YColorOp::Alphablend);
}

YSTMLItem* YSTMLRectangle::Clone() const {
    YSTMLRectangle* copy = new YSTMLRectangle;
    copy->CopyObjectFields(*this);
    copy->colour = colour;
    copy->bordercolor = bordercolor;
    return copy;
}

void YSTMLRectangle::DrawAt(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool) {
    if (bordercolor.alpha != 0) {
        context.drawer->DrawRectangle(x1, y1, x2, y2, bordercolor, YColorOp::Alphablend);
        // The fill moves inside the outline, since blending both over the same pixels would mix
        // the colours there.
        ++x1;
        ++y1;
        --x2;
        --y2;
    }
    if (colour.alpha != 0)
        context.drawer->FillRectangle(x1, y1, x2, y2, colour, YColorOp::Alphablend);
}

// --- Paragraph copy ------------------------------------------------------------

YSTMLItem* YSTMLParagraph::Clone() const {
    YSTMLParagraph* copy = new YSTMLParagraph;
    try {
        copy->CopyItemFields(*this);
        copy->flags = flags;
        for (int32 i = 0; i < runs.count; ++i) {
            const YSTMLRun& from = *runs[i];
            YSTMLRun* run = new YSTMLRun;
            // The run joins the copy before it is filled, so if a later step throws, deleting the
            // copy frees the run too.
            copy->runs.Add(run);
            run->text = from.text;
            run->font = from.font;
            run->colour = from.colour;
            run->inverse = from.inverse;
            // The cast relies on every object's Clone returning an object again.
            if (from.object != nullptr)
                run->object = static_cast<YSTMLObject*>(from.object->Clone());
        }
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

// --- Document ----------------------------------------------------------------

YSTML::YSTML(const YSTML& other) : YSTMLContainer(), YMLParser() {
    // The current paragraph, container and open rows are not taken over, as they would point into
    // the other document's tree.
    other.CloneChildrenInto(*this);
    for (int32 i = 0; i < kImageSlots; ++i)
        images[i] = other.images[i];
    singleLine = other.singleLine;
}

namespace {
int32 ImageStartSlot(int32 id) {
    const uint32 u = uint32(id);
    // XORs the four bytes of the id into the low one and keeps six bits, an index from 0 to 63: id
    // 0x0102 becomes 0x0103 and gives slot 3.
    return int32((u ^ (u >> 8) ^ (u >> 16) ^ (u >> 24)) & 63);
}
}  // namespace

void YSTML::SetImage(int32 id, int32 kind, intptr_t value) {
    if (id == -1)
        throw YException(YString(), "The image id -1 marks a free slot and cannot be registered.", 0);
    const int32 start = ImageStartSlot(id);
    int32 freeSlot = -1;
    for (int32 i = 0; i < kImageSlots; ++i) {
        YSTMLImageSlot& slot = images[(start + i) & 63];
        if (slot.id == id) {
            slot.kind = kind;
            slot.value = value;
            return;
        }
        // The free slot is only noted and the search goes on, so that an id registered further
        // along is updated instead of entered twice.
        if (slot.id == -1 && freeSlot < 0)
            freeSlot = (start + i) & 63;
    }
    if (freeSlot < 0)
        throw YException(YString(), "The image table of the markup text is full.", 0);
    images[freeSlot] = {id, kind, value};
}

YBitmap* YSTML::LookupImage(YSTMLContext& context, int32 id) const {
    const int32 start = ImageStartSlot(id);
    for (int32 i = 0; i < kImageSlots; ++i) {
        const YSTMLImageSlot& slot = images[(start + i) & 63];
        // Testing id against -1 keeps a lookup of -1 from matching a free slot. Free slots do not
        // end the search, so a miss visits all 64.
        if (slot.id != id || id == -1)
            continue;
        switch (slot.kind) {
        case YSTMLImageSlot::kBitmap:
            return reinterpret_cast<YBitmap*>(slot.value);
        case YSTMLImageSlot::kStdIcon:
            return context.drawer->GetStdIcon(int32(slot.value));
        case YSTMLImageSlot::kStdBitmap:
            return context.drawer->GetStdBitmap(int32(slot.value));
        default:
            return nullptr;
        }
    }
    return nullptr;
}
