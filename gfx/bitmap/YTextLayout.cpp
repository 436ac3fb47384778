/*
 * Breaks a text into lines and turns it into glyph positions. CountLines runs over the text for
 * the totals, Start sets the first line's top from them, and NextGlyph then walks the characters,
 * measuring and placing the next line when one runs out. The passes share the source's position:
 * measuring moves it past the line and may read one character too many, so PlaceLine sets it back
 * to the line's start, which it tracks in lineStart. WidthForHeight repeats the counting over
 * trial widths.
 */
#include "gfx/bitmap/YTextLayout.h"

#include "gfx/bitmap/YFont.h"

namespace {

// Pixel sums run in 64 bits and come back clamped into int32, so that the
// unbounded measuring rectangles cannot wrap around.
int32 Clamp32(int64 v) {
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF - 1 ? -0x7FFFFFFF - 1 : int32(v);
}

// Control characters other than tab count as characters of the line they stand in but have no
// glyph and no width.
bool IsSkippedControl(char16 ch) { return ch < 32 && ch != 9; }

}  // namespace

void YTextLayout::SetRect(int32 x1, int32 y1, int32 x2, int32 y2) {
    left = x1;
    top = y1;
    right = x2;
    bottom = y2;
    width = Clamp32(int64(x2) - x1 + 1);
    height = Clamp32(int64(y2) - y1 + 1);
}

void YTextLayout::ResetLine() {
    lineWidth = lineAscent = lineHeight = lineHeightCheck = 0;
    count = consumed = spaces = 0;
    spreadGap = spreadRemainder = 0;
    endsParagraph = endOfText = false;
}

void YTextLayout::EndLine() {
    if (lineHeightCheck == 0)
        lineAscent = lineHeight - 1;
}

// Each break character saves the line so far, and an overflow falls back to the last one saved.
// With 10-pixel characters and maxWidth 35, "ab cd" saves width 20 at the space and overflows at c
// with 40, giving consumed 3, count 2 and lineWidth 20.
void YTextLayout::MeasureWrappedLine(int32 maxWidth) {
    ResetLine();
    YFont& font = *source->font;
    const YString& text = source->text;
    const int32 length = text.Length();
    int64 w = 0;
    int32 ascentMax = 0, heightMax = 0, n = 0, lastBreak = 0;
    char16 breakChar = 0;
    for (;;) {
        if (source->position >= length) {
            endsParagraph = endOfText = true;
            break;
        }
        const char16 ch = text[source->position++];
        if (font.ascent > ascentMax)
            ascentMax = font.ascent;
        if (font.lineHeight > heightMax)
            heightMax = font.lineHeight;
        if (ch <= 32) {
            // Saved before the break character's own advance is added, so a space at the line's
            // end does not widen it.
            lastBreak = n + 1;
            breakChar = ch;
            lineWidth = int32(w);
            lineAscent = ascentMax;
            lineHeight = lineHeightCheck = heightMax;
            if (ch == 10) {
                endsParagraph = true;
                break;
            }
            if (IsSkippedControl(ch)) {
                ++n;
                continue;
            }
            ++spaces;
        }
        const int64 next = w + font.GetGlyph(ch)->advanceX + font.charSpacing;
        if (next > maxWidth)
            break;
        w = next;
        ++n;
    }
    // Without a break the word is cut before the character that did not fit; at the end of the
    // text the rest is taken whole.
    if (endOfText || lastBreak == 0) {
        count = consumed = n;
        lineWidth = int32(w);
        lineAscent = ascentMax;
        lineHeight = lineHeightCheck = heightMax;
    } else {
        // The line ends at its last break, which is taken but not drawn.
        consumed = lastBreak;
        count = lastBreak - 1;
        // The space or tab that ends the line was counted above but is not spread.
        if (breakChar == 32 || breakChar == 9)
            --spaces;
    }
    EndLine();
}

void YTextLayout::MeasureLine() {
    ResetLine();
    YFont& font = *source->font;
    const YString& text = source->text;
    const int32 length = text.Length();
    int64 w = 0;
    int32 n = 0;
    char16 last = 10;
    for (;;) {
        if (source->position >= length) {
            endsParagraph = endOfText = true;
            break;
        }
        const char16 ch = text[source->position++];
        last = ch;
        if (font.ascent > lineAscent)
            lineAscent = font.ascent;
        if (font.lineHeight > lineHeight)
            lineHeight = lineHeightCheck = font.lineHeight;
        if (ch == 10) {
            endsParagraph = true;
            break;
        }
        ++n;
        if (IsSkippedControl(ch))
            continue;
        if (ch == 32 || ch == 9)
            ++spaces;
        w += font.GetGlyph(ch)->advanceX + font.charSpacing;
    }
    // A separator that ends the text is measured but not counted.
    if (endOfText && n > 0 && last <= 32 && last != 10 && last != 0)
        --n;
    lineWidth = Clamp32(w);
    count = consumed = n;
    EndLine();
}

void YTextLayout::CountLines() {
    if ((flags & YTextFlags::SingleLine) != 0) {
        lineCount = 1;
        source->position = 0;
        MeasureLine();
        textHeight = lineHeight;
        widestLine = lineWidth;
        return;
    }
    lineCount = textHeight = widestLine = 0;
    int32 start = 0;
    int64 total = 0;
    for (;;) {
        source->position = start;
        MeasureWrappedLine(width);
        // Nothing taken means the end of the text or a first glyph wider than the width, and going
        // on would loop forever. A line feed at the very end therefore adds no empty line.
        if (consumed == 0)
            break;
        start += consumed;
        ++lineCount;
        total += lineHeight;
        if (lineWidth > widestLine)
            widestLine = lineWidth;
    }
    textHeight = Clamp32(total);
}

void YTextLayout::Start() {
    int64 offset = 0;
    // For height 100 and textHeight 40, centring gives 30 and bottom alignment 60.
    if ((flags & YTextFlags::VCenter) != 0)
        offset = (int64(height) - textHeight) / 2;
    else if ((flags & YTextFlags::Bottom) != 0)
        offset = int64(height) - textHeight;
    // Text taller than the rectangle starts at its top, so the first lines stay in view.
    if (offset < 0)
        offset = 0;
    nextTop = Clamp32(top + offset);
    source->position = 0;
    lineStart = 0;
    lineIndex = 0;
    // In single-line mode the counting pass measured the one line already.
    if ((flags & YTextFlags::SingleLine) == 0)
        MeasureWrappedLine(width);
    PlaceLine();
}

void YTextLayout::PlaceLine() {
    if (consumed == 0)
        return;
    const int32 s = lineStart;
    lineStart += consumed;
    const int32 horizontal = flags & YTextFlags::Justify;
    spreadGap = spreadRemainder = 0;
    // Justify is Center and Right together, so the whole value is compared, not single bits.
    if (horizontal != YTextFlags::Justify) {
        int64 offset = 0;
        if (horizontal == YTextFlags::Center)
            offset = (int64(width) - lineWidth + 1) >> 1;
        else if (horizontal == YTextFlags::Right)
            offset = int64(width) - lineWidth;
        penX = Clamp32(left + offset);
    } else {
        penX = left;
        // The last line of a paragraph or of the text keeps its natural width.
        if (!endsParagraph && !endOfText && (flags & YTextFlags::SingleLine) == 0) {
            const int64 e = int64(width) - lineWidth;
            // With 23 pixels left over and 11 characters consumed, each gap gets 2 and the
            // remaining 3 are shared among the spaces by NextGlyph.
            const int64 gap = consumed >= 2 ? e / (consumed - 1) : 0;
            spreadGap = Clamp32(gap);
            spreadRemainder = Clamp32(e - gap * (consumed - 1));
        }
    }
    penY = nextTop;
    source->position = s;
    nextTop = Clamp32(int64(nextTop) + lineHeight);
}

bool YTextLayout::NextGlyph(YGlyphPlacement& out) {
    if (lineIndex >= lineCount)
        return false;
    YFont& font = *source->font;
    const YString& text = source->text;
    for (;;) {
        while (count > 0 && source->position < text.Length()) {
            --count;
            const char16 ch = text[source->position++];
            if (IsSkippedControl(ch))
                continue;
            const YFontGlyph* glyph = font.GetGlyph(ch);
            out.mask = glyph->mask;
            out.x = penX;
            out.y = penY;
            if (glyph->mask != nullptr) {
                const int64 x = int64(penX) + glyph->left;
                const int64 y = int64(penY) + glyph->top + lineAscent - font.ascent;
                // A glyph placed beyond the coordinate range lies outside
                // every bitmap: it is handed out without pixels.
                if (x != Clamp32(x) || y != Clamp32(y)) {
                    out.mask = nullptr;
                } else {
                    out.x = int32(x);
                    out.y = int32(y);
                }
            }
            int32 advance = glyph->advanceX + font.charSpacing;
            if (ch <= 32 && spaces > 0) {
                // The remainder goes out as evenly as it can, later spaces
                // taking the larger shares.
                const int32 extra = spreadRemainder / spaces;
                // 3 pixels over 2 spaces go out as 1 and then 2.
                spreadRemainder -= extra;
                --spaces;
                advance += extra;
            }
            penX = Clamp32(int64(penX) + advance + spreadGap);
            penY = Clamp32(int64(penY) + glyph->advanceY);
            return true;
        }
        // A line that starts at or above the bottom is still handed out, even if it reaches below.
        if (nextTop > bottom)
            return false;
        // The count of one is reached here, so further calls return false at once.
        if ((flags & YTextFlags::SingleLine) != 0) {
            ++lineIndex;
            return false;
        }
        source->position = lineStart;
        MeasureWrappedLine(width);
        PlaceLine();
        if (++lineIndex >= lineCount)
            return false;
    }
}

namespace {

// Every measuring layout wraps, left and top aligned, and runs the counting
// pass and the placing of its first line.
YTextLayout MeasuringLayout(YTextSource& source, int32 right, int32 bottom) {
    YTextLayout layout;
    layout.source = &source;
    layout.flags = 0;
    layout.SetRect(0, 0, right, bottom);
    layout.CountLines();
    layout.Start();
    return layout;
}

}  // namespace

int32 YTextLayout::WidthForHeight(YTextSource& source, int32 maxHeight, uint8 givenFlags) {
    YFontLock hold(source.font);
    if ((givenFlags & YTextFlags::SingleLine) != 0)
        return MeasuringLayout(source, 0x7FFFFFFD, 0x7FFFFFFD).widestLine;
    YFont& font = *source.font;
    int64 lo = 0, run = 0;
    // Finds the widest word, the widest run of characters above 32, as the lower bound.
    for (source.position = 0; source.position < source.text.Length();) {
        const char16 ch = source.text[source.position++];
        if (ch > 32) {
            run += font.GetGlyph(ch)->advanceX + font.charSpacing;
            if (run > lo)
                lo = run;
        } else {
            run = 0;
        }
    }
    int64 result = MeasuringLayout(source, 0x7FFFFFFD, 0x7FFFFFFE).widestLine;
    while (result - lo >= 2) {
        const int64 mid = (lo + result) / 2;
        // The inclusive right edge mid - 1 makes the wrapping width mid.
        const YTextLayout trial = MeasuringLayout(source, int32(mid - 1), 0x7FFFFFFE);
        // Too tall raises the lower bound; otherwise the result drops to the widest line used,
        // which may be less than mid: from 40 and 200, mid is 120, and a fitting trial 110 wide
        // leaves 40 and 110.
        if (trial.textHeight > maxHeight)
            lo = mid;
        else
            result = trial.widestLine;
    }
    return int32(result);
}
