/*
 * Runs the installation in a worker thread and leads the wizard on when it ends. Entering the page
 * collects the folders from the definition, hands the request to the worker and starts it; the
 * worker then reports through the progress sink into this page's controls. Its end can be noticed
 * by the notification or by the timer, and both lead to OnInstallFinished, which lets just one
 * through. The outcome is left in the window's flags before another page is activated or the
 * wizard ends.
 */
#include "setup/app/YProcessingSetupPage.h"

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "setup/app/YInfoSetupPage.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupWindow.h"
#include "setup/app/YSetupWindowParts.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"

YProcessingSetupPage::YProcessingSetupPage(YSetupWindow* parent, const YString& id) : YSetupPage(parent, id) {
    AddHeader(YString("header"), "Setup is now installing the software, please wait.");
    YLayoutGrid* grid = new YLayoutGrid(this, 2, 0);

    infoText = YSetupAddStatic(this, YString("Info"), YString());
    infoText->SetFont(YStdFont::Bold);
    ::AttachLabel(this, YTranslate(YString("Actually performing")), infoText);
    fileText = YSetupAddStaticLine(this, YString("FileInfo"), YString());
    ::AttachLabel(this, YString(), fileText);

    YContainer* space = new YContainer(this, YString("space"));
    space->minclientsizey = 24;
    space->layoutratiox = 0;
    space->layoutratioy = 0;
    grid->AddControl(space);
    grid->NextCell();

    totalProgress = new YProgressBar(this, YString("TotalProgess"), 0, 100);
    ::AttachLabel(this, YTranslate(YString("Total progress")), totalProgress);
    fileProgress = new YProgressBar(this, YString("OpProgress"), 0, 100);
    ::AttachLabel(this, YTranslate(YString("File progress")), fileProgress);

    // The sink keeps pointers to this page's controls, so it must be detached before they go, and
    // only when the worker can no longer report.
    progressSink.statusText = infoText;
    progressSink.itemText = fileText;
    progressSink.fileBar = fileProgress;
    progressSink.totalBar = totalProgress;
    worker.progress = &progressSink;
    // Set before the worker can start, so that its end is delivered through the window system's
    // event processing instead of in the worker's own thread.
    worker.SetEventProcessor(YGlobalWindows);
    worker.NotifyEvent().AddHandler(this, &YProcessingSetupPage::OnInstallFinished);
    // Only named: the run makes, records and later removes what it writes.
    mainPath = YSetupSystemFolder(kFolderData);
}

YProcessingSetupPage::~YProcessingSetupPage() {
    // The worker has to be stopped first: it reports through the sink that the next step detaches.
    StopWorker();
    progressSink.Detach();
}

// The watch and the handler go first, so that an end brought about by Terminate is not taken for a
// finished installation and moves no page. The wait has no time limit, because the worker uses
// members of this page. Leaving the page and destroying it both come here, so a second call must
// do no harm.
void YProcessingSetupPage::StopWorker() {
    watch_.Stop();
    worker.NotifyEvent().RemoveTarget(this);
    worker.Terminate();
    worker.WaitFor(kYWaitForever);
}

// Needs the "path" that the folders page writes into each element, so that page must have been
// passed before. With two folders of this platform, both become macros and the first is also the
// main folder; with none, the main folder set by the constructor stays.
bool YProcessingSetupPage::IsSkipped(bool) {
    YSetupWindow* window = Window();
    YXmlItem& root = Root();
    bool first = true;
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& directory = *root.Child(i);
        if (!YIsInstallElement(directory, "directory")) continue;
        // The directories page shows no folder from the first one of
        // another platform on, and so gives none of them a path.
        if (!YSetupDefinition::IsOnPlatform(directory)) break;
        // As typed, it may name the folder with "//" or "/./": the run and
        // its state take the one form.
        const YString path = YRun::OneForm(directory.GetRequiredAttribute(YString("path")));
        if (first) mainPath = path;
        first = false;
        // Folders are made by the installation that writes into them, which
        // records them and removes them again when uninstalling.
        window->AddPathMacro(directory.GetRequiredAttribute(YString("id")), path);
    }
    // Handed over after the loop, when the macros for the folders have been registered, and before
    // the start, after which the worker uses it.
    worker.request = window->Request();
    worker.mainFolder = mainPath;
    watch_.Start(worker.errorText);
    return false;
}

void YProcessingSetupPage::OnExit() { StopWorker(); }

void YProcessingSetupPage::OnTimer() {
    // There is no notification to pass on here; the handler does not look at its parameter.
    if (watch_.Ended()) OnInstallFinished(nullptr);
}

namespace {

// An information box of text with the items, each on a line of its own;
// none without items.
void ShowNamed(YSetupWindow* window, const YList<YString>& items, const YString& text) {
    if (items.count == 0) return;
    YString lines;
    // Every item brings its own leading line feed: A and B become a line feed, A, a line feed, B,
    // which takes the place of {0} directly after the text's colon.
    for (int32 i = 0; i < items.count; ++i) lines += YString("\n") + items[i];
    window->feedback.ShowInformation(YFormat::Create(text).Arg(lines).GetResult(),
                                     YSetupFeedback::kOverWindow, false);
}

}  // namespace

void YProcessingSetupPage::OnInstallFinished(YOnThreadNotifyParams*) {
    // Claimed before any box is shown, so that the end found a second time, even while a box is
    // open, goes no further.
    if (!watch_.Take()) return;
    YSetupWindow* window = Window();
    // Taken over before the error is looked at, so a failed run passes on its copy's path too.
    if (worker.setupCopyPath.Length() > 0) window->installedCopyPath = worker.setupCopyPath;
    // An empty error text is the only sign of success. After an error the page returns early, so
    // "installed" is not set here and the notes below are not shown.
    if (worker.errorText.Length() > 0) {
        window->failed = true;
        window->feedback.ShowError(worker.errorText, YSetupFeedback::kOverWindow);
        SetVisible(false);
        window->errorPage->Activate(false);
        return;
    }
    // Shortcuts that could not be made do not count as a failure; they are only named in a box.
    window->installed = true;
    ShowNamed(window, worker.leftShortcuts,
              YTranslate(YString("These shortcuts were not made; the product is installed without them:{0}")));
    if (worker.personsEntries.count > 0)
        window->feedback.ShowInformation(YRun::PersonsEntriesNote(worker.personsEntries), YSetupFeedback::kOverWindow,
                                         false);
    SetVisible(false);
    if (nextPage != nullptr)
        nextPage->Activate(false);
    else
        window->EndWizard(1);
}
