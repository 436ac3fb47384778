// Makes the built-in style pack of the default (textured) style: a
// definition with fonts named by face, a grey palette, the standard cursors
// and every element of the textured look drawn here with the framework's
// drawer (flat neutral greys, one blue accent), packed with the resource
// pack writer and written out as the pack file and as a C++ source that
// holds the pack's bytes.
//
//   ybuiltinstyle <work folder> <output .cpp>
//
// The pack file is <work folder>/ystyle.yrf.

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YString.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "io/YFile.h"
#include "io/YResourceLibrary.h"

namespace {

// Narrows each character to one char, so only text within ASCII comes through unchanged. The tool
// uses it for enumerator names, which become ids and file names, and for exception messages.
std::string Ascii(const YString& text) {
    std::string out;
    for (int32 i = 0; i < text.Length(); ++i)
        out.push_back(char(text.CharAt(i)));
    return out;
}

// Changes only A to Z and leaves every other byte alone, so the result does not depend on the
// locale. Resource ids are built from it and must come out the same on each machine.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

constexpr YColor kInk{0, 0, 0, 255};
constexpr YColor kPaper{255, 255, 255, 255};
// Alpha 0, so the pixels of a cursor that no Dot touches stay see-through.
constexpr YColor kClear{0, 0, 0, 0};

// Sets one pixel and drops a point outside the picture, so callers may draw past an edge. The
// colour replaces what was there, alpha included, with no blending; the bytes lie in the order
// red, green, blue, alpha.
void Dot(YBitmap& b, int32 x, int32 y, YColor c) {
    if (x >= 0 && y >= 0 && x < b.width && y < b.height) {
        uint8* p = b.PixelAt(x, y);
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        p[3] = c.alpha;
    }
}

// A cursor of 16 x 16: an arrow for the pointing kinds, a cross for the
// crossing kinds, a bar for the text kind; the hot spot goes with it.
struct Cursor {
    YBitmap picture{16, 16};
    // The default hot spot (0, 0) is the tip of the arrow shape; the bar and the crosses set their
    // own.
    int32 hotX = 0;
    int32 hotY = 0;
};

// Picks the shape by an exact, case-sensitive match of the name. A name that no branch lists gets
// the plain arrow, so a new cursor kind still yields a valid picture. It is called twice for each
// cursor: main saves the picture, and Definition reads the hot spot, so the result must depend on
// the name alone.
Cursor DrawCursor(const std::string& name) {
    Cursor c;
    c.picture.Fill(kClear);
    if (name == "ibeam") {
        // The stem runs down column 7 from row 1 to row 14. The end bars span columns 5 to 9,
        // which centres them on the stem and on the hot spot's column.
        for (int32 y = 1; y < 15; ++y)
            Dot(c.picture, 7, y, kInk);
        for (int32 x = 5; x < 10; ++x) {
            Dot(c.picture, x, 1, kInk);
            Dot(c.picture, x, 14, kInk);
        }
        c.hotX = 7;
        c.hotY = 8;
    } else if (name == "cross" || name == "size" || name == "move" || name == "arrowud" || name == "arrowlr" ||
               name == "selection") {
        // Leaving out one stroke makes the two one-way kinds: "arrowud" keeps only the vertical
        // line, "arrowlr" only the horizontal one, and the other names get both. The strokes cross
        // at (7, 7), which is the hot spot.
        const bool across = name != "arrowud";
        const bool down = name != "arrowlr";
        for (int32 i = 1; i < 15; ++i) {
            if (across)
                Dot(c.picture, i, 7, kInk);
            if (down)
                Dot(c.picture, 7, i, kInk);
        }
        c.hotX = 7;
        c.hotY = 7;
    } else {
        // An arrow, white inside a black outline.
        for (int32 y = 0; y < 12; ++y)
            for (int32 x = 0; x <= y / 2 + 1 && x < 8; ++x)
                Dot(c.picture, x, y, x == 0 || x == y / 2 + 1 || y == 11 ? kInk : kPaper);
        // These kinds add a chequered 6 x 6 patch at columns 9 to 14 and rows 10 to 15. The arrow
        // reaches no further right than column 6 (row 11: 11 / 2 + 1), so the two never overlap,
        // and the hot spot stays at the tip.
        if (name == "wait" || name == "no" || name == "pen" || name == "eraser" || name == "link" ||
            name == "hollow")
            for (int32 y = 10; y < 16; ++y)
                for (int32 x = 9; x < 15; ++x)
                    Dot(c.picture, x, y, (x + y) % 2 ? kInk : kPaper);
    }
    return c;
}


// --- The textured look --------------------------------------------------------

constexpr uint32 kCopy = 3;
constexpr uint32 kBlend = 1;

// Opaque unless an alpha is given; the translucent greys, such as the disabled row selection, pass
// their own.
YColor Grey(uint8 v, uint8 a = 255) { return YColor{v, v, v, a}; }
constexpr YColor kAccent{0x3C, 0x6E, 0xB4, 255};
// As a fill or border of a Box this means "do not draw it", since DrawBox tests the alpha for 0.
// It is also the colour that new pictures are cleared with.
constexpr YColor kNone{0, 0, 0, 0};
// How thick both scroll bars are: without a size of their own the vertical
// bar would take the controls' default width and the horizontal one their
// default height.
constexpr int kScrollBarThickness = 14;

// A picture of one state: a rounded or square box with a fill and a border.
struct Box {
    // Boxes are mostly written as bare lists such as {fill, border, radius, mark, ink}, so the
    // order of these fields is part of their use. Swapping fill and border would still compile and
    // change every such picture.
    YColor fill;
    YColor border;
    // In pixels; 0 takes the square drawing path in DrawBox.
    int32 radius = 0;
    // 0 nothing, 1 a check mark, 2 a dash, 3 a dot, 4 a cross, 5 a dash,
    // 6 a down arrow, 7 a bottom line.
    int32 mark = 0;
    // Colours the mark only, so it has no effect while mark is 0. With a mark set, it must be
    // given, or the mark is drawn in a clear colour.
    YColor ink = kNone;
};

// Draws in the order fill, border, mark, each over the one before, with far edges given as w - 1
// and h - 1 because the drawer's coordinates include the last pixel. Marks are placed relative to
// w and h with fixed margins of a few pixels, so they need a box of about the sizes used here, 8
// pixels and up.
YBitmap DrawBox(int32 w, int32 h, const Box& box) {
    YBitmap b(w, h);
    b.Fill(kNone);
    YDrawerToYBitmap d(&b);
    if (box.radius > 0) {
        if (box.fill.alpha != 0)
            d.FillRoundRect(0, 0, w - 1, h - 1, box.radius, box.fill, kCopy);
        if (box.border.alpha != 0)
            d.DrawRoundRect(0, 0, w - 1, h - 1, box.radius, box.border, kCopy);
    } else {
        if (box.fill.alpha != 0)
            d.FillRectangle(0, 0, w - 1, h - 1, box.fill, kCopy);
        if (box.border.alpha != 0)
            d.DrawRectangle(0, 0, w - 1, h - 1, box.border, kCopy);
    }
    // The drawer keeps a current point: MoveTo sets it and LineTo draws from there, so the two
    // calls belong together.
    auto line = [&d, &box](int32 x1, int32 y1, int32 x2, int32 y2) {
        d.MoveTo(YVector2DT<int>{x1, y1});
        d.LineTo(YVector2DT<int>{x2, y2}, box.ink, kCopy);
    };
    const int32 cx = w / 2, cy = h / 2;
    switch (box.mark) {
        case 1:
            // Two passes one row apart make the tick two pixels thick. In a 14 x 14 box the first
            // pass goes (3, 6) to (6, 10) to (10, 3), and the second runs one row lower.
            for (int32 t = 0; t < 2; ++t) {
                line(3, cy + t - 1, cx - 1, h - 4 + t);
                line(cx - 1, h - 4 + t, w - 4, 3 + t);
            }
            break;
        case 2:
            // Two rows high around the middle: in a 14 x 14 box, rows 6 and 7 over columns 3 to
            // 10.
            d.FillRectangle(3, cy - 1, w - 4, cy, box.ink, kCopy);
            break;
        case 3:
            // The radius leaves a margin inside the border: 14 wide gives 3, 12 wide gives 2. The
            // lower bound of 1 keeps a dot visible in boxes under 10 wide, where the sum would
            // fall to 0 or below.
            d.FillCircle(cx, cy, std::max(1, w / 2 - 4), box.ink, kCopy);
            break;
        case 4:
            // Each diagonal is drawn twice, shifted right by one pixel for thickness. At 12 x 12
            // the first pass joins (4, 4) with (7, 7) and (7, 4) with (4, 7).
            for (int32 t = 0; t < 2; ++t) {
                line(4 + t, 4, w - 5 + t, h - 5);
                line(w - 5 + t, 4, 4 + t, h - 5);
            }
            break;
        case 5:
            // Sits lower than mark 2 and is shorter: at 12 x 12 it fills rows 6 and 7 over columns
            // 4 to 7.
            d.FillRectangle(4, h - 6, w - 5, h - 5, box.ink, kCopy);
            break;
        case 7:
            // Covers the whole last row, corners included. As it is drawn after the border, it
            // replaces the border's bottom edge, which is how a selected tab gets its accent line.
            d.FillRectangle(0, h - 1, w - 1, h - 1, box.ink, kCopy);
            break;
        default:
            break;
    }
    return b;
}

// The standard icons (14 x 14) and the message boxes' pictures (32 x 32):
// simple marks in the icon ink, drawn with the framework's drawer.
class Sketch {
public:
    // The picture is cleared in the body, after the drawer was made on it; nothing has been drawn
    // by then, so shapes start on a clear ground.
    Sketch(int32 w, int32 h) : picture(w, h), d(&picture) { picture.Fill(kNone); }

    // Thickness comes from repeating the line one pixel further each time: to the right for steep
    // lines, downwards for the others, a 45 degree line included. With width 2, (2, 7) to (5, 10)
    // is repeated from (2, 8) to (5, 11), while the steeper (5, 10) to (11, 3) is repeated from
    // (6, 10) to (12, 3). Thick lines therefore reach width - 1 pixels beyond the points given.
    void Line(int32 x1, int32 y1, int32 x2, int32 y2, YColor c, int32 width = 1) {
        for (int32 t = 0; t < width; ++t) {
            const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
            d.MoveTo(YVector2DT<int>{x1 + (steep ? t : 0), y1 + (steep ? 0 : t)});
            d.LineTo(YVector2DT<int>{x2 + (steep ? t : 0), y2 + (steep ? 0 : t)}, c, kCopy);
        }
    }
    void Rect(int32 x1, int32 y1, int32 x2, int32 y2, YColor c) { d.FillRectangle(x1, y1, x2, y2, c, kCopy); }
    void Frame(int32 x1, int32 y1, int32 x2, int32 y2, YColor c) { d.DrawRectangle(x1, y1, x2, y2, c, kCopy); }
    void Disc(int32 cx, int32 cy, int32 r, YColor c) { d.FillCircle(cx, cy, r, c, kCopy); }
    void Ring(int32 cx, int32 cy, int32 r, YColor c) { d.DrawCircle(cx, cy, r, c, kCopy); }
    // Points go round the outline in order and the first is not repeated at the end.
    void Polygon(std::initializer_list<std::pair<int32, int32>> points, YColor c) {
        YList<YVector2DT<int>> list;
        for (const auto& [x, y] : points) list.Add(YVector2DT<int>{x, y});
        d.FillPolygon(list, c, kCopy);
    }

    // Must stay declared before d: members are built in order of declaration, and d is given this
    // picture's address when it is made.
    YBitmap picture;

private:
    YDrawerToYBitmap d;
};

// Coordinates run from 0 to 13 on both axes. The switch has no default, so an icon without a case
// comes back as an entirely clear picture rather than as an error; a new enumerator needs a case
// here.
YBitmap DrawIcon(YStdIcon::Enum icon, YColor ink) {
    using I = YStdIcon::Enum;
    Sketch s(14, 14);
    // Marks the secondary part of an icon, such as the sheet behind in Duplicate, so that it
    // recedes against the ink.
    const YColor soft = Grey(0x90);
    // Takes its own colour instead of using ink, because the Ok icon wants the plain ink while
    // Enable and CheckBoxOn want the accent.
    auto check = [&s](YColor c) {
        s.Line(2, 7, 5, 10, c, 2);
        s.Line(5, 10, 11, 3, c, 2);
    };
    auto cross = [&s](YColor c) {
        s.Line(3, 3, 10, 10, c, 2);
        s.Line(10, 3, 3, 10, c, 2);
    };
    auto folder = [&s](YColor c) {
        s.Rect(1, 3, 5, 4, c);
        s.Frame(1, 4, 12, 11, c);
    };
    auto page = [&s](YColor c) {
        s.Frame(2, 1, 11, 12, c);
    };
    switch (icon) {
    case I::Left: s.Polygon({{9, 2}, {9, 11}, {4, 6}}, ink); break;
    case I::Right: s.Polygon({{4, 2}, {4, 11}, {9, 6}}, ink); break;
    case I::Up: s.Polygon({{2, 9}, {11, 9}, {6, 4}}, ink); break;
    case I::Down: s.Polygon({{2, 4}, {11, 4}, {6, 9}}, ink); break;
    case I::Add:
    case I::Plus:
        s.Rect(2, 6, 11, 7, ink);
        s.Rect(6, 2, 7, 11, ink);
        break;
    case I::Delete:
    case I::Minus: s.Rect(2, 6, 11, 7, ink); break;
    case I::MoveUp:
        s.Polygon({{2, 8}, {11, 8}, {6, 3}}, ink);
        s.Rect(2, 10, 11, 11, ink);
        break;
    case I::MoveDown:
        s.Rect(2, 2, 11, 3, ink);
        s.Polygon({{2, 5}, {11, 5}, {6, 10}}, ink);
        break;
    case I::Duplicate:
        // The soft sheet goes first, so that the front sheet's outline covers it where the two
        // cross.
        s.Frame(1, 1, 8, 8, soft);
        s.Frame(4, 4, 12, 12, ink);
        break;
    case I::Report:
        page(ink);
        for (int32 y = 4; y <= 10; y += 3) s.Rect(4, y, 9, y, ink);
        break;
    case I::List:
        // Four rows, at y = 2, 5, 8 and 11, each two pixels high: a bullet and a line of text. The
        // last one ends at row 12, inside the picture.
        for (int32 y = 2; y <= 11; y += 3) {
            s.Rect(1, y, 2, y + 1, ink);
            s.Rect(4, y, 12, y + 1, ink);
        }
        break;
    case I::Eye:
        s.Line(1, 7, 6, 3, ink);
        s.Line(6, 3, 12, 7, ink);
        s.Line(1, 7, 6, 11, ink);
        s.Line(6, 11, 12, 7, ink);
        s.Disc(6, 7, 2, ink);
        break;
    case I::Mul: cross(ink); break;
    case I::Div:
        s.Rect(2, 6, 11, 7, ink);
        s.Disc(6, 3, 1, ink);
        s.Disc(6, 10, 1, ink);
        break;
    case I::Close:
    case I::Cancel: cross(ink); break;
    case I::Maximize: s.Frame(2, 2, 11, 11, ink); s.Rect(2, 2, 11, 3, ink); break;
    case I::Unmaximize: s.Frame(1, 4, 8, 11, ink); s.Frame(4, 1, 12, 8, soft); break;
    case I::Minimize: s.Rect(3, 9, 10, 10, ink); break;
    case I::Help:
        s.Ring(6, 6, 5, ink);
        s.Rect(6, 5, 7, 8, ink);
        s.Rect(6, 10, 7, 10, ink);
        s.Rect(5, 3, 8, 3, ink);
        break;
    case I::Collapse: s.Rect(2, 6, 11, 7, ink); break;
    case I::Load:
        folder(ink);
        s.Polygon({{4, 9}, {9, 9}, {6, 6}}, ink);
        break;
    case I::Save:
    case I::SaveAs:
        s.Frame(1, 1, 12, 12, ink);
        s.Rect(4, 1, 9, 4, ink);
        s.Rect(3, 8, 10, 12, ink);
        // Drawn last, over the frame's lower right corner, as the one difference between SaveAs
        // and Save.
        if (icon == I::SaveAs) s.Rect(10, 10, 13, 13, kAccent);
        break;
    case I::DeleteFile:
        page(ink);
        s.Line(4, 4, 9, 9, ink);
        s.Line(9, 4, 4, 9, ink);
        break;
    case I::Directory: folder(ink); break;
    case I::DirectoryUp:
        folder(ink);
        s.Rect(6, 7, 7, 10, ink);
        s.Polygon({{4, 7}, {9, 7}, {6, 5}}, ink);
        break;
    case I::Ok: check(ink); break;
    case I::Default: s.Ring(6, 6, 5, ink); s.Disc(6, 6, 2, ink); break;
    case I::Enable: s.Frame(1, 1, 12, 12, ink); check(kAccent); break;
    case I::Pencil:
        s.Line(2, 11, 10, 3, ink, 2);
        s.Rect(1, 11, 2, 12, ink);
        break;
    case I::Selector:
    case I::Arrow:
        s.Polygon({{2, 1}, {2, 11}, {5, 8}, {8, 12}, {9, 11}, {7, 7}, {10, 7}}, ink);
        break;
    case I::Eraser:
        s.Polygon({{1, 9}, {7, 3}, {12, 8}, {8, 12}, {4, 12}}, ink);
        break;
    case I::ClipboardCopy:
        s.Frame(1, 1, 8, 9, soft);
        s.Frame(4, 4, 12, 12, ink);
        break;
    case I::ClipboardPaste:
        s.Frame(2, 2, 11, 12, ink);
        s.Rect(4, 1, 9, 3, ink);
        break;
    case I::Process:
        s.Polygon({{2, 2}, {2, 11}, {7, 6}}, ink);
        s.Polygon({{7, 2}, {7, 11}, {12, 6}}, ink);
        break;
    case I::Play: s.Polygon({{3, 1}, {3, 12}, {11, 6}}, ink); break;
    case I::Pause:
        s.Rect(3, 2, 5, 11, ink);
        s.Rect(8, 2, 10, 11, ink);
        break;
    case I::ZoomIn:
    case I::ZoomOut:
    case I::ZoomDefault:
        // The three zoom icons share the lens and handle and differ only inside the ring: two bars
        // for the default, one bar for out, and the same bar crossed by an upright one for in.
        s.Ring(5, 5, 4, ink);
        s.Line(8, 8, 12, 12, ink, 2);
        if (icon == I::ZoomDefault) {
            s.Rect(3, 4, 7, 4, ink);
            s.Rect(3, 6, 7, 6, ink);
        } else {
            s.Rect(3, 5, 7, 5, ink);
            if (icon == I::ZoomIn) s.Rect(5, 3, 5, 7, ink);
        }
        break;
    case I::Bullet1: s.Disc(6, 6, 2, ink); break;
    case I::Bullet2: s.Rect(5, 5, 8, 8, ink); break;
    case I::Bullet3: s.Polygon({{6, 3}, {9, 6}, {6, 9}, {3, 6}}, ink); break;
    case I::CheckBoxOff: s.Frame(1, 1, 12, 12, ink); break;
    case I::CheckBoxOn: s.Frame(1, 1, 12, 12, ink); check(kAccent); break;
    case I::CheckBoxGrayed: s.Frame(1, 1, 12, 12, ink); s.Rect(4, 6, 9, 7, soft); break;
    case I::Www:
        s.Ring(6, 6, 5, ink);
        s.Rect(1, 6, 11, 6, ink);
        s.Line(6, 1, 4, 6, ink);
        s.Line(4, 6, 6, 11, ink);
        s.Line(6, 1, 8, 6, ink);
        s.Line(8, 6, 6, 11, ink);
        break;
    case I::Mail:
        s.Frame(1, 3, 12, 10, ink);
        s.Line(1, 3, 6, 7, ink);
        s.Line(6, 7, 12, 3, ink);
        break;
    case I::Phone:
        s.Rect(1, 2, 4, 5, ink);
        s.Rect(9, 2, 12, 5, ink);
        s.Rect(3, 5, 10, 6, ink);
        s.Rect(3, 8, 10, 11, ink);
        break;
    }
    return s.picture;
}

// A message box's picture: a coloured disc or triangle with its sign.
YBitmap DrawBoxPicture(YStdBitmap::Enum kind) {
    using B = YStdBitmap::Enum;
    // Twice the scale of the icons, with coordinates from 0 to 31. As in DrawIcon, a kind without
    // a case would give a clear picture.
    Sketch s(32, 32);
    const YColor white = Grey(0xFF);
    switch (kind) {
    case B::Yes:
        s.Disc(15, 15, 14, YColor{0x3C, 0x96, 0x50, 255});
        s.Line(8, 16, 13, 21, white, 3);
        s.Line(13, 21, 23, 10, white, 3);
        break;
    case B::No:
        s.Disc(15, 15, 14, YColor{0xC0, 0x3C, 0x3C, 255});
        s.Line(9, 9, 21, 21, white, 3);
        s.Line(21, 9, 9, 21, white, 3);
        break;
    case B::Notice:
        s.Disc(15, 15, 14, kAccent);
        s.Disc(15, 8, 2, white);
        s.Rect(14, 12, 17, 23, white);
        break;
    case B::Question:
        s.Disc(15, 15, 14, kAccent);
        // The question mark is built from blocks, from the top down: upper bar, right side, the
        // turn back to the middle, the stem, and the dot after a gap of two rows.
        s.Rect(11, 6, 19, 8, white);
        s.Rect(18, 8, 20, 13, white);
        s.Rect(14, 13, 19, 15, white);
        s.Rect(14, 15, 16, 18, white);
        s.Rect(14, 21, 16, 23, white);
        break;
    case B::Exclamation:
        s.Polygon({{15, 1}, {30, 29}, {1, 29}}, YColor{0xE0, 0xA0, 0x20, 255});
        s.Rect(14, 10, 17, 21, white);
        s.Rect(14, 24, 17, 26, white);
        break;
    }
    return s.picture;
}

// The pictures and the textured elements of the definition.
class Look {
public:
    // The folder must exist before the first Picture call; main creates it.
    explicit Look(std::string folder) : folder_(std::move(folder)) {}

    // An image set: one picture per state given, sliced by the corners.
    // States are named as in the definition ("normal", "hl", ...).
    std::string Set(const std::string& element, const std::string& prefix, int32 w, int32 h, int32 corner,
                    const std::vector<std::pair<std::string, Box>>& states, const std::string& attributes = "",
                    const std::string& stateAttributes = "") {
        // Flat pictures tile exactly: no stretching, so every repaint of a
        // part gives the same pixels.
        std::string xml = "<" + element + " hcorner=\"" + std::to_string(corner) + "\" vcorner=\"" +
                          std::to_string(corner) + "\" hfill=\"Pattern\" vfill=\"Pattern\" fill=\"Pattern\"" +
                          attributes + ">";
        // The state's name serves twice, as the XML tag and as the end of the picture's id: prefix
        // "button" with state "hl" gives id "button_hl" and the file button_hl.tga. Each prefix
        // must therefore be used by one Set call only, or a later picture takes the file of an
        // earlier one and the id is listed twice.
        for (const auto& [state, box] : states) {
            const std::string id = prefix + "_" + state;
            Picture(id, DrawBox(w, h, box));
            // stateAttributes follows the tag name directly, just as attributes follows the last
            // fixed attribute above, so text passed in either must begin with a space.
            xml += "<" + state + stateAttributes + "><image id=\"" + id + "\"/></" + state + ">";
        }
        return xml + "</" + element + ">";
    }

    // Saves the picture and records its id in one step, which keeps the files on disk and the
    // resource list that Definition writes in agreement. It does not look for duplicates; a caller
    // that may repeat an id has to check first.
    void Picture(const std::string& id, const YBitmap& picture) {
        picture.SaveTGAFile(YString::FromText((folder_ + "/" + id + ".tga").c_str()));
        ids_.push_back(id);
    }
    // Refers to the live list, which grows with each Picture call. Iterators into it must not be
    // kept across such a call.
    const std::vector<std::string>& Ids() const { return ids_; }

private:
    std::string folder_;
    std::vector<std::string> ids_;
};

std::string Caption(Look& look, const std::string& element, const std::string& prefix, int32 height,
                    const char* font) {
    // No border and square corners; mark 7 draws the separating line along the bottom. The picture
    // is made exactly as high as the caption, so that line is the caption's last row.
    Box bar{Grey(0xD9), kNone, 0, 7, Grey(0xA8)};
    Box inactive{Grey(0xE6), kNone, 0, 7, Grey(0xB8)};
    return look.Set(element, prefix, 8, height, 0,
                    {{"normal", bar}, {"disabled", inactive}},
                    " captionheight=\"" + std::to_string(height) + "\" captionfont=\"" + font +
                        "\" captiontextcolor=\"202020FF\" contentleftborder=\"6\" contentrightborder=\"4\"" +
                        "");
}

std::string FrameElement(Look& look, const std::string& name, const Box& body, int32 border,
                         const std::string& children = "") {
    // The name is both the XML tag and the prefix of the pictures, so each frame needs a name of
    // its own. One call saves seven pictures: the body, and a normal and a disabled one for each
    // of the three captions, such as "window_normal" and "window_small_disabled".
    std::string xml = "<" + name + ">";
    xml += look.Set("image", name, 12, 12, 3, {{"normal", body}},
                    " borderx=\"" + std::to_string(border) + "\" bordery=\"" + std::to_string(border) + "\"");
    xml += Caption(look, "smallcaption", name + "_small", 16, "small");
    xml += Caption(look, "normalcaption", name + "_caption", 22, "bold");
    xml += Caption(look, "largecaption", name + "_large", 28, "large1");
    return xml + children + "</" + name + ">";
}

// Seven states of a push-button-like look.
std::vector<std::pair<std::string, Box>> ButtonStates(int32 radius) {
    // Focus changes only the border, to the accent: "focused" keeps the fill of "normal" and
    // "focusedhl" that of "hl". Pressing darkens the fill instead. Changing a fill in one state of
    // such a pair means changing it in the other.
    return {{"normal", {Grey(0xE4), Grey(0x9A), radius}},
            {"focused", {Grey(0xE4), kAccent, radius}},
            {"hl", {Grey(0xEE), Grey(0x80), radius}},
            {"focusedhl", {Grey(0xEE), kAccent, radius}},
            {"clicked", {Grey(0xC4), Grey(0x70), radius}},
            {"clickedhl", {Grey(0xBC), Grey(0x60), radius}},
            {"disabled", {Grey(0xEE), Grey(0xC8), radius}}};
}

// Returns the XML of the elements and, as a side effect, saves every picture they name through
// look. Call it once for each Look: a second call would record all the ids of its sets again.
std::string Textured(Look& look) {
    // Built once and inserted twice, into the menu and into the list control. Calling Set for each
    // place instead would list the ids "row_cursor_normal" and the others twice among the
    // resources.
    const std::string rowSets =
        look.Set("selector", "row_cursor", 6, 6, 2, {{"normal", {kNone, kAccent}}}) +
        look.Set("selecteditem", "row_selected", 6, 6, 2,
                 {{"normal", {YColor{0x3C, 0x6E, 0xB4, 0x60}, kNone}},
                  {"disabled", {Grey(0xC0, 0x60), kNone}}});
    std::string xml;
    xml += FrameElement(look, "window", {Grey(0xEC), Grey(0x8A)}, 1);
    xml += FrameElement(look, "panel", {Grey(0xEC), Grey(0xC4)}, 1);
    xml += FrameElement(look, "control", {Grey(0xFF), Grey(0xA0)}, 1);
    xml += FrameElement(look, "edit", {Grey(0xFF), Grey(0xA0)}, 2);
    xml += FrameElement(look, "menu", {Grey(0xFA), Grey(0x90)}, 1, rowSets);

    // Corner slices of 4 pixels hold the whole rounding of radius 3. That leaves 12 - 2 * 4 = 4
    // pixels of straight edge in the middle, which can be tiled without a visible seam.
    xml += "<button contentmovex=\"1\" contentmovey=\"1\">" +
           look.Set("image", "button", 12, 12, 4, ButtonStates(3), " borderx=\"4\" bordery=\"3\"") + "</button>";
    // The normal and disabled pictures are fully clear, so at rest only the button's icon is seen
    // on the caption. They are still made, as each state names an image.
    xml += "<captionbutton contentmovex=\"1\" contentmovey=\"1\">" +
           look.Set("image", "captionbutton", 10, 10, 3,
                    {{"normal", {kNone, kNone}},
                     {"hl", {Grey(0xC8), Grey(0x98), 2}},
                     {"clicked", {Grey(0xAC), Grey(0x80), 2}},
                     {"clickedhl", {Grey(0xA4), Grey(0x78), 2}},
                     {"disabled", {kNone, kNone}}}) +
           "</captionbutton>";

    // Makes one two-state control from a corner radius and the mark for "on"; nine pictures
    // result, three marks in three states each. The check box and the radio button differ in these
    // two values alone.
    auto checks = [&look](const std::string& name, int32 radius, int32 onMark) {
        const Box off{Grey(0xFF), Grey(0x8A), radius};
        // Starting from a copy of the empty box keeps size, border and fill equal in all three, so
        // only the mark changes when the control is switched.
        Box on = off;
        on.mark = onMark;
        on.ink = kAccent;
        Box grayed = off;
        grayed.mark = 2;
        grayed.ink = Grey(0x90);
        // Derives the highlighted and disabled looks from the box given, so they cannot drift
        // apart from the normal one. For "off" the disabled ink has no effect, as there is no mark
        // to colour.
        auto marks = [&](const std::string& element, Box box) {
            Box hl = box;
            hl.border = kAccent;
            Box disabled = box;
            disabled.border = Grey(0xC8);
            disabled.ink = Grey(0xB0);
            return look.Set(element, name + "_" + element, 14, 14, 0,
                            {{"normal", box}, {"hl", hl}, {"disabled", disabled}}, "", " minimalsizebycorners=\"1\"");
        };
        return "<" + name + "><image><normal/></image>" + marks("on", on) + marks("off", off) +
               marks("grayed", grayed) + "</" + name + ">";
    };
    xml += checks("checkbox", 0, 1);
    // A radius of 6 in a 14 x 14 box makes the outline nearly a circle, and mark 3 puts a dot of
    // radius 3 in it.
    xml += checks("radiobutton", 6, 3);

    // Trough and filled part have the same size, corner slices and radius, so their rounded ends
    // have the same shape.
    auto track = [&look](const std::string& name) {
        return "<" + name + " bordersize=\"1\">" +
               look.Set("image", name + "_track", 10, 10, 3,
                        {{"normal", {Grey(0xF4), Grey(0x9A), 2}}, {"disabled", {Grey(0xF4), Grey(0xC8), 2}}}) +
               look.Set("selector", name + "_fill", 10, 10, 3,
                        {{"normal", {kAccent, YColor{0x2A, 0x55, 0x90, 255}, 2}},
                         {"disabled", {Grey(0xB8), Grey(0xA8), 2}}}) +
               "</" + name + ">";
    };
    xml += track("tracker");
    xml += track("progressbar");

    // A radius of 15 on a 32 x 32 picture gives a round face. The corner size is 0, as a circle
    // has no straight edge that could be tiled.
    xml += "<rotator>" +
           look.Set("image", "rotator_face", 32, 32, 0,
                    {{"normal", {Grey(0xE8), Grey(0x8A), 15}}, {"hl", {Grey(0xF0), kAccent, 15}}}) +
           look.Set("selector", "rotator_knob", 6, 6, 0, {{"normal", {kAccent, kAccent, 2}}}) + "</rotator>";

    // The thumb's states differ in the grey only, darker from normal to highlighted to clicked;
    // the name keeps the pictures of the two bars apart.
    auto scroll = [&look](const std::string& name) {
        return "<" + name + " arrowsize=\"0\">" +
               look.Set("image", name + "_trough", 8, 8, 2, {{"normal", {Grey(0xEE), Grey(0xD8)}}}) +
               look.Set("locator", name + "_thumb", 10, 10, 3,
                        {{"normal", {Grey(0xB4), kNone, 3}},
                         {"hl", {Grey(0x98), kNone, 3}},
                         {"clicked", {Grey(0x80), kNone, 3}},
                         {"disabled", {Grey(0xD8), kNone, 3}}}) +
               "</" + name + ">";
    };
    xml += scroll("hscrollbar");
    xml += scroll("vscrollbar");

    // The strip's bottom line lies within its 2-pixel corner slices, so it is not repeated when
    // the middle is tiled. The selected item has the accent in its place.
    auto items = [&look](const std::string& name) {
        return "<" + name + ">" +
               look.Set("image", name + "_strip", 8, 8, 2, {{"normal", {Grey(0xE2), kNone, 0, 7, Grey(0xA8)}}}) +
               look.Set("item", name + "_item", 10, 10, 3,
                        {{"normal", {Grey(0xE2), Grey(0xB0)}}, {"hl", {Grey(0xEC), Grey(0x90)}}}) +
               look.Set("selecteditem", name + "_selected", 10, 10, 3,
                        {{"normal", {Grey(0xFA), Grey(0x90), 0, 7, kAccent}}}) +
               "</" + name + ">";
    };
    xml += items("tabset");
    xml += items("menubar");

    Box iconOff{Grey(0xFF), Grey(0x8A)};
    Box iconOn = iconOff;
    iconOn.mark = 1;
    iconOn.ink = kAccent;
    Box iconGrayed = iconOff;
    iconGrayed.mark = 2;
    iconGrayed.ink = Grey(0x90);
    // These three ids are named again by the "controlcheckbox" element below; renaming one means
    // changing both.
    look.Picture("itemcheck_on", DrawBox(12, 12, iconOn));
    look.Picture("itemcheck_off", DrawBox(12, 12, iconOff));
    look.Picture("itemcheck_grayed", DrawBox(12, 12, iconGrayed));
    // The caption buttons' icons, then every other standard icon and the
    // message boxes' pictures.
    const YColor ink = Grey(0x40);
    // These come before the loop over the icon list on purpose. The loop skips an id that is
    // already recorded, so the 12 x 12 drawings made here win over the ones DrawIcon has for the
    // same names.
    look.Picture("iconclose", DrawBox(12, 12, {kNone, kNone, 0, 4, ink}));
    look.Picture("iconminimize", DrawBox(12, 12, {kNone, kNone, 0, 5, ink}));
    look.Picture("iconmaximize", DrawBox(12, 12, {kNone, ink, 0, 7, ink}));
    look.Picture("iconunmaximize", DrawBox(12, 12, {kNone, Grey(0x70), 0, 5, ink}));
    look.Picture("iconcollapse", DrawBox(12, 12, {kNone, kNone, 0, 2, ink}));
    look.Picture("iconhelp", DrawBox(12, 12, {kNone, ink, 5, 3, ink}));
    // Every name of the icon and picture lists (the last ones end them).
    for (int32 i = 0; i <= int32(YStdIcon::Phone); ++i) {
        // The id is "icon" followed by the enumerator's name in lower case; the ids written out by
        // hand above must be spelled the same way for the check below to find them.
        const std::string id = "icon" + Lower(Ascii(YEnumName(YStdIcon::Enum(i))));
        if (std::find(look.Ids().begin(), look.Ids().end(), id) == look.Ids().end())
            look.Picture(id, DrawIcon(YStdIcon::Enum(i), ink));
    }
    // No check for duplicates is needed here, as no other picture's id starts with "bitmap".
    for (int32 i = 0; i <= int32(YStdBitmap::Exclamation); ++i)
        look.Picture("bitmap" + Lower(Ascii(YEnumName(YStdBitmap::Enum(i)))), DrawBoxPicture(YStdBitmap::Enum(i)));
    xml += "<controlcheckbox iconon=\"itemcheck_on\" iconoff=\"itemcheck_off\" icongrayed=\"itemcheck_grayed\"/>";
    xml += "<listcontrol>" + rowSets + "</listcontrol>";
    xml += "<treecontrol linecolor=\"808080A0\" fillcolor=\"F4F4F4FF\" parentcrossoffset=\"2\"/>";
    // The pictures are 5 x 5, the size that Definition gives both splitters in "hsplittersize" and
    // "vsplittersize".
    xml += "<splitter>" +
           look.Set("vimage", "splitter_v", 5, 5, 0,
                    {{"normal", {Grey(0xE0), kNone}}, {"hl", {Grey(0xC8), kNone}}, {"clicked", {kAccent, kNone}}}) +
           look.Set("himage", "splitter_h", 5, 5, 0,
                    {{"normal", {Grey(0xE0), kNone}}, {"hl", {Grey(0xC8), kNone}}, {"clicked", {kAccent, kNone}}}) +
           "</splitter>";
    return xml;
}

// Joins the parts into one XML text. Names and ids are inserted without escaping, so they must not
// contain quotes, ampersands or angle brackets. The pictures given must include every id that the
// textured part refers to.
std::string Definition(const std::vector<std::string>& cursors, const std::string& textured,
                       const std::vector<std::string>& pictures) {
    // Faces are tried in order; the fonts come from the fonts folder. A face
    // is named by its family, followed by its style unless that is Regular,
    // Bold or Italic: those are the family's name with the style flags.
    struct Face {
        const char* name;
        bool bold;
        bool italic;
    };
    // Writes the faces in the order of the list, which is the order of preference. The style flags
    // are written only when set, so a plain face carries its name alone.
    auto font = [](const char* element, int height, const std::vector<Face>& faces) {
        std::string xml = std::string("<") + element + " height=\"" + std::to_string(height) + "\">";
        for (const Face& face : faces) {
            xml += std::string("<face name=\"") + face.name + "\"";
            if (face.bold)
                xml += " bold=\"1\"";
            if (face.italic)
                xml += " italic=\"1\"";
            xml += "/>";
        }
        return xml + "</" + element + ">";
    };
    // The last choice for bold and italic is this list's first face, without flags.
    const std::vector<Face> regular = {
        {"DejaVu Sans Book", false, false}, {"Liberation Sans", false, false}, {"FreeSans", false, false},
        {"FreeSans Medium", false, false}};
    // Without a bold or italic face, the regular one.
    const std::vector<Face> bold = {{"DejaVu Sans", true, false},
                                    {"Liberation Sans", true, false},
                                    {"FreeSans", true, false},
                                    {"DejaVu Sans Book", false, false}};
    const std::vector<Face> italic = {{"DejaVu Sans Oblique", false, true},
                                      {"Liberation Sans", false, true},
                                      {"FreeSans Oblique", false, true},
                                      {"DejaVu Sans Book", false, false}};
    const std::string thickness = std::to_string(kScrollBarThickness);
    // A horizontal bar's thickness is its height (y) and a vertical bar's its width (x). The same
    // text goes into the default and the minimal sizes below, so the two cannot disagree.
    const std::string scrollBars = " hscrollbary=\"" + thickness + "\" vscrollbarx=\"" + thickness + "\"";
    // Several numbers here repeat sizes drawn elsewhere and must be changed together with them:
    // "checkboxiconsize" 14 is the size of the check box pictures, "listboxitemcheckboxsize" and
    // "treeitemcheckboxsize" 12 that of the "itemcheck" pictures, and "maxstdbitmapsizex" 32 that
    // of the message box pictures.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<style iconcolor=\"303030FF\" maincolor0=\"3C6EB400\" maincolor1=\"3C6EB400\" "
        "maincolor2=\"3C6EB400\" maincolor3=\"3C6EB400\" "
        "deflayoutspace=\"4\" scrollerlayoutspace=\"2\" "
        "xspaceinycontent=\"4\" yspaceinycontent=\"2\" xborderinycontent=\"2\" yborderinycontent=\"1\" "
        "defaultlistboxitemheight=\"18\" listboxitemcheckboxsize=\"12\" defaulttreeitemheight=\"18\" "
        "treeitemcheckboxsize=\"12\" alphaenabled=\"255\" alphadisabled=\"110\" checkboxiconsize=\"14\" "
        "maxstdiconsizex=\"16\" maxstdiconsizey=\"16\" maxstdbitmapsizex=\"32\" maxstdbitmapsizey=\"32\" "
        "hsplittersize=\"5\" vsplittersize=\"5\" windowbordersizex=\"2\" windowbordersizey=\"2\">\n"
        "<defaultcontrolsizes x=\"80\" y=\"22\" captionbuttonx=\"18\" captionbuttony=\"18\"" +
        scrollBars + "/>\n"
        "<minimalcontrolsizes x=\"8\" y=\"8\" captionbuttonx=\"18\" captionbuttony=\"18\"" + scrollBars +
        "/>\n<fonts>";
    xml += font("normal", 12, regular);
    xml += font("bold", 12, bold);
    xml += font("italic", 12, italic);
    xml += font("small", 10, regular);
    xml += font("large1", 14, bold);
    xml += font("large2", 16, bold);
    xml += font("large3", 20, bold);
    // Colours are written as red, green, blue and alpha in hexadecimal. "highlight" 3C6EB4FF is
    // kAccent written by hand, so a new accent has to be entered here and in the root's
    // "maincolor" values as well.
    xml +=
        "</fonts>\n<colors text=\"101010FF\" shape=\"505050FF\" highlight=\"3C6EB4FF\" light=\"F2F2F2FF\" "
        "dark=\"2A2A2AFF\" red=\"C03030FF\" green=\"2E9E3EFF\" blue=\"3050C0FF\" disabledalpha=\"0.5\"/>\n"
        "\n" + textured + "\n<resources>\n";
    // The cursor is drawn again only for its hot spot; main has already saved the picture under
    // the same "cursor" + name, and the two spellings must match.
    for (const std::string& name : cursors) {
        const Cursor c = DrawCursor(name);
        xml += "<resource id=\"cursor" + name + "\" filename=\"cursor" + name + ".tga\" hotx=\"" +
               std::to_string(c.hotX) + "\" hoty=\"" + std::to_string(c.hotY) + "\"/>\n";
    }
    // File names carry no folder, because the pictures lie beside the definition itself.
    for (const std::string& id : pictures)
        xml += "<resource id=\"" + id + "\" filename=\"" + id + ".tga\"/>\n";
    return xml + "</resources>\n</style>\n";
}

}  // namespace

// Each step needs the files of the one before: the pictures and the definition, then the pack made
// from them, then the source made from the pack's bytes. Returns 2 for wrong arguments, 1 when a
// YException ends the work and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ybuiltinstyle <work folder> <output .cpp>\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        // Comes first, as every later step but the last writes into this folder; a folder that is
        // already there is no error.
        std::filesystem::create_directories(folder);
        std::vector<std::string> cursors;
        for (int32 i = 0; i <= YStdCursor::Hollow; ++i)
            cursors.push_back(Ascii(YEnumName(YStdCursor::Enum(i))));
        for (const std::string& name : cursors)
            DrawCursor(name).picture.SaveTGAFile(YString::FromText((folder + "/cursor" + name + ".tga").c_str()));
        const std::string definition = folder + "/style.xml";
        {
            // The enclosing block matters: the stream is closed at its end, so the whole
            // definition is on disk before BuildPack opens it. Without the block, its last part
            // could still sit in the stream's buffer.
            std::ofstream out(definition, std::ios::binary | std::ios::trunc);
            Look look(folder);
            // Must be done before Definition reads look.Ids(), since the list is filled while the
            // elements are drawn.
            const std::string textured = Textured(look);
            out << Definition(cursors, textured, look.Ids());
            if (!out)
                throw YException(YString(), YString("Cannot write the definition."), 0);
        }
        const std::string pack = folder + "/ystyle.yrf";
        YResourceLibrary::BuildPack(YString::FromText(definition.c_str()), YString::FromText(pack.c_str()));

        std::ifstream in(pack, std::ios::binary);
        // The extra parentheses round the first argument keep this from being read as the
        // declaration of a function. The iterators pass every byte on as it is, white space
        // included, and unsigned char makes the values 0 to 255.
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream cpp(argv[2], std::ios::binary | std::ios::trunc);
        // The extern declarations come before the definitions because a const object at namespace
        // scope is otherwise private to its source file in C++, and the program could not link to
        // the pack.
        cpp << "// Made by tools/ybuiltinstyle at build time.\n#include <cstddef>\n\n"
               "extern const unsigned char kYBuiltinStylePack[];\nextern const size_t kYBuiltinStylePackSize;\n"
               "const unsigned char kYBuiltinStylePack[] = {";
        // Starts a new line at every twentieth byte (0, 20, 40 and so on). Each byte is converted
        // to unsigned so that it is printed as a number and not as a character; the comma after
        // the last one is allowed in an initializer.
        for (size_t i = 0; i < bytes.size(); ++i)
            cpp << (i % 20 == 0 ? "\n    " : " ") << unsigned(bytes[i]) << ",";
        // Taken from the same vector as the bytes above, so size and array always agree.
        cpp << "\n};\nconst size_t kYBuiltinStylePackSize = " << bytes.size() << ";\n";
        if (!cpp)
            throw YException(YString(), YString("Cannot write the source."), 0);
    } catch (const YException& e) {
        std::fprintf(stderr, "ybuiltinstyle: %s\n", Ascii(e.Message()).c_str());
        return 1;
    }
    return 0;
}
