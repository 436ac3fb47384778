/*
 * Measures text by adding glyph advances and character spacing, to find line breaks, the
 * characters that fit, the full width and the number of lines. Line counting takes its pieces one
 * after another from the break search. Each routine holds the font's lock throughout, so another
 * thread cannot drop the glyphs in the middle of a text.
 */
#include "gfx/bitmap/YFont.h"

#include <typeinfo>

// Widths are summed in 64 bits: a long text at a wide spacing must not wrap
// around into a small width.

int32 YFont::FindLineBreak(const YString& text, int32 maxWidth, int32* width) {
    YFontLock hold(this);
    const int32 length = text.Length();
    int64 w = 0, breakWidth = 0;
    int32 breakCount = 0, walked = 0;
    bool stopped = false;
    for (int32 i = 0; i < length; ++i) {
        const char16 c = text[i];
        if (c <= 32) {
            // The break is noted before the blank is measured, so a blank that no longer fits
            // still goes with this line, and its width is left out.
            breakCount = i + 1;
            breakWidth = w;
            if (c == 10) {
                walked = i + 1;
                stopped = true;
                break;
            }
            if (c < 32 && c != 9) {
                walked = i + 1;
                continue;
            }
        }
        const int64 next = w + GetGlyph(c)->advanceX + charSpacing;
        if (next > maxWidth) {
            stopped = true;
            break;
        }
        w = next;
        walked = i + 1;
    }
    int32 result = walked;
    // With advances of 10, no spacing and a maxWidth of 45, "ab cd" overflows at d and falls back
    // to 3 characters, 20 pixels wide. Text that ends without stopping is taken whole.
    if (stopped && breakCount > 0) {
        result = breakCount;
        w = breakWidth;
    }
    if (width != nullptr)
        *width = int32(w);
    return result;
}

int32 YFont::FitCharacters(const YString& text, int32 maxWidth, int32* width) {
    YFontLock hold(this);
    const int32 length = text.Length();
    int64 w = 0;
    int32 i = 0;
    for (; i < length; ++i) {
        const char16 c = text[i];
        if (c == 10)
            break;
        if (c < 32 && c != 9)
            continue;
        const int64 next = w + GetGlyph(c)->advanceX + charSpacing;
        if (next > maxWidth)
            break;
        w = next;
    }
    if (width != nullptr)
        *width = int32(w);
    return i;
}

int32 YFont::GetTextWidth(const YString& text) {
    YFontLock hold(this);
    const int32 length = text.Length();
    // Unlike in the searches above, control codes and line feeds add their width here too.
    int64 w = int64(length) * charSpacing;
    // Cached glyphs below 256 are read straight from their table, unless a
    // derived font answers GetGlyph its own way.
    const bool direct = typeid(*this) == typeid(YFont);
    if (const char16* chars = text.OwnedChars()) {
        for (int32 i = 0; i < length; ++i) {
            const char16 c = chars[i];
            const YFontGlyph* glyph = direct && c < 256 ? latinGlyphs_[c] : nullptr;
            w += (glyph != nullptr ? glyph : GetGlyph(c))->advanceX;
        }
    } else {
        for (int32 i = 0; i < length; ++i)
            w += GetGlyph(text[i])->advanceX;
    }
    return int32(w);
}

int32 YFont::CountLines(const YString& text, int32 maxWidth) {
    YFontLock hold(this);
    const int32 length = text.Length();
    int32 lines = 0, start = 0;
    while (start < length) {
        ++lines;
        int32 taken = FindLineBreak(text.Mid(start, length - start), maxWidth, nullptr);
        if (taken == 0) {
            // Not one character fits: the piece overhangs on a line of its own.
            taken = 1;
            // For "abc de" this grows to 4, taking the blank along, so the next piece starts at d.
            while (start + taken < length && text[start + taken - 1] > 32)
                ++taken;
        }
        start += taken;
    }
    return lines;
}
