/*
 * Moves the wizard from page to page and keeps the window's three buttons in step. GoNext and
 * GoBack ask the current page's hooks, hide it and activate its neighbour, which shows itself or
 * hands the move on in the same direction. Failures inside Activate are caught there; those raised
 * by a button's action travel up to the window, which then leads to the error page. The rest
 * builds the headers, contents and boxes that the pages share.
 */
#include "setup/app/YSetupPage.h"

#include "app/YLargeResourceLibrary.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "setup/app/YInfoSetupPage.h"
#include "setup/app/YProcessingSetupPage.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YSetupFeedback.h"

YSetupPage::YSetupPage(YSetupWindow* parent, const YString& id) : YPanel(parent, id, false) {
    SetVisible(false);
    layoutplacement = YAlignment::CenterCenter;
}

bool YSetupPage::IsSkipped(bool) { return false; }
bool YSetupPage::CanGoNext() { return true; }
bool YSetupPage::CanGoBack() { return true; }
bool YSetupPage::CanExit() { return true; }
bool YSetupPage::OnNext() { return true; }
bool YSetupPage::OnBack() { return true; }
void YSetupPage::OnExit() {}

// The cast holds because the constructor accepts no parent but a setup window; a page must not be
// moved under another control.
YSetupWindow* YSetupPage::Window() const { return static_cast<YSetupWindow*>(parent); }

YXmlItem& YSetupPage::Root() const { return Window()->Root(); }

void YSetupPage::Activate(bool backwards) {
    YSetupWindow* window = Window();
    try {
        // A run of skipped pages is crossed by recursion: with pages A, B and C and only B
        // skipped, leaving A makes B commit itself and activate C, and currentPage goes from A to
        // C without naming B.
        if (IsSkipped(backwards)) {
            YSetupPage* target = backwards ? previousPage : nextPage;
            if (target == nullptr) {
                window->EndWizard(1);
                return;
            }
            OnNext();
            SetVisible(false);
            target->Activate(backwards);
            return;
        }
        // Every page but the processing page waits for a person: where
        // nobody sees the window the wizard ends before it.
        if (dynamic_cast<YProcessingSetupPage*>(this) == nullptr && YNobodySeesWindows(window->feedback)) {
            // The flag is set before the wizard ends, so that whoever receives result 2 can tell
            // this end from a press of Exit on a final page.
            window->pageUnseen = true;
            window->EndWizard(2);
            return;
        }
        // currentPage changes only once the page is certain to be shown; the window's buttons act
        // on that page.
        window->currentPage = this;
        SetVisible(true);
        UpdateButtons();
    } catch (const YException& e) {
        // The target of a pass-over catches its own failures in its own Activate, so this page is
        // blamed only for what its own hooks and display throw.
        window->HandleFailure(this, e.Message());
    }
}

void YSetupPage::UpdateButtons() {
    YSetupWindow* window = Window();
    const YList<YSetupPage*>& pages = window->pages;
    const bool notFinal = finalFlag == 0;
    window->prevButton->SetVisible(notFinal);
    window->nextButton->SetVisible(notFinal);
    // The window's list goes on after the chain with the abort and error pages, so its last entry
    // is the error page. Next and Previous are hidden there and on the success page through
    // finalFlag.
    const bool last = pages.count > 0 && pages.items[pages.count - 1] == this;
    const bool first = pages.count > 0 && pages.items[0] == this;
    window->nextButton->SetEnabled(!last && CanGoNext());
    window->prevButton->SetEnabled(!first && CanGoBack());
    window->exitButton->SetVisible(CanExit());
}

void YSetupPage::GoNext() {
    const YList<YSetupPage*>& pages = Window()->pages;
    if (pages.count > 0 && pages.items[pages.count - 1] == this) return;
    // CanGoNext is asked again although it also sets the button's state, since that state dates
    // from the last UpdateButtons. OnNext comes last because it commits the page.
    if (!CanGoNext() || !OnNext()) return;
    if (nextPage == nullptr) {
        Window()->EndWizard(1);
        return;
    }
    SetVisible(false);
    nextPage->Activate(false);
}

void YSetupPage::GoBack() {
    const YList<YSetupPage*>& pages = Window()->pages;
    if ((pages.count > 0 && pages.items[0] == this) || previousPage == nullptr) return;
    if (!CanGoBack() || !OnBack()) return;
    SetVisible(false);
    previousPage->Activate(true);
}

// Off the final pages, a No leaves everything as it was, and OnExit runs only after a Yes. The
// abort page shown then is itself final, so a second Exit there ends the wizard with 2.
void YSetupPage::Exit() {
    YSetupWindow* window = Window();
    if (finalFlag != 0) {
        OnExit();
        window->EndWizard(2);
        return;
    }
    const YString question =
        Root().GetAttribute(YString("exitconfirm"), YTranslate(YString("Are you sure you want to exit the installation.")));
    if (!window->feedback.AskYesNo(question, YSetupFeedback::kOverWindow, false)) return;
    OnExit();
    SetVisible(false);
    window->abortPage->Activate(false);
}

void YSetupPage::RefreshButtons(YOnNotifyParams*) { UpdateButtons(); }

void YSetupPage::IgnoreClick(YOnClickParams*) {}

void YSetupPage::SetHeader(YStaticHeader* control, const YString& text) {
    YSharedContent* content = nullptr;
    if (text.Length() == 0) {
        YSharedContent::Create(content);
        content->data.SetText(YString());
    } else {
        content = MarkupContent(YFormat::Create(YString("<left><l1><cred>{0}</left><p>")).Arg(text).GetResult(), false);
    }
    control->SetContent(content);
    YSharedContent::Release(content);
}

YSharedContent* YSetupPage::MarkupContent(const YString& markup, bool leftCenter) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    try {
        content->data.SetMarkupText(markup);
    } catch (...) {
        // The count taken by Create would be lost with the exception, so it is given back before
        // the throw goes on.
        YSharedContent::Release(content);
        throw;
    }
    if (leftCenter) content->data.alignment = YAlignment::LeftCenter;
    return content;
}

void YSetupPage::ShapeChoiceBox(YControl* box) {
    box->SetFlag(Flag::Plastic, true);
    box->layoutratioy = 100;
    box->SetFlag(Flag::AutoDetectMinimalSize, false);
    box->minclientsizex = 400;
    box->minclientsizey = 0;
}

// A null heading gives an empty header, which SetHeader can fill later.
YStaticHeader* YSetupPage::AddHeader(const YString& id, const char* heading) {
    YStaticHeader* header = new YStaticHeader(this, id, nullptr);
    header->layoutratiox = 100;
    header->layoutratioy = 100;
    header->SetFlag(Flag::Plastic, true);
    SetHeader(header, heading != nullptr ? YTranslate(YString(heading)) : YString());
    (new YLayoutTop(this))->AddControl(header);
    return header;
}
