/*
 * Breaks marked-up paragraphs into lines, measures and draws them, and gives a document its
 * drawing and measuring calls. A cursor walks the characters and objects of a paragraph across its
 * runs, NextLine takes one line from it, and ForEachLine repeats this until the text ends. Measure
 * and Draw both go through ForEachLine, so equal widths give equal breaks. Each document call
 * first builds a context holding the drawer and the default font and colour, and Draw lays the
 * document out before painting it.
 */
#include <algorithm>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YColorConvert.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YSTML.h"

namespace {

// Doubles as the width that never forces a break and as the cursor position that marks the end of
// a paragraph.
constexpr int32 kUnlimited = 2147483647;

// Alpha is left as it is, so a translucent colour stays equally translucent.
YColor Complemented(YColor c, bool complement) {
    if (complement) {
        c.red = uint8(255 - c.red);
        c.green = uint8(255 - c.green);
        c.blue = uint8(255 - c.blue);
    }
    return c;
}

// Scales the colour's own alpha. The + 1 makes an opaque colour pass the value through exactly:
// 128 * 256 >> 8 is 128, while an alpha of 127 gives 128 * 128 >> 8 = 64.
YColor WithAlpha(YColor c, int32 alpha) {
    c.alpha = uint8((alpha * (c.alpha + 1)) >> 8);
    return c;
}

// Flips the HSV value and keeps hue and saturation, so dark red turns bright red rather than cyan.
YColor BrightnessInverted(YColor c) {
    uint8 h = 0, s = 0, v = 0;
    YColor::ToHSV(&c, &h, &s, &v);
    YHSVToRGB(&c, h, s, uint8(255 - v));
    return c;
}

int32 LineHeightOf(const YFont* font) { return font != nullptr ? font->lineHeight : 0; }

// A reader over the runs of one paragraph; positions count through all
// runs, an object run taking one.
struct TextCursor {
    YSTMLContext* context = nullptr;
    YSTMLParagraph* paragraph = nullptr;
    // Offset into the text of the current run. Seek turns an offset counted over the whole
    // paragraph into this pair of run and position.
    int32 position = 0;
    int32 run = 0;
    YFont* font = nullptr;
    YColor colour{0, 0, 0, 255};
    bool inverse = false;

    void Init(YSTMLContext& c, YSTMLParagraph& p) {
        context = &c;
        paragraph = &p;
        run = 0;
        position = 0;
        Load();
    }
    YSTMLRun& Run() const { return *paragraph->runs[run]; }
    // Caches the style of the current run and must follow every change of run. A font or colour of
    // -1 takes the context's default. An object run leaves font and colour as the last text run
    // set them, but does set inverse.
    void Load() {
        if (run >= paragraph->runs.count)
            return;
        const YSTMLRun& r = Run();
        if (r.object == nullptr) {
            colour = r.colour == -1 ? context->colour : context->drawer->GetStdColor(r.colour);
            font = context->drawer->GetStdFont(r.font == -1 ? context->font : r.font);
        }
        inverse = r.inverse;
    }
    void Seek(int32 p) {
        run = 0;
        // An offset equal to a run's length stays at the end of that run, and AtEnd then steps on.
        // With runs of 3 and 5 characters, Seek(3) gives run 0 at 3 and Seek(4) gives run 1 at 1.
        while (run < paragraph->runs.count - 1 && p > Run().text.Length()) {
            p -= Run().text.Length();
            ++run;
        }
        position = p;
        Load();
    }
    // More than a test: when the current run is used up it moves to the next run that has text and
    // loads its style. Call it after each step of position and before IsText, PeekObject or
    // PeekChar, which rely on a valid place.
    bool AtEnd() {
        if (run < paragraph->runs.count && position < Run().text.Length())
            return false;
        for (int32 next = run + 1; next < paragraph->runs.count; ++next) {
            if (paragraph->runs[next]->text.Length() > 0) {
                run = next;
                position = 0;
                Load();
                return false;
            }
        }
        // Lies beyond any run's length, so further calls keep reporting the end until the next
        // Seek.
        position = kUnlimited;
        return true;
    }
    bool IsText() const { return Run().object == nullptr; }
    YSTMLSize PeekObject() const { return Run().object->GetNaturalSize(*context); }
    char16 PeekChar() const { return Run().text.CharAt(position); }
};

struct Line {
    int32 x = 0;
    int32 y = 0;
    int32 ascent = 0;
    int32 width = 0;
    int32 height = 0;
    // Stays 0 when the line holds nothing but objects, which is how NextLine knows to derive the
    // ascent from the height.
    int32 maxFontHeight = 0;
    // Positions to paint, while count is what the line consumes. A wrapped line consumes its
    // breaking blank without painting it.
    int32 drawCount = 0;
    int32 count = 0;
    bool forced = false;
    bool atEnd = false;
    int32 blanks = 0;
    // Pixels of a justified line still to be shared among the blanks not yet drawn; Draw lowers
    // both numbers as it goes.
    int32 blankExtra = 0;
    int32 charExtra = 0;
};

int32 Advance(YFont* font, char16 c) {
    if (font == nullptr)
        return 0;
    const YFontGlyph* glyph = font->GetGlyph(c);
    return (glyph != nullptr ? glyph->advanceX : 0) + font->charSpacing;
}

// One line from the cursor's position on. The cursor is left after what
// the line consumed.
Line NextLine(TextCursor& cursor, int32 available, bool single) {
    // Adds characters until one does not fit, remembering the state at the latest possible break,
    // then falls back to it. With advances of 10 and 50 available, "ab cdef" stops at e and
    // returns to the blank: count 3, drawCount 2, width 20. The next line starts at c.
    Line line;
    bool endsWithBlank = false;
    int32 breakIndex = -1;
    int32 savedHeight = 0, savedWidth = 0, savedAscent = 0, savedMax = 0;
    int64 width = 0;
    for (;;) {
        if (cursor.AtEnd()) {
            line.atEnd = true;
            break;
        }
        if (!cursor.IsText()) {
            const YSTMLSize size = cursor.PeekObject();
            // Objects offer no break of their own, so one that does not fit sends the line back to
            // the last blank before it.
            if (width + size.width > available)
                break;
            ++cursor.position;
            line.height = std::max(line.height, size.height);
            width += size.width;
            ++line.count;
            endsWithBlank = false;
            continue;
        }
        const char16 c = cursor.PeekChar();
        endsWithBlank = c == 32 || c == 9;
        YFont* font = cursor.font;
        line.height = std::max(line.height, LineHeightOf(font));
        line.maxFontHeight = std::max(line.maxFontHeight, LineHeightOf(font));
        line.ascent = std::max(line.ascent, font != nullptr ? font->ascent : 0);
        // The break is recorded before the fit test, so a blank just past the edge can still end
        // the line. "abc def" with 30 available and advances of 10 keeps all of abc, and the blank
        // is swallowed.
        if (c <= 32) {
            breakIndex = line.count + 1;
            savedHeight = line.height;
            savedWidth = int32(width);
            savedAscent = line.ascent;
            savedMax = line.maxFontHeight;
            if (c == 10) {
                line.forced = true;
                ++cursor.position;
                ++line.count;
                break;
            }
            // Other control characters take no width but do allow a break after them.
            if (c != 32 && c != 9) {
                ++cursor.position;
                ++line.count;
                continue;
            }
            ++line.blanks;
        }
        const int32 advance = Advance(font, c);
        if (width + advance > available)
            break;
        width += advance;
        ++cursor.position;
        ++line.count;
    }
    line.width = int32(std::min<int64>(width, kUnlimited));
    // Without a break the line is cut between two characters, so an overlong word continues on the
    // next line.
    if (line.atEnd || breakIndex < 0) {
        line.drawCount = line.count;
        // The one line of a single-line paragraph leaves a trailing blank undrawn.
        if (single && line.atEnd && endsWithBlank && line.count > 0)
            --line.drawCount;
    } else {
        line.count = breakIndex;
        line.drawCount = breakIndex - 1;
        // The breaking blank was counted but is not drawn, so it must not take a share of the
        // justification.
        line.blanks -= 1;
        line.height = savedHeight;
        line.width = savedWidth;
        line.ascent = savedAscent;
        line.maxFontHeight = savedMax;
    }
    // With no text to set a baseline, the bottom pixel row of the line serves as one.
    if (line.maxFontHeight == 0)
        line.ascent = line.height - 1;
    return line;
}

bool IsSingleLine(const YSTMLParagraph& p) { return (p.flags & YSTMLParagraph::kSingleLine) != 0; }

// Walks the lines of a paragraph at a width; f(line, start) per line made.
template <class F>
void ForEachLine(YSTMLContext& context, YSTMLParagraph& paragraph, int32 width, F f) {
    if (paragraph.runs.count == 0)
        return;
    TextCursor cursor;
    cursor.Init(context, paragraph);
    const bool single = IsSingleLine(paragraph);
    int32 start = 0;
    for (;;) {
        // NextLine may have read beyond the break it chose, so start, not the cursor, carries the
        // place from line to line.
        cursor.Seek(start);
        Line line = NextLine(cursor, single ? kUnlimited : width, single);
        // A line that consumes nothing would repeat forever. This happens when a single character
        // or object is wider than the width, and the rest of the paragraph is then left out.
        if (line.count == 0 && !line.atEnd)
            return;
        if (!f(line, start))
            return;
        // A single-line paragraph ends here even if a newline cut the line short, so text after
        // the newline is not visited.
        if (single || line.atEnd)
            return;
        start += line.count;
    }
}

}  // namespace

// Paints the background of an item and returns whether its content is to be drawn inverted. An
// inverting item gets a solid fill in place of a border and flips the state; others keep it.
bool YSTMLDrawFrame(const YSTMLItem& item, YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2,
                    bool inverted, int32 border, uint8 borderAlpha) {
    YDrawer& drawer = *context.drawer;
    const YColor base = Complemented(drawer.GetStdColor(YStdColor::Text), inverted);
    int32 fillAlpha = 0;
    bool result = inverted;
    if (item.invert) {
        fillAlpha = 255;
        result = !inverted;
    } else {
        const YColor outline = WithAlpha(base, borderAlpha);
        // Each pass draws a frame one pixel thick and shrinks the rectangle, so the later fill
        // covers just the inside of the border.
        for (int32 i = 0; i < border; ++i) {
            drawer.DrawRectangle(x1, y1, x2, y2, outline, YColorOp::Alphablend);
            ++x1;
            ++y1;
            --x2;
            --y2;
        }
        if (item.fillalpha == 0)
            return inverted;
        fillAlpha = item.fillalpha;
    }
    drawer.FillRectangle(x1, y1, x2, y2, WithAlpha(base, fillAlpha), YColorOp::Alphablend);
    return result;
}

// --- Paragraphs --------------------------------------------------------------

int32 YSTMLParagraph::Measure(YSTMLContext& context, int32 width, int32* usedWidth) {
    // Adds up line heights in 64 bits, so a very long text cannot overflow before the result is
    // limited, and keeps the widest line for usedWidth, which may be null.
    int64 sum = 0;
    int32 used = 0;
    ForEachLine(context, *this, width, [&](const Line& line, int32) {
        sum += line.height;
        used = std::max(used, line.width);
        return true;
    });
    // A paragraph with runs but no text yields one empty line of height 0; the first run's font
    // gives it a height instead.
    if (sum == 0 && runs.count > 0)
        sum = LineHeightOf(context.drawer->GetStdFont(runs[0]->font));
    if (usedWidth != nullptr)
        *usedWidth = used;
    return YSTMLSaturate(sum);
}

int32 YSTMLParagraph::Layout(YSTMLContext& context, int32 width, int32) {
    height = Measure(context, width, nullptr);
    return height;
}

int32 YSTMLParagraph::MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) {
    return Measure(context, width, &usedWidth);
}

// For wrapping text this is the widest stretch without a blank, since anything narrower would
// split a word. Objects join the text next to them, as in NextLine. With advances of 10, "ab cde"
// needs 30.
int32 YSTMLParagraph::GetMinimalWidth(YSTMLContext& context) {
    if (IsSingleLine(*this)) {
        int32 used = 0;
        Measure(context, kUnlimited, &used);
        return used;
    }
    TextCursor cursor;
    cursor.Init(context, *this);
    int64 word = 0, widest = 0;
    while (!cursor.AtEnd()) {
        if (!cursor.IsText()) {
            word += cursor.PeekObject().width;
        } else {
            const char16 c = cursor.PeekChar();
            if (c <= 32) {
                widest = std::max(widest, word);
                word = 0;
            } else {
                word += Advance(cursor.font, c);
            }
        }
        ++cursor.position;
    }
    // The last word has no blank after it to close it, so it is compared here.
    return int32(std::min<int64>(std::max(widest, word), kUnlimited));
}

// One line in the tallest font of the text runs; objects and wrapping are left out.
int32 YSTMLParagraph::GetMinimalHeight(YSTMLContext& context) {
    int32 h = 0;
    for (int32 i = 0; i < runs.count; ++i)
        if (runs[i]->object == nullptr)
            h = std::max(h, LineHeightOf(context.drawer->GetStdFont(runs[i]->font)));
    if (h == 0 && runs.count > 0)
        h = LineHeightOf(context.drawer->GetStdFont(runs[0]->font));
    return h;
}

void YSTMLParagraph::Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) {
    YDrawer& drawer = *context.drawer;
    const int32 W = x2 - x1 + 1;
    const bool I = YSTMLDrawFrame(*this, context, x1, y1, x2, y2, inverted, 0, 255);
    const YColor inverseFill = Complemented(drawer.GetStdColor(YStdColor::Text), inverted);
    const int32 align = flags & kAlignMask;
    int32 y = y1;
    // A second cursor is needed because the one inside ForEachLine has already run ahead of the
    // line being painted.
    TextCursor cursor;
    if (runs.count > 0)
        cursor.Init(context, *this);
    ForEachLine(context, *this, W, [&](Line& line, int32 start) {
        // Lines starting below the rectangle end the walk; one that starts inside is painted
        // whole, even if it reaches past y2.
        if (y > y2)
            return false;
        switch (align) {
        case 0:
            line.x = x1;
            break;
        case 1:
            // An odd remainder rounds to the right: 17 spare pixels give an offset of 9.
            line.x = x1 + ((W - line.width + 1) >> 1);
            break;
        case 2:
            line.x = x1 + W - line.width;
            break;
        default:
            line.x = x1;
            // The last line and lines ended by a newline keep their natural spacing.
            if (!line.forced && !line.atEnd) {
                // Spare width goes evenly to the characters, and what does not divide goes to the
                // blanks. With 17 pixels spare and count 6, each character gets 3 and the blanks
                // share the remaining 2.
                line.charExtra = line.count < 2 ? 0 : (W - line.width) / (line.count - 1);
                line.blankExtra = W - line.width - (line.count - 1) * line.charExtra;
            }
            break;
        }
        line.y = y;
        int32 penX = line.x, penY = y;
        cursor.Seek(start);
        for (int32 i = 0; i < line.drawCount; ++i) {
            if (cursor.AtEnd())
                break;
            if (!cursor.IsText()) {
                YSTMLObject& object = *cursor.Run().object;
                const int32 advance = object.GetNaturalSize(context).width;
                if (cursor.inverse)
                    drawer.FillRectangle(penX, penY, penX + advance - 1, penY + line.height - 1, inverseFill,
                                         YColorOp::Alphablend);
                object.Draw(context, penX, penY, penX + advance - 1, penY + line.height - 1, I);
                penX += advance + line.charExtra;
                ++cursor.position;
                continue;
            }
            const char16 c = cursor.PeekChar();
            ++cursor.position;
            if (c < 32 && c != 9)
                continue;
            YFont* font = cursor.font;
            if (font == nullptr)
                continue;
            const YFontGlyph* glyph = font->GetGlyph(c);
            int32 advance = (glyph != nullptr ? glyph->advanceX : 0) + font->charSpacing;
            if ((c == 32 || c == 9) && line.blanks > 0) {
                // Dividing by the blanks still left spends the remainder exactly: 2 pixels over 3
                // blanks go out as 0, 1 and 1.
                const int32 e = line.blankExtra / line.blanks;
                line.blankExtra -= e;
                --line.blanks;
                advance += e;
            }
            if (cursor.inverse)
                drawer.FillRectangle(penX, penY, penX + advance - 1, penY + line.height - 1, inverseFill,
                                     YColorOp::Alphablend);
            if (glyph != nullptr && glyph->mask != nullptr) {
                // The two inversions cancel, so an inverse run inside an inverted area gets its
                // plain colour back.
                const YColor colour = cursor.inverse != I ? BrightnessInverted(cursor.colour) : cursor.colour;
                const int32 gx = penX + glyph->left;
                // Puts fonts of different sizes on one baseline: with a line ascent of 20 and a
                // font ascent of 12, the glyph moves down 8.
                const int32 gy = penY + glyph->top + line.ascent - font->ascent;
                drawer.FillAlphaMask(gx, gy, gx + glyph->mask->width - 1, gy + glyph->mask->height - 1, *glyph->mask,
                                     0, 0, colour, YColorOp::Alphablend);
            }
            penX += advance + line.charExtra;
            penY += glyph != nullptr ? glyph->advanceY : 0;
        }
        y += line.height;
        return true;
    });
}

// --- Document entry points ---------------------------------------------------

YSTMLContext YSTML::MakeContext(YDrawer& drawer, int32 font, const YColor& colour) {
    YSTMLContext context;
    context.document = this;
    context.drawer = &drawer;
    context.font = font == -1 ? 0 : font;
    // A colour with alpha 0 counts as not given. The measuring calls pass such a colour.
    context.colour = colour.alpha != 0 ? colour : drawer.GetStdColor(YStdColor::Text);
    return context;
}

void YSTML::Draw(YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted, int32 font,
                 const YColor& colour) {
    YSTMLContext context = MakeContext(drawer, font, colour);
    // Corners are inclusive, hence the + 1.
    Layout(context, x2 - x1 + 1, y2 - y1 + 1);
    YSTMLContainer::Draw(context, x1, y1, x2, y2, inverted);
}

int32 YSTML::MeasureAtWidth(YDrawer& drawer, int32 width, int32* usedWidth, int32 font) {
    YSTMLContext context = MakeContext(drawer, font, YColor{0, 0, 0, 0});
    int32 used = 0;
    const int32 h = YSTMLContainer::MeasureAtWidth(context, width, used);
    if (usedWidth != nullptr)
        *usedWidth = used;
    return h;
}

int32 YSTML::GetMinimalWidth(YDrawer& drawer, int32 font) {
    YSTMLContext context = MakeContext(drawer, font, YColor{0, 0, 0, 0});
    return YSTMLContainer::GetMinimalWidth(context);
}

int32 YSTML::GetMinimalHeight(YDrawer& drawer, int32 font) {
    YSTMLContext context = MakeContext(drawer, font, YColor{0, 0, 0, 0});
    return YSTMLContainer::GetMinimalHeight(context);
}

// Halves the range between the minimal width and the unwrapped width, relying on text not growing
// taller as it gets wider. If the text fits from 43 on, a range of 40 to 44 tries 42, then 43, and
// returns 43. A height that even the unwrapped width exceeds returns that width.
int32 YSTML::WidthForHeight(YDrawer& drawer, int32 height, int32 font) {
    int32 lo = GetMinimalWidth(drawer, font);
    int32 hi = 0;
    MeasureAtWidth(drawer, kUnlimited, &hi, font);
    while (hi - lo > 1) {
        // The sum is formed in 64 bits because two large widths could overflow an int32.
        const int32 mid = int32((int64(hi) + lo) / 2);
        if (MeasureAtWidth(drawer, mid, nullptr, font) <= height)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}
