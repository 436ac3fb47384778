/*
 * Measures and draws a content through the drawer's style. Each entry point picks one branch:
 * owner-draw, then markup, then text and image, where the arrangement decides whether sizes add up
 * or the larger one counts. Borders are taken off a given size before the inner content is asked
 * and added back to the result, so callers deal in outer sizes. Draw uses those same measurements
 * to align the content, then takes off the borders and paints inside a clip that is restored on
 * leaving. Sums are formed in 64 bits and brought back to int32 by saturation.
 */
#include <algorithm>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "gui/markup/YSTML.h"

namespace {

// A style metric by its name.
int32 Metric(YDrawer& drawer, const char* name) { return drawer.GetStdValue(YSTMLMetricIndex(YString(name))); }

// Widened before doubling, so that a large metric cannot overflow on the way to the saturation.
int32 Twice(int32 v) { return YSTMLSaturate(int64(v) * 2); }

int32 Add(int64 a, int64 b) { return YSTMLSaturate(a + b); }

// The sum of advance plus spacing over text[from, to).
int64 RunWidth(YFont& font, const YString& text, int32 from, int32 to) {
    // The spacing follows the last glyph too: three glyphs of advance 7 with spacing 1 make 24.
    // Callers hold a YFontLock around this.
    int64 w = 0;
    for (int32 i = from; i < to; ++i)
        w += font.GetGlyph(text[i])->advanceX + font.charSpacing;
    return w;
}

int32 LineEnd(const YString& text, int32 from) {
    // Without a further line feed the end is the text's length, which is how MeasureText knows it
    // has reached the last line.
    const int32 lf = text.Find(10, from);
    return lf < 0 ? text.Length() : lf;
}

// Restores the drawer's clip rectangle however drawing ends.
class ClipScope {
public:
    ClipScope(YDrawer& drawer, const YRect& inside) : drawer_(drawer), saved_(drawer.GetClipRect()) {
        // The new clip is the overlap with the old one, so nested contents cannot paint outside
        // their parent's area.
        clip_ = YRect{std::max(saved_.left, inside.left), std::max(saved_.top, inside.top),
                      std::min(saved_.right, inside.right), std::min(saved_.bottom, inside.bottom)};
        // An empty overlap leaves the drawer untouched. The destructor makes the same test, and
        // Draw returns before painting.
        if (!clip_.IsEmpty())
            drawer_.SetClipRect(clip_);
    }
    ~ClipScope() {
        if (!clip_.IsEmpty())
            drawer_.SetClipRect(saved_);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    bool IsEmpty() const { return clip_.IsEmpty(); }

private:
    YDrawer& drawer_;
    YRect saved_;
    YRect clip_;
};

}  // namespace

// --- Derived values ------------------------------------------------------------

int32 YContentData::BorderX(YDrawer& drawer) const {
    return (flags & kExplicitBorders) != 0 ? borderX : Metric(drawer, "xborderinycontent");
}

int32 YContentData::BorderY(YDrawer& drawer) const {
    return (flags & kExplicitBorders) != 0 ? borderY : Metric(drawer, "yborderinycontent");
}

int32 YContentData::Gap(YDrawer& drawer) const {
    // With 4 wanted by the content and 6 by the style, the gap is 6. The arrangement picks the
    // vertical or the horizontal metric.
    return std::max(spaceBetweenTextAndBitmap, Metric(drawer, IsVertical() ? "yspaceinycontent" : "xspaceinycontent"));
}

YContentImage YContentData::ShownImage(YSharedContent* holder, YDrawer& drawer) const {
    // An image left over from earlier may still be stored without its bit. The empty result has
    // size 0, so callers can use its width and height without testing it.
    return (flags & kImage) != 0 ? GetImage(holder, drawer) : YContentImage();
}

void YContentData::MeasureText(YFont* font, const YString& text, int32& width, int32& height) {
    width = 0;
    height = 0;
    if (font == nullptr)
        return;
    YFontLock hold(font);
    int64 widest = 0, lines = 0;
    int32 from = 0;
    // The body runs at least once, which makes an empty text one line high. A line feed at the end
    // opens another, empty line: "ab" plus a line feed counts as two lines.
    for (;;) {
        const int32 end = LineEnd(text, from);
        widest = std::max(widest, RunWidth(*font, text, from, end));
        ++lines;
        if (end >= text.Length())
            break;
        from = end + 1;
    }
    width = YSTMLSaturate(widest);
    height = YSTMLSaturate(lines * font->lineHeight);
}

int32 YContentData::TextWidthForHeight(YFont* font, const YString& shown, int32 height) const {
    if (font == nullptr)
        return 0;
    YTextSource source(shown, font);
    return YTextLayout::WidthForHeight(source, height, textFlags);
}

int32 YContentData::TextHeightForWidth(YDrawer& drawer, const YString& shown, int32 width, int32& usedWidth) const {
    // The markup line breaker over one paragraph of one run.
    YSTMLParagraph paragraph;
    // Just the alignment and single-line bits are handed on; other text flags mean nothing to the
    // paragraph.
    paragraph.flags = uint8(textFlags & (YSTMLParagraph::kAlignMask | YSTMLParagraph::kSingleLine));
    YSTMLRun* run = new YSTMLRun;
    paragraph.runs.Add(run);
    run->text = shown;
    run->font = font;
    YSTMLContext context;
    context.drawer = &drawer;
    context.font = font;
    usedWidth = 0;
    // The width left beside an image can be negative: 20 pixels less an image of 30 and a gap of 4
    // gives -14, which is measured as 0.
    return paragraph.MeasureAtWidth(context, std::max(width, 0), usedWidth);
}

// --- Measuring -------------------------------------------------------------------

void YContentData::Measure(YSharedContent* holder, YDrawer& drawer, int32& width, int32& height) {
    int64 w = 0, h = 0;
    if ((flags & kOwnerDraw) != 0) {
        // A draw callback has no way to tell its size, so such a content measures as its borders
        // alone.
        if (drawCallback == nullptr && object != nullptr) {
            int32 ow = 0, oh = 0;
            object->Measure(holder, drawer, ow, oh);
            w = ow;
            h = oh;
        }
    } else if ((flags & kMarkup) != 0) {
        if (document != nullptr) {
            // The markup's height is settled first, and the width is then the one the document
            // needs at that height.
            h = document->GetMinimalHeight(drawer, font);
            w = document->WidthForHeight(drawer, int32(h), font);
        }
    } else {
        const YContentImage image = ShownImage(holder, drawer);
        if ((flags & kText) != 0) {
            int32 tw = 0, th = 0;
            MeasureText(drawer.GetStdFont(font), GetText(holder), tw, th);
            w = tw;
            h = th;
            // A 16 by 16 image, a text of 40 by 13 and a gap of 4 give 60 by 16 side by side, or
            // 40 by 33 stacked. An empty text still counts here, as one line.
            if (image.IsSet()) {
                const int32 gap = Gap(drawer);
                if (IsVertical()) {
                    w = std::max<int64>(image.width, tw);
                    h = int64(gap) + th + image.height;
                } else {
                    w = int64(gap) + tw + image.width;
                    h = std::max<int64>(image.height, th);
                }
            }
        } else if (image.IsSet()) {
            w = image.width;
            h = image.height;
        }
    }
    // The borders go on both sides: a 60 by 16 content with borders of 2 measures 64 by 20.
    width = Add(YSTMLSaturate(w), Twice(BorderX(drawer)));
    height = Add(YSTMLSaturate(h), Twice(BorderY(drawer)));
}

int32 YContentData::ComputeWidthForHeight(YSharedContent* holder, YDrawer& drawer, int32 height) {
    // From here on h is the height inside the borders; they come back on the width at the end.
    const int32 h = Add(height, -int64(Twice(BorderY(drawer))));
    int64 w = 0;
    if ((flags & kOwnerDraw) != 0) {
        if (drawCallback != nullptr || object == nullptr)
            return 0;
        w = object->WidthForHeight(holder, drawer, h);
    } else if ((flags & kMarkup) != 0) {
        if (document != nullptr)
            w = document->WidthForHeight(drawer, h, font);
    } else {
        const YContentImage image = ShownImage(holder, drawer);
        w = image.width;
        // The text is fetched once and kept, so a text callback runs a single time and the test
        // and the measurement see the same string.
        const YString shown = (flags & kText) != 0 ? GetText(holder) : YString();
        if (HasText(shown)) {
            YFont* textFont = drawer.GetStdFont(font);
            if (!image.IsSet()) {
                w = TextWidthForHeight(textFont, shown, h);
            } else {
                const int32 gap = Gap(drawer);
                // Stacked, the text gets what the image and gap leave: of 50 pixels, a 16 pixel
                // image and a gap of 4 leave 30. Side by side, it may use the full height.
                if (IsVertical())
                    w = std::max<int64>(w, TextWidthForHeight(textFont, shown, Add(h, -(int64(image.height) + gap))));
                else
                    w = int64(image.width) + gap + TextWidthForHeight(textFont, shown, h);
            }
        }
    }
    return Add(YSTMLSaturate(w), Twice(BorderX(drawer)));
}

int32 YContentData::ComputeHeightForWidth(YSharedContent* holder, YDrawer& drawer, int32 width, int32* usedWidth) {
    // Needed twice: taken off the given width, and added back to the used width so that both are
    // outer sizes.
    const int32 bx2 = Twice(BorderX(drawer));
    const int32 w = Add(width, -int64(bx2));
    int64 h = 0, used = 0;
    if ((flags & kOwnerDraw) != 0) {
        if (drawCallback != nullptr || object == nullptr)
            return 0;
        int32 objectUsed = 0;
        // The object is asked for its used width just when the caller wants it, as that pointer
        // may be null.
        h = object->HeightForWidth(holder, drawer, w, usedWidth != nullptr ? &objectUsed : nullptr);
        if (usedWidth != nullptr)
            *usedWidth = Add(objectUsed, bx2);
        return Add(YSTMLSaturate(h), Twice(BorderY(drawer)));
    }
    if ((flags & kMarkup) != 0) {
        if (document != nullptr) {
            int32 documentUsed = 0;
            h = document->MeasureAtWidth(drawer, w, &documentUsed, font);
            used = documentUsed;
        }
    } else {
        const YContentImage image = ShownImage(holder, drawer);
        h = image.height;
        used = image.width;
        const YString shown = (flags & kText) != 0 ? GetText(holder) : YString();
        if (HasText(shown)) {
            int32 textUsed = 0;
            if (!image.IsSet()) {
                h = TextHeightForWidth(drawer, shown, w, textUsed);
                used = textUsed;
            } else {
                // For an outer width of 100 with borders of 3, 94 remain inside; beside a 16 pixel
                // image and a gap of 4, the text is broken at 74. If its lines take 60, the used
                // width is 16 + 4 + 60, plus 6 for the borders, so 86.
                const int32 gap = Gap(drawer);
                if (IsVertical()) {
                    const int32 th = TextHeightForWidth(drawer, shown, w, textUsed);
                    h = int64(image.height) + gap + th;
                    used = std::max<int64>(image.width, textUsed);
                } else {
                    const int32 th =
                        TextHeightForWidth(drawer, shown, Add(w, -(int64(image.width) + gap)), textUsed);
                    h = std::max<int64>(image.height, th);
                    used = int64(image.width) + gap + textUsed;
                }
            }
        }
    }
    if (usedWidth != nullptr)
        *usedWidth = Add(YSTMLSaturate(used), bx2);
    return Add(YSTMLSaturate(h), Twice(BorderY(drawer)));
}

int32 YContentData::ComputeMinimalWidth(YSharedContent* holder, YDrawer& drawer) {
    int64 w = 0;
    if ((flags & kOwnerDraw) != 0) {
        if (drawCallback != nullptr || object == nullptr)
            return 0;
        w = object->MinimalWidth(holder, drawer);
    } else if ((flags & kMarkup) != 0) {
        if (document != nullptr)
            w = document->GetMinimalWidth(drawer, font);
    } else {
        const YContentImage image = ShownImage(holder, drawer);
        w = image.width;
        if ((flags & kText) != 0) {
            const YString shown = GetText(holder);
            YFont* textFont = drawer.GetStdFont(font);
            int64 tw = 0;
            if (textFont != nullptr) {
                YFontLock hold(textFont);
                // A single-line text cannot be broken, so its width up to the first line feed is
                // the minimum. Other text can shrink to its widest word.
                if ((textFlags & YTextFlags::SingleLine) != 0) {
                    tw = RunWidth(*textFont, shown, 0, LineEnd(shown, 0));
                } else {
                    int64 word = 0;
                    for (int32 i = 0; i < shown.Length(); ++i) {
                        const char16 c = shown[i];
                        // Codes up to 32, which include space, tab and line feed, end a word and
                        // add no width. With glyphs of 6 pixels and no spacing, "to be seen" needs
                        // 24, for "seen".
                        if (c > 32) {
                            word += textFont->GetGlyph(c)->advanceX + textFont->charSpacing;
                            tw = std::max(tw, word);
                        } else {
                            word = 0;
                        }
                    }
                }
            }
            // Stacked parts need the wider of the two; side by side they add up, with the gap
            // counted if there is an image to separate from the text.
            if (IsVertical())
                w = std::max<int64>(image.width, tw);
            else
                w = int64(image.width) + tw + (image.IsSet() ? Gap(drawer) : 0);
        }
    }
    return Add(YSTMLSaturate(w), Twice(BorderX(drawer)));
}

int32 YContentData::ComputeMinimalHeight(YSharedContent* holder, YDrawer& drawer) {
    int64 h = 0;
    if ((flags & kOwnerDraw) != 0) {
        if (drawCallback != nullptr || object == nullptr)
            return 0;
        h = object->MinimalHeight(holder, drawer);
    } else if ((flags & kMarkup) != 0) {
        if (document != nullptr)
            h = document->GetMinimalHeight(drawer, font);
    } else {
        const YContentImage image = ShownImage(holder, drawer);
        h = image.height;
        if ((flags & kText) != 0) {
            int32 tw = 0, th = 0;
            // The text is measured unwrapped, so this is the height with line breaks at line feeds
            // alone; a narrow width can need more, which ComputeHeightForWidth tells.
            MeasureText(drawer.GetStdFont(font), GetText(holder), tw, th);
            if (IsVertical())
                h = int64(image.height) + th + (image.IsSet() ? Gap(drawer) : 0);
            else
                h = std::max<int64>(image.height, th);
        }
    }
    return Add(YSTMLSaturate(h), Twice(BorderY(drawer)));
}

bool YContentData::CanWrap(YSharedContent* holder) {
    // A draw callback cannot be asked, so it counts as not wrapping. An image alone does not wrap
    // either: the answer then rests on the text bit.
    if ((flags & kOwnerDraw) != 0)
        return drawCallback == nullptr && object != nullptr && object->CanWrap(holder);
    if ((flags & kMarkup) != 0)
        return document != nullptr && document->CanWrap();
    return (flags & kText) != 0 && (textFlags & YTextFlags::SingleLine) == 0;
}

// --- Drawing ---------------------------------------------------------------------

void YContentData::DrawImage(YDrawer& drawer, const YRect& rect, const YContentImage& image, uint8 alpha) const {
    // Rectangles include their last pixel, so a 16 pixel wide image spans 0 to 15.
    const YRect source{0, 0, image.width - 1, image.height - 1};
    if (image.mask != nullptr) {
        YColor c = drawer.GetStdColor(tintColor);
        // Adding 1 makes 255 neutral: 128 * 256 >> 8 stays 128, while two alphas of 128 give 128 *
        // 129 >> 8 = 64.
        c.alpha = uint8((int32(alpha) * (c.alpha + 1)) >> 8);
        YBitmap tinted;
        image.mask->ToBitmap(tinted, &c);
        // The tint colour already carries the alpha, so 255 is passed here; passing alpha again
        // would fade the mask twice.
        drawer.DrawBitmapFitted(rect, tinted, source, imageFlags, 255, YColorOp::Alphablend);
    } else if (image.bitmap != nullptr) {
        drawer.DrawBitmapFitted(rect, *image.bitmap, source, imageFlags, alpha, YColorOp::Alphablend);
    }
}

void YContentData::Draw(YSharedContent* holder, YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2) {
    // Lives until the method returns, so each early return below restores the old clip as well.
    ClipScope clip(drawer, YRect{x1, y1, x2, y2});
    if (clip.IsEmpty())
        return;

    YColor colour = textColor == -1 ? explicitColor : drawer.GetStdColor(textColor);
    colour.alpha = uint8((int32(textAlpha) * (colour.alpha + 1)) >> 8);
    // Bit 0 of the draw state selects the metric for enabled drawing. The style's value is clamped
    // because the product below has to fit in 8 bits. In this method the result fades images; the
    // text colour has its own alpha.
    const int32 stateAlpha =
        std::clamp(Metric(drawer, (drawer.GetDrawState() & 1) != 0 ? "alphaenabled" : "alphadisabled"), 0, 255);
    const uint8 imageAlphaNow = uint8((int32(imageAlpha) * (stateAlpha + 1)) >> 8);

    // Bit 1 keeps the full width and bit 4 the full height. With both set, as in 5, the rectangle
    // stays as it is and nothing needs measuring.
    if (alignment != 5) {
        const int32 boxW = Add(int64(x2) - x1, 1);
        const int32 boxH = Add(int64(y2) - y1, 1);
        // The height comes first, for the full box width, and the width is then narrowed to what
        // that height needs, so wrapped text is aligned as a block.
        int32 h = ComputeHeightForWidth(holder, drawer, boxW, nullptr);
        int32 w = ComputeWidthForHeight(holder, drawer, h);
        if ((alignment & 1) == 0) {
            // An oversized content is cut to the box, so alignment cannot move its edge outside.
            w = std::min(w, boxW);
            // In a box from 10 to 109 (100 pixels), a width of 40 ends up at 70 to 109 with bit 2
            // set, and centred at 40 to 79 without it.
            if ((alignment & 2) != 0) {
                x1 = Add(int64(x2) - w, 1);
            } else {
                x1 = Add(x1, (int64(boxW) - w) / 2);
                x2 = Add(int64(x1) + w, -1);
            }
        }
        if ((alignment & 4) == 0) {
            h = std::min(h, boxH);
            // Same scheme for the height: bit 8 puts the content at the bottom, otherwise it is
            // centred.
            if ((alignment & 8) != 0) {
                y1 = Add(int64(y2) - h, 1);
            } else {
                y1 = Add(y1, (int64(boxH) - h) / 2);
                y2 = Add(int64(y1) + h, -1);
            }
        }
    }

    // The borders come off after aligning, because the measured sizes include them.
    const int32 bx = BorderX(drawer), by = BorderY(drawer);
    x1 = Add(x1, bx);
    x2 = Add(x2, -int64(bx));
    y1 = Add(y1, by);
    y2 = Add(y2, -int64(by));
    // When the borders use up the rectangle, nothing is painted and neither the callback nor the
    // object is called.
    if (x2 < x1 || y2 < y1)
        return;
    const YRect rect{x1, y1, x2, y2};

    if ((flags & kOwnerDraw) != 0) {
        // The callback goes before the object, and either one paints the whole content: text and
        // image are skipped by the return.
        if (drawCallback != nullptr)
            drawCallback(holder, drawer, rect);
        else if (object != nullptr)
            object->Draw(holder, drawer, rect);
        return;
    }
    if ((flags & kMarkup) != 0) {
        // An explicit text colour is handed to the document; otherwise it gets a colour with all
        // components 0, so a standard colour chosen in textColor is not passed on.
        if (document != nullptr)
            document->Draw(drawer, x1, y1, x2, y2, false, font,
                           textColor == -1 ? explicitColor : YColor{0, 0, 0, 0});
        return;
    }

    const bool withText = (flags & kText) != 0;
    const YContentImage image = ShownImage(holder, drawer);
    YFont* textFont = withText ? drawer.GetStdFont(font) : nullptr;
    if (withText && image.IsSet()) {
        const int32 iw = image.width, ih = image.height;
        // Kept in 64 bits so that adding the image size to it cannot overflow; Add then saturates
        // the edge.
        const int64 gap = Gap(drawer);
        YRect textRect, imageRect;
        // In a rectangle from 0 to 99 with a 16 pixel image and a gap of 4, an image on the right
        // takes 84 to 99 and the text 0 to 79; on the left, the image takes 0 to 15 and the text
        // 20 to 99. The vertical cases do the same with the heights.
        switch (arrangement) {
        case kImageRight:
            textRect = {x1, y1, Add(x2, -(iw + gap)), y2};
            imageRect = {Add(int64(x2) - iw, 1), y1, x2, y2};
            break;
        case kImageLeft:
            textRect = {Add(x1, iw + gap), y1, x2, y2};
            imageRect = {x1, y1, Add(int64(x1) + iw, -1), y2};
            break;
        case kImageBelow:
            textRect = {x1, y1, x2, Add(y2, -(ih + gap))};
            imageRect = {x1, Add(int64(y2) - ih, 1), x2, y2};
            break;
        case kImageAbove:
            textRect = {x1, Add(y1, ih + gap), x2, y2};
            imageRect = {x1, y1, x2, Add(int64(y1) + ih, -1)};
            break;
        // An arrangement outside the four values draws neither the text nor the image.
        default:
            return;
        }
        drawer.AlignedTextOut(textFont, textRect.left, textRect.top, textRect.right, textRect.bottom, GetText(holder),
                              textFlags, colour, YColorOp::Alphablend);
        DrawImage(drawer, imageRect, image, imageAlphaNow);
    } else if (withText) {
        // Without a picture the text gets the whole inner rectangle, so a missing image leaves no
        // gap behind.
        drawer.AlignedTextOut(textFont, x1, y1, x2, y2, GetText(holder), textFlags, colour, YColorOp::Alphablend);
    } else if (image.IsSet()) {
        DrawImage(drawer, rect, image, imageAlphaNow);
    }
}
