/*
 * Tests the edit from key messages to pixels: typing, selection, clipboard, line layout,
 * scrolling, painting and XML. The fixture sets up a window whose style serves fixed-width fonts,
 * so that expected positions can be worked out by hand. Error boxes and the context menu are
 * replaced by the two hook functions below, which record their input in file-level variables. Most
 * tests make an edit with MakeEdit, send it messages directly and compare its public fields.
 * Change notices are queued, and Notices delivers and counts them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/YCharFilter.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonPasteboard.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gui/widgets/YWidgetFixture.h"

// The edit over DejaVu Sans Mono at 16 pixels: every character advances
// 10 pixels and a line is 19 pixels high.

namespace {

// These are outside the fixture because the hooks are free functions that cannot reach it. SetUp
// resets all three, so nothing carries over between tests.
std::vector<std::string> errorBoxes;
std::vector<std::string> menuEntries;
int32 menuChoice = -1;

}  // namespace

// The error box and the popup menu the edit reaches through its hooks.
void YShowErrorMessage(YControl*, const YString& message) { errorBoxes.push_back(ykit::Ascii(message)); }

// Notes each caption with "+" if enabled and "-" if not, then answers at once with the index the
// test stored in menuChoice.
int32 YEditRunContextMenu(YEdit*, const YEditMenuEntry* entries, int32 count) {
    menuEntries.clear();
    for (int32 i = 0; i < count; ++i)
        menuEntries.push_back(std::string(entries[i].caption) + (entries[i].enabled ? "+" : "-"));
    return menuChoice;
}

namespace {

using ykit::Ascii;
using Message = YControlMessage;

YString T(const std::string& s) { return yfonttest::Text(s); }

// The mono font for every standard font; the italic one for index 2.
class FontStyle : public ykit::TestStyle {
public:
    YFont* GetStdFont(int32 index, YControl*, uint32) override {
        fontsAsked.push_back(index);
        return index == 2 ? italic : mono;
    }
    YFont* mono = nullptr;
    YFont* italic = nullptr;
    std::vector<int32> fontsAsked;
};

// Paints into a white bitmap and records the texts drawn.
class ProbeDrawer : public YDrawerToYBitmap {
public:
    // The bitmap starts all white, so a dark pixel found later was painted by the edit. It is not
    // cleared between paints, which is why tests that check pixels use a new drawer for each one.
    explicit ProbeDrawer(FontStyle* s, int32 w, int32 h) : style(s) {
        CreateBitmap(image, w, h);
        bitmap = &image;
        FillRectangle(0, 0, w - 1, h - 1, YColor{255, 255, 255, 255}, YColorOp::Copy);
    }
    // Picks fonts by the same rule as FontStyle, so text is drawn in the font it was measured
    // with.
    YFont* GetStdFont(int32 index) override { return index == 2 ? style->italic : style->mono; }
    void AlignedTextOut(YFont* font, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                        const YColor& color, uint32 op) override {
        texts.push_back(Ascii(text) + (font == style->italic ? " italic" : ""));
        // The text is also really drawn, so one paint can be checked by its strings and its
        // pixels.
        YDrawerToYBitmap::AlignedTextOut(font, x1, y1, x2, y2, text, flags, color, op);
    }
    // True for a dark pixel.
    bool Dark(int32 x, int32 y) {
        const YColor c = *reinterpret_cast<const YColor*>(image.PixelAt(x, y));
        // Dark means the three channels average below 128.
        return c.red + c.green + c.blue < 3 * 128;
    }
    FontStyle* style;
    YBitmap image;
    std::vector<std::string> texts;
};

class EditTest : public ywidgettest::WidgetTest {
protected:
    // Builds everything itself instead of calling the base's SetUp, because the windows need the
    // font style from the start. The font engine has to run before the fonts are loaded.
    void SetUp() override {
        YCarbon::Headless::Reset();
        YStartFontEngine();
        const YString path = YString::FromText(yfonttest::FontFile("DejaVuSansMono.ttf").c_str());
        mono.LoadFromFileStream(path);
        mono.SetSize(-16, 0);
        italic.LoadFromFileStream(path);
        italic.SetSize(-16, 0);
        italic.SetStyle(false, true);
        fontStyle = new FontStyle();
        fontStyle->mono = &mono;
        fontStyle->italic = &italic;
        style = fontStyle;
        system = new ykit::TestWindowSystem();
        windows = new YWindows(nullptr, style, system);
        YGlobalWindows = windows;
        window = MakeWindow("w", 300, 100);
        errorBoxes.clear();
        menuEntries.clear();
        menuChoice = -1;
    }
    void TearDown() override {
        // The base cleans up while the font engine is still running, since the style it was given
        // points at fonts of that engine.
        ywidgettest::WidgetTest::TearDown();
        YShutdownFontEngine();
        YCarbon::Headless::Reset();
    }

    // An edit of the size at the window's top left, laid out.
    YEdit* MakeEdit(const std::string& text, int32 width = 200, int32 height = 19, bool multi = false) {
        YEdit* e = multi ? new YMultiLineEdit(window, YString("e"), T(text)) : new YEdit(window, YString("e"), T(text));
        ykit::Overlay(e, 0, 0, width, height);
        e->OnNotify.AddHandler(&log, &EventLog::Notified);
        // Gives the edit its rectangle, without which mouse positions and line widths would mean
        // nothing.
        LayOut();
        return e;
    }
    static Message Key(uint32 key, uint8 flags = 0, int32 kind = Message::KeyDown) {
        Message m;
        m.kind = kind;
        m.key = key;
        m.flags = flags;
        return m;
    }
    static Message Char(char16 c) {
        Message m;
        m.kind = Message::Char;
        m.character = c;
        return m;
    }
    // Returns the notices since the last call and empties the log. Calling it and dropping the
    // result is how tests discard what their preparation caused.
    int32 Notices() {
        windows->ProcessEvents();
        const int32 n = int32(log.notices.size());
        log.notices.clear();
        return n;
    }
    // Writes each line as {start,length}, so "ab\ncd" reads {0,2}{3,2}. The line break is in
    // neither line.
    static std::string Lines(YEdit* e) {
        std::string out;
        for (int32 i = 0; i < e->Lines.count; ++i)
            out += "{" + std::to_string(e->Lines.items[i].start) + "," + std::to_string(e->Lines.items[i].length) + "}";
        return out;
    }
    static void SetClipboard(const std::string& text) { YWindowSystemCarbon::SetClipboardText(T(text)); }
    static std::string Clipboard() { return Ascii(YWindowSystemCarbon::GetClipboardText()); }

    YFont mono;
    YFont italic;
    FontStyle* fontStyle = nullptr;
};

constexpr uint8 kShift = Message::Shift;
constexpr uint8 kCommand = Message::Command;

// --- Editing by messages ----------------------------------------------------------------

TEST_F(EditTest, MessageScriptsGiveTextCursorSelectionAndNotices) {
    struct Case {
        const char* name;
        std::function<void(YEdit*)> setUp;
        std::vector<Message> script;
        std::string text;
        // An end of -1 means no selection, and the anchor then follows the cursor. With a
        // selection, end is the side that moves and may be smaller than the anchor.
        int32 cursor, anchor, end, notices;
    };
    // An anchor of -2 stands for "same as the cursor", so at(1) places a bare cursor and at(2, 0,
    // 2) selects both characters.
    auto at = [](int32 cursor, int32 anchor = -2, int32 end = -1) {
        // Captures by value, because the returned function runs long after these parameters are
        // gone.
        return [=](YEdit* e) {
            e->CursorPos = cursor;
            e->SelectionAnchor = anchor == -2 ? cursor : anchor;
            e->SelectionEnd = end;
        };
    };
    // Keys 28 and 29 move left and right, 1 goes to the start and 4 to the end. Shift+Left twice
    // from 2 gives cursor 0, anchor 2 and end 0. Deleting notifies even when there is nothing to
    // delete, whereas typing that is refused does not.
    const std::vector<Case> cases = {
        {"typing", at(0), {Char('a'), Char('b'), Char('c')}, "abcxy", 3, 3, -1, 3},
        {"control characters are not typed", at(0), {Char(9), Char(31)}, "xy", 0, 0, -1, 0},
        {"typing at the limit with a selection does nothing",
         [](YEdit* e) {
             // With the text at its limit a typed character is refused, although replacing the
             // selection would make room. Paste differs: it counts the selected characters as
             // free.
             e->SetMaxLength(2);
             e->SelectionAnchor = 0;
             e->SelectionEnd = 2;
         },
         {Char('q')}, "xy", 0, 0, 2, 0},
        {"typing replaces the selection", at(2, 0, 2), {Char('q')}, "q", 1, 1, -1, 1},
        {"the filter rejects", [](YEdit* e) { e->SetFilter(&YCharFilter::IntegerFilter); }, {Char('a'), Char('7')},
         "7xy", 1, 1, -1, 1},
        {"Left with a selection goes to its start", at(2, 0, 2), {Key(28)}, "xy", 0, 0, -1, 0},
        {"Right with a selection goes to its end", at(0, 2, 0), {Key(29)}, "xy", 2, 2, -1, 0},
        {"Shift+Left extends", at(2), {Key(28, kShift), Key(28, kShift)}, "xy", 0, 2, 0, 0},
        {"Left stops at 0", at(0), {Key(28)}, "xy", 0, 0, -1, 0},
        {"Option and Command change nothing in the arrows", at(0), {Key(29, Message::Option | kCommand)}, "xy", 1, 1,
         -1, 0},
        {"End and Home", at(1), {Key(4), Key(1, kShift)}, "xy", 0, 2, 0, 0},
        {"key 8 deletes forward", at(0), {Key(8)}, "y", 0, 0, -1, 1},
        {"key 127 deletes backward", at(1), {Key(127)}, "y", 0, 0, -1, 1},
        {"forward delete at the end still notifies", at(2), {Key(8)}, "xy", 2, 2, -1, 1},
        {"delete with a selection", at(2, 0, 2), {Key(127)}, "", 0, 0, -1, 1},
        {"Command+A on an empty text", [](YEdit* e) { e->SetText(YString()); }, {Key(65, kCommand)}, "", 0, 0, 0, 0},
        {"Command+A", at(1), {Key(65, kCommand)}, "xy", 2, 0, 2, 0},
        {"A without Command types nothing by itself", at(0), {Key(65)}, "xy", 0, 0, -1, 0},
        {"Command+Tab inserts a tab", at(0), {Key(9, kCommand)}, "\txy", 1, 1, -1, 1},
        {"Command+Tab asks the filter", [](YEdit* e) { e->SetFilter(&YCharFilter::IntegerFilter); },
         {Key(9, kCommand)}, "xy", 0, 0, -1, 0},
        {"Command+Tab respects the limit", [](YEdit* e) { e->SetMaxLength(2); }, {Key(9, kCommand)}, "xy", 0, 0, -1,
         0},
        {"read-only ignores typing and deleting but moves", [](YEdit* e) { e->SetReadOnly(true); },
         {Char('a'), Key(8), Key(127), Key(29, kShift)}, "xy", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEdit* e = MakeEdit("xy");
        c.setUp(e);
        // Drops what construction and setUp queued, so the count below covers the script alone.
        Notices();
        // Each message is copied because OnMessage takes a pointer to a non-const one.
        for (Message m : c.script)
            e->OnMessage(&m);
        EXPECT_EQ(c.text, Ascii(e->GetText()));
        EXPECT_EQ(c.cursor, e->CursorPos);
        EXPECT_EQ(c.anchor, e->SelectionAnchor);
        EXPECT_EQ(c.end, e->SelectionEnd);
        EXPECT_EQ(c.notices, Notices());
        delete e;
    }
}


// In a single line, Return is handled only if someone listens to OnReturn, and it never changes
// the text. In a multi-line edit it inserts a line break.
TEST_F(EditTest, ReturnDependsOnLinesHandlersAndTheLimit) {
    YEdit* single = MakeEdit("ab");
    Message ret = Key(13);
    EXPECT_FALSE(single->OnMessage(&ret));  // no handler: the base's
    single->OnReturn.AddHandler(&log, &EventLog::Notified);
    EXPECT_TRUE(single->OnMessage(&ret));
    EXPECT_EQ(1, Notices());  // the Return event
    EXPECT_EQ("ab", Ascii(single->GetText()));
    delete single;

    YEdit* multi = MakeEdit("ab", 200, 60, true);
    multi->CursorPos = 1;
    EXPECT_TRUE(multi->OnMessage(&ret));
    EXPECT_EQ("a\nb", Ascii(multi->GetText()));
    // "a\nb" is already 3 long, so the next Return is still handled but inserts nothing.
    multi->SetMaxLength(3);
    EXPECT_TRUE(multi->OnMessage(&ret));
    EXPECT_EQ("a\nb", Ascii(multi->GetText()));  // not past the limit
    // A plain Tab does not enter the text even with several lines. Only Command+Tab inserts one.
    Message tab = Key(9);
    EXPECT_TRUE(multi->OnMessage(&tab));  // focus moves: the base's
    EXPECT_EQ("a\nb", Ascii(multi->GetText()));
}

TEST_F(EditTest, KeyUpsAreSwallowedOnlyWhenEditable) {
    YEdit* e = MakeEdit("ab");
    // The edit claims the release of keys it uses itself, so they do not go on to the base.
    // Return's release is passed on.
    for (uint32 key : {1u, 4u, 8u, 28u, 29u, 32u, 127u, 65u, 90u, 48u, 57u}) {
        Message up = Key(key, 0, Message::KeyUp);
        EXPECT_TRUE(e->OnMessage(&up)) << key;
    }
    Message returnUp = Key(13, 0, Message::KeyUp);
    EXPECT_FALSE(e->OnMessage(&returnUp));
    // Once read-only, the edit no longer claims the release of A that it swallowed above.
    e->SetReadOnly(true);
    Message aUp = Key(65, 0, Message::KeyUp);
    EXPECT_FALSE(e->OnMessage(&aUp));
}

TEST_F(EditTest, SetTextReplacesEvenALetterCaseChangeWithoutNotifying) {
    YEdit* e = MakeEdit("abc");
    e->CursorPos = 3;
    // The two texts differ only in letter case, so a comparison that ignores case would wrongly
    // skip this change.
    e->SetText(T("ABC"));
    EXPECT_EQ("ABC", Ascii(e->GetText()));
    // The cursor was at 3 and is pulled back to the new length of 1.
    e->SetText(T("x"));
    EXPECT_EQ(1, e->CursorPos);
    EXPECT_EQ(-1, e->SelectionEnd);
    EXPECT_EQ(0, Notices());
}

TEST_F(EditTest, MaxLengthCutsALongerText) {
    YEdit* e = MakeEdit("abcdefgh");
    e->CursorPos = 8;
    // Lowering the limit shortens the text already there, and the cursor moves from 8 to the new
    // end at 5.
    e->SetMaxLength(5);
    EXPECT_EQ("abcde", Ascii(e->GetText()));
    EXPECT_EQ(5, e->CursorPos);
}

TEST_F(EditTest, DoubleClickSelectsTheWordAndDragsExtend) {
    // The literal is split because a hex escape takes every hex digit that follows, so "\xC0d9"
    // would be read as one character.
    YEdit* e = MakeEdit(std::string("ab \xC0" "d9 x"));
    // At 10 pixels a character, x 45 falls on index 4. The word runs from the accented letter at 3
    // up to the space at 6.
    Message dbl = Msg(Message::LeftDoubleClick, 45, 5);  // on the 'd'
    e->OnMessage(&dbl);
    EXPECT_EQ(3, e->SelectionAnchor);  // the accented letter counts
    EXPECT_EQ(6, e->SelectionEnd);
    Message down = Msg(Message::LeftDown, 12, 5);
    e->OnMessage(&down);
    EXPECT_EQ(1, e->CursorPos);
    EXPECT_EQ(-1, e->SelectionEnd);
    // The messages go straight to the edit, so the test sets the pressed state itself before the
    // drag.
    e->SetFlag(YControl::Flag::LeftPressed, true);
    // x 200 is past the text's 80 pixels, so the cursor goes to the end at 8. The anchor stays
    // where the press put it.
    Message move = Msg(Message::MouseMove, 200, 5);
    e->OnMessage(&move);
    EXPECT_EQ(8, e->CursorPos);
    EXPECT_EQ(1, e->SelectionAnchor);
    EXPECT_EQ(8, e->SelectionEnd);
}

TEST_F(EditTest, ClicksInACentredEditKeepTheCursor) {
    YEdit* e = MakeEdit("abcdef");
    e->SetCenterText(true);
    e->CursorPos = 2;
    Message down = Msg(Message::LeftDown, 55, 5);
    // In a left-aligned edit this click would move the cursor. With centred text it stays at 2.
    e->OnMessage(&down);
    EXPECT_EQ(2, e->CursorPos);
}

// --- Clipboard ----------------------------------------------------------------------

TEST_F(EditTest, CopyGivesTheRealTextAlsoFromReadOnlyAndPasswordEdits) {
    YEdit* e = MakeEdit("secret");
    e->SetReadOnly(true);
    // The echo character changes only what is shown. The copy takes positions 1 to 4 of the real
    // text, which gives "ecr".
    e->ShowChar = '*';
    e->SelectionAnchor = 1;
    e->SelectionEnd = 4;
    Message copy = Key(67, kCommand);
    EXPECT_TRUE(e->OnMessage(&copy));
    EXPECT_EQ("ecr", Clipboard());
    Message paste = Key(86, kCommand);
    EXPECT_FALSE(e->OnMessage(&paste));  // read-only: the base's
    EXPECT_EQ("secret", Ascii(e->GetText()));
}

TEST_F(EditTest, PasteTurnsControlCharactersIntoSpacesInASingleLine) {
    YEdit* e = MakeEdit("");
    SetClipboard("a\tb\nc");
    Message paste = Key(86, kCommand);
    // Tab and line break each become one space, so the length stays 5 and the cursor ends there.
    // The multi-line edit below keeps both.
    e->OnMessage(&paste);
    EXPECT_EQ("a b c", Ascii(e->GetText()));
    EXPECT_EQ(5, e->CursorPos);
    EXPECT_EQ(1, Notices());

    YEdit* multi = MakeEdit("", 200, 60, true);
    multi->OnMessage(&paste);
    EXPECT_EQ("a\tb\nc", Ascii(multi->GetText()));
}

TEST_F(EditTest, PasteFiltersAndCutsToTheLimit) {
    YEdit* e = MakeEdit("12");
    e->SetFilter(&YCharFilter::IntegerFilter);
    e->SetMaxLength(5);
    e->CursorPos = 1;
    SetClipboard("3a4b5c6");
    // The filter runs before the cut: "3a4b5c6" becomes "3456", and the room of three left by the
    // limit keeps "345". It goes in at 1, so the cursor ends at 4. Cutting first would have left
    // only "34".
    e->Paste();
    EXPECT_EQ("13452", Ascii(e->GetText()));
    EXPECT_EQ(4, e->CursorPos);
}

TEST_F(EditTest, APasteThatCannotInsertKeepsTheSelection) {
    YEdit* e = MakeEdit("abc");
    e->SetMaxLength(3);
    e->SetFilter(&YCharFilter::IntegerFilter);
    e->SelectionAnchor = 0;
    e->SelectionEnd = 2;
    SetClipboard("xyz");  // nothing the filter takes
    // The text is at its limit and the filter leaves nothing, so the paste ends before it touches
    // the selection.
    e->Paste();
    EXPECT_EQ("abc", Ascii(e->GetText()));
    EXPECT_EQ(2, e->SelectionEnd);
    EXPECT_EQ(0, Notices());

    e->SetFilter(&YCharFilter::AllFilter);
    // Three characters less the two selected leave room for two, so "xy" replaces "ab" and the z
    // is dropped.
    e->Paste();  // room for two in place of the two selected
    EXPECT_EQ("xyc", Ascii(e->GetText()));
}

// Below the limit the paste goes through with an empty string: the selection is deleted, and one
// notice is sent even if the text stays the same.
TEST_F(EditTest, APasteTheFilterEmptiesBelowTheLimitStillReplacesTheSelectionAndNotifies) {
    const struct {
        const char* text;
        int32 anchor, end;  // end -1: no selection
        const char* after;
        int32 cursor;
    } cases[] = {
        {"12", 2, -1, "12", 2},
        {"12", 0, -1, "12", 0},
        {"1234", 1, 3, "14", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        YEdit* e = MakeEdit(c.text);
        e->SetFilter(&YCharFilter::IntegerFilter);
        // The cursor starts at the moving end of the selection, or at the anchor when there is
        // none.
        e->CursorPos = c.end == -1 ? c.anchor : c.end;
        e->SelectionAnchor = c.anchor;
        e->SelectionEnd = c.end;
        SetClipboard("abc");
        Notices();
        e->Paste();
        EXPECT_EQ(c.after, Ascii(e->GetText()));
        EXPECT_EQ(c.cursor, e->CursorPos);
        EXPECT_EQ(-1, e->SelectionEnd);
        EXPECT_EQ(1, Notices());
    }
}

TEST_F(EditTest, CutThenPasteRestoresTheText) {
    YEdit* e = MakeEdit("hello");
    e->SelectionAnchor = 1;
    e->SelectionEnd = 3;
    e->CursorPos = 3;
    // Choices count from 0 in the order of the menu, so 2 is Cut and 1, used below, is Paste.
    menuChoice = 2;
    Message right = Msg(Message::RightUp, 5, 5);
    // The right click must leave cursor and selection alone, or Cut would have nothing to take.
    // Cutting leaves the cursor at 1, and pasting "el" there brings it to 3.
    e->OnMessage(&right);
    EXPECT_EQ((std::vector<std::string>{"Copy+", "Paste+", "Cut+", "Clear+"}), menuEntries);
    EXPECT_EQ("hlo", Ascii(e->GetText()));
    EXPECT_EQ("el", Clipboard());
    EXPECT_EQ(1, Notices());
    menuChoice = 1;
    e->OnMessage(&right);
    EXPECT_EQ("hello", Ascii(e->GetText()));
    EXPECT_EQ(3, e->CursorPos);
}

TEST_F(EditTest, ContextMenuEntriesFollowTheEditsState) {
    YEdit* e = MakeEdit("");
    e->SetReadOnly(true);
    Message right = Msg(Message::RightUp, 5, 5);
    // Read-only and empty, the edit offers nothing. Once it is editable and has text, Paste and
    // Clear are enabled, while Copy and Cut still need a selection.
    e->OnMessage(&right);
    EXPECT_EQ((std::vector<std::string>{"Copy-", "Paste-", "Cut-", "Clear-"}), menuEntries);
    e->SetReadOnly(false);
    e->SetText(T("abc"));
    menuChoice = 3;
    // Clear removes the whole text without a selection. The recorded entries show the state before
    // that, as the hook runs first.
    e->OnMessage(&right);
    EXPECT_EQ((std::vector<std::string>{"Copy-", "Paste+", "Cut-", "Clear+"}), menuEntries);
    EXPECT_EQ("", Ascii(e->GetText()));
    EXPECT_EQ(1, Notices());
}

TEST_F(EditTest, ClipboardFailuresAreShownOnceAndKeepTheText) {
    YEdit* e = MakeEdit("hello");
    e->SelectionAnchor = 0;
    e->SelectionEnd = 2;
    // Nothing to paste gives one message and leaves the selection as it was.
    e->Paste();  // the clipboard is empty
    EXPECT_EQ((std::vector<std::string>{"Clipboard is empty."}), errorBoxes);
    EXPECT_EQ("hello", Ascii(e->GetText()));
    EXPECT_EQ(2, e->SelectionEnd);

    errorBoxes.clear();
    // Makes the next put on the pasteboard fail. Cut has to copy before it deletes, so a failed
    // copy leaves the text whole and sends no notice.
    YCarbon::Headless::FailNextPasteboardCall("put", YCarbon::paramErr);
    e->Cut();
    EXPECT_EQ((std::vector<std::string>{"Error copying data to clipboard."}), errorBoxes);
    EXPECT_EQ("hello", Ascii(e->GetText()));
    EXPECT_EQ(0, Notices());
}

// --- Lines ----------------------------------------------------------------------------

TEST_F(EditTest, LinesOfMultiLineEdits) {
    // A width of 45 holds four characters. "ab cd" breaks at its space, which belongs to neither
    // line, while "abcdefg" has no space and is split after the fourth. A line break at the end
    // opens an empty last line.
    struct Case {
        const char* text;
        int32 width;
        bool wrap;
        const char* lines;
    } cases[] = {
        {"ab cd", 45, true, "{0,2}{3,2}"},
        {"", 45, true, "{0,0}"},
        {"", 45, false, "{0,0}"},
        {"ab\n", 100, false, "{0,2}{3,0}"},
        {"ab\n", 100, true, "{0,2}{3,0}"},
        {"ab\ncd", 100, false, "{0,2}{3,2}"},
        {"abcdefg", 45, true, "{0,4}{4,3}"},  // a long word goes on without loss
        {"abc", 5, true, "{0,1}{1,1}{2,1}"},  // wider than the edit: a character per line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        YEdit* e = MakeEdit(c.text, c.width, 60, true);
        e->SetWrapLines(c.wrap);
        e->LayoutLines();
        EXPECT_EQ(c.lines, Lines(e));
        // 60 pixels hold three whole lines of 19.
        EXPECT_EQ(3, e->VisibleLineCount);
        delete e;
    }
}

TEST_F(EditTest, NoLinesWithoutWidthAndKeysStillWork) {
    YEdit* e = MakeEdit("ab", 0, 60, true);
    // With no width the line list is empty, so the line keys have nothing to look up. They must
    // cope with that, and the cursor ends at the end of the text.
    e->LayoutLines();
    EXPECT_EQ("", Lines(e));
    for (uint32 key : {1u, 4u, 30u, 31u, 11u, 12u}) {
        Message m = Key(key);
        e->OnMessage(&m);
    }
    EXPECT_EQ(2, e->CursorPos);
}

TEST_F(EditTest, VerticalMovesKeepThePixelColumn) {
    // The lines start at 0, 5, 7 and 14, and a height of 38 shows two of them. From column 3, Down
    // lands at the end of "x", which is 6.
    YEdit* e = MakeEdit("abcd\nx\nabcdef\nq", 200, 38, true);
    e->CursorPos = 3;
    Message down = Key(31);
    e->OnMessage(&down);
    EXPECT_EQ(6, e->CursorPos);  // end of "x"
    e->CursorPos = 10;           // column 3 of "abcdef"
    e->OnMessage(&down);
    EXPECT_EQ(15, e->CursorPos);  // end of "q"
    EXPECT_EQ(2, e->FirstVisibleLine);  // two lines shown: scrolled
    Message pageUp = Key(11, kShift);
    e->OnMessage(&pageUp);
    EXPECT_EQ(6, e->CursorPos);  // two lines up, at the column of "q"
    EXPECT_EQ(15, e->SelectionAnchor);
    EXPECT_EQ(6, e->SelectionEnd);
    EXPECT_EQ(1, e->FirstVisibleLine);
    EXPECT_TRUE(e->VScrollBar->HasFlag(YControl::Flag::Visible));
    EXPECT_EQ(3, e->VScrollBar->maximum);
}

TEST_F(EditTest, CursorOnTheSpaceOfAWrapBelongsToTheFirstLine) {
    YEdit* e = MakeEdit("ab cd", 45, 60, true);
    e->SetWrapLines(true);
    e->LayoutLines();
    e->CursorPos = 2;
    EXPECT_EQ(0, e->GetCurrentLine());
    e->CursorPos = 3;
    EXPECT_EQ(1, e->GetCurrentLine());
}

TEST_F(EditTest, LoadStateClampsTheCursorAndLaysOutAgain) {
    YEdit* e = MakeEdit("a long text", 200, 60, true);
    e->CursorPos = 11;
    YXmlItem state;
    state.SetAttribute(YString("text"), T("ab\ncd"));
    int32 called = 0;
    struct Counter : YEventTarget {
        int32* n;
        void Call(YOnNotifyParams*) { ++*n; }
    } counter;
    counter.n = &called;
    e->OnStateLoaded.AddHandler(&counter, &Counter::Call);
    // Replacing the text pulls the cursor from 11 to 5 and computes the lines again without a call
    // to LayoutLines. OnStateLoaded is called directly, before any events are processed, and no
    // change notice is sent.
    e->LoadState(state);
    EXPECT_EQ(5, e->CursorPos);
    EXPECT_EQ("{0,2}{3,2}", Lines(e));
    EXPECT_EQ(1, called);
    EXPECT_EQ(0, Notices());
    YXmlItem saved;
    e->SaveState(saved);
    EXPECT_EQ("ab\ncd", Ascii(saved.GetAttribute(YString("text"), YString())));
}

// --- Single-line scrolling and hit testing -----------------------------------------------

TEST_F(EditTest, SingleLineScrollsWithTheCursor) {
    YEdit* e = MakeEdit("abcdefghijkl", 50, 19);
    e->CursorPos = 12;
    ProbeDrawer drawer(fontStyle, 50, 19);
    // Painting is what adjusts the offset, which counts characters. The cursor at 12 lies 40
    // pixels from character 8 but 50 from character 7, one more than fits.
    e->Paint(&drawer);
    EXPECT_EQ(8, e->ScrollOffset);  // at most 49 pixels up to the cursor
    EXPECT_EQ("ijkl", drawer.texts.back());
    // x 25 is two and a half characters from the first visible one, 8, which gives 10.
    EXPECT_EQ(10, e->HitTest(25, 5));
    EXPECT_EQ(7, e->HitTest(-3, 5));  // just left of the text: the one before
    // The cursor is now left of the visible part, so the offset drops just far enough to show it.
    e->CursorPos = 2;
    e->Paint(&drawer);
    EXPECT_EQ(2, e->ScrollOffset);
    EXPECT_FALSE(e->HScrollBar->HasFlag(YControl::Flag::Visible));
}

// --- Painting ---------------------------------------------------------------------------

TEST_F(EditTest, SelectionIsInvertedAndTheCaretBlinks) {
    YEdit* e = MakeEdit("abcdef", 100, 19);
    // Characters 1 and 2 cover x 10 to 29. The probes sit in the top and bottom rows, where no
    // glyph would darken them, so dark there means inverted.
    e->SelectionAnchor = 1;
    e->SelectionEnd = 3;
    e->CursorPos = 3;
    {
        ProbeDrawer drawer(fontStyle, 100, 19);
        e->Paint(&drawer);
        EXPECT_TRUE(drawer.Dark(15, 0));   // inside the selection, above the glyphs
        EXPECT_TRUE(drawer.Dark(28, 18));
        EXPECT_FALSE(drawer.Dark(8, 0));   // before it
        EXPECT_FALSE(drawer.Dark(31, 0));  // after it
        EXPECT_FALSE(drawer.Dark(70, 0));
    }
    e->ClearSelection();
    // Position 5 is at x 50. The caret is one pixel wide and as high as the line, so columns 49
    // and 51 stay light.
    e->CursorPos = 5;
    e->OnTimer();  // the caret shows
    EXPECT_EQ(1, e->CaretShown);
    {
        ProbeDrawer drawer(fontStyle, 100, 19);
        e->Paint(&drawer);
        EXPECT_TRUE(drawer.Dark(50, 0));
        EXPECT_TRUE(drawer.Dark(50, 18));
        EXPECT_FALSE(drawer.Dark(49, 0));
        EXPECT_FALSE(drawer.Dark(51, 0));
    }
    // Each tick switches the caret, so the second one hides it again.
    e->OnTimer();  // and hides
    {
        ProbeDrawer drawer(fontStyle, 100, 19);
        e->Paint(&drawer);
        EXPECT_FALSE(drawer.Dark(50, 0));
    }
}

TEST_F(EditTest, FocusStartsAndStopsTheCaretTimer) {
    YEdit* e = MakeEdit("ab");
    // Drops what was logged while the edit was made, so only the timer calls of the focus changes
    // are compared.
    system->log.clear();
    Message gained;
    gained.kind = Message::FocusGained;
    e->OnMessage(&gained);
    // The caret shows as soon as focus arrives, without waiting for the first tick. Losing focus
    // hides it and sets the timer to 0.
    EXPECT_EQ(1, e->CaretShown);
    Message lost;
    lost.kind = Message::FocusLost;
    e->OnMessage(&lost);
    EXPECT_EQ(0, e->CaretShown);
    EXPECT_EQ((std::vector<std::string>{"timer e 200", "timer e 0"}), system->Lines("timer"));
}

TEST_F(EditTest, PasswordEditsShowEchoCharacters) {
    YEdit* e = MakeEdit("abc", 100, 19);
    e->ShowChar = 0x2022;
    ProbeDrawer drawer(fontStyle, 100, 19);
    e->Paint(&drawer);
    ASSERT_EQ(1u, drawer.texts.size());
    // There is one echo character for each real one, so positions in the shown text match those in
    // the stored text.
    EXPECT_EQ(3, e->GetDisplayText().Length());
    EXPECT_EQ(0x2022, e->GetDisplayText()[1]);
    EXPECT_EQ("abc", Ascii(e->GetText()));
}

TEST_F(EditTest, TheHintShowsInItalicsOnlyWhenEmptyAndUnfocused) {
    YEdit* e = MakeEdit("", 100, 19);
    e->HintText = T("Not required");
    {
        ProbeDrawer drawer(fontStyle, 100, 19);
        e->Paint(&drawer);
        EXPECT_EQ((std::vector<std::string>{"Not required italic"}), drawer.texts);
    }
    // The text is still empty, so focus alone removes the hint. The edit then draws an empty
    // string, which the drawer records too.
    e->SetFocus();
    ASSERT_TRUE(e->HasFocus());
    {
        ProbeDrawer drawer(fontStyle, 100, 19);
        e->Paint(&drawer);
        EXPECT_EQ((std::vector<std::string>{""}), drawer.texts);
    }
    e->SetText(T("x"));
    // Focus is taken away again so that the text, and not the focus, is what keeps the hint from
    // showing.
    window->SetFocus();
    {
        ProbeDrawer drawer(fontStyle, 100, 19);
        e->Paint(&drawer);
        EXPECT_EQ((std::vector<std::string>{"x"}), drawer.texts);
    }
}

// --- Loading and help -------------------------------------------------------------------

TEST_F(EditTest, XmlKeysConfigureTheEdit) {
    YXmlItem item;
    item.SetName(YString("edit"));
    item.SetAttribute(YString("id"), YString("name"));
    item.SetAttribute(YString("maxlength"), YString("4"));
    item.SetAttribute(YString("text"), YString("123456"));
    // 9 is beyond the six characters, so the cursor is clamped to 6. Of "#x" only the first
    // character is used, and a selection start without an end leaves the selection empty.
    item.SetAttribute(YString("cursorpos"), YString("9"));
    item.SetAttribute(YString("showchar"), YString("#x"));
    item.SetAttribute(YString("selectionstart"), YString("1"));
    item.SetAttribute(YString("filter"), YString("INT"));
    item.SetAttribute(YString("readonly"), YString("true"));  // a word reads as 0
    YEdit e(window, YString(), YString());
    e.LoadFromXml(item);
    EXPECT_EQ("name", Ascii(e.id));
    EXPECT_EQ("123456", Ascii(e.GetText()));  // the limit came first; SetText does not cut
    EXPECT_EQ(6, e.CursorPos);
    EXPECT_EQ('#', e.ShowChar);
    EXPECT_EQ(1, e.SelectionAnchor);
    EXPECT_EQ(-1, e.SelectionEnd);
    EXPECT_EQ(&YCharFilter::IntegerFilter, e.Filter);
    EXPECT_FALSE(e.HasFlag(YEdit::kReadOnly));
    EXPECT_EQ(1, e.GetResizableDirections());

    YXmlItem multi;
    multi.SetAttribute(YString("multiline"), YString("1"));
    multi.SetAttribute(YString("filter"), YString("other"));
    // The same edit is loaded a second time. Becoming multi-line changes its resizable directions
    // from 1 to 3, and a filter name that is not known falls back to the one that accepts
    // everything.
    e.LoadFromXml(multi);
    EXPECT_EQ(3, e.GetResizableDirections());
    EXPECT_EQ(&YCharFilter::AllFilter, e.Filter);
}

TEST_F(EditTest, TheLoaderBuildsBothEdits) {
    YXmlItem root;
    root.AddSubItem(YString("edit"))->SetAttribute(YString("id"), YString("one"));
    root.AddSubItem(YString("multilineedit"))->SetAttribute(YString("id"), YString("two"));
    YControl::YXmlLoader::LoadChildren(window, root, false);
    YEdit* one = dynamic_cast<YEdit*>(window->FindControl(YString("one")));
    YMultiLineEdit* two = dynamic_cast<YMultiLineEdit*>(window->FindControl(YString("two")));
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, two);
    EXPECT_FALSE(one->HasFlag(YEdit::kMultiLine));
    // The item sets no multiline attribute, so the flag comes from the class the loader chose.
    EXPECT_TRUE(two->HasFlag(YEdit::kMultiLine));
    EXPECT_EQ(100, two->layoutratioy);
    EXPECT_EQ(13, one->controltype);
}

TEST_F(EditTest, HelpDescribesTheKeys) {
    YEdit* e = MakeEdit("");
    YXmlItem item;
    e->ExportHelp(item);
    EXPECT_EQ("Edit", Ascii(item.GetAttribute(YString("controlname"), YString())));
    EXPECT_EQ(5, item.CountSubItems(YString("controlitem")));
    // Children count from 0, so this is the fourth of the five entries.
    EXPECT_EQ("<control>Ctrl+A</control> selects the whole text.", Ascii(item.Child(3)->Text()));
    EXPECT_EQ(1, e->GetHelpContext());
    EXPECT_EQ(3, e->GetCursorAt(0, 0, nullptr));
}

}  // namespace
