#pragma once

#include "app/YEventParams.h"
#include "core/YString.h"
#include "setup/app/YSetupPage.h"
#include "setup/app/YSetupProgress.h"
#include "setup/engine/YInstallThread.h"

class YProgressBar;
class YStatic;

// The page during which the product is installed. Entering it registers the
// installation folders as path macros and starts the install worker, which
// creates (and records) the folders it writes into; while the worker runs no button can be used. The worker's
// end notification arrives on the user-interface thread and moves the
// wizard on: to the success page, or, after an error box with the worker's
// message, to the error page. While the worker runs, the page's timer also
// looks whether it ended: a notification that could not be posted (the
// process out of memory) is then no wizard waiting for ever.
class YProcessingSetupPage : public YSetupPage {
public:
    YProcessingSetupPage(YSetupWindow* parent, const YString& id);
    // Stops the worker and waits for it before the page goes.
    ~YProcessingSetupPage() override;

    // Prepares the folders and starts the worker; never passed over.
    bool IsSkipped(bool backwards) override;
    bool CanGoNext() override { return false; }
    bool CanGoBack() override { return false; }
    bool CanExit() override { return false; }
    // Stops the worker and waits for its end.
    void OnExit() override;

    // The worker's end, once, whether its notification or the timer finds
    // it first.
    void OnInstallFinished(YOnThreadNotifyParams* params);
    // Looks whether the worker has ended.
    void OnTimer() override;
    // How often the timer looks, in milliseconds.
    static constexpr int32 kWatchInterval = 250;

    YStatic* infoText = nullptr;
    YStatic* fileText = nullptr;
    YProgressBar* totalProgress = nullptr;
    YProgressBar* fileProgress = nullptr;
    // System folder 0 until the page is entered, then the first folder.
    YString mainPath;
    // The worker's status ("Info"), item ("FileInfo") and both bars.
    YSetupProgress progressSink;
    YInstallThread worker;

private:
    void StopWorker();

    // From the worker's start until its end has been handled.
    bool watching_ = false;
};
