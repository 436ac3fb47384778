#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YAlphaMask;
class YFont;

// Alignment and wrapping of text output and measurement.
namespace YTextFlags {
enum : uint8 {
    Center = 0x01,
    Right = 0x02,
    Justify = 0x03,
    Bottom = 0x04,
    VCenter = 0x08,
    SingleLine = 0x10,
};
}

// The text being laid out: a shared copy of the caller's text, its font and
// the index of the next character to read.
struct YTextSource {
    YString text;
    YFont* font = nullptr;
    int32 position = 0;

    YTextSource() {}
    YTextSource(const YString& sourceText, YFont* sourceFont) : text(sourceText), font(sourceFont) {}
};

// What the glyph iteration hands out for one character: the top-left pixel
// of its coverage mask, or a null mask for a character without pixels.
struct YGlyphPlacement {
    int32 x = 0;
    int32 y = 0;
    const YAlphaMask* mask = nullptr;
};

// The text layout engine: breaks a text into lines that fit a rectangle,
// places each line by the flags and hands out the glyphs with their pixel
// positions. It never draws and never allocates; the caller owns the record
// (on its stack) and the source.
//
// Drawing: set the rectangle (SetRect), flags and source, then CountLines,
// Start, and NextGlyph until it returns false. Measuring: CountLines over a
// suitable rectangle, then read textHeight or widestLine. The caller holds
// the font's lock (YFontLock) for the whole run.
struct YTextLayout {
    int32 penX = 0;
    int32 penY = 0;
    int32 lineAscent = 0;
    int32 lineWidth = 0;
    int32 lineHeight = 0;
    // 0 marks an empty line.
    int32 lineHeightCheck = 0;
    // Characters of the line that are drawn.
    int32 count = 0;
    // Characters the line takes from the text: count and the break
    // character that ended it, if any.
    int32 consumed = 0;
    bool endsParagraph = false;
    bool endOfText = false;
    YTextSource* source = nullptr;
    // Spaces and tabs still to widen when the line is spread.
    int32 spaces = 0;
    int32 spreadRemainder = 0;
    // Extra pixels after every character of a spread line.
    int32 spreadGap = 0;
    int32 left = 0;
    int32 top = 0;
    int32 right = -1;
    int32 bottom = -1;
    int32 nextTop = 0;
    int32 width = 0;
    int32 height = 0;
    int32 lineStart = 0;
    // Filled by the counting pass.
    int32 textHeight = 0;
    int32 widestLine = 0;
    int32 lineCount = 0;
    int32 lineIndex = 0;
    uint8 flags = 0;

    // The inclusive rectangle with its width and height.
    void SetRect(int32 x1, int32 y1, int32 x2, int32 y2);

    // The line that begins at the source's position, wrapped at maxWidth
    // pixels; leaves the position after the last character read.
    void MeasureWrappedLine(int32 maxWidth);
    // The line up to the next line feed, without wrapping.
    void MeasureLine();
    void CountLines();
    void Start();
    void PlaceLine();
    bool NextGlyph(YGlyphPlacement& out);

    // The narrowest wrapping width at which the text fits maxHeight pixels
    // (never below its widest word), or its natural width.
    static int32 WidthForHeight(YTextSource& source, int32 maxHeight, uint8 flags);

private:
    void ResetLine();
    void EndLine();
};

// The measuring state of the core's text helpers is the layout record.
typedef YTextLayout YTextLineState;
