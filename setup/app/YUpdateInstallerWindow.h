#pragma once

#include <vector>

#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YListBox.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupProgress.h"
#include "setup/app/YWorkerWatch.h"
#include "setup/engine/YUpdateInstaller.h"

class YButton;
class YContainer;
class YLayoutSwitch;
class YProgressBar;
class YSetupApplication;
class YSetupFeedback;
class YStatic;
class YStaticMultiLine;

// The window that shows what the update server offers for the installed
// product, lets the user tick the optional packages, and hosts the
// processing thread that downloads and installs them. With an update
// element it describes that one update and installs it from the stream the
// caller sets (localPackageStream).
class YUpdateInstallerWindow : public YWindow, public YUpdateInstaller {
public:
    // A list box whose rows show the window's updates or packages; every
    // refresh rebuilds them, keeping each element's tick.
    class ListBoxType : public YListBox {
    public:
        ListBoxType(YControl* parent, const YString& id, YList<YXmlItem*>* elements);
        void UpdateLayout() override;
        // Whether the row of the index-th element is ticked.
        bool IsTicked(int32 index);

        YList<YXmlItem*>* elements;

    private:
        // The element each row was built from.
        std::vector<YXmlItem*> rowElements_;
    };

    // Loads "setup.state" from the current folder (YUpdateInstaller); the
    // feedback shows the engine's boxes, also from the processing thread.
    YUpdateInstallerWindow(YSetupFeedback& feedback, YXmlItem* updateElement);
    // Stops and joins the processing thread before the controls go.
    ~YUpdateInstallerWindow() override;

    // The engine's index request, then both lists and the summary; false
    // when nothing is offered (the user has been told).
    bool LoadIndex();
    // The count to install, the install button and the summary table.
    void UpdateSummary();

    void OnListChanged(YOnItemParams<YListBoxItem*>* params);
    void OnInstall(YOnClickParams* params);
    void OnClose(YOnClickParams* params);
    // The processing's end, once, whether its notification or the timer
    // finds it first.
    void OnInstallFinished(YOnThreadNotifyParams* params);
    // Looks whether the processing thread has ended.
    void OnTimer() override;

    bool IsPackageMarked(int32 index) override;
    void OnItemStarting(YXmlItem& item) override;

    // The row text of an element: size, date, name and description.
    static YString RowMarkup(const YXmlItem& element);

    YButton* installButton = nullptr;
    YButton* exitButton = nullptr;
    YLayoutSwitch* switchLayout = nullptr;
    YContainer* settings = nullptr;
    YContainer* processing = nullptr;
    YStaticMultiLine* summaryText = nullptr;
    YStatic* processingText = nullptr;
    YStatic* fileInfoText = nullptr;
    YProgressBar* totalProgress = nullptr;
    YProgressBar* fileProgress = nullptr;
    ListBoxType* updatesList = nullptr;
    ListBoxType* packagesList = nullptr;
    YXmlItem* updateElement = nullptr;
    // Items the processing thread began; read after its end.
    int32 itemsStarted = 0;
    // The item count when the installation started.
    int32 itemsAsked = 0;
    bool processingStarted = false;
    // Every item asked for was installed and no error stopped the run.
    bool installedAll = false;
    // While a box of OnClose is open, the end of the processing waits for
    // it: a box closing over this window would clear its modal result.
    bool closeBoxOpen = false;
    bool finishWaiting = false;
    // How the person's road through the window ended (YSetupExitStatus):
    // kSetupFailed when the search or the installation failed, kSetupLeft
    // when the window was closed before anything was installed, else
    // kSetupDone (also when nothing was offered).
    int32 ExitStatus() const;
    // The engine's texts, and its bar of the item being installed on the
    // file bar (the total bar counts items, see OnItemStarting).
    YSetupProgress progressSink;

private:
    void StopThread();

    // From the processing's start until its end has been handled.
    YWorkerWatch watch_{*this, processingThread};
};

// The update search mode: the update window over the current folder's
// "setup.state", shown modally only when something is offered. Answers the
// window's ExitStatus.
int32 YRunUpdateManager(YSetupApplication& application);
// The update-information mode: the window in its single-update form installs
// the definition's "updateinformation" from the definition's own stream into
// the product folder, after which this installer becomes the product's copy.
// Answers kSetupDone once both are done, kSetupLeft when the window was
// closed before installing, else kSetupFailed.
int32 YRunUpdateInformationMode(YSetupApplication& application);
