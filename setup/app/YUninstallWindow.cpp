/*
 * Asks why the product is being removed, posts the answer as a feedback note and then removes the
 * product, with each of the two jobs on its own thread. The constructor builds the controls from
 * the installation state, OnUninstall starts the note, OnNoteSent hands over to StartUninstall,
 * and OnFinished shows the outcome and ends the modal loop. An end arrives by thread notification
 * or by OnTimer, and the watch's Take lets one of them through. The threads borrow the window's
 * strings, state document and progress sink, so StopWorker joins both before the controls go.
 */
#include "setup/app/YUninstallWindow.h"

#include <exception>
#include <memory>

#include "core/YDateTime.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "net/YHTTPStream.h"
#include "net/YSubmitNote.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupConsoleFeedback.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWindowParts.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YWorkerFailure.h"

namespace {

// Diagnostics have no output in this program; the text is made and dropped.
void LogSystemException(const char* context) {
    (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText(context).GetResult();
}

// Each control of the window's column sits in its own top layout.
template <class Control>
Control* OnTop(YControl* window, Control* control) {
    (new YLayoutTop(window))->AddControl(control);
    return control;
}

void AddGap(YControl* window) { new YLayoutOccupyBorder(window, 0, 10, 0, 0); }

// The paths, each on a line of its own after a line feed.
YString Lines(const YList<YString>& paths) {
    YString lines;
    for (int32 i = 0; i < paths.count; ++i) lines.Append(YFormat::Create(YString("\n{0}")).Arg(paths[i]).GetResult());
    return lines;
}

// Answers an empty string when nothing was kept, which lets KeptText and UnfinishedText append it
// without asking. The text begins with two line feeds because both put it after other text.
YString KeptNote(const YUninstallThread& run) {
    if (run.keptItems.count == 0) return YString();
    return YFormat::Create(YTranslate(YString("\n\nWhat is yours, or what the product keeps on purpose, was left where "
                                               "it was:{0}")))
        .Arg(Lines(run.keptItems))
        .GetResult();
}

}  // namespace

YString YUninstallWindow::KeptText(const YUninstallThread& run) {
    YString text = YTranslate(YString("Uninstallation has been completed."));
    text.Append(KeptNote(run));
    if (run.leftItems.count > 0)
        text.Append(YTranslate(YString("\n\nSome of the files could not be deleted. You may delete them manually, "
                                       "but they are completely harmless.")));
    return text;
}

YString YUninstallWindow::UnfinishedText(const YUninstallThread& run) {
    // The road names only what is there to take it.
    const YString road =
        !run.copyStays ? YTranslate(YString("install the product into that folder again with its installer, which "
                                            "finishes the uninstallation first (its installed copy is gone)"))
        : run.shortcutStays ? YTranslate(YString("run the uninstaller again, through its shortcut or as setup.app "
                                                 "in the product's folder"))
                            : YTranslate(YString("run the uninstaller again as setup.app in the product's folder"));
    YString text = YTranslate(YString("Uninstallation has not finished."));
    if (run.leftItems.count > 0) {
        // The third argument closes the sentence that road began: a colon and the rest of the
        // explanation when the installed copy is still there to run, a bare full stop when the
        // installer has to do it.
        text.Append(YFormat::Create(YTranslate(YString(
                                        " These items of the product could not be deleted:{0}\n\nTo finish, move "
                                        "away or delete what it left of the product (or make its folder writable "
                                        "again), then {1}{2}")))
                        .Arg(run.LeftLines())
                        .Arg(road)
                        .Arg(run.copyStays ? YTranslate(YString(": it removes the rest. Until then the product "
                                                                "cannot be updated or installed again."))
                                           : YString("."))
                        .GetResult());
        text.Append(run.HeldNote());
    }
    text.Append(run.OthersNote(road));
    text.Append(KeptNote(run));
    return text;
}

// The index of a text here is the index of its box in reasonBoxes, and ReasonsText relies on that.
// A new reason needs kReasonCount raised with it: a longer list does not compile, and a count
// above the list leaves null pointers at the end that the loops would use as text.
const char* const YUninstallWindow::kReasons[kReasonCount] = {
    "I like it, I will install it again.",
    "It is too complicated for me.",
    "It is too slow.",
    "I just don't like it.",
    "It does not work... <i>(please specify what it does)</i>",
    "I use another software... <i>(please specify)</i>",
    "Something else... <i>(please specify)</i>",
};
const char* const YUninstallWindow::kDefaultNoteHost = "feedback.invalid";
const char* const YUninstallWindow::kNotePath = "/submitnoteprog.php";

// --- Worker --------------------------------------------------------------------

YUninstallWindow::Worker::~Worker() {
    // Joined here and not left to the base class, because errorText and the Thread override belong
    // to this type and are gone once this destructor has finished.
    Terminate();
    WaitFor(kYWaitForever);
}

int32 YUninstallWindow::Worker::Thread() {
    errorText.Clear();
    try {
        // The engine says "Done." through the same sink at its end.
        progress->SetStatusText(YTranslate(YString("Removing files...")));
        progress->SetTotalBar(0, 100, 0);
        Uninstall();
    } catch (...) {
        // Whatever ended the run (running out of memory, a thread the system
        // would not start) is the window's to report: the run was undone as
        // it unwound, and the end notification still goes out.
        errorText = YWorkerFailureText();
    }
    // The result is 0 for a failed run too; OnFinished and ExitStatus tell the outcomes apart by
    // errorText and the engine's finished.
    return 0;
}

YUninstallWindow::NoteThread::~NoteThread() {
    Terminate();
    WaitFor(kYWaitForever);
}

int32 YUninstallWindow::NoteThread::Thread() {
    // Reads the window's copies of the texts without a lock, which holds because OnUninstall sets
    // them before the start and they are not written again while the thread runs.
    if (window != nullptr) window->SendNote(window->noteReasons_, window->noteComment_);
    return 0;
}

// --- Window --------------------------------------------------------------------

YUninstallWindow::YUninstallWindow(YControl* parent, std::unique_ptr<YXmlItem> loaded)
    : YWindow(parent, YString("uninstaller"), YTranslate(YString("Uninstaller")), 1), stateDocument(std::move(loaded)) {
    try {
        if (stateDocument == nullptr) {
            stateDocument.reset(new YXmlItem);
            YLoadInstallationState(*stateDocument, YSetupStateFileName());
        }
        SetFlag(Flag::AutoSaveState, false);
        productName = stateDocument->GetRequiredAttribute(YString("name"));
        mainPath = stateDocument->GetRequiredAttribute(YString("mainpath"));

        YSetupAddGradientHeader(this, productName + YTranslate(YString(" uninstaller")));
        new YLayoutOccupyBorder(this, 10, 10, 10, 10);

        YStatic* top = OnTop(this, YSetupAddStatic(this, YString("top"),
                                                   YFormat::Create(YTranslate(YString(
                                                                       "Are you sure you want to uninstall {0}?")))
                                                       .Arg(productName)
                                                       .GetResult()));
        top->SetFont(YStdFont::Large1);
        top->minclientsizex = 500;
        AddGap(this);

        YSharedContent* explanation = YSetupTextContent(YTranslate(YString(
            "If you are certain you want to remove the software from your computer, please help us improve it by "
            "selecting the reasons you are doing so. We would appreciate any information that would help us make "
            "our software better. Thank you!")));
        YStaticMultiLine* top2 = OnTop(this, new YStaticMultiLine(this, YString("top2"), explanation));
        YSharedContent::Release(explanation);
        top2->layoutratiox = 100;
        top2->layoutratioy = 100;
        top2->SetFlag(Flag::Plastic, true);
        AddGap(this);

        for (int32 i = 0; i < kReasonCount; ++i) {
            YSharedContent* label = YSetupTextContent(YTranslate(YString(kReasons[i])), true);
            reasonBoxes[i] = OnTop(this, new YCheckBox(this, YString("option") + YString::FromInt64(i, 10, 0, u' '),
                                                       label, YStateLink(int8(0))));
            YSharedContent::Release(label);
        }
        AddGap(this);

        detailsEdit = OnTop(this, new YMultiLineEdit(this, YString("details"), YString()));
        detailsEdit->layoutratioy = 100;
        detailsEdit->minclientsizey = 64;
        detailsEdit->SetCaption(YTranslate(YString("Comments")), 1);

        YLayoutBottom* buttonRow = new YLayoutBottom(this);
        // YModalValue::None keeps the window open on a click, because the note and the worker
        // still have to run; Cancel carries a modal value of its own and ends the window without
        // help from OnCancel.
        okButton = YSetupAddButton(this, "okbutton", YTranslate(YString("Uninstall")), YModalValue::None, true);
        okButton->minclientsizey = 20;
        okButton->OnClick.AddHandler(this, &YUninstallWindow::OnUninstall);
        cancelButton = YSetupAddButton(this, "cancelbutton", YTranslate(YString("Cancel")), YModalValue::Cancel);
        cancelButton->OnClick.AddHandler(this, &YUninstallWindow::OnCancel);
        buttonRow->AddControl(okButton);
        buttonRow->AddControl(cancelButton);
        AddGap(this);

        infoText = OnTop(this, YSetupAddStatic(this, YString("info"), YTranslate(YString("Preparing..."))));
        infoText->layoutratiox = 100;
        AddGap(this);
        progressBar = OnTop(this, new YProgressBar(this, YString("progress"), 0.0, 100.0));
        AddGap(this);

        minclientsizex = 400;
        SetFlag(Flag::CloseOnEscape, false);
        SetFlag(Flag::AutoSaveState, false);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the controls made so far
        // are deleted here before the failure goes on to the caller.
        DeleteChildren(0);
        throw;
    }
    progressSink.statusText = infoText;
    progressSink.totalBar = progressBar;
    worker.progress = &progressSink;
    worker.window = this;
}

YUninstallWindow::~YUninstallWindow() {
    // The worker writes into the controls: it ends before they go. The
    // window lock is not held, so that its last writes can finish.
    StopWorker();
    // The sink holds pointers to infoText and progressBar, so it lets go of them before
    // DeleteChildren destroys them.
    progressSink.Detach();
    DeleteChildren(0);
}

// The note is brought down before the worker, because the note's end is what starts the worker.
// For each of them the watch and the notification are silenced first: a cancelled note ends like
// any other, and its notification would otherwise reach OnNoteSent and start the uninstallation in
// a window that is going. After Cancel the worker was not started, and the same steps are run for
// it all the same.
void YUninstallWindow::StopWorker() {
    // A note in hand ends at once.
    noteWatch_.Stop();
    noteThread_.NotifyEvent().RemoveTarget(this);
    noteCancel_.Cancel();
    noteThread_.WaitFor(kYWaitForever);
    watch_.Stop();
    worker.NotifyEvent().RemoveTarget(this);
    worker.Terminate();
    worker.WaitFor(kYWaitForever);
}

YString YUninstallWindow::ReasonsText() {
    YString reasons;
    for (int32 i = 0; i < kReasonCount; ++i) {
        if (reasonBoxes[i]->GetState() == 0) continue;
        reasons.AppendText(kReasons[i]);
        reasons.AppendText("\n");
    }
    return reasons;
}

YString YUninstallWindow::NoteAddress() const {
    // Slashes at the end are dropped below because kNotePath starts with one: "host//" becomes
    // "host" before the path is added. A value that already contains "://" keeps its own scheme.
    YString host = stateDocument->GetAttribute(YString("noteaddress"), YString(kDefaultNoteHost));
    while (host.Length() > 0 && host[host.Length() - 1] == u'/') host = host.Mid(0, host.Length() - 1);
    YString address = host.FindString(YString("://"), 0) >= 0 ? host : YString("http://") + host;
    address.AppendText(kNotePath);
    return address;
}

// The multiplication is done unsigned because a signed overflow would be undefined. For 2024 the
// product is 1049715216 and fits; 4141 is the first year that does not, where 2147663394 wraps to
// -2147303902. The year passes through int16 first, so only its low 16 bits count.
YString YUninstallWindow::CheckNumber(int32 year) {
    // The product wraps as the feedback server computes it.
    const int32 check = static_cast<int32>(static_cast<uint32>(static_cast<int16>(year)) *
                                           static_cast<uint32>(kCheckFactor));
    return YString::FromInt64(check, 10, 0, u' ');
}

// Catches its failures so that a note that cannot be sent does not keep the uninstallation from
// starting. Codes other than the two below leave noteFault empty, so OnNoteSent says nothing of
// them.
void YUninstallWindow::SendNote(const YString& reasons, const YString& comment) {
    try {
        YDateTime now;
        now.SetNowUniversal();
        const YString subject = YString("UNINSTALLATION - ") + productName;
        YSubmitNote(NoteAddress(), subject, CheckNumber(now.year), reasons + YString("\n\n") + comment, YString(),
                    YString(), YString(), false, noteDeadline, &noteCancel_);
    } catch (const YException& e) {
        // The user is never told whether the note arrived; an answer cut
        // off or refused is said where the run was started.
        if (e.Code() == kNoteCutOff) noteFault = YTranslate(YString("The uninstallation's note was cut off: "));
        if (e.Code() == kAnswerRefused)
            noteFault = YTranslate(YString("The answer to the uninstallation's note was refused: "));
        if (noteFault.Length() > 0) noteFault.Append(e.Message());
    } catch (const std::exception&) {
        LogSystemException("YUninstallWindow::SendNote");
    }
}

void YUninstallWindow::OnUninstall(YOnClickParams*) {
    try {
        const YString reasons = ReasonsText();
        YString comment = detailsEdit->GetText();
        comment.Trim();
        // A comment of blanks alone was trimmed to nothing and counts as none. Returning here
        // leaves both buttons as they were, so the person can tick a reason and click again.
        if (reasons.Length() == 0 && comment.Length() == 0) {
            YSetupShowBox(this, YTranslate(YString("Please specify why are you uninstalling the software.")), false);
            return;
        }
        okButton->SetEnabled(false);
        YSharedContent* sending = YSetupTextContent(YTranslate(YString("Sending your note...")));
        infoText->SetContent(sending);
        YSharedContent::Release(sending);
        // The note goes on a thread of its own: the window answers while it
        // is sent, and Cancel still leaves, cutting it off.
        noteReasons_ = reasons;
        noteComment_ = comment;
        noteThread_.window = this;
        noteThread_.SetEventProcessor(YGlobalWindows);
        noteThread_.NotifyEvent().RemoveTarget(this);
        noteThread_.NotifyEvent().AddHandler(this, &YUninstallWindow::OnNoteSent);
        noteStartFailure_.Clear();
        noteWatch_.Start(noteStartFailure_);
        // Without a thread for it the note is not sent.
        if (noteStartFailure_.Length() > 0) {
            // No thread means no end to wait for, so the watch is stopped before the next stage is
            // started from here; OnTimer then has no note left to hand to OnNoteSent.
            noteWatch_.Stop();
            StartUninstall();
        }
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException("YUninstallWindow::OnUninstall");
    }
}

void YUninstallWindow::OnNoteSent(YOnThreadNotifyParams*) {
    try {
        // A note that ends as Cancel is clicked starts nothing.
        if (!noteWatch_.Take() || left_) return;
        if (noteFault.Length() > 0) {
            YString line = noteFault;
            line.Append(YTranslate(YString(" The uninstallation goes on without it.")));
            YSetupPrintNote(line);
        }
        StartUninstall();
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException("YUninstallWindow::OnNoteSent");
    }
}

// Ending the modal loop is the button's own YModalValue::Cancel. This flag covers a note's end
// that is already on its way: OnNoteSent sees it and starts nothing.
void YUninstallWindow::OnCancel(YOnClickParams*) { left_ = true; }

void YUninstallWindow::StartUninstall() {
    cancelButton->SetEnabled(false);
    worker.SetEventProcessor(YGlobalWindows);
    worker.NotifyEvent().RemoveTarget(this);
    worker.NotifyEvent().AddHandler(this, &YUninstallWindow::OnFinished);
    worker.window = this;
    // The worker borrows the document. stateDocument is declared before worker and so is destroyed
    // after it, and StopWorker has joined the thread before that.
    worker.state = stateDocument.get();
    worker.mainFolder = mainPath;
    // The watch is given errorText for a thread that does not start, so OnFinished shows that
    // failure the same way as one from the run itself.
    watch_.Start(worker.errorText);
}

// Stands in for a notification that has not been delivered. Both handlers test Take first, so one
// that comes later for the same end does nothing.
void YUninstallWindow::OnTimer() {
    if (noteWatch_.Ended()) OnNoteSent(nullptr);
    if (watch_.Ended()) OnFinished(nullptr);
}

void YUninstallWindow::OnFinished(YOnThreadNotifyParams*) {
    try {
        if (!watch_.Take()) return;
        finished = true;
        // The timer may find the end before the queue has shown the run's
        // last values: they are shown first, and the end over them.
        progressSink.Finish();
        progressBar->SetProgress(0, 1, 1);
        // The order of the cases matters. A failure text wins over everything, since the worker's
        // results may be incomplete then; an unfinished run comes next, and the kept items and the
        // count of failures are looked at only for a run that ended the product. For example, a
        // finished run with one kept item and two failures gets KeptText and not the last box.
        if (worker.errorText.Length() > 0)
            YSetupShowBox(this, worker.errorText, true);
        else if (!worker.finished)
            YSetupShowBox(this, UnfinishedText(worker), true);
        else if (worker.keptItems.count > 0) {
            // What it left of the person's is said where the run was started.
            YSetupPrintNote(KeptText(worker));
            YSetupShowBox(this, KeptText(worker), false);
        }
        else if (worker.context.failures <= 0)
            YSetupShowBox(this, YTranslate(YString("Uninstallation has been completed.")), false);
        else
            YSetupShowBox(this,
                          YTranslate(YString("<b>Uninstallation has been completed.</b><p><p>Some of the files could "
                                               "not be deleted. You may delete them manually, but they are "
                                               "completely harmless.")),
                          false, true);
        EndModal(1);
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException("YUninstallWindow::OnFinished");
    }
}

int32 YUninstallWindow::ExitStatus() const {
    if (!finished) return kSetupLeft;
    // An uninstallation that could not delete an item of the product did
    // not end it.
    return worker.errorText.Length() > 0 || !worker.finished ? int32(kSetupFailed) : int32(kSetupDone);
}

int32 YRunUninstallWindow(YSetupApplication& application) {
    // A state the window cannot use is reported before any window opens;
    // the window takes it over as loaded.
    std::unique_ptr<YXmlItem> state(new YXmlItem);
    YLoadInstallationState(*state, YSetupStateFileName());
    YRequireWindows(application.Feedback());
    std::unique_ptr<YUninstallWindow> window(new YUninstallWindow(nullptr, std::move(state)));
    window->ShowModal(nullptr);
    // The status is read while the window still exists; the window is destroyed on the way out,
    // which joins its threads.
    return window->ExitStatus();
}
