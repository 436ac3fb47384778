#pragma once

#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YControl.h"
#include "setup/engine/YInstallRequest.h"

class YButton;
class YInfoSetupPage;
class YLargeResourceLibrary;
class YLayoutSwitch;
class YSetupFeedback;
class YSetupPage;
class YXmlItem;

// The installation wizard: a header, an optional picture on the left, one
// page at a time and the buttons Previous, Next and Exit. It is built from
// the setup definition, whose copy in memory the pages write their choices
// into, and it hosts the install worker through its processing page.
//
// Message boxes go through the feedback given to it; the window owns the
// path macros of the installation.
class YSetupWindow : public YControl {
public:
    // Looks for older products to uninstall first, builds the header, the
    // page chain and the buttons, and enters the first page. modulePath is
    // the running bundle's root, which the installation copies;
    // administratorFlag is 1 when the run has administrator rights.
    YSetupWindow(YLargeResourceLibrary& definition, YSetupFeedback& feedback, const YString& modulePath,
                 int32 administratorFlag = 1);
    ~YSetupWindow() override;

    // The modal run; a wizard that ended before it was shown (its chain ran
    // out while the constructor entered the first page) answers at once.
    int32 ShowModal(YControl* parentControl) override;

    // The buttons' click handlers; each acts on the current page.
    void OnPrev(YOnClickParams* params);
    void OnNext(YOnClickParams* params);
    void OnExit(YOnClickParams* params);

    // Ends the modal run with the result (kept for a run not yet started).
    void EndWizard(int32 result);
    // The result the wizard ended with; 0 while it goes on.
    int32 EndResult() const { return result_; }
    // Set when a page that waits for a person was to be shown where nobody
    // sees the window; the wizard ended instead.
    bool pageUnseen = false;
    // How the person's road through the wizard ended (YSetupExitStatus):
    // kSetupFailed once the error page was entered, kSetupDone once the
    // installation succeeded, else kSetupLeft (nothing was installed).
    int32 ExitStatus() const;
    // A failure on page: the error box over it and then the error page; a
    // failure of the error page itself ends the wizard with 2.
    void HandleFailure(YSetupPage* page, const YString& message);

    // The path macros of the standard folders, rebuilt with the current
    // 64-bit flag.
    void CreatePathMacros();
    void AddPathMacro(const YString& name, const YString& value);
    YString ExpandPathMacros(const YString& path) const;

    YXmlItem& Root() const;
    // The definition, the path macros, the administrator flag and the
    // running bundle, as the install worker takes them.
    const YInstallRequest& Request() const { return request_; }
    // The definition came from the network with administrator rights,
    // through a web installer naming webKey and its own release webRelease:
    // the installation refuses an older release over a newer one, and any
    // over a product that has left that key.
    void RefuseOlderRelease(const std::string& webKey, const YString& webRelease) {
        request_.noOlderRelease = true;
        request_.webKey = webKey;
        request_.webRelease = webRelease;
    }

    YBitmap leftImage;
    YBitmap topImage;
    // Every page in creation order, the abort and error pages last; not
    // owned (the pages are child controls).
    YList<YSetupPage*> pages;
    YButton* exitButton = nullptr;
    YButton* nextButton = nullptr;
    YButton* prevButton = nullptr;
    // The information pages of "onerror" and "onabort".
    YSetupPage* errorPage = nullptr;
    YSetupPage* abortPage = nullptr;
    YSetupPage* currentPage = nullptr;
    YString productName;
    // Written by the configuration page, read by the components page.
    YString configurationId;
    // The installer's copy in the main folder, as the install worker reports
    // it at its end; the wizard mode decides on the update search by it.
    YString installedCopyPath;
    // Set when the error page is entered, and when the installation has
    // succeeded.
    bool failed = false;
    bool installed = false;
    // 0: the components page is passed over.
    int32 componentPageFlag = 0;
    int32 x64Flag = 0;
    YSetupFeedback& feedback;
    YLayoutSwitch* pageArea = nullptr;

private:
    // The older products of the same family, asked about and uninstalled.
    void UninstallOlderProducts();
    // Reads a "topimage" or "leftimage" resource; false without one.
    bool ReadImage(const char* name, YBitmap& image);
    YButton* AddButton(YControl* row, const char* id, const char* text, void (YSetupWindow::*handler)(YOnClickParams*));

    int32 result_ = 0;
    YInstallRequest request_;
};
