#pragma once

#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "setup/app/YSetupPage.h"
#include "setup/engine/YRunPrograms.h"

class YCheckBox;
class YStaticHeader;
class YStaticMultiLine;

// A page of texts: the welcome, success, abort and error pages. Its element's
// children are a small script read in document order: each "info" is one
// screen, each "execute" a program run on the way to the next screen. A
// page without any "info" shows nothing and is passed over. Programs with a
// label get a check box that switches them off; the success page may offer
// the search for updates after the installation.
class YInfoSetupPage : public YSetupPage {
public:
    // element may be null (no such element in the definition).
    YInfoSetupPage(YSetupWindow* parent, const YString& id, YXmlItem* element, bool updateOffer);

    // Runs the script from its start to the first text.
    bool IsSkipped(bool backwards) override;
    // Runs the programs up to the next text and shows it (false); true when
    // no text is left.
    bool OnNext() override;
    // Runs every remaining enabled program.
    void OnExit() override;

    // The title and the text of an "info" element: the built-in ones for the
    // types "success", "error" and "abort", otherwise its "title" and text.
    void BuildTexts(YXmlItem& info, YString& title, YString& text);
    // Writes the clicked box's state into its element's "enabled".
    void OnCheckBoxClick(YOnNotifyParams* params);
    // The person every page's programs start as in a run with administrator
    // rights started for them (filled in); null otherwise.
    const YPlatform::UserAccount* StartsFor(YPlatform::UserAccount* person) const;

    YStaticHeader* header = nullptr;
    YStaticMultiLine* body = nullptr;
    YInfoPageCursor cursor;
    // The update box first, then the program boxes from the last to the
    // first program; not owned.
    YList<YCheckBox*> boxes;
};
