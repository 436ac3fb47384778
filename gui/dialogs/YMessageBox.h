#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YBitmap;
class YControl;
struct YSharedContent;

// The blocking message boxes. Each builds a YMessageDialogWindow, runs it
// modally, destroys it and answers; the message stays the caller's (its
// count and its alignment). An empty caption takes the translated default.
// Called on another thread than the user-interface thread, an operation is
// run there (see YGuiRequest) and answers as if its box had been closed
// (result 2) when the window manager goes first.
namespace YMessageBox {

void Error(YSharedContent* message, YControl* parent, const YString& caption);
void Information(YSharedContent* message, YControl* parent, const YString& caption);
// bitmap: shown instead of the notice picture when not null; not owned.
void InformationWithBitmap(YSharedContent* message, const YString& caption, YBitmap* bitmap, YControl* parent);
void InfoWithButton(YSharedContent* message, YSharedContent* buttonContent, YControl* parent,
                    const YString& caption);
// True for "Yes".
bool AskYesNo(YSharedContent* message, YControl* parent, bool yesIsDefault, const YString& caption);
// neverAgain receives the state of the "Never show this window again." box.
bool AskYesNoNeverAgain(YSharedContent* message, bool& neverAgain, YControl* parent, bool yesIsDefault,
                        const YString& caption);
// defaultAnswer 1 makes "Yes" the default, 0 "No", 2 "Cancel"; the modal result.
int32 AskYesNoCancel(YSharedContent* message, YControl* parent, int32 defaultAnswer, const YString& caption);
int32 AskOkCancel(YSharedContent* message, YControl* parent, bool okIsDefault, const YString& caption);
// 1 for the first button, 2 for the second.
int32 AskTwoButtons(YSharedContent* message, YSharedContent* first, YSharedContent* second, YControl* parent,
                    int32 defaultIndex, const YString& caption);
// One button per content, at most eight; button i answers i + 1.
int32 AskChoice(YSharedContent* message, const YList<YSharedContent*>& contents, YControl* parent,
                int32 defaultIndex, const YString& caption);

// A new content (count 1, the caller's) showing the text, or the text
// parsed as markup.
YSharedContent* CreateTextContent(const YString& text, bool markup);

}  // namespace YMessageBox

// Clears the window manager's forced cursor for a modal run and puts it
// back on every way out.
class YForcedCursorCleared {
public:
    YForcedCursorCleared();
    ~YForcedCursorCleared();
    YForcedCursorCleared(const YForcedCursorCleared&) = delete;
    YForcedCursorCleared& operator=(const YForcedCursorCleared&) = delete;

private:
    int32 saved_ = -1;
};
