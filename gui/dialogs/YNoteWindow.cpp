/*
 * Builds two forms that post a user's text to a web address through YSubmitNote. The constructors
 * lay out an optional or fixed information text, OK and Cancel buttons and labelled fields; the
 * controls are kept in members. Submit reads those controls directly, so it has to be called while
 * the window still exists, after the modal run has ended. The first form sends one free note, the
 * second joins its filled fields into one text and attaches a stream.
 */
#include "gui/dialogs/YNoteWindow.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "io/YStream.h"
#include "net/YSubmitNote.h"

namespace {

constexpr int32 kMinimalWidth = 300;

YString Translated(const char* text) { return YTranslate(YString(text), YString()); }

// Only the fallback goes through translation; a caption that was passed in is used as it is.
YString CaptionOr(const YString& caption, const char* fallback) {
    return caption.Length() > 0 ? caption : Translated(fallback);
}

// The information text at the top: it takes the spare room and sizes
// itself to the screen's proportions.
YStaticMultiLine* InformationText(YControl* window, YSharedContent* content) {
    YStaticMultiLine* info = new YStaticMultiLine(window, YString("info"), content);
    info->layoutratiox = 100;
    info->layoutratioy = 100;
    info->SetFlag(YControl::Flag::PlasticAdaptSize, true);
    (new YLayoutTop(window))->AddControl(info);
    return info;
}

// A field with its label in front, as the next row of the window's grid.
YEdit* LabelledEdit(YControl* window, const char* id, const char* label, const char* hint) {
    YEdit* edit = new YEdit(window, YString(id), YString());
    if (hint != nullptr)
        edit->HintText = Translated(hint);
    AttachLabel(window, Translated(label), edit);
    return edit;
}

}  // namespace

YNoteWindow::YNoteWindow(YControl* parent, const YString& id, const YString& caption, YSharedContent* information)
    : YWindow(parent, id, CaptionOr(caption, "Enter your note"), 0) {
    // Without information the info member stays null, so code that uses it has to test it first.
    if (information != nullptr) {
        info = InformationText(this, information);
        info->aspectFactor = 2.0f;
    }
    // The grid has to exist before the first labelled field, since LabelledEdit adds its label and
    // edit as a row of the grid in force.
    new YLayoutGrid(this, 2, 0);
    email = LabelledEdit(this, "email", "E-mail", nullptr);
    note = new YMultiLineEdit(this, YString("text"), YString());
    note->layoutratioy = 100;
    note->minclientsizex = kMinimalWidth;
    note->minclientsizey = kMinimalWidth;
    note->SetFlag(Flag::EnableSaveState, false);
    SetClientControl(note);
    YAddOkCancelButtons(buttons, this, true);
}

void YNoteWindow::Submit(const YString& url, const YString& subject, const YString& hashKey) {
    // The check comes before the post, so nothing leaves the machine for an empty note. Only a
    // length of 0 counts as empty: a note of one space is sent. The e-mail address may be empty.
    const YString text = note->GetText();
    if (text.Length() == 0)
        throw YException(YString(), Translated("You did not specify any note."), 0);
    YSubmitNote(url, subject, hashKey, text, email->GetText(), YString(), YString(), false);
}

YNoteWindowWithAttachement::YNoteWindowWithAttachement(const YString& id, const YString& caption)
    : YWindow(nullptr, id, CaptionOr(caption, "Submit preset"), 0) {
    YDialogWindowHelpers::OwnedContent explanation;
    YContentData& data = explanation.Data();
    data.SetText(Translated(
        "If you click Ok, current settings will be sent to Sorvanta. We can then make it public in the next version "
        "or even create a template from it. You can specify info about you, which may be seen by all users of the "
        "preset. Creators of good presets may be also awarded by software for free."));
    data.SetStdBitmap(YStdBitmap::Notice);
    data.textFlags = uint8(data.textFlags | YTextFlags::Justify);
    info = InformationText(this, explanation.content);
    info->minclientsizex = kMinimalWidth;
    // A local, unlike the member of YNoteWindow: the button pointers are dropped after
    // construction.
    YOkCancelButtons buttons;
    YAddOkCancelButtons(buttons, this, true);
    new YLayoutOccupyBorder(this, 0, 8, 0, 8);
    new YLayoutGrid(this, 2, 0);
    name = LabelledEdit(this, "name", "Name", "Not required");
    email = LabelledEdit(this, "email", "E-mail", nullptr);
    website = LabelledEdit(this, "www", "Website", "Not required");
    notes = LabelledEdit(this, "note", "Notes", "Not required");
}

void YNoteWindowWithAttachement::Submit(YStream& settings, const YString& url, const YString& subject,
                                        const YString& hashKey, const YString& attachmentName) {
    YString text("TESTING PRESET\n");
    // The order of the rows is the order of the lines in the posted text.
    const struct {
        YEdit* field;
        const char* label;
    } rows[] = {{name, "Name: "}, {email, "E-mail: "}, {website, "WWW: "}, {notes, "Notes: "}};
    // Empty fields leave no line at all. With only the notes filled with "ok", the text is the
    // heading line followed by "Notes: ok".
    for (const auto& row : rows) {
        const YString value = row.field->GetText();
        if (value.Length() > 0)
            text += YString(row.label) + value + YString("\n");
    }
    // The e-mail address goes out twice: as a line of the text when filled, and as its own
    // argument even when empty. The whole stream is turned into hexadecimal text in memory first,
    // so a large one costs at least two characters for each byte.
    YSubmitNote(url, subject, hashKey, text, email->GetText(), attachmentName, YStream::ReadAllAsHex(settings, true),
                true);
}
