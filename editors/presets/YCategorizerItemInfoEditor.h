#pragma once

#include "app/YCategorizerLibrary.h"
#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YPanel.h"

class YEdit;
class YStaticLink;

// What an info editor is bound to: texts of its own, or another record.
struct YCategorizerItemInfoView {
    YCategorizerItemInfo info;
    // Another record to edit in place; null for the view's own texts.
    YCategorizerItemInfo* bound = nullptr;
    // The texts are somebody else's: SetInfo copies them over the bound record.
    uint8 shared = 0;
};

// Shows or edits the author's information of a categorised item: author,
// web address, e-mail address and a free text. The editable form writes
// every change through at once into the record it is bound to; the
// read-only form shows the addresses as links, hidden while empty.
class YCategorizerItemInfoEditor : public YContainer {
public:
    YCategorizerItemInfoEditor(YControl* parent, const YString& id, bool editable);
    ~YCategorizerItemInfoEditor() override;

    // Binds the editor (to view.bound when it names another record; to its
    // bound record, taking the view's texts, when the view is shared; to its
    // own info otherwise) and shows the bound texts.
    void SetInfo(const YCategorizerItemInfoView& view);
    // The edits' texts into the bound record.
    void OnChange(YOnNotifyParams* params);

    YCategorizerItemInfo ownInfo;
    YCategorizerItemInfo* bound = &ownInfo;
    uint8 shared = 0;
    YEdit* authorEdit = nullptr;
    // Null in the read-only form.
    YEdit* webEdit = nullptr;
    YEdit* emailEdit = nullptr;
    YEdit* infoEdit = nullptr;
    // Null in the editable form.
    YStaticLink* webLink = nullptr;
    YStaticLink* emailLink = nullptr;
};
