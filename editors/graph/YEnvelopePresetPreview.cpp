/*
 * Draws a small picture of an envelope preset. CreatePreview first compares the preset's ranges
 * with the envelope's, then reads the preset into a point list of its own, paints a frame straight
 * into a new bitmap and lets DrawPreviewCurve add the curve through a drawer on that bitmap. The
 * envelope is only read, under its lock.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "app/YSynchronization.h"
#include "core/YEnumNames.h"
#include "core/YString.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"
#include "editors/graph/YEnvelopePresetBase.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/markup/YContentData.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

constexpr int32 kPreviewUnits = 48;
constexpr int32 kFrameColor = 7;
constexpr int32 kShapeColor = 1;

// A range attribute of a preset, with the envelope's value written and read
// back as the default, so that a missing one compares the value with itself.
bool SameRange(const YXmlItem& element, const char* name, double current) {
    const YString stored = element.GetAttribute(YString(name), YString::FromDouble(current, 12));
    return std::fabs(YString::ToDouble(stored) - current) < 1e-50;
}

}  // namespace

void YEnvelopePoints::DrawPreviewCurve(YDrawer& drawer, uint32 op) const {
    // One pixel stays free on each side: a 48 pixel wide target gives 46 sample columns, drawn at
    // x 1 to 46.
    const int32 n = drawer.GetWidth() - 2;
    const int32 h = drawer.GetHeight() - 2;
    if (n <= 0 || h <= 0)
        return;
    // A range of no height has no scale.
    if (!(maxY - minY > 0.0))
        return;
    const YColor color = drawer.GetStdColor(kShapeColor);
    YEnvelopeComputer computer;
    computer.Build(*this);
    std::vector<double> values(static_cast<size_t>(n));
    computer.ComputeRange(values.data(), minX, (maxX - minX) / n, n);
    // Pixels per value unit. The y axis is flipped: with h = 46 and a range of 0 to 1, the value 0
    // lands on y 46, 0.5 on 23 and 1 on 0.
    const double s = h / (maxY - minY);
    auto at = [&](int32 k) { return YVector2DT<double>{double(k + 1), h - (values[size_t(k)] - minY) * s}; };
    drawer.MoveTo(at(0));
    for (int32 k = 0; k < n; ++k)
        drawer.LineTo(at(k), color, op);
}

bool YEnvelopePresetBase::CreatePreview(YXmlItem& element, YSharedContent*& holder, YDrawer& style) {
    YSynchronizerScope guard(GetLock());
    const YEnvelopePoints& points = GetPoints();
    if (!SameRange(element, "minx", points.minX) || !SameRange(element, "maxx", points.maxX) ||
        !SameRange(element, "miny", points.minY) || !SameRange(element, "maxy", points.maxY))
        return false;

    // The ranges must be in place before Serialize, because loading normalises the points into the
    // ranges of the list that receives them.
    YEnvelopePoints preset;
    preset.minX = points.minX;
    preset.maxX = points.maxX;
    preset.minY = points.minY;
    preset.maxY = points.maxY;
    preset.Serialize(YXmlArchive{false, &element});

    const int32 width = style.ResizeX(kPreviewUnits);
    const int32 height = style.ResizeY(kPreviewUnits);
    std::unique_ptr<YBitmap> bitmap(new YBitmap(width, height));
    const YColor c = style.GetStdColor(kFrameColor);
    bitmap->Fill(YColor{c.red, c.green, c.blue, 0});
    // An eighth of the colour's strength: alpha 255 becomes 32. The sum is computed as int, so 255
    // + 1 does not wrap.
    const YColor frame{c.red, c.green, c.blue, uint8((c.alpha + 1) / 8)};
    bitmap->SetRect(0, 0, width - 1, 0, frame);
    bitmap->SetRect(0, height - 1, width - 1, height - 1, frame);
    // The sides leave out the first and last rows, whose corner pixels the two horizontal lines
    // have already set.
    bitmap->SetRect(0, 1, 0, height - 2, frame);
    bitmap->SetRect(width - 1, 1, width - 1, height - 2, frame);

    {
        // Draws into the bitmap; the style's colours come through the target.
        YDrawerToYBitmap drawer(bitmap.get());
        drawer.target = &style;
        preset.DrawPreviewCurve(drawer, YColorOp::Overlay);
    }

    YSharedContent::Writable(holder).SetOwnedBitmap(bitmap.release());
    return true;
}
