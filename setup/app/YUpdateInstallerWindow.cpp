/*
 * Offers updates and packages found by a search, or one update already at hand, and installs them
 * behind a progress panel. The window is also the installer engine: it reports through
 * progressSink, and OnItemStarting is called back on the processing thread. Without a given
 * update, YRunUpdateManager calls StartSearch, OnSearchFinished fills the lists and UpdateSummary
 * counts what Install will fetch. OnInstall then starts the processing thread, and
 * OnInstallFinished reports and ends the modal loop. Both ends can also be found by OnTimer, wait
 * while the close question is open, and are silenced by StopThread before the controls go.
 */
#include "setup/app/YUpdateInstallerWindow.h"

#include "setup/app/YSetupExitStatus.h"

#include <exception>
#include <limits>
#include <memory>

#include "core/YDateTime.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/lists/YListItemTraits.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YLayoutSwitch.h"
#include "gui/window/YWindows.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupDialogFeedback.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWizardMode.h"
#include "setup/app/YSetupWindowParts.h"
#include "setup/app/YTestWebTimes.h"
#include "setup/engine/YSetupText.h"

namespace {

int64 SizeOf(const YXmlItem& element) { return YUpdateInstaller::ListedSize(element); }

// A sum of sizes that stops at the largest it can hold: many entries near
// the largest size would overflow it.
int64 AddSize(int64 sum, int64 size) {
    // Compares before adding, since the addition itself must not overflow: with sum at the maximum
    // less 10 and a size of 20 the test is true and the maximum is the answer. It counts on size
    // not being negative, because subtracting a negative size from the maximum would overflow.
    return sum > std::numeric_limits<int64>::max() - size ? std::numeric_limits<int64>::max() : sum + size;
}

void SetText(YStatic* text, const YString& value, bool markup) {
    YSharedContent* content = YSetupTextContent(value, markup);
    text->SetContent(content);
    YSharedContent::Release(content);
}

// Joins a worker that may be waiting for a box on this thread: the queue is
// served meanwhile, so that its request runs and it can end.
void JoinServingQueue(YThread& worker, YControl& window) {
    while (!worker.WaitFor(10)) window.ProcessPendingEvents();
}

bool Ask(YControl* parent, const YString& question) {
    YSharedContent* content = YMessageBox::CreateTextContent(question, false);
    const bool yes = YMessageBox::AskYesNo(content, parent, true, YString());
    YSharedContent::Release(content);
    return yes;
}

}  // namespace

// --- ListBoxType -----------------------------------------------------------------

YUpdateInstallerWindow::ListBoxType::ListBoxType(YControl* parent, const YString& id, YList<YXmlItem*>* elements_)
    : YListBox(parent, id), elements(elements_) {}

// Rebuilds the rows from elements, so a changed list is shown by calling this again. Row i,
// rowElements_[i] and element i belong together, which IsTicked's callers rely on when they pass
// an index of packageList. A null elements gives an empty box and forgets the ticks.
void YUpdateInstallerWindow::ListBoxType::UpdateLayout() {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        EnsureItems();
        // A refresh keeps the tick of every element that had a row.
        std::vector<YXmlItem*> ticked;
        // Ticks are remembered by element pointer and not by row number, so a package that moves
        // from row 3 to row 1 keeps its tick. The second bound guards against rows that have no
        // element recorded.
        for (int32 i = 0; i < items->count && i < static_cast<int32>(rowElements_.size()); ++i)
            if ((items->items[i]->flags & YListItemFlags::CheckState) != 0) ticked.push_back(rowElements_[size_t(i)]);
        items->Clear();
        rowElements_.clear();
        for (int32 i = 0; elements != nullptr && i < elements->count; ++i) {
            YXmlItem* element = (*elements)[i];
            YListBoxItem* row = YListBoxItem::FromMarkup(RowMarkup(*element));
            row->flags = YListItemFlags::Enabled | YListItemFlags::HasCheckBox;
            for (YXmlItem* was : ticked)
                if (was == element) row->flags = uint8(row->flags | 1);
            items->Add(row);
            rowElements_.push_back(element);
        }
    }
    YListBox::UpdateLayout();
}

// An index without a row answers false, so a package that is in the list but not yet shown counts
// as unticked.
bool YUpdateInstallerWindow::ListBoxType::IsTicked(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return Valid(index) && (FlagsOf(index) & YListItemFlags::CheckState) != 0;
}

// --- SearchThread ----------------------------------------------------------------

YUpdateInstallerWindow::SearchThread::~SearchThread() {
    Terminate();
    WaitFor(kYWaitForever);
}

int32 YUpdateInstallerWindow::SearchThread::Thread() {
    if (window != nullptr) window->Search();
    return 0;
}

// --- Window ----------------------------------------------------------------------

YUpdateInstallerWindow::YUpdateInstallerWindow(YSetupFeedback& feedback, YXmlItem* updateElement_)
    : YWindow(nullptr, YString("updateinstaller"), YTranslate(YString("Update installer")), 1),
      YUpdateInstaller(feedback), updateElement(updateElement_) {
    try {
        SetFlag(Flag::AutoSaveState, false);
        SetFlag(Flag::CloseOnEscape, false);
        localUpdateInformation = updateElement;
        // An update that is given means a window for that one item, with no lists and no search:
        // updatesList, packagesList and summaryText are not created, which is why other methods
        // test them for null.
        const bool single = updateElement != nullptr;
        // A test hook, so that a child run meets its deadline in moments.
        YTestWebTimes times;
        if (YReadTestWebTimes(&times) && times.answer > 0) requestDeadline = times.answer;

        YSetupAddGradientHeader(this, stateDocument.GetRequiredAttribute(YString("name")) +
                                          YTranslate(YString(" update manager")));
        new YLayoutOccupyBorder(this, 10, 10, 10, 10);

        YLayoutBottom* bottom = new YLayoutBottom(this);
        // Neither button has a modal value: OnInstall and OnClose decide when the window ends,
        // because both may have a thread to deal with first.
        installButton = YSetupAddButton(this, "Process", YTranslate(YString(single ? "Install" : "Download and install")),
                                        YModalValue::None, true);
        installButton->OnClick.AddHandler(this, &YUpdateInstallerWindow::OnInstall);
        exitButton = YSetupAddButton(this, "Exit", YTranslate(YString("Exit")), YModalValue::None);
        exitButton->OnClick.AddHandler(this, &YUpdateInstallerWindow::OnClose);
        bottom->AddControl(installButton);
        bottom->AddControl(exitButton);

        switchLayout = new YLayoutSwitch(this);
        settings = new YContainer(this, YString("settings"));
        settings->minclientsizey = 200;
        processing = new YContainer(this, YString("processing"));
        switchLayout->AddControl(settings);
        switchLayout->AddControl(processing);

        if (single) {
            const bool package = YString::ToInt64(updateElement->GetAttribute(YString("package"), YString("0")), 10) != 0;
            YString markup = YTranslate(YString(
                package ? "<justify>You are going to install a package with following information:<p><p>"
                        : "<justify>You are going to install an update with following information:<p><p>"));
            markup.Append(YFormat::Create(YString("<b>{0}</b><p><p>{1}"))
                              .Arg(updateElement->GetAttribute(YString("name"), YString()))
                              .Arg(updateElement->Text())
                              .GetResult());
            YSharedContent* content = YSetupTextContent(markup, true);
            YStaticMultiLine* info = new YStaticMultiLine(settings, YString("info"), content);
            YSharedContent::Release(content);
            info->layoutratiox = 100;
            info->layoutratioy = 100;
            info->SetFlag(Flag::Plastic, true);
            info->minclientsizex = 600;
            settings->SetClientControl(info);
        } else {
            YLayoutVertical* column = new YLayoutVertical(settings);
            YStatic* updatesLabel = YSetupAddStatic(settings, YString("updateslabel"), YString("Available updates"));
            updatesLabel->layoutratioy = 0;
            column->AddControl(updatesLabel);
            // The box keeps the address of updateList, not a copy, so rows follow the list only
            // when UpdateLayout runs, and StartSearch can take the list away from it while the
            // search writes.
            updatesList = new ListBoxType(settings, YString("UpdatesListBox"), &updateList);
            updatesList->SetItemHeight(0);
            updatesList->minclientsizey = 150;
            column->AddControl(updatesList);
            YSpacer* spacer = new YSpacer(settings, YString("spacer"));
            // Only space: a plain control's frame would be drawn and sized
            // by the look like a control's.
            spacer->SetFramed(false);
            spacer->minclientsizex = 8;
            spacer->minclientsizey = 8;
            spacer->layoutratiox = 0;
            spacer->layoutratioy = 0;
            column->AddControl(spacer);
            YStatic* packagesLabel =
                YSetupAddStatic(settings, YString("packageslabel"), YString("Available packages"));
            packagesLabel->layoutratioy = 0;
            column->AddControl(packagesLabel);
            packagesList = new ListBoxType(settings, YString("PackagesListBox"), &packageList);
            packagesList->SetItemHeight(0);
            packagesList->minclientsizey = 150;
            // Packages can be chosen one by one and updates cannot: UpdateSummary counts every
            // update and adds the ticked packages.
            packagesList->SetOption(YListBoxFlags::ItemChecks, true);
            packagesList->OnCheck.AddHandler(this, &YUpdateInstallerWindow::OnListChanged);
            column->AddControl(packagesList);
            YSharedContent* content = YSetupTextContent(YString(), true);
            summaryText = new YStaticMultiLine(settings, YString("info"), content);
            YSharedContent::Release(content);
            summaryText->layoutratiox = 100;
            summaryText->layoutratioy = 0;
            column->AddControl(summaryText);
            // Sets the Install button as well as the text, so the button is disabled as long as
            // the lists are empty. OnSearchFinished does it again with the search's result.
            UpdateSummary();
        }

        YPanel* panel = new YPanel(this, YString("info"), false);
        panel->minclientsizex = 400;
        SetClientControl(panel);

        processingText = YSetupAddStatic(processing, YString("info"), YTranslate(YString("Processing files...")));
        processingText->SetFont(YStdFont::Bold);
        processingText->layoutratiox = 100;
        processingText->layoutratioy = 100;
        processingText->SetFlag(Flag::Plastic, true);
        (new YLayoutTop(processing))->AddControl(processingText);
        new YLayoutGrid(processing, 2, 0);
        totalProgress = new YProgressBar(processing, YString("totalprogress"), 0, 100);
        ::AttachLabel(processing, YTranslate(YString("Total progress")), totalProgress);
        fileInfoText = YSetupAddStaticLine(processing, YString("fileinfo"), YTranslate(YString("Processing files...")));
        ::AttachLabel(processing, YString(), fileInfoText);
        fileProgress = new YProgressBar(processing, YString("opprogress"), 0, 100);
        ::AttachLabel(processing, YTranslate(YString("File progress")), fileProgress);

        switchLayout->ShowControls(settings, true);
        progressSink.infoText = processingText;
        progressSink.itemText = fileInfoText;
        // The names cross here: the sink's totalBar is the progress within one file and drives
        // fileProgress, while its itemsBar counts items and drives the bar labelled Total
        // progress. Swapping them to match the names would make each bar show the other's value.
        progressSink.totalBar = fileProgress;
        progressSink.itemsBar = totalProgress;
        progress = &progressSink;
    } catch (...) {
        DeleteChildren(0);
        throw;
    }
}

YUpdateInstallerWindow::~YUpdateInstallerWindow() {
    // The thread writes into the controls and reads the lists: it ends
    // first, without the window lock held, so that its last writes finish.
    StopThread();
    // The sink points to four of the controls that are deleted next.
    progressSink.Detach();
    DeleteChildren(0);
}

// The watches and notifications are silenced before anything is cancelled, because
// JoinServingQueue runs pending events: an end delivered there would otherwise call
// OnSearchFinished or OnInstallFinished on a window being taken down. netCancel is what ends the
// search, which gets no Terminate of its own here.
void YUpdateInstallerWindow::StopThread() {
    watch_.Stop();
    searchWatch_.Stop();
    processingThread.NotifyEvent().RemoveTarget(this);
    searchThread_.NotifyEvent().RemoveTarget(this);
    // A download or search in hand ends at once.
    netCancel.Cancel();
    processingThread.Terminate();
    JoinServingQueue(processingThread, *this);
    JoinServingQueue(searchThread_, *this);
    StopProcessing();
}

// A missing name or time throws, and through UpdateLayout that reaches OnSearchFinished, where it
// ends the window as a failure of the search.
YString YUpdateInstallerWindow::RowMarkup(const YXmlItem& element) {
    const YString name = element.GetRequiredAttribute(YString("name"));
    YString description = element.Text();
    description.ReplaceAll(YString("\n"), YString());
    const YString size = YFormatByteSize(SizeOf(element));
    const YString date = YDateTime::Parse(element.GetRequiredAttribute(YString("time"))).ToTextDMY();
    return YFormat::Create(YString("<tr><td valign=center width=140><center>{0}<center><i>{1}</i></td><td><justify>"
                                   "<b>{2}</b></justify>{3}</td></tr>"))
        .Arg(size)
        .Arg(date)
        .Arg(name)
        .Arg(description)
        .GetResult();
}

// Clears what an earlier search left, takes the lists from the boxes and puts the processing panel
// in front, all before the thread starts, because Search writes offered, searchFailure_ and the
// lists from then on. The processing panel is borrowed for the wait; OnSearchFinished brings the
// settings back.
void YUpdateInstallerWindow::StartSearch() {
    searching = true;
    offered = false;
    searchLeft = false;
    searchFailure_ = nullptr;
    searchStartFailure_.Clear();
    // The search fills the lists on its thread: the list boxes show none
    // of them until it ended.
    if (updatesList != nullptr) updatesList->elements = nullptr;
    if (packagesList != nullptr) packagesList->elements = nullptr;
    SetText(processingText, YTranslate(YString("<b>Searching for updates...")), true);
    SetText(fileInfoText, YString(), false);
    switchLayout->ShowControls(processing, true);
    searchThread_.window = this;
    searchThread_.SetEventProcessor(YGlobalWindows);
    searchThread_.NotifyEvent().RemoveTarget(this);
    searchThread_.NotifyEvent().AddHandler(this, &YUpdateInstallerWindow::OnSearchFinished);
    searchWatch_.Start(searchStartFailure_);
}

void YUpdateInstallerWindow::Search() {
    try {
        offered = LoadUpdateIndex();
    } catch (...) {
        // An exception cannot cross from one thread to another by itself, so it is stored here and
        // rethrown by ThrowSearchFailure once the modal loop has ended.
        searchFailure_ = std::current_exception();
    }
}

void YUpdateInstallerWindow::OnSearchFinished(YOnThreadNotifyParams*) {
    // While the close question is open the end is put off, and this test stands before Take so
    // that the end is not used up. OnClose calls this method again when its box has gone.
    if (closeBoxOpen) {
        finishWaiting = true;
        return;
    }
    if (!searchWatch_.Take()) return;
    searching = false;
    // The queue and the timer that deliver this end drop what a handler
    // throws: a failure to show the offer ends the loop as the search's own
    // failure, for the caller to report, instead of leaving it waiting.
    try {
        // The search has ended, so the boxes may have the lists back. Rows come first and the
        // summary after them, because UpdateSummary reads the ticks from the rows.
        if (updatesList != nullptr) {
            updatesList->elements = &updateList;
            updatesList->UpdateLayout();
        }
        if (packagesList != nullptr) {
            packagesList->elements = &packageList;
            packagesList->UpdateLayout();
        }
        if (summaryText != nullptr) UpdateSummary();
        switchLayout->ShowControls(settings, true);
    } catch (...) {
        if (searchFailure_ == nullptr) searchFailure_ = std::current_exception();
    }
    const bool failed = searchFailure_ != nullptr || searchStartFailure_.Length() > 0;
    // The window stays open only for an offer that somebody can choose from. Every other result
    // ends the loop and leaves it to YRunUpdateManager to throw or answer a status.
    if (failed || !offered || !keepAfterSearch) EndModal(1);
}

void YUpdateInstallerWindow::ThrowSearchFailure() {
    // A person who left during the search cancelled it, and the failure which that cancelling may
    // have caused is not reported.
    if (searchLeft) return;
    if (searchFailure_ != nullptr) std::rethrow_exception(searchFailure_);
    if (searchStartFailure_.Length() > 0) throw YException(YString(), searchStartFailure_, 0);
}

void YUpdateInstallerWindow::UpdateSummary() {
    int64 updatesSize = 0;
    for (int32 i = 0; i < updateList.count; ++i) updatesSize = AddSize(updatesSize, SizeOf(*updateList[i]));
    int64 packagesSize = 0;
    int32 ticked = 0;
    for (int32 i = 0; i < packageList.count; ++i) {
        if (packagesList == nullptr || !packagesList->IsTicked(i)) continue;
        packagesSize = AddSize(packagesSize, SizeOf(*packageList[i]));
        ++ticked;
    }
    // With 3 updates and 2 of 5 packages ticked, itemCount is 5; OnInstall takes it over as
    // itemsAsked. At 0 there is nothing to install and the button is disabled.
    itemCount = ticked + updateList.count;
    installButton->SetEnabled(itemCount > 0);
    if (summaryText == nullptr) return;
    SetText(summaryText,
            YFormat::Create(YTranslate(YString(
                                "<tr><td><p>Number of updates: {0}<p>Size: {1}</td><td><p>Number of packages: {2} of "
                                "{3}<p>Size: {4}</td><td valign=center><p><b>To download: <cred>{5}</cred></b>")))
                .ArgInt64(updateList.count)
                .Arg(YFormatByteSize(updatesSize))
                .ArgInt64(ticked)
                .ArgInt64(packageList.count)
                .Arg(YFormatByteSize(packagesSize))
                .Arg(YFormatByteSize(AddSize(updatesSize, packagesSize)))
                .GetResult(),
            true);
}

void YUpdateInstallerWindow::OnListChanged(YOnItemParams<YListBoxItem*>*) { UpdateSummary(); }

bool YUpdateInstallerWindow::IsPackageMarked(int32 index) {
    return packagesList != nullptr && packagesList->IsTicked(index);
}

void YUpdateInstallerWindow::OnItemStarting(YXmlItem& item) {
    // The processing thread calls this: the controls change on the
    // user-interface thread, through the progress sink.
    const YString name = item.GetAttribute(YString("name"), YString());
    progressSink.SetInfoText(YFormat::Create(YTranslate(YString("<b>Installing {0}..."))).Arg(name).GetResult(), true);
    progressSink.SetItemText(YFormat::Create(YTranslate(YString("Downloading {0}..."))).Arg(name).GetResult());
    // The bar counts the items begun before this one: of 3, the first shows 0 and the third 2, and
    // OnInstallFinished fills in the end. The upper bound is at least 1, so a count of 0 does not
    // give an empty range.
    progressSink.SetItemsBar(0, itemsAsked > 0 ? itemsAsked : 1, itemsStarted);
    progressSink.SetTotalBar(0, 100, 0);
    ++itemsStarted;
}

void YUpdateInstallerWindow::OnInstall(YOnClickParams*) {
    if (processingStarted) return;
    switchLayout->ShowControls(processing, true);
    installButton->SetEnabled(false);
    // A single update offers no way out once it has begun, while a run over the lists keeps Exit
    // enabled so that OnClose can stop it between items.
    if (updateElement != nullptr) exitButton->SetEnabled(false);
    // The number is fixed before the thread starts, because OnItemStarting reads it there and
    // OnInstallFinished compares it with what was installed.
    itemsAsked = updateElement != nullptr ? 1 : itemCount;
    itemsStarted = 0;
    errorText.Clear();
    processingThread.window = this;
    processingThread.SetEventProcessor(YGlobalWindows);
    processingThread.NotifyEvent().RemoveTarget(this);
    processingThread.NotifyEvent().AddHandler(this, &YUpdateInstallerWindow::OnInstallFinished);
    // Stays set after the run: ExitStatus reads it then, and while the window is open OnClose uses
    // it to choose its question.
    processingStarted = true;
    watch_.Start(errorText);
}

void YUpdateInstallerWindow::OnTimer() {
    if (searchWatch_.Ended()) OnSearchFinished(nullptr);
    if (watch_.Ended()) OnInstallFinished(nullptr);
}

void YUpdateInstallerWindow::OnInstallFinished(YOnThreadNotifyParams*) {
    if (closeBoxOpen) {
        finishWaiting = true;
        return;
    }
    // Read before the join, which clears it.
    const bool restartStop = processingThread.ExitCode() == 1;
    if (!watch_.Take()) return;
    // The timer may find the end before the queue has shown the run's last
    // values: they are shown first, and the end over them.
    progressSink.Finish();
    if (errorText.Length() > 0) {
        YSetupShowBox(this, errorText, true);
    } else {
        // An item whose download the person's exit cut off was begun, not
        // installed.
        const int32 installed = itemsInstalled.load();
        // With 3 asked and 2 installed this is false, and the success box appears only if the
        // person had asked to exit. With none installed and no error text the window ends without
        // a box.
        installedAll = installed >= itemsAsked && (!restartStop || installed == itemsAsked);
        // After the person's exit the items before it stay installed.
        if (installedAll || (stopAfterItem.load() && installed > 0)) {
            totalProgress->SetProgress(0, 1, 1);
            YSetupShowBox(this, YTranslate(YString("Updates has been successfuly installed.")), false);
        }
    }
    EndModal(1);
}

// The order decides mixed results: an error after 2 of 3 items is kSetupFailed although two are
// installed, and an exit after 2 of 3 without an error is kSetupDone. Past the first three tests
// no installation was started, so only an offer that was turned down counts as left.
int32 YUpdateInstallerWindow::ExitStatus() const {
    if (noServer || errorText.Length() > 0) return kSetupFailed;
    if (installedAll || itemsInstalled.load() > 0) return kSetupDone;
    // Left during the search, or with the first download cut off.
    if (searchLeft || processingStarted) return kSetupLeft;
    // Nothing offered is a search that did its job.
    return updateList.count == 0 && packageList.count == 0 ? int32(kSetupDone) : int32(kSetupLeft);
}

void YUpdateInstallerWindow::OnClose(YOnClickParams*) {
    if (processingStarted || searching) {
        // The thread's end can arrive while the question is open. This flag makes both finish
        // handlers record it in finishWaiting instead of ending the window under the question.
        closeBoxOpen = true;
        if (searching) {
            if (Ask(this, YTranslate(YString("Are you sure you want to close the application?")))) {
                // The search in hand ends at once; the window with it.
                searchLeft = true;
                netCancel.Cancel();
                EndModal(1);
            }
        } else if (Ask(this, YTranslate(YString("Are you sure you want to terminate the installation?")))) {
            // A download in hand ends at once; an item being installed is
            // finished whole.
            const bool cut = StopAfterItem();
            YSetupShowBox(this,
                          YTranslate(YString(cut ? "The download of the update in hand has been stopped, and nothing "
                                                   "of it is installed. Program will terminate."
                                                 : "Program will terminate as soon as current update is installed.")),
                          false);
        }
        // Cleared before the put-off handler is called, which would otherwise put itself off
        // again. searching still tells which end was waiting, because OnSearchFinished returned
        // before changing it.
        closeBoxOpen = false;
        if (finishWaiting) {
            finishWaiting = false;
            if (searching)
                OnSearchFinished(nullptr);
            else
                OnInstallFinished(nullptr);
        }
        return;
    }
    if (Ask(this, YTranslate(YString("Are you sure you want to close the application?")))) EndModal(1);
}

int32 YRunUpdateManager(YSetupApplication& application) {
    YSetupDialogFeedback* dialogs = dynamic_cast<YSetupDialogFeedback*>(&application.Feedback());
    // Without a window manager no window can be made; otherwise nobody needs
    // to see it while nothing is offered.
    if (YGlobalWindows == nullptr) YRequireWindows(application.Feedback());
    std::unique_ptr<YUpdateInstallerWindow> window(new YUpdateInstallerWindow(application.Feedback(), nullptr));
    if (dialogs != nullptr) dialogs->SetWindow(window.get());
    try {
        // Nobody could choose among the offered items: the loop ends with
        // the search, and an offer needs windows.
        window->keepAfterSearch = !YNobodySeesWindows(application.Feedback());
        window->StartSearch();
        window->ShowModal(nullptr);
        // Thrown only here, after the loop, so that the failure reaches the caller and not a queue
        // that would drop it.
        window->ThrowSearchFailure();
        if (window->offered && !window->keepAfterSearch) YRequireWindows(application.Feedback());
    } catch (...) {
        // The pointer is withdrawn while the window still exists; unwinding destroys the window
        // after this handler.
        if (dialogs != nullptr) dialogs->SetWindow(nullptr);
        throw;
    }
    if (dialogs != nullptr) dialogs->SetWindow(nullptr);
    return window->ExitStatus();
}

int32 YRunUpdateInformationMode(YSetupApplication& application) {
    YSetupDialogFeedback* dialogs = dynamic_cast<YSetupDialogFeedback*>(&application.Feedback());
    return YRunUpdateInformation(
        application.Definition(), application.ProductFolder(), application.DefinitionStream(), application.Path(),
        application.Feedback(),
        [&](YXmlItem& update, YStream* definitionStream) {
            YRequireWindows(application.Feedback());
            // The window borrows update and definitionStream and is destroyed before the callback
            // returns, so it does not need them to outlive the call.
            std::unique_ptr<YUpdateInstallerWindow> window(new YUpdateInstallerWindow(application.Feedback(), &update));
            window->localPackageStream = definitionStream;
            if (dialogs != nullptr) dialogs->SetWindow(window.get());
            // Declared after window, so it is destroyed before it: the feedback loses the pointer
            // on a normal return and on a throw alike, before the window goes. The status returned
            // below is computed before either destructor runs.
            struct WindowScope {
                YSetupDialogFeedback* dialogs;
                ~WindowScope() {
                    if (dialogs != nullptr) dialogs->SetWindow(nullptr);
                }
            } scope{dialogs};
            window->ShowModal(nullptr);
            return window->ExitStatus();
        });
}
