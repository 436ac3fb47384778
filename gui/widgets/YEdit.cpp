/*
 * Implements a text edit with one or several lines. The text is one string; CursorPos is an index
 * into it, a selection lies between SelectionAnchor and SelectionEnd (-1: none), and LayoutLines
 * derives Lines from the text. OnMessage turns mouse and key input into cursor moves or edits. An
 * edit changes the text, moves the cursor, resets the selection, lays out the lines, repaints and
 * then notifies, so handlers see a consistent state. Methods take the window lock themselves and
 * call each other while holding it, so it has to allow nested locking by one thread.
 */
#include "gui/widgets/YEdit.h"

#include <algorithm>
#include <cstdio>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YLayout.h"
#include "app/YModule.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YXmlItem.h"

namespace {

constexpr uint32 kHome = 1, kEnd = 4, kForwardDelete = 8, kTab = 9, kPageUp = 11, kPageDown = 12, kReturn = 13,
                 kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kSpace = 32, kKeyA = 65, kKeyC = 67, kKeyV = 86,
                 kBackwardDelete = 127;
// Each tick flips the caret, so a full blink takes 400 ms.
constexpr int32 kCaretPeriodMs = 200;

// Compares exactly, letter case included; LoadFromXml therefore lowers a filter name before it
// asks here. The length test first keeps the index valid in both strings.
bool SameText(const YString& a, const YString& b) {
    if (a.Length() != b.Length())
        return false;
    for (int32 i = 0; i < a.Length(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Decides where a double click ends a word. The test runs on the base letter, so a character
// counts if YBaseLetter maps it to a Latin letter or a digit.
bool IsWordChar(char16 c) {
    const char16 b = YBaseLetter(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
}

// Shown to the user; the error box comes from the dialogs when they are
// linked in, otherwise the message goes to the diagnostic stream.
void ReportError(YControl* edit, const YString& message) {
    if (YShowErrorMessage != nullptr)
        YShowErrorMessage(edit, message);
    else
        fprintf(stderr, "%s\n", reinterpret_cast<const char*>(message.ToUtf8(true).Data()));
}

}  // namespace

// --- Construction --------------------------------------------------------------

YEdit::YEdit(YControl* parent, const YString& id, const YString& text) : YControl(parent, id), Text(text) {
    controltype = YControlType::Edit;
    SetFlag(Flag::HighlightOnHover, true);
    SetFlag(kClipboardEnabled, true);
    // Both bars exist from the start, though hidden, and share one handler. Other code can rely on
    // the pointers: OnMessage hands wheel messages to VScrollBar without a null test.
    VScrollBar = new YScrollBar(this, YString("VScrollBar"), 2, 0, 100, 0, 10, 1);
    HScrollBar = new YScrollBar(this, YString("HScrollBar"), 1, 0, 100, 0, 10, 1);
    VScrollBar->OnNotify.AddHandler(this, &YEdit::OnScrollBarChange);
    HScrollBar->OnNotify.AddHandler(this, &YEdit::OnScrollBarChange);
    VScrollBar->SetVisible(false);
    HScrollBar->SetVisible(false);
    (new YLayoutRight(this))->AddControl(VScrollBar);
    (new YLayoutBottom(this))->AddControl(HScrollBar);
    UpdateStyleSize();
}

YEdit::~YEdit() { Lines.Clear(); }

YMultiLineEdit::YMultiLineEdit(YControl* parent, const YString& id, const YString& text) : YEdit(parent, id, text) {
    SetMultiLine(true);
    layoutratioy = 100;
}

YMultiLineEdit::~YMultiLineEdit() {}

// --- Text, cursor and selection ---------------------------------------------

YString YEdit::GetText() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return Text;
}

// Replaces the whole text without firing OnNotify itself; a caller that wants the event fires it,
// as the Clear entry of the context menu does.
void YEdit::SetText(const YString& text) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Any difference counts, letter case included: a change of case alone
    // is a change the caller asked for.
    if (SameText(text, Text))
        return;
    Text = text;
    // Setting the cursor to its own position clamps it to the new text: from 10 it goes to 4 when
    // four characters remain. It has to happen before ClearSelection, which copies the cursor into
    // the anchor.
    SetCursorPosition(CursorPos);
    LayoutLines();
    ClearSelection();
    Invalidate();
}

// Accepts any index and clamps it to 0..length, where length is the place behind the last
// character; the Left key relies on this when it passes -1. The selection is not touched, so
// callers follow up with ApplyShiftRule, ExtendSelection or ClearSelection.
void YEdit::SetCursorPosition(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    index = std::max(0, std::min(index, Text.Length()));
    if (index != CursorPos) {
        CursorPos = index;
        Invalidate();
    }
}

// Turns the two ends, which may stand in either order, into the inclusive range first..last:
// anchor 2 and end 5, or 5 and 2, both give 2..4. The range is cut to the text. In an empty text
// the limit is -1 and first can be -1 too, which is why callers raise it to 0.
void YEdit::GetSelection(int32& first, int32& last) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 limit = Text.Length() - 1;
    if (SelectionEnd == -1) {
        first = -1;
        last = std::min(SelectionAnchor - 1, limit);
        return;
    }
    first = std::min(std::min(SelectionAnchor, SelectionEnd), limit);
    last = std::min(std::max(SelectionAnchor, SelectionEnd) - 1, limit);
}

// Stores both ends as given, without moving the cursor; an end of -1 means no selection. Ends
// beyond the text are tolerated because GetSelection cuts them.
void YEdit::SetSelection(int32 anchor, int32 end) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (anchor != SelectionAnchor || end != SelectionEnd) {
        SelectionAnchor = anchor;
        SelectionEnd = end;
        Invalidate();
    }
}

// Moves the free end to the cursor while the anchor stays, so the cursor must be moved first.
// Without a selection the anchor is where ClearSelection left it: with cursor and anchor at 3,
// Shift+Right moves the cursor to 4 and selects the character at index 3.
void YEdit::ExtendSelection() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (SelectionEnd != CursorPos) {
        SelectionEnd = CursorPos;
        Invalidate();
    }
}

// The anchor follows the cursor even when nothing was selected, since it is the starting point of
// the next Shift move. Call it after the cursor has its final place.
void YEdit::ClearSelection() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (SelectionEnd != -1)
        Invalidate();
    SelectionEnd = -1;
    SelectionAnchor = CursorPos;
}

// Moves the anchor alone; SelectionEnd keeps its value, unlike in ClearSelection.
void YEdit::CollapseSelection() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (SelectionAnchor != CursorPos) {
        SelectionAnchor = CursorPos;
        Invalidate();
    }
}

// Does nothing without a selection, so InsertChar and Paste can call it unconditionally. It
// neither tests the read-only flag nor notifies; both are up to the caller.
void YEdit::DeleteSelection() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (SelectionEnd == -1)
        return;
    int32 first = 0, last = 0;
    GetSelection(first, last);
    first = std::max(first, 0);
    if (last >= first)
        Text.Delete(first, last - first + 1);
    // The cursor goes to the start of the gap before ClearSelection takes it as the new anchor. In
    // "abcdef" with anchor 2 and end 5, "cde" goes and both end up at 2.
    CursorPos = first;
    ClearSelection();
    LayoutLines();
}

// Inserts without asking for read-only, length or filter; TypeChar makes those tests.
// DeleteSelection comes first because it moves the cursor to the place where the character
// belongs.
void YEdit::InsertChar(char16 character) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    DeleteSelection();
    Text.InsertChar(CursorPos, &character);
    ++CursorPos;
    SelectionAnchor = CursorPos;
    LayoutLines();
    EnsureCaretVisible();
    Invalidate();
    FireOnNotify();
}

// With askFilter a filter must be set and accept the character. Return passes false, so a line
// break gets into a multi-line edit whatever the filter.
void YEdit::TypeChar(char16 character, bool askFilter) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (HasFlag(kReadOnly) || Text.Length() >= MaxLength)
        return;
    if (askFilter && (Filter == nullptr || !Filter->Accepts(character)))
        return;
    InsertChar(character);
}

// --- Flags and limits ------------------------------------------------------------

void YEdit::SetReadOnly(bool on) { SetFlag(kReadOnly, on); }

void YEdit::SetCenterText(bool on) {
    if (HasFlag(kCenterText) == on)
        return;
    SetFlag(kCenterText, on);
    Invalidate();
}

void YEdit::SetWrapLines(bool on) {
    if (HasFlag(kWrapLines) == on)
        return;
    SetFlag(kWrapLines, on);
    // In a window that is not shown only the flag is stored; laying out and painting are left for
    // later.
    if (ownerWindow != nullptr && ownerWindow->HasFlag(Flag::Shown)) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        LayoutLines();
        Invalidate();
    }
}

void YEdit::SetMultiLine(bool on) {
    // The old flag has to be read before SetFlag overwrites it. The scroll bars are updated at the
    // end even if the flag stays the same.
    const bool changed = HasFlag(kMultiLine) != on;
    SetFlag(kMultiLine, on);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (changed && ownerWindow != nullptr && ownerWindow->HasFlag(Flag::Shown)) {
        LayoutLines();
        Invalidate();
    }
    UpdateScrollBars();
}

void YEdit::SetMaxLength(int32 count) {
    if (count == MaxLength)
        return;
    MaxLength = count;
    // Shortening the limit cuts text that is already there; a negative count cuts it to nothing.
    // Cursor and selection are pulled back so that they do not point past the new end.
    if (Text.Length() > std::max(count, 0)) {
        Text.Truncate(std::max(count, 0));
        CursorPos = std::min(CursorPos, Text.Length());
        SelectionAnchor = std::min(SelectionAnchor, Text.Length());
        if (SelectionEnd != -1)
            SelectionEnd = std::min(SelectionEnd, Text.Length());
        Invalidate();
    }
}

// Only the pointer is kept, so the filter has to outlive its use by the edit. Text already entered
// is not tested again.
void YEdit::SetFilter(const YCharFilter::Interface* filter) {
    if (filter == Filter)
        return;
    Filter = filter;
    RecalculateLayout();
}

// --- Clipboard ----------------------------------------------------------------------

bool YEdit::Copy() {
    YString selected;
    {
        // The lock covers just the reading of the selected text, so that a call from outside the
        // lock does not hold it during clipboard access or an error box. False means that nothing
        // was selected or the clipboard refused; Cut depends on that answer.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        if (SelectionEnd == -1)
            return false;
        int32 first = 0, last = 0;
        GetSelection(first, last);
        first = std::max(first, 0);
        selected = Text.Mid(first, std::max(0, last - first + 1));
    }
    try {
        YWindowSystemCarbon::SetClipboardText(selected);
    } catch (const YException& e) {
        ReportError(this, e.Message());
        return false;
    }
    return true;
}

void YEdit::Cut() {
    // Held over both Copy and DeleteSelection, so the characters removed are the ones that were
    // copied.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (HasFlag(kReadOnly) || SelectionEnd == -1)
        return;
    // The removed text goes to the clipboard first; when it cannot, the
    // text stays.
    if (!Copy())
        return;
    DeleteSelection();
    ClearSelection();
    Invalidate();
    FireOnNotify();
}

void YEdit::Paste() {
    // The clipboard is read, and a failure shown, before the edit changes.
    YString pasted;
    try {
        pasted = YWindowSystemCarbon::GetClipboardText();
    } catch (const YException& e) {
        ReportError(this, e.Message());
        return;
    }
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    int32 selected = 0;
    if (SelectionEnd != -1) {
        int32 first = 0, last = 0;
        GetSelection(first, last);
        selected = std::max(0, last - std::max(first, 0) + 1);
    }
    // The selection will be replaced, so its characters count as free: with a limit of 10, 8
    // characters and 3 of them selected, 5 can be pasted.
    const int32 room = MaxLength - (Text.Length() - selected);
    YString insert;
    for (int32 i = 0; i < pasted.Length(); ++i) {
        char16 c = pasted[i];
        // A single line cannot hold breaks or tabs, so control characters become spaces. This
        // happens before the filter, which then judges the space.
        if (!HasFlag(kMultiLine) && c <= 32)
            c = ' ';
        if (Filter != nullptr && !Filter->Accepts(c))
            continue;
        insert.AppendChars(&c, 1);
    }
    // Cut after filtering, so characters the filter drops use up no room.
    if (insert.Length() > room)
        insert.Truncate(room);
    // At the limit a paste that cannot insert keeps the selection; below
    // it the paste replaces the selection even when the filter leaves
    // nothing, and tells so.
    if (insert.Length() == 0 && Text.Length() >= MaxLength)
        return;
    DeleteSelection();
    // DeleteSelection has put the cursor at the start of the replaced range; the text goes in
    // there and the cursor moves behind it.
    Text.Insert(CursorPos, insert);
    CursorPos += insert.Length();
    SelectionAnchor = CursorPos;
    LayoutLines();
    EnsureCaretVisible();
    Invalidate();
    FireOnNotify();
}

// --- Messages ------------------------------------------------------------------------

void YEdit::ApplyShiftRule(bool shift) {
    // Expects the cursor at its new place already: with Shift the selection grows up to it,
    // without Shift the selection ends and the anchor moves there.
    if (shift)
        ExtendSelection();
    else
        ClearSelection();
    EnsureCaretVisible();
}

void YEdit::DeleteKey(bool forward) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (SelectionEnd != -1) {
        DeleteSelection();
    } else if (forward) {
        if (CursorPos < Text.Length())
            Text.Delete(CursorPos, 1);
    } else if (CursorPos > 0) {
        // Stepping back first makes the cursor the index of the character to remove: from 3, the
        // character at 2 goes and the cursor stays at 2.
        --CursorPos;
        Text.Delete(CursorPos, 1);
    }
    ClearSelection();
    // DeleteSelection has laid out the lines itself, but the two branches that delete a single
    // character have not.
    LayoutLines();
    EnsureCaretVisible();
    Invalidate();
    FireOnNotify();
}

void YEdit::MoveVertically(int32 key, bool shift) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 line = GetCurrentLine();
    if (line < 0)
        return;
    const int32 lastLine = Lines.count - 1;
    const bool up = key == kUp || key == kPageUp;
    // On the first or last line the key has no effect, and an existing selection stays even
    // without Shift.
    if ((up && line == 0) || (!up && line == lastLine))
        return;
    YFont* f = GetEditFont();
    const YEditLine& current = Lines.items[line];
    // The column is kept as a pixel distance, since character widths may differ between lines. It
    // is measured anew from the cursor on each move, so passing a short line loses the original
    // column.
    const int32 x = TextWidth(f, Text.Mid(current.start, CursorPos - current.start));
    int32 target = line;
    switch (key) {
        case kUp: target = line - 1; break;
        case kDown: target = line + 1; break;
        case kPageUp: target = std::max(0, line - VisibleLineCount); break;
        default: target = std::min(lastLine, line + VisibleLineCount); break;
    }
    const YEditLine& to = Lines.items[target];
    SetCursorPosition(to.start + CharsThatFit(f, Text.Mid(to.start, to.length), x));
    ApplyShiftRule(shift);
}

// Returning true consumes the key; a case that breaks out of the switch hands it to the base
// class, as read-only edits do with editing keys.
bool YEdit::OnKeyDown(YControlMessage* message) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const bool shift = (message->flags & YControlMessage::Shift) != 0;
    const bool command = (message->flags & YControlMessage::Command) != 0;
    const bool readOnly = HasFlag(kReadOnly);
    const bool multi = HasFlag(kMultiLine);
    // Stays -1 in a single-line edit, so Home and End go to the ends of the text instead of the
    // ends of a line.
    const int32 line = multi ? GetCurrentLine() : -1;
    switch (message->key) {
        case kHome:
            SetCursorPosition(line >= 0 ? Lines.items[line].start : 0);
            ApplyShiftRule(shift);
            return true;
        case kEnd:
            SetCursorPosition(line >= 0 ? Lines.items[line].start + Lines.items[line].length : Text.Length());
            ApplyShiftRule(shift);
            return true;
        case kForwardDelete:
        case kBackwardDelete:
            if (readOnly)
                break;
            DeleteKey(message->key == kForwardDelete);
            return true;
        case kTab:
            // Tab alone goes on to the base class; only with the command key does it become a
            // character.
            if (readOnly || !command)
                break;
            TypeChar(9, true);
            return true;
        case kPageUp:
        case kPageDown:
        case kUp:
        case kDown:
            if (!multi)
                break;
            MoveVertically(int32(message->key), shift);
            return true;
        case kReturn:
            if (readOnly)
                break;
            if (multi) {
                TypeChar(10, false);
                return true;
            }
            // Without a handler Return is not consumed, so the base class can deal with it.
            if (OnReturn.HandlerCount() == 0)
                break;
            {
                YOnNotifyParams params = {YGlobalWindows, this};
                OnReturn.Fire(&params);
            }
            return true;
        case kLeft:
        case kRight: {
            const bool left = message->key == kLeft;
            // Without Shift an arrow first leaves the selection at the matching edge: with ends 2
            // and 5, Left goes to 2 and Right to 5, not one further. The edge is read before
            // ClearSelection resets both ends.
            if (!shift && SelectionEnd != -1) {
                SetCursorPosition(left ? std::min(SelectionAnchor, SelectionEnd)
                                       : std::max(SelectionAnchor, SelectionEnd));
                ClearSelection();
            } else {
                SetCursorPosition(CursorPos + (left ? -1 : 1));
                ApplyShiftRule(shift);
                return true;
            }
            EnsureCaretVisible();
            return true;
        }
        // The key is just consumed here; the space itself is inserted by the Char message.
        case kSpace:
            if (readOnly)
                break;
            return true;
        case kKeyA:
            if (!command)
                break;
            SelectionAnchor = 0;
            SetCursorPosition(Text.Length());
            ExtendSelection();
            // Needed because the calls above may see no change: with 8 characters, cursor and end
            // at 8 and the anchor at 3, only the anchor moves, and neither call repaints.
            Invalidate();
            return true;
        case kKeyC:
            if (!command || !HasFlag(kClipboardEnabled))
                break;
            Copy();
            return true;
        case kKeyV:
            if (!command || readOnly || !HasFlag(kClipboardEnabled))
                break;
            Paste();
            return true;
        default:
            break;
    }
    return YControl::OnMessage(message);
}

// Consumes the releases of keys the edit deals with on key down, so the base class does not get a
// release without its press. Up, Down and Return count under the same mode conditions as there; a
// read-only edit passes all releases on.
bool YEdit::OnKeyUp(YControlMessage* message) {
    if (!HasFlag(kReadOnly)) {
        const uint32 key = message->key;
        const bool multi = HasFlag(kMultiLine);
        if (key == kHome || key == kEnd || key == kForwardDelete || key == kLeft || key == kRight || key == kSpace ||
            key == kBackwardDelete || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
            return true;
        if (key == kReturn && (multi || OnReturn.HandlerCount() > 0))
            return true;
        if ((key == kUp || key == kDown) && multi)
            return true;
    }
    return YControl::OnMessage(message);
}

bool YEdit::OnMessage(YControlMessage* message) {
    // Positions arrive relative to the window; HitTest gets them relative to the edit.
    const int32 x = message->x - windowOffset.x;
    const int32 y = message->y - windowOffset.y;
    const bool shift = (message->flags & YControlMessage::Shift) != 0;
    switch (message->kind) {
        case YControlMessage::LeftDown: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            SetCursorPosition(HitTest(x, y));
            ApplyShiftRule(shift);
            return true;
        }
        case YControlMessage::RightDown:
            return true;
        case YControlMessage::RightUp:
            ShowContextMenu();
            return true;
        case YControlMessage::LeftDoubleClick: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            SetCursorPosition(HitTest(x, y));
            int32 anchor = CursorPos, end = CursorPos;
            // The selection grows from the click in both directions over word characters: a hit at
            // index 5 of "foo bar" gives anchor 4 and end 7, while the cursor stays at 5.
            while (anchor > 0 && IsWordChar(Text[anchor - 1]))
                --anchor;
            while (end < Text.Length() && IsWordChar(Text[end]))
                ++end;
            SelectionAnchor = anchor;
            SelectionEnd = end;
            EnsureCaretVisible();
            Invalidate();
            return true;
        }
        case YControlMessage::MouseMove:
            // Moves count only while the left button is down; the anchor set by the press stays,
            // so the drag selects from there.
            if (!HasFlag(Flag::LeftPressed))
                break;
            {
                YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
                SetCursorPosition(HitTest(x, y));
                ExtendSelection();
                EnsureCaretVisible();
            }
            return true;
        case YControlMessage::Wheel:
            if (!HasFlag(kMultiLine))
                break;
            return VScrollBar->OnMessage(message);
        case YControlMessage::KeyDown:
            return OnKeyDown(message);
        case YControlMessage::KeyUp:
            return OnKeyUp(message);
        case YControlMessage::Char: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            // Characters up to 31 are swallowed. Tab and line break enter through OnKeyDown, and
            // accepting them here as well would insert them twice.
            if (message->character > 31)
                TypeChar(message->character, true);
            return true;
        }
        case YControlMessage::FocusGained:
            // The caret shows at once instead of waiting for the first tick. Both focus messages
            // still go on to the base class.
            CaretShown = 1;
            Invalidate();
            StartTimer(kCaretPeriodMs);
            break;
        case YControlMessage::FocusLost:
            CaretShown = 0;
            Invalidate();
            StopTimer();
            break;
        default:
            break;
    }
    return YControl::OnMessage(message);
}

void YEdit::ShowContextMenu() {
    bool selection = false, readOnly = false, clipboard = false, empty = true;
    {
        // The state is copied out and the lock released before the menu runs, so the lock is not
        // held by this method while the user chooses.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        selection = SelectionEnd != -1;
        readOnly = HasFlag(kReadOnly);
        clipboard = HasFlag(kClipboardEnabled);
        empty = Text.Length() == 0;
    }
    // The third field is the number that comes back as the choice, so it has to match the cases
    // below. Without a menu function the choice is -1 and nothing happens.
    const YEditMenuEntry entries[4] = {
        {"Copy", YStdIcon::ClipboardCopy, 0, selection && clipboard},
        {"Paste", YStdIcon::ClipboardPaste, 1, !readOnly && clipboard},
        {"Cut", YStdIcon::Delete, 2, !readOnly && selection},
        {"Clear", YStdIcon::Cancel, 3, !readOnly && !empty},
    };
    const int32 chosen = YEditRunContextMenu != nullptr ? YEditRunContextMenu(this, entries, 4) : -1;
    switch (chosen) {
        case 0:
            Copy();
            break;
        case 1:
            Paste();
            break;
        case 2:
            Cut();
            break;
        case 3: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            SetText(YString());
            Invalidate();
            FireOnNotify();
            break;
        }
        default:
            break;
    }
}

int32 YEdit::GetCursorAt(int32, int32, YCursor**) { return YStdCursor::IBeam; }

void YEdit::OnTimer() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    CaretShown = CaretShown ? 0 : 1;
    // The caret is redrawn at once through RenderWindowNow, so the blink does not wait for other
    // painting.
    InvalidateRect(clientRect);
    RenderWindowNow();
}

// --- Loading, state and help -------------------------------------------------------

void YEdit::LoadFromXml(YXmlItem& item) {
    using YWidgetHelpers::ReadInt;
    // The order matters: the text comes before cursor and selection, because the cursor is clamped
    // to the text and SetText clears the selection. Read first, a "cursorpos" of 3 would become 0
    // in a still empty edit.
    YControl::LoadFromXml(item);
    int32 value = 0;
    if (ReadInt(item, "wraplines", value))
        SetWrapLines(value != 0);
    if (ReadInt(item, "readonly", value))
        SetReadOnly(value != 0);
    if (ReadInt(item, "multiline", value))
        SetMultiLine(value != 0);
    if (ReadInt(item, "centertext", value))
        SetCenterText(value != 0);
    if (ReadInt(item, "maxlength", value))
        SetMaxLength(value);
    // GetCachedAttribute takes no name, so it has to follow directly on the HasAttribute call it
    // belongs to.
    if (item.HasAttribute(YString("text")))
        SetText(item.GetCachedAttribute());
    if (ReadInt(item, "cursorpos", value))
        SetCursorPosition(value);
    if (item.HasAttribute(YString("showchar"))) {
        const YString shown = item.GetCachedAttribute();
        if (shown.Length() > 0)
            ShowChar = shown[0];
    }
    const bool hasStart = item.HasAttribute(YString("selectionstart"));
    const bool hasEnd = item.HasAttribute(YString("selectionend"));
    if (hasStart || hasEnd) {
        // Either attribute is enough; the values start from the current ends so that a missing one
        // keeps its end.
        int32 start = SelectionAnchor, end = SelectionEnd;
        ReadInt(item, "selectionstart", start);
        ReadInt(item, "selectionend", end);
        SetSelection(start, end);
    }
    if (item.HasAttribute(YString("filter"))) {
        const YString name = YString::ToLower(item.GetCachedAttribute());
        const YString intName("int"), floatName("float");
        // An unknown name selects AllFilter, while a missing attribute leaves the present filter
        // in place.
        if (SameText(name, intName))
            SetFilter(&YCharFilter::IntegerFilter);
        else if (SameText(name, floatName))
            SetFilter(&YCharFilter::FloatFilter);
        else
            SetFilter(&YCharFilter::AllFilter);
    }
}

bool YEdit::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::SaveState(item);
    // Only the text is added to the base state; LoadState ends any selection and keeps the cursor
    // as far as the text allows.
    item.SetAttribute(YString("text"), Text);
    return true;
}

void YEdit::LoadState(YXmlItem& item) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        YControl::LoadState(item);
        // Without a saved text the current one is the default and stays.
        Text = item.GetAttribute(YString("text"), Text);
        // The cursor and the lines follow the new text at once, so that no
        // index points past it.
        CursorPos = std::max(0, std::min(CursorPos, Text.Length()));
        ClearSelection();
        LayoutLines();
        Invalidate();
    }
    // The inner block has released its lock by now, so this method does not hold it while the
    // handler runs.
    YOnNotifyParams params = {nullptr, this};
    OnStateLoaded.Call(&params);
}

void YEdit::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("Edit"), YString()));
    item.SetAttribute(YString("control"),
                      YTranslate(YString("Edit control provides standard way to specify any kind of text string. It "
                                         "can have limited length or limited set of allowed characters. "),
                                 YString()));
    static const char* const kLines[] = {
        "<control>Shift+arrows/home/end</control> modifies selection.",
        "<control>Ctrl+C</control> copies selected text to clipboard.",
        "<control>Ctrl+V</control> pastes text from clipboard replacing selected text or inserting it into current "
        "cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulator character. This combination is provided because tab key "
        "alone moves keyboard focus to the next control.",
    };
    for (const char* line : kLines)
        item.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(line), YString()));
}

uint8 YEdit::GetResizableDirections() { return HasFlag(kMultiLine) ? 3 : 1; }

// Asks for the height of one line, in multi-line mode too, and leaves width as the caller set it.
void YEdit::GetMinimalContentSize(int32& width, int32& height) { height = LineHeight(GetEditFont()); }
