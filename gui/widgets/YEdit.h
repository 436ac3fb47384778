#pragma once

#include "core/YCharFilter.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"
#include "gui/window/YControl.h"

class YFont;
class YScrollBar;

// One line of a multi-line edit: where it starts in the text and how many
// characters it shows (the line break that ends it is not counted).
struct YEditLine {
    int32 start;
    int32 length;
};

// The text entry control: one line, or several with MultiLine, with a
// cursor, a selection, a character filter, a maximum length, a read-only
// mode, a password echo character, the clipboard and a context menu.
//
// Every operation takes the owner window's lock (shared for queries,
// exclusive for changes), except the flag setters and SetMaxLength, which
// run while the edit is built or loaded.
class YEdit : public YControl {
public:
    // The edit's own flags, beside the control base's.
    static constexpr Flag kWrapLines = Flag::SubclassFlag4;
    static constexpr Flag kReadOnly = Flag::SubclassFlag5;
    static constexpr Flag kMultiLine = Flag::SubclassFlag6;
    static constexpr Flag kCenterText = Flag::DefaultButton;
    static constexpr Flag kClipboardEnabled = static_cast<Flag>(0x50);

    YEdit(YControl* parent, const YString& id, const YString& text);
    ~YEdit() override;

    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    uint8 GetResizableDirections() override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    // The caret's blink tick.
    void OnTimer() override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;
    // The part of the client rectangle the text uses; all of it here.
    virtual YRect GetTextRect(const YRect& client);

    // --- Text, cursor and selection -------------------------------------------

    YString GetText();
    // Replaces the text when it differs; no notification.
    void SetText(const YString& text);
    void SetCursorPosition(int32 index);
    // The selected characters first..last (both included); with no
    // selection first is -1. Callers test SelectionEnd first.
    void GetSelection(int32& first, int32& last);
    void SetSelection(int32 anchor, int32 end);
    void ExtendSelection();
    void ClearSelection();
    // Leaves no selection and the anchor at the cursor.
    void CollapseSelection();
    void DeleteSelection();
    // Replaces the selection by the character; neither the filter nor the
    // maximum length is asked.
    void InsertChar(char16 character);
    bool HasSelection() const { return SelectionEnd != -1; }

    void SetReadOnly(bool on);
    void SetCenterText(bool on);
    void SetWrapLines(bool on);
    void SetMultiLine(bool on);
    // Cuts a longer text.
    void SetMaxLength(int32 count);
    void SetFilter(const YCharFilter::Interface* filter);

    // --- Clipboard --------------------------------------------------------------
    // Failures are shown to the user in an error box; the text stays.

    // True when the selection reached the clipboard.
    bool Copy();
    void Paste();
    // The selection goes to the clipboard, then out of the text.
    void Cut();

    // --- Layout and display -------------------------------------------------------

    // Cuts a multi-line text into lines, then updates the scroll bars.
    void LayoutLines();
    void UpdateScrollBars();
    void SetScrollOffset(int32 offset);
    // The line of the cursor; -1 without lines.
    int32 GetCurrentLine();
    void EnsureCaretVisible();
    // The text as shown: echo characters for a password edit.
    YString GetDisplayText();
    // The character index at a point in the control's own coordinates.
    int32 HitTest(int32 x, int32 y);

    // The edit's standard font from its style; none when the style has none.
    YFont* GetEditFont();
    // Measures that read a missing font as one without width.
    static int32 TextWidth(YFont* font, const YString& text);
    // Characters up to the first line feed whose advances fit the width.
    static int32 CharsThatFit(YFont* font, const YString& text, int32 width);
    // The length of the next wrapped line.
    static int32 LineBreak(YFont* font, const YString& text, int32 width);
    static int32 LineHeight(YFont* font);

    // --- Members, in declaration order ------------------------------------------

    YList<YEditLine> Lines;
    int32 CursorPos = 0;
    // Pixels in a multi-line edit, the first visible character otherwise.
    int32 ScrollOffset = 0;
    int32 FirstVisibleLine = 0;
    int32 VisibleLineCount = 1;
    int32 MaxLineWidth = 0;
    int32 CaretShown = 0;
    YString Text;
    int32 SelectionAnchor = 0;
    int32 SelectionEnd = -1;
    YScrollBar* VScrollBar = nullptr;
    YScrollBar* HScrollBar = nullptr;
    int32 MaxLength = 0x7FFFFFFF;
    // Process-wide; never owned.
    const YCharFilter::Interface* Filter = &YCharFilter::AllFilter;
    // Not 0: a single-line edit shows it for every character.
    char16 ShowChar = 0;
    // Shown in italics while the text is empty and the edit unfocused.
    YString HintText;
    // Return in a single-line edit.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnReturn;

protected:
    void OnScrollBarChange(YOnNotifyParams* params);

private:
    bool OnKeyDown(YControlMessage* message);
    bool OnKeyUp(YControlMessage* message);
    void ShowContextMenu();
    // Moves the cursor by lines of a multi-line edit.
    void MoveVertically(int32 key, bool shift);
    // With Shift the selection grows, otherwise it goes; then the caret is
    // kept in view.
    void ApplyShiftRule(bool shift);
    // Forward (8) or backward (127) delete.
    void DeleteKey(bool forward);
    // Inserts a typed character when the limit and the filter allow it.
    void TypeChar(char16 character, bool askFilter);
    void PaintMultiLine(YDrawer* drawer, YFont* font, const YRect& r, const YString& shown, int32 first, int32 last,
                        YColor color);
    void PaintSingleLine(YDrawer* drawer, YFont* font, const YRect& r, const YString& shown, int32 first, int32 last,
                         YColor color);
};

// Made multi-line and vertically stretchable at creation.
class YMultiLineEdit : public YEdit {
public:
    YMultiLineEdit(YControl* parent, const YString& id, const YString& text);
    ~YMultiLineEdit() override;
};

// One entry of the edit's context menu.
struct YEditMenuEntry {
    const char* caption;  // untranslated
    int32 icon;           // YStdIcon
    int32 id;
    bool enabled;
};

// The popup menus live with the lists, which provide this: runs a popup
// menu of the entries over the edit and returns the chosen id, -1 for none.
int32 YEditRunContextMenu(YEdit* edit, const YEditMenuEntry* entries, int32 count) __attribute__((weak));
// The message boxes live with the dialogs, which provide this: a modal
// error box over the control showing the message.
void YShowErrorMessage(YControl* parent, const YString& message) __attribute__((weak));
