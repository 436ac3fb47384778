#pragma once

#include "core/YString.h"

class YControl;
class YSharedContent;

// Services of the dialogs that the control layer calls. Each is a function
// pointer that a later layer replaces; none is ever null.

// Asks whether the window may close (the question of a window that must
// confirm closing); true for "Yes". The default answers "Yes" without
// asking, until the message boxes bind their Yes/No box.
using YWindowCloseQuestionFunction = bool (*)(YSharedContent* question, YControl* window);
extern YWindowCloseQuestionFunction YWindowCloseQuestion;
bool YDefaultCloseQuestion(YSharedContent* question, YControl* window);

// Shows the content in a modal help window owned by ownerWindow, with the
// title, and returns when it is closed. The default is a plain viewer, a
// window named "help" that shows the content and closes on Escape.
using YHelpWindowFunction = void (*)(YSharedContent* content, YControl* ownerWindow, const YString& title);
extern YHelpWindowFunction YShowHelpWindow;
void YShowPlainHelpWindow(YSharedContent* content, YControl* ownerWindow, const YString& title);

// The help caption button's Command+Option+Shift gesture: asks for a file
// and writes the window's help there as documentation. The default shows
// the help as a plain click would, until the dialogs bind the export.
using YDocumentationRequestFunction = void (*)(YControl* control);
extern YDocumentationRequestFunction YRequestDocumentation;
void YShowHelpInsteadOfDocumentation(YControl* control);
