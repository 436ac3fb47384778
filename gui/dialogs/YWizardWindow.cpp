/*
 * Steps through a row of pages, with currentPage as the one state that buttons, time line and
 * visible page are derived from. OnPrevious and OnNext ask the virtual CanGoBack or CanGoNext,
 * move the index and have the layout recalculated; UpdateClientArea runs Redraw, which shows the
 * new state. These methods hold the window lock exclusively and nest, so the lock must let the
 * same thread enter again.
 */
#include "gui/dialogs/YWizardWindow.h"

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YColorBox.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutSwitch.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

// A navigation button: its text translated, in the large font.
YButton* PageButton(YControl* window, const char* id) {
    OwnedContent face;
    // The id is both the control's id and the text to translate, so changing it changes both.
    face.Data().SetText(YTranslate(YString(id), YString()));
    face.Data().font = YStdFont::Large2;
    return new YButton(window, YString(id), face.content);
}

YContainer* PagesPanel(YControl* parent, const YString& id) {
    YContainer* panel = new YContainer(parent, id);
    panel->SetFlag(YControl::Flag::HelpFromSubtree, true);
    return panel;
}

}  // namespace

YWizardWindow::YWizardWindow(YControl* parent, const YString& id, const YString& caption,
                             const YList<YSharedContent*>& titles, bool withCancel)
    : YWindow(parent, id, caption, 0) {
    // Each count added here is matched by a Release in the destructor. The list has to be filled
    // before BuildPageFrame, which makes one page per title.
    for (int32 i = 0; i < titles.count; ++i) {
        titles.items[i]->AddRef();
        pageTitles.Add(titles.items[i]);
    }
    BuildPageFrame(withCancel);
}

YWizardWindow::~YWizardWindow() {
    // The panels go with the control tree; the titles are ours.
    pages.Clear();
    for (int32 i = 0; i < pageTitles.count; ++i)
        YSharedContent::Release(pageTitles.items[i]);
    pageTitles.Clear();
}

void YWizardWindow::BuildPageFrame(bool withCancel) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    pagesContainer = PagesPanel(this, YString("Pages"));
    SetClientControl(pagesContainer);
    pageSwitch = new YLayoutSwitch(pagesContainer);
    buttonRow = new YLayoutBottom(this);
    previousButton = PageButton(this, "Previous");
    previousButton->OnClick.AddHandler(this, &YWizardWindow::OnPrevious);
    buttonRow->AddControl(previousButton);
    nextButton = PageButton(this, "Next");
    nextButton->OnClick.AddHandler(this, &YWizardWindow::OnNext);
    buttonRow->AddControl(nextButton);
    // Without Cancel the member cancelButton stays null, so code using it has to check. The button
    // gets a modal value instead of a click handler.
    if (withCancel) {
        cancelButton = PageButton(this, "Cancel");
        cancelButton->modalValue = YModalValue::Cancel;
        buttonRow->AddControl(cancelButton);
    }
    // Page ids count from zero: three titles give "Page0", "Page1" and "Page2".
    for (int32 i = 0; i < pageTitles.count; ++i) {
        YContainer* page = PagesPanel(pagesContainer, YString("Page") + YString::FromInt64(i, 10, 0, ' '));
        pageSwitch->AddControl(page);
        pages.Add(page);
    }
    timeLine = new YTimeLine(this, YString("TimeLine"), &pageTitles);
    // After the button row, so the time line sits right above it.
    (new YLayoutBottom(this))->AddControl(timeLine);
}

void YWizardWindow::Redraw() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    Invalidate();
    previousButton->SetEnabled(currentPage > 0);
    OwnedContent face;
    // With three pages, indexes 0 and 1 show "Next" and index 2 shows "Finish". Without pages 0 <
    // -1 is false, so "Finish" appears at once.
    face.Data().SetText(YTranslate(YString(currentPage < pages.count - 1 ? "Next" : "Finish"), YString()));
    face.Data().font = YStdFont::Large2;
    nextButton->SetContent(face.content);
    timeLine->currentStep = currentPage;
    // The check keeps an empty page list from being indexed; null is passed instead.
    pageSwitch->ShowControls(currentPage < pages.count ? pages.items[currentPage] : nullptr, true);
}

void YWizardWindow::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    Redraw();
    YWindow::UpdateClientArea();
}

bool YWizardWindow::CanGoNext(int32) { return true; }

bool YWizardWindow::CanGoBack(int32) { return true; }

void YWizardWindow::OnPrevious(YOnClickParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // CanGoBack is asked before the index is tested, so an override is also called for page 0.
    if (!CanGoBack(currentPage) || currentPage <= 0)
        return;
    --currentPage;
    RecalculateLayout();
}

void YWizardWindow::OnNext(YOnClickParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Asked on the last page too, so a subclass can hold back "Finish" as well as "Next".
    if (!CanGoNext(currentPage))
        return;
    // With three pages, index 2 ends the modal run with Ok and currentPage stays at 2; a wizard
    // without pages ends on the first click.
    if (currentPage >= pages.count - 1) {
        EndModal(YModalValue::Ok);
        return;
    }
    ++currentPage;
    RecalculateLayout();
}
