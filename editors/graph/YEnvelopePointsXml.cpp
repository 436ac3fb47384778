/*
 * Converts envelope points and their list to and from XML elements, each method handling both
 * directions as archive.saving tells. The list writes its switches as attributes and gives each
 * point a child element; loading rebuilds the list from those children and then normalises it.
 * Numbers near zero and false switches are stored as missing attributes, which the load helpers
 * read back as 0.0 and false.
 */
#include <cmath>

#include "core/YEnumNames.h"
#include "core/YString.h"
#include "editors/graph/YEnvelopePoints.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

const YString kX("x");
const YString kY("y");
const YString kC("c");
const YString kCX("cx");
const YString kType("Type");
const YString kFlags("Flags");
// Read for elements without Flags, and not written.
const YString kFixedLegacy("fixed");
const YString kSmoothingType("SmoothingType");
const YString kSmoothX1("SmoothX1");
const YString kSmoothX2("SmoothX2");
const YString kPoint("Point");
const YString kDrawingMode("DrawingMode");
const YString kSnapToGridX("SnapToGridX");
const YString kSnapToGridY("SnapToGridY");

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, u' '); }

double Clamp1(double v) { return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v); }

// A number worth keeping: not within 1e-50 of zero (NaN is kept).
bool Significant(double v) { return !(std::fabs(v) < 1e-50); }

// Removing the attribute also clears a value left by an earlier save into the same element.
void SaveNumber(YXmlItem& item, const YString& name, double value) {
    if (Significant(value))
        item.SetAttribute(name, YString::FromDouble(value, 12));
    else
        item.RemoveAttribute(name);
}

double LoadNumber(YXmlItem& item, const YString& name) {
    // GetCachedAttribute takes no name, so it has to come right after the HasAttribute call for
    // the wanted one.
    return item.HasAttribute(name) ? YString::ToDouble(item.GetCachedAttribute()) : 0.0;
}

void SaveFlag(YXmlItem& item, const YString& name, bool value) {
    if (value)
        item.SetAttribute(name, YString("1"));
    else
        item.RemoveAttribute(name);
}

bool LoadFlag(YXmlItem& item, const YString& name) {
    return item.HasAttribute(name) && YLenientInteger(item.GetCachedAttribute()) != 0;
}

}  // namespace

void YEnvelopePoint::Serialize(const YXmlArchive& archive) {
    YXmlItem& item = *archive.item;
    if (archive.saving) {
        // The words first: a code outside its table throws before anything is written.
        const YString typeWord = YEnvelopePointType::Name(type);
        const YString smoothingWord = YEnvelopeSmoothingType::Name(smoothingType);
        SaveNumber(item, kX, x);
        SaveNumber(item, kY, y);
        SaveNumber(item, kC, c);
        SaveNumber(item, kCX, cx);
        // Written even for the default type, because loading without it infers a type from c.
        item.SetAttribute(kType, typeWord);
        item.SetAttribute(kFlags, Decimal(flags));
        item.SetAttribute(kSmoothingType, smoothingWord);
        SaveNumber(item, kSmoothX1, smoothX1);
        // Saving can alter the object: with locked sides smoothX2 takes the value a load would
        // give it.
        if ((flags & LockSides) == 0)
            SaveNumber(item, kSmoothX2, smoothX2);
        else
            smoothX2 = smoothX1;
        return;
    }
    x = LoadNumber(item, kX);
    y = LoadNumber(item, kY);
    c = Clamp1(LoadNumber(item, kC));
    cx = Clamp1(LoadNumber(item, kCX));
    // Needs c loaded first: without a stored type, 0.3 gives Mode3 and 0 gives Mode2.
    if (item.HasAttribute(kType))
        type = YEnvelopePointType::Parse(item.GetCachedAttribute());
    else
        type = Significant(c) ? YEnvelopePointType::Mode3 : YEnvelopePointType::Mode2;
    if (item.HasAttribute(kFlags)) {
        flags = uint8(YLenientInteger(item.GetCachedAttribute()));
    } else {
        // A legacy value of 1 becomes 1 | 4 | 8 = 13.
        const uint8 legacy = item.HasAttribute(kFixedLegacy) ? uint8(YLenientInteger(item.GetCachedAttribute())) : 0;
        flags = uint8(legacy | LockSides | Proportional);
    }
    smoothingType = item.HasAttribute(kSmoothingType) ? YEnvelopeSmoothingType::Parse(item.GetCachedAttribute())
                                                      : YEnvelopeSmoothingType::Mode1;
    smoothX1 = LoadNumber(item, kSmoothX1);
    // Depends on flags, which must already be loaded.
    smoothX2 = (flags & LockSides) == 0 ? LoadNumber(item, kSmoothX2) : smoothX1;
}

void YEnvelopePoints::Serialize(const YXmlArchive& archive) {
    YXmlItem& item = *archive.item;
    if (archive.saving) {
        // Every point's words are checked before the element changes.
        for (int32 i = 0; i < points.count; ++i) {
            // Called just for the exception; otherwise a bad code in a later point would surface
            // after earlier points were written.
            YEnvelopePointType::Name(points.items[i]->type);
            YEnvelopeSmoothingType::Name(points.items[i]->smoothingType);
        }
        SaveFlag(item, kDrawingMode, drawingMode);
        SaveFlag(item, kSnapToGridX, snapToGridX);
        SaveFlag(item, kSnapToGridY, snapToGridY);
        for (int32 i = 0; i < points.count; ++i) {
            YXmlArchive child{true, item.AddSubItem(kPoint)};
            points.items[i]->Serialize(child);
        }
        return;
    }
    drawingMode = LoadFlag(item, kDrawingMode);
    snapToGridX = LoadFlag(item, kSnapToGridX);
    snapToGridY = LoadFlag(item, kSnapToGridY);
    points.Clear();
    for (int32 i = 0; i < item.ChildCount(); ++i) {
        YXmlItem* child = item.Child(i);
        if (YXmlItem::CompareNames(child->Name(), kPoint) != 0)
            continue;
        YEnvelopePoint* point = new YEnvelopePoint();
        point->flags = 0;
        point->Reset();
        try {
            point->Serialize(YXmlArchive{false, child});
            points.Add(point);
        } catch (...) {
            // The list does not own the point until Add succeeds, so it is freed here.
            delete point;
            throw;
        }
    }
    // Uses the current ranges, so they must be set before loading: with all of them at 0, every
    // point lands on 0 and free points sharing that x are deleted until one is left.
    Normalize();
}
