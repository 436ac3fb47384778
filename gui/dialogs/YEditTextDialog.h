#pragma once

#include "core/YCharFilter.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YControl.h"

class YButton;
class YEdit;
class YStatic;
struct YSharedContent;

// Asks for one line of text: a prompt, an edit and "Ok", optionally
// "Cancel". Built, run modally and destroyed inside Execute.
// Its window id is "edittext", which scripts and tests find it by.
class YEditTextDialog : public YControl {
public:
    // The dots of a password's display.
    static constexpr char16 kPasswordChar = 0x25CF;

    // True when the dialog ends with "Ok": text then holds what was typed
    // (empty included). Cancel and the close box leave text as it was.
    // prompt: the caller keeps its count; filter: null accepts every
    // character; an empty caption gives a window without a caption bar.
    // Runs on the user-interface thread, also when called from another.
    static bool Execute(YSharedContent* prompt, YString& text, bool withCancel, YControl* parent,
                        const YString& caption, const YCharFilter::Interface* filter, bool password);

    YEditTextDialog(YControl* parent, YSharedContent* prompt, const YString& text, bool withCancel,
                    const YString& caption, const YCharFilter::Interface* filter, bool password);
    ~YEditTextDialog() override;

    YStatic* promptStatic = nullptr;
    YButton* okButton = nullptr;
    // Null without "Cancel".
    YButton* cancelButton = nullptr;
    YEdit* edit = nullptr;
};
