/*
 * Builds a small form for an author, web address, e-mail address and description, and keeps it in
 * step with one bound record. SetInfo first settles which record bound points at, then shows its
 * texts; in the editable form a change in an edit leads to OnChange, which writes all four texts
 * back through the same pointer. The read-only form attaches no handlers and shows the addresses
 * as links, so a null webEdit is what tells the two forms apart after construction.
 */
#include "editors/presets/YCategorizerItemInfoEditor.h"

#include "app/YCategorizerRecordCompare.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YStatic.h"

namespace {

YEdit* LabelledEdit(YControl* parent, const char* id, const char* label) {
    YEdit* edit = new YEdit(parent, YString(id), YString());
    AttachLabel(parent, YTranslate(YString(label)), edit);
    return edit;
}

YStaticLink* LabelledLink(YControl* parent, const char* id, const char* label) {
    // The link starts on an empty content, and the reference taken here is released once the link
    // is built; ShowLink supplies the real text later.
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    YStaticLink* link = new YStaticLink(parent, YString(id), content, YString());
    YSharedContent::Release(content);
    AttachLabel(parent, YTranslate(YString(label)), link);
    return link;
}

void ShowLink(YStaticLink* link, const YString& text) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(text);
    link->SetContent(content);
    YSharedContent::Release(content);
    link->Target = text;
    link->SetVisible(text.Length() > 0);
}

}  // namespace

YCategorizerItemInfoEditor::YCategorizerItemInfoEditor(YControl* parent, const YString& id, bool editable)
    : YContainer(parent, id) {
    authorEdit = LabelledEdit(this, "Author", "Author");
    authorEdit->minclientsizex = 150;
    authorEdit->SetReadOnly(!editable);
    if (editable) {
        webEdit = LabelledEdit(this, "WWW", "WWW");
        emailEdit = LabelledEdit(this, "EMail", "EMail");
    } else {
        webLink = LabelledLink(this, "WWW", "WWW");
        emailLink = LabelledLink(this, "EMail", "EMail");
    }
    infoEdit = new YEdit(this, YString("Info"), YString());
    infoEdit->SetMultiLine(true);
    infoEdit->layoutratioy = 100;
    infoEdit->SetReadOnly(!editable);
    SetClientControl(infoEdit);
    if (editable) {
        // webEdit and emailEdit exist in this form only, so the list must stay inside the editable
        // branch.
        for (YEdit* edit : {authorEdit, webEdit, emailEdit, infoEdit})
            edit->OnNotify.AddHandler(this, &YCategorizerItemInfoEditor::OnChange);
    }
}

YCategorizerItemInfoEditor::~YCategorizerItemInfoEditor() = default;

void YCategorizerItemInfoEditor::SetInfo(const YCategorizerItemInfoView& view) {
    // A view whose bound points at its own info does not count as another record: keeping that
    // pointer would leave it dangling once the view is gone.
    if (view.bound != nullptr && view.bound != &view.info) {
        shared = 1;
        bound = view.bound;
    } else if (view.shared != 0) {
        shared = 1;
        // Writes into whichever record an earlier call bound, or ownInfo at first, and only when
        // the compare reports a difference.
        if (YCategorizerRecordCompare(*bound, view.info) != 0)
            *bound = view.info;
    } else {
        shared = 0;
        bound = &ownInfo;
    }
    // Copies: the edits' change handlers write into the record meanwhile.
    const YCategorizerItemInfo shown = *bound;
    authorEdit->SetText(shown.author);
    infoEdit->SetText(shown.description);
    if (webEdit != nullptr) {
        webEdit->SetText(shown.website);
        emailEdit->SetText(shown.email);
    } else {
        ShowLink(webLink, shown.website);
        ShowLink(emailLink, shown.email);
    }
}

void YCategorizerItemInfoEditor::OnChange(YOnNotifyParams*) {
    if (webEdit == nullptr)
        return;
    bound->author = authorEdit->GetText();
    bound->website = webEdit->GetText();
    bound->email = emailEdit->GetText();
    bound->description = infoEdit->GetText();
}
