/*
 * Turns the edit's text into rows, scroll positions and pixels, and maps points back to character
 * indices. In a multi-line edit LayoutLines cuts Text into Lines, pairs of start and length that
 * index Text; cursor lookup, hit testing and painting all read them, so a change of Text needs a
 * new layout before any of these run. A single-line edit does without Lines and draws from the
 * character at ScrollOffset. The scroll bars and the edit share FirstVisibleLine and ScrollOffset,
 * which UpdateScrollBars pushes out and OnScrollBarChange reads in.
 */
#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YScrollBar.h"

// The view half of the edit: lines, scrolling, hit testing and painting.

namespace {

constexpr int32 kItalicFont = 2;

}  // namespace

// --- Measuring ----------------------------------------------------------------------

YFont* YEdit::GetEditFont() {
    // The drawing state takes part in the choice, so the font may differ between states and is
    // looked up on each call, not kept.
    YStyle* s = GetEffectiveStyle();
    return s != nullptr ? s->GetStdFont(font, this, GetDrawState()) : nullptr;
}

int32 YEdit::TextWidth(YFont* f, const YString& text) { return f != nullptr ? f->GetTextWidth(text) : 0; }

int32 YEdit::CharsThatFit(YFont* f, const YString& text, int32 width) {
    if (f != nullptr)
        return f->FitCharacters(text, width);
    // Without a font nothing can be measured, so the whole first line counts as fitting; the line
    // feed itself is left out.
    const int32 feed = text.Find(10, 0);
    return feed < 0 ? text.Length() : feed;
}

int32 YEdit::LineBreak(YFont* f, const YString& text, int32 width) {
    if (f != nullptr)
        return f->FindLineBreak(text, width);
    // Unlike in CharsThatFit the line feed is counted here, because LayoutLines advances by this
    // length and must step over the break: "ab" plus a feed gives 3.
    const int32 feed = text.Find(10, 0);
    return feed < 0 ? text.Length() : feed + 1;
}

// At least 1, because LayoutLines and HitTest divide by it and PaintMultiLine uses it as its step.
int32 YEdit::LineHeight(YFont* f) { return f != nullptr && f->lineHeight > 0 ? f->lineHeight : 1; }

YString YEdit::GetDisplayText() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (ShowChar == 0 || HasFlag(kMultiLine))
        return Text;
    YString shown;
    // One echo character for each real one, so an index into the shown text is also an index into
    // Text.
    shown.AppendRepeated(&ShowChar, Text.Length());
    return shown;
}

YRect YEdit::GetTextRect(const YRect& client) { return client; }

// --- Lines and scrolling ------------------------------------------------------------

void YEdit::UpdateClientArea() {
    // LayoutLines works from clientRect, so the base class goes first.
    YControl::UpdateClientArea();
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    LayoutLines();
}

// Takes no lock itself and rewrites Lines, so the caller has to hold the exclusive lock, as
// UpdateClientArea does.
void YEdit::LayoutLines() {
    if (!HasFlag(kMultiLine)) {
        UpdateScrollBars();
        return;
    }
    Lines.Clear();
    const YRect r = GetTextRect(clientRect);
    const int32 width = r.right - r.left + 1;
    // With no room Lines stays empty; GetCurrentLine then answers -1 and HitTest 0.
    if (width < 1)
        return;
    YFont* f = GetEditFont();
    const int32 length = Text.Length();
    if (length > 0) {
        if (HasFlag(kWrapLines)) {
            int32 p = 0;
            while (p < length) {
                const YString rest = Text.Mid(p, length - p);
                // A character wider than the edit still takes a line of
                // its own, so that the layout always moves on.
                const int32 n = std::max(1, LineBreak(f, rest, width - 1));
                const char16 last = Text[p + n - 1];
                if (p + n < length) {
                    // A space or control character at the break is consumed but not counted as
                    // shown. With "ab cd" broken after 3 characters the line is {0, 2} and the
                    // next one starts at 3.
                    Lines.Add(YEditLine{p, last <= 32 ? n - 1 : n});
                    p += n;
                    continue;
                }
                // A feed that ends the text opens an empty last line, so that the cursor has a
                // place behind it: "ab" plus a feed gives {0, 2} and {3, 0}. A trailing space
                // stays part of its line here.
                if (last == 10) {
                    Lines.Add(YEditLine{p, n - 1});
                    Lines.Add(YEditLine{p + n, 0});
                } else {
                    Lines.Add(YEditLine{p, n});
                }
                break;
            }
        } else {
            MaxLineWidth = 0;
            int32 start = 0;
            // The pass that finds no further feed still adds the rest of the text, even when it is
            // empty, so a final feed yields an empty last line in this mode too.
            while (true) {
                const int32 feed = Text.Find(10, start);
                const int32 end = feed < 0 ? length : feed;
                Lines.Add(YEditLine{start, end - start});
                MaxLineWidth = std::max(MaxLineWidth, TextWidth(f, Text.Mid(start, end - start)));
                if (feed < 0)
                    break;
                start = feed + 1;
            }
        }
    }
    // An empty text still gets one empty line, which carries the caret.
    if (Lines.count == 0)
        Lines.Add(YEditLine{0, 0});
    // The text may have become shorter, so the old top line is pulled back into the new range.
    FirstVisibleLine = std::max(0, std::min(FirstVisibleLine, Lines.count - 1));
    // Counts whole lines only: a height of 50 with lines of 16 gives 3.
    VisibleLineCount = (r.bottom - r.top + 1) / LineHeight(f);
    UpdateScrollBars();
}

void YEdit::UpdateScrollBars() {
    if (!HasFlag(kMultiLine)) {
        if (VScrollBar->HasFlag(Flag::Visible))
            VScrollBar->SetVisible(false);
        if (HScrollBar->HasFlag(Flag::Visible))
            HScrollBar->SetVisible(false);
        return;
    }
    const YRect r = GetTextRect(clientRect);
    const bool horizontal = !HasFlag(kWrapLines);
    if (HScrollBar->HasFlag(Flag::Visible) != horizontal)
        HScrollBar->SetVisible(horizontal);
    if (horizontal) {
        HScrollBar->SetRange(0, MaxLineWidth, ScrollOffset, r.right - r.left, false);
        // The position is read back after SetRange so that the edit and its bar hold the same
        // value; the vertical bar is treated alike below.
        ScrollOffset = HScrollBar->position;
    }
    if (!VScrollBar->HasFlag(Flag::Visible))
        VScrollBar->SetVisible(true);
    VScrollBar->SetRange(0, std::max(0, Lines.count - 1), FirstVisibleLine, VisibleLineCount, false);
    FirstVisibleLine = VScrollBar->position;
}

void YEdit::SetScrollOffset(int32 offset) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    offset = std::max(0, offset);
    if (offset != ScrollOffset) {
        ScrollOffset = offset;
        UpdateScrollBars();
    }
}

void YEdit::OnScrollBarChange(YOnNotifyParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    FirstVisibleLine = VScrollBar->position;
    ScrollOffset = HScrollBar->position;
    Invalidate();
}

int32 YEdit::GetCurrentLine() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (int32 i = 0; i < Lines.count; ++i) {
        const int32 d = CursorPos - Lines.items[i].start;
        if (d >= 0 && (i == Lines.count - 1 || Lines.items[i].length >= d))
            return i;
    }
    return -1;
}

void YEdit::EnsureCaretVisible() {
    // A single-line edit is scrolled to its cursor in PaintSingleLine instead.
    if (!HasFlag(kMultiLine))
        return;
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 line = GetCurrentLine();
    if (line < 0)
        return;
    const int32 before = FirstVisibleLine;
    if (line < FirstVisibleLine)
        FirstVisibleLine = line;
    else if (line >= FirstVisibleLine + VisibleLineCount)
        FirstVisibleLine = line - VisibleLineCount + 1;
    if (FirstVisibleLine != before) {
        UpdateScrollBars();
        Invalidate();
    }
    if (!HasFlag(kWrapLines)) {
        const YRect r = GetTextRect(clientRect);
        const int32 start = Lines.items[line].start;
        const int32 x = TextWidth(GetEditFont(), Text.Mid(start, CursorPos - start));
        const int32 w = r.right - r.left + 1;
        if (x < ScrollOffset)
            SetScrollOffset(x);
        else if (x >= ScrollOffset + w)
            SetScrollOffset(x - w + 1);
    }
}

// --- Hit testing --------------------------------------------------------------------

int32 YEdit::HitTest(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Centered text has no hit test; answering the present cursor leaves it where it is.
    if (HasFlag(kCenterText))
        return CursorPos;
    const YRect r = GetTextRect(clientRect);
    YFont* f = GetEditFont();
    const YString shown = GetDisplayText();
    if (HasFlag(kMultiLine)) {
        if (Lines.count == 0)
            return 0;
        const int32 h = LineHeight(f);
        const int32 row = std::max(0, std::min((y + h * FirstVisibleLine - r.top) / h, Lines.count - 1));
        const YEditLine& line = Lines.items[row];
        return line.start + std::max(0, CharsThatFit(f, shown.Mid(line.start, line.length), x + ScrollOffset - r.left));
    }
    int32 d = x - r.left;
    if (d >= 0)
        return ScrollOffset + CharsThatFit(f, shown.Mid(ScrollOffset, shown.Length() - ScrollOffset), d);
    const int32 n = ScrollOffset - 1;
    if (n <= 0)
        return n;
    // The point is left of the visible text, so d is negative and hidden characters are added back
    // until it is covered. With offset 5, d of -12 and characters 8 wide, d becomes -4 at index 4
    // and 4 at index 3, which is the answer.
    for (int32 i = n; i >= 1; --i) {
        d += TextWidth(f, shown.Mid(i, 1));
        if (d >= 0)
            return i;
    }
    return 0;
}

// --- Painting -----------------------------------------------------------------------

void YEdit::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YString shown = GetDisplayText();
    if (shown.Length() == 0)
        ClearSelection();
    YFont* f = drawer->GetStdFont(-1);
    if (f == nullptr)
        f = GetEditFont();
    const YColor color = GetStyleColor(0);
    int32 first = 0, last = 0;
    GetSelection(first, last);
    const YRect r = GetTextRect(clientRect);
    const YRect savedClip = drawer->GetClipRect();
    // Intersected with the clip already set, so the edit never paints outside what the drawer
    // allowed; the old clip is put back at the end.
    drawer->SetClipRect(YRect{std::max(savedClip.left, r.left), std::max(savedClip.top, r.top),
                              std::min(savedClip.right, r.right), std::min(savedClip.bottom, r.bottom)});
    const uint8 center = HasFlag(kCenterText) ? YTextFlags::Center : 0;
    // A focused empty edit takes the normal path below, which draws the caret instead of the hint.
    if (shown.Length() == 0 && !HasFocus()) {
        if (HintText.Length() > 0) {
            YFont* italic = drawer->GetStdFont(kItalicFont);
            if (italic == nullptr) {
                YStyle* s = GetEffectiveStyle();
                italic = s != nullptr ? s->GetStdFont(kItalicFont, this, GetDrawState()) : nullptr;
            }
            drawer->AlignedTextOut(italic, r.left, r.top, r.right, r.bottom, HintText,
                                   YTextFlags::SingleLine | YTextFlags::VCenter | center, color, YColorOp::Alphablend);
        }
    } else if (HasFlag(kMultiLine)) {
        PaintMultiLine(drawer, f, r, shown, first, last, color);
    } else {
        PaintSingleLine(drawer, f, r, shown, first, last, color);
    }
    drawer->SetClipRect(savedClip);
}

void YEdit::PaintMultiLine(YDrawer* drawer, YFont* f, const YRect& r, const YString& shown, int32 first, int32 last,
                           YColor color) {
    const int32 h = LineHeight(f);
    const int32 x0 = r.left - ScrollOffset;
    const uint8 center = HasFlag(kCenterText) ? YTextFlags::Center : 0;
    int32 y = r.top;
    // The test is on the line's top edge, so a line only partly in view at the bottom is drawn
    // too.
    for (int32 i = FirstVisibleLine; i < Lines.count && y <= r.bottom; ++i, y += h) {
        const YEditLine line = Lines.items[i];
        const YString text = shown.Mid(line.start, line.length);
        drawer->AlignedTextOut(f, x0, y, r.right, r.bottom, text, YTextFlags::SingleLine | center, color,
                               YColorOp::Alphablend);
        if (SelectionEnd != -1) {
            // The selection is cut to this line, both ends included. Selection 1..4 over lines {0,
            // 2} and {3, 2} inverts character 1 of the first and 0..1 of the second; an empty line
            // has b = -1 and is skipped.
            const int32 a = std::max(first - line.start, 0);
            const int32 b = std::min(last - line.start, line.length - 1);
            if (b >= a) {
                const int32 left = x0 + TextWidth(f, text.Mid(0, a));
                const int32 width = TextWidth(f, text.Mid(a, b - a + 1));
                drawer->FillRectangle(left, y, left + width - 1, y + h - 1, color, YColorOp::Invert);
            }
        }
        const int32 d = CursorPos - line.start;
        if (CaretShown && d >= 0 && (i == Lines.count - 1 || line.length >= d)) {
            const int32 cx = x0 + TextWidth(f, text.Mid(0, d));
            drawer->FillRectangle(cx, y, cx, y + h - 1, color, YColorOp::Invert);
        }
    }
}

void YEdit::PaintSingleLine(YDrawer* drawer, YFont* f, const YRect& r, const YString& shown, int32 first, int32 last,
                            YColor color) {
    // Scrolling happens while painting, before anything is drawn. A cursor left of the view
    // becomes the first visible character; otherwise the offset grows until the text up to the
    // cursor fits. With characters 8 wide, 79 pixels and cursor 12, it stops at 3, where 72 pixels
    // remain.
    if (CursorPos < ScrollOffset) {
        SetScrollOffset(CursorPos);
    } else {
        while (ScrollOffset < shown.Length() &&
               TextWidth(f, shown.Mid(ScrollOffset, CursorPos - ScrollOffset)) > r.right - r.left)
            SetScrollOffset(ScrollOffset + 1);
    }
    const YString visible = shown.Mid(ScrollOffset, shown.Length() - ScrollOffset);
    const uint8 center = HasFlag(kCenterText) ? YTextFlags::Center : 0;
    drawer->AlignedTextOut(f, r.left, r.top, r.right, r.bottom, visible,
                           YTextFlags::SingleLine | YTextFlags::VCenter | center, color, YColorOp::Alphablend);
    if (SelectionEnd != -1) {
        const int32 a = std::max(first - ScrollOffset, 0);
        const int32 b = std::max(last - ScrollOffset, 0);
        // A selection wholly left of the view has both ends raised to 0, so without the test
        // against ScrollOffset the first visible character would be inverted. Selection 2..7 at
        // offset 5 gives a = 0 and b = 2.
        if (b >= a && last >= first && last >= ScrollOffset) {
            const int32 left = r.left + TextWidth(f, visible.Mid(0, a));
            const int32 width = TextWidth(f, visible.Mid(a, b - a + 1));
            if (width > 0)
                drawer->FillRectangle(left, r.top, left + width - 1, r.bottom, color, YColorOp::Invert);
        }
    }
    if (CaretShown) {
        // CursorPos counts from the start of the text and visible from ScrollOffset, hence the
        // difference; it relies on the scrolling done above.
        const int32 cx = r.left + TextWidth(f, visible.Mid(0, CursorPos - ScrollOffset));
        drawer->FillRectangle(cx, r.top, cx, r.bottom, color, YColorOp::Invert);
    }
}
