/*
 * Turns one element of the definition into a sequence of text screens with programs started
 * between them. The constructor builds the heading, the text area and the check boxes once; after
 * that a single cursor holds the position in the script. Entering the page rewinds it and takes
 * the first step, Next takes one step more, and leaving runs it to the end. The boxes never touch
 * the cursor: a click writes "enabled" into the element attached to the box.
 */
#include "setup/app/YInfoSetupPage.h"

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YAdminRelaunch.h"
#include "setup/engine/YInstallVocabulary.h"

namespace {

// The content is released only after the box has been constructed with it, the order OnNext also
// keeps for the body.
YCheckBox* NewBox(YControl* page, const YString& markup, int8 state) {
    YSharedContent* content = YSetupPage::MarkupContent(markup, false);
    YCheckBox* box = new YCheckBox(page, YString(), content, YStateLink(state));
    YSharedContent::Release(content);
    return box;
}

}  // namespace

YInfoSetupPage::YInfoSetupPage(YSetupWindow* parent, const YString& id, YXmlItem* element, bool updateOffer)
    : YSetupPage(parent, id) {
    cursor.element = element;
    header = AddHeader(YString("title"), nullptr);

    body = new YStaticMultiLine(this, YString("info"), nullptr);
    body->layoutratiox = 100;
    body->layoutratioy = 100;
    body->minclientsizex = 400;
    body->minclientsizey = 400;
    body->SetFlag(Flag::Plastic, true);
    SetClientControl(body);

    if (element != nullptr) {
        YList<YXmlItem*> programs;
        for (int32 i = 0; i < element->ChildCount(); ++i) {
            YXmlItem* child = element->Child(i);
            // A program without a label gets no box, so it cannot be switched off on this page.
            if (YIsInstallElement(*child, "execute") && child->Text().Length() > 0) programs.Add(child);
        }
        // Walks backwards: programs A, B and C give the boxes C, B, A, and the loop further down
        // docks them at the bottom in that order.
        for (int32 i = programs.count - 1; i >= 0; --i) {
            // A box shows what will happen: a program switched off in the
            // definition starts unticked.
            YCheckBox* box = NewBox(this, programs.items[i]->Text(),
                                    YInstallFlag(*programs.items[i], "enabled", "1") ? 1 : 0);
            AttachObject(box, programs.items[i]);
            boxes.Add(box);
        }
    }
    if (updateOffer) {
        YXmlItem* update = Root().GetOrAddSubItem(YString("executeupdate"));
        YCheckBox* box = NewBox(this,
                                YTranslate(YString("<b>Search for updates</b><p>The sofware supports automatic update "
                                                   "management. It is highly recommended to update it now.")),
                                0);
        AttachObject(box, update);
        // The box starts unticked and its handler writes only when notified, so the matching 0 has
        // to be stored here; otherwise a value already in the element would contradict the box.
        update->SetAttribute(YString("enabled"), YString("0"));
        boxes.Add(box);
    }
    for (int32 i = 0; i < boxes.count; ++i) {
        YCheckBox* box = boxes.items[i];
        (new YLayoutBottom(this))->AddControl(box);
        box->OnNotify.AddHandler(this, &YInfoSetupPage::OnCheckBoxClick);
        box->SetFlag(Flag::Plastic, true);
        box->layoutratioy = 0;
    }
    if (boxes.count > 0) new YLayoutOccupyBorder(this, 0, 0, 0, 64);
}

// The direction makes no difference: going back into the page also restarts its script. OnNext's
// result fits here unchanged, since false means a text is on show and true that there is nothing
// to stop for.
bool YInfoSetupPage::IsSkipped(bool) {
    cursor.next = 0;
    return OnNext();
}

// For the children execute A, info 1, execute B, info 2, with both programs enabled, entering runs
// A and shows 1, the next call runs B and shows 2, and the one after finds no text and returns
// true.
bool YInfoSetupPage::OnNext() {
    YSetupWindow* window = Window();
    // Must outlive the RunPrograms call, because StartsFor may return a pointer to it.
    YPlatform::UserAccount person;
    YXmlItem* info = cursor.RunPrograms(window->Request().macros, window->feedback, StartsFor(&person));
    if (info == nullptr) return true;
    YString title;
    YString text;
    BuildTexts(*info, title, text);
    SetHeader(header, title);
    YSharedContent* content = MarkupContent(text, false);
    body->SetContent(content);
    YSharedContent::Release(content);
    // The heading's height follows its text: a shown page is laid out again.
    ComputeMinimalSizeRecursive();
    RecalculateLayout();
    return false;
}

void YInfoSetupPage::OnExit() {
    YSetupWindow* window = Window();
    YPlatform::UserAccount person;
    // Each call stops at the next text, so one call would leave the programs behind it unrun; the
    // texts found here are dropped and the loop goes on until none is left.
    while (cursor.RunPrograms(window->Request().macros, window->feedback, StartsFor(&person)) != nullptr) {
    }
}

const YPlatform::UserAccount* YInfoSetupPage::StartsFor(YPlatform::UserAccount* person) const {
    return YInvokingPerson(person) ? person : nullptr;
}

void YInfoSetupPage::BuildTexts(YXmlItem& info, YString& title, YString& text) {
    // For the three built-in types the element's own title and text are ignored. A missing or
    // different type uses them, and an absent "title" gives an empty heading.
    const YString type = info.GetAttribute(YString("type"), YString());
    if (YXmlItem::CompareNames(type, YString("success")) == 0) {
        title = YString("Installation successfuly finished.");
        text = YFormat::Create(YString("<p>Thank you for choosing {0}. For more information about Sorvanta products "
                                       "see <cred>www.sorvanta.example</cred>."))
                   .Arg(Window()->productName)
                   .GetResult();
    } else if (YXmlItem::CompareNames(type, YString("error")) == 0) {
        title = YString("Installation has not been completed.");
        text = YString("An error occured during installation. It is usually caused by corrupt installation files or "
                       "insufficient rights.");
    } else if (YXmlItem::CompareNames(type, YString("abort")) == 0) {
        title = YString("Installation has been aborted.");
        text = YString(
            "You have aborted the installation. Launch the installation wizard again to install the software.");
    } else {
        title = info.GetAttribute(YString("title"), YString());
        text = info.Text();
    }
}

void YInfoSetupPage::OnCheckBoxClick(YOnNotifyParams* params) {
    YCheckBox* box = dynamic_cast<YCheckBox*>(params->sender);
    if (box == nullptr) return;
    if (YXmlItem* element = AttachedObject<YXmlItem>(box))
        element->SetAttribute(YString("enabled"), YString::FromInt64(box->GetState(), 10, 0, ' '));
}
