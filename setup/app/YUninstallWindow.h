#pragma once

#include <memory>

#include "app/YEventParams.h"
#include "app/YThread.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"
#include "net/YNetCancel.h"
#include "setup/app/YSetupProgress.h"
#include "setup/app/YWorkerWatch.h"
#include "setup/engine/YUninstallThread.h"

class YButton;
class YCheckBox;
class YMultiLineEdit;
class YProgressBar;
class YSetupApplication;
class YStatic;

// The window through which an installed product is removed. It asks why,
// sends the reasons and the comment as a feedback note (on a thread of its
// own, while the window answers and Cancel still leaves), then hosts the
// uninstall worker and reports its end. Everything comes from "setup.state"
// in the current folder.
class YUninstallWindow : public YWindow {
public:
    static constexpr int32 kReasonCount = 7;
    // The texts the note carries, markup tags and all; the boxes show them
    // translated and parsed.
    static const char* const kReasons[kReasonCount];
    // The note host when the state's root has no "noteaddress".
    static const char* const kDefaultNoteHost;
    static const char* const kNotePath;
    // How long the note may take in all, connection and answer, in
    // milliseconds: the uninstallation waits for it no longer.
    static constexpr int32 kNoteDeadline = 10000;
    // The year times this number, as a 32-bit product, is the note's check.
    static constexpr int32 kCheckFactor = 518634;

    // The worker: the engine's uninstallation with the window's texts around
    // it and the message of whatever failure ended it (out of memory
    // included, YWorkerFailureText) kept for the window.
    class Worker : public YUninstallThread {
    public:
        ~Worker() override;
        YUninstallWindow* window = nullptr;
        // Empty unless a failure ended the body; read after the end.
        YString errorText;

    protected:
        int32 Thread() override;
    };

    // The note's thread: SendNote off the user-interface thread.
    class NoteThread : public YThread {
    public:
        ~NoteThread() override;
        YUninstallWindow* window = nullptr;

    protected:
        int32 Thread() override;
    };

    // Loads "setup.state" from the current folder, unless it is given
    // loaded; throws when it cannot be read or its root lacks "name" or
    // "mainpath".
    explicit YUninstallWindow(YControl* parent, std::unique_ptr<YXmlItem> loaded = nullptr);
    // Joins a running worker before the controls it writes go.
    ~YUninstallWindow() override;

    // Handler of "okbutton": asks for a reason where none is given, else
    // sends the note on its thread and starts the uninstallation once the
    // note has ended (kNoteDeadline at the latest); Cancel meanwhile leaves
    // with nothing removed and cuts the note off.
    void OnUninstall(YOnClickParams* params);
    // Handler of the note's end, on the user-interface thread, once: starts
    // the worker.
    void OnNoteSent(YOnThreadNotifyParams* params);
    // Handler of "cancelbutton", besides the modal end it gives: nothing
    // starts after it.
    void OnCancel(YOnClickParams* params);
    // Handler of the worker's end, on the user-interface thread, once,
    // whether its notification or the timer finds it first.
    void OnFinished(YOnThreadNotifyParams* params);
    // Looks whether the note or the worker has ended.
    void OnTimer() override;
    // How the person's road through the window ended (YSetupExitStatus):
    // kSetupLeft before the worker ended (Cancel), kSetupFailed when a
    // failure ended it or an item of the product could not be deleted,
    // else kSetupDone.
    int32 ExitStatus() const;
    // The closing box of a run that ended the product and left something on
    // purpose: what it left, one path a line.
    static YString KeptText(const YUninstallThread& run);
    // The closing box of a run that could not delete an item of the
    // product: which items are left and how to finish.
    static YString UnfinishedText(const YUninstallThread& run);

    // The reasons ticked, each followed by a line feed, in index order.
    YString ReasonsText();
    // Where the note goes: "http://" and the host, then kNotePath.
    YString NoteAddress() const;
    // The year of now (UTC) times kCheckFactor, wrapped to 32 bits, in
    // decimal.
    static YString CheckNumber(int32 year);
    // Posts the note within noteDeadline, cut off at once by noteCancel;
    // failures are not shown, but one that cut the answer off (its bound
    // or its deadline) or refused it (its end cannot be told) is kept in
    // noteFault, in the words said for it. Called on the note's thread.
    void SendNote(const YString& reasons, const YString& comment);

    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
    YStatic* infoText = nullptr;
    YProgressBar* progressBar = nullptr;
    YMultiLineEdit* detailsEdit = nullptr;
    YCheckBox* reasonBoxes[kReasonCount] = {};
    YString mainPath;
    YString productName;
    // Held by pointer so that a state loaded before the window is taken
    // over, not read again (it can be a hundred megabytes).
    std::unique_ptr<YXmlItem> stateDocument;
    // The worker's status line ("info") and bar ("progress").
    YSetupProgress progressSink;
    Worker worker;
    // Set when the worker's end has been handled.
    bool finished = false;
    // The note's whole time (kNoteDeadline; tests may shorten or lengthen it).
    int32 noteDeadline = kNoteDeadline;
    // What ended the note short, when its bound or deadline did or its
    // answer was refused, in the words said for it; written on the note's
    // thread, read after its end.
    YString noteFault;

private:
    void StopWorker();
    // Starts the uninstallation's worker; Cancel no longer leaves.
    void StartUninstall();

    bool left_ = false;
    NoteThread noteThread_;
    YNetCancel noteCancel_;
    YString noteReasons_;
    YString noteComment_;
    YString noteStartFailure_;
    YWorkerWatch noteWatch_{*this, noteThread_};

    // From the worker's start until its end has been handled.
    YWorkerWatch watch_{*this, worker};
};

// The uninstaller mode of the setup application: the window over the
// current folder's "setup.state", shown modally and destroyed. Answers the
// window's ExitStatus.
int32 YRunUninstallWindow(YSetupApplication& application);
