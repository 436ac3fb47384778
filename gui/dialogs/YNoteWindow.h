#pragma once

#include "core/YString.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YPanel.h"

class YEdit;
class YStaticMultiLine;
class YStream;
struct YSharedContent;

// A form that sends a note to a web server: an e-mail address and a free
// note. The caller shows it modally and calls Submit after "Ok".
class YNoteWindow : public YWindow {
public:
    // information: shown at the top when not null (the caller keeps its count).
    // An empty caption gives "Enter your note".
    YNoteWindow(YControl* parent, const YString& id, const YString& caption, YSharedContent* information);

    // Posts the note and the e-mail address to url; an empty note is refused
    // and nothing is sent. Errors of the post pass to the caller.
    void Submit(const YString& url, const YString& subject, const YString& hashKey);

    YEdit* email = nullptr;
    YEdit* note = nullptr;
    // Null without information.
    YStaticMultiLine* info = nullptr;
    YOkCancelButtons buttons;
};

// The form that sends the current settings of an editor for testing: name,
// e-mail address, website and notes, the settings attached in hexadecimal.
class YNoteWindowWithAttachement : public YWindow {
public:
    // An empty caption gives "Submit preset".
    YNoteWindowWithAttachement(const YString& id, const YString& caption);

    // Posts the filled fields with every byte of settings, read from its
    // start, as the attachment called attachmentName.
    void Submit(YStream& settings, const YString& url, const YString& subject, const YString& hashKey,
                const YString& attachmentName);

    YEdit* name = nullptr;
    YEdit* email = nullptr;
    YEdit* website = nullptr;
    YEdit* notes = nullptr;
    YStaticMultiLine* info = nullptr;
};
