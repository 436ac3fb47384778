/*
 * Turns controls into top-level windows and manages their parent links, styles, showing, modal
 * runs and closing. Two trees are kept apart: children and ownerWindow describe the controls
 * inside one window, while childWindows and parentWindow link whole windows. CreateWindow comes
 * first, as it makes the window's lock and owner links. Later calls mostly update flags under that
 * lock and then pass the change to the window system if there is one. ShowModal lists its window
 * while the loop runs, which lets Close tell a modal window from one that is merely open.
 */
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

namespace {

using Flag = YControl::Flag;

// The windows whose ShowModal runs, innermost last (user-interface thread).
std::vector<YControl*>& ModalRuns() {
    static std::vector<YControl*> runs;
    return runs;
}

bool RunsModally(YControl* window) {
    const std::vector<YControl*>& runs = ModalRuns();
    return std::find(runs.begin(), runs.end(), window) != runs.end();
}

// Keeps the window in the list of modal runs while its loop runs.
class ModalRun {
public:
    explicit ModalRun(YControl* window) : window_(window) { ModalRuns().push_back(window); }
    ~ModalRun() {
        std::vector<YControl*>& runs = ModalRuns();
        // The search runs from the back, so nested runs of one window drop the innermost entry. A
        // reverse iterator's base lies one element further on, hence the step: in A, B, A the
        // match is index 2, its own base is 3, and the base of the next one is 2.
        auto at = std::find(runs.rbegin(), runs.rend(), window_);
        if (at != runs.rend())
            runs.erase(std::next(at).base());
    }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

private:
    YControl* window_;
};

// Removes the first match only and returns at once, because Delete changes the list being walked.
void RemoveFrom(YList<YControl*>& list, YControl* control) {
    for (int32 i = 0; i < list.count; ++i) {
        if (list.items[i] == control) {
            list.Delete(i);
            return;
        }
    }
}

// Follows children, not childWindows, so separate windows below this one keep their own owner.
void SetOwnerOfSubtree(YControl* control, YControl* owner) {
    control->ownerWindow = owner;
    for (int32 i = 0; i < control->children.count; ++i)
        SetOwnerOfSubtree(control->children.items[i], owner);
}

// Puts the window's PaintEnabled back on every way out.
class PaintEnabledCleared {
public:
    // The earlier state is remembered instead of assuming it was on, so a nested use does not
    // switch painting on too early. A null window is allowed and does nothing.
    explicit PaintEnabledCleared(YControl* window)
        : window_(window), was_(window != nullptr && window->HasFlag(Flag::PaintEnabled)) {
        if (window_ != nullptr)
            window_->SetFlag(Flag::PaintEnabled, false);
    }
    ~PaintEnabledCleared() {
        if (window_ != nullptr)
            window_->SetFlag(Flag::PaintEnabled, was_);
    }
    PaintEnabledCleared(const PaintEnabledCleared&) = delete;
    PaintEnabledCleared& operator=(const PaintEnabledCleared&) = delete;

private:
    YControl* window_;
    bool was_;
};

}  // namespace

// A marker that is compared and must not be dereferenced. It leaves null free to mean "no parent
// window" in ShowModal.
YControl* const YControl::kKeepParentWindow = reinterpret_cast<YControl*>(static_cast<intptr_t>(-1));
uint8 YControl::modalClaimsOutsideClicks = 0;

// --- Becoming a window ------------------------------------------------------------

void YControl::CreateWindow(YControl* parentControl, const YString& title, uint8 optionA,
                            YVector2DT<int32> position, YVector2DT<int32> size, uint8 optionB) {
    YERWLock* lock = new YERWLock();
    // Stored early because SetStyle below already asks for the window lock.
    windowLock = lock;
    // Its own window first, so that the style below is this window's and
    // not that of a window the control was part of.
    SetOwnerOfSubtree(this, this);
    if (parentControl != nullptr && parentControl->ownerWindow != nullptr &&
        parentControl->ownerWindow->style != nullptr)
        SetStyle(parentControl->ownerWindow->style);
    SetFlag(Flag::Movable, true);
    SetFlag(Flag::ResizableX, true);
    SetFlag(Flag::ResizableY, true);
    if (controltype == 0 || controltype == 1 || controltype == 4)
        controltype = 2;
    if (captiontype == 0)
        captiontype = 3;
    posx = position.x;
    posy = position.y;
    // Read after SetStyle, so a style taken from the parent's window already sets the scale. The
    // fields hold the scaled size, at least 1 each way, while the window system is given the
    // unscaled one.
    YStyle* s = GetEffectiveStyle();
    int32 width = s != nullptr ? s->ScaleX(size.x) : size.x;
    int32 height = s != nullptr ? s->ScaleY(size.y) : size.y;
    sizex = width < 1 ? 1 : width;
    sizey = height < 1 ? 1 : height;

    YSynchronizationGuard guard(lock, kYSyncExclusive, kWaitForever);
    SetFlag(Flag::TabStop, false);
    SetFlag(Flag::WindowOpen, false);
    captionText = title;
    YWindowSystem* system = GetWindowSystem();
    // Thrown before the window is linked to a parent or listed in YGlobalWindows, so neither is
    // left pointing at a window that was not created.
    if (system == nullptr)
        throw YException(YString(), YTranslate(YString("There is no window system to create the window.")),
                         YException::kGeneral);
    system->CreateWindow(this, title, reinterpret_cast<void*>(static_cast<uintptr_t>(optionA)),
                         {position.x, position.y}, {size.x, size.y}, optionB != 0);
    // Cleared so that SetParentWindow compares against no parent; with a null parentControl it
    // then returns at once.
    parentWindow = nullptr;
    SetParentWindow(parentControl);
    // Set only once the native window exists, since Hide uses this flag to decide whether there is
    // one to hide.
    SetFlag(Flag::NativeWindow, true);
    if (YGlobalWindows != nullptr)
        YGlobalWindows->windows.Add(this);
    // The window is the first to be offered what nothing on the route handled.
    AddMessageHook(this);
}

void YControl::SetParentWindow(YControl* other) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Any control may be given; the link always goes to the window that contains it.
    YControl* newParent = other != nullptr ? other->ownerWindow : nullptr;
    if (newParent == parentWindow)
        return;
    // Show, Hide and Close walk the child windows: a cycle would never end.
    for (YControl* w = newParent; w != nullptr; w = w->parentWindow) {
        // If A is the parent of B, making B the parent of A walks from B to A and throws here,
        // before either list has changed.
        if (w == ownerWindow)
            throw YException(YString(),
                             YTranslate(YString("A window cannot become a child window of itself or of its own "
                                                "child windows.")),
                             YException::kInvalidArgument);
    }
    // Leaving the old list before joining the new one keeps a window in one parent's list at most.
    if (parentWindow != nullptr)
        RemoveFrom(parentWindow->childWindows, this);
    parentWindow = newParent;
    if (newParent != nullptr)
        newParent->childWindows.Add(this);
    // With no new parent this does nothing, so a detached window keeps the style it had.
    InheritStyle(newParent);
    if (YWindowSystem* system = GetWindowSystem())
        system->SetOwnerWindow(this, newParent, (flags[6] & 4) != 0);
}

void YControl::InheritStyle(YControl* other) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (other == nullptr || ownerWindow == nullptr || other->ownerWindow == nullptr)
        return;
    // The stored style is copied, not the effective one: a parent that relies on the default
    // passes on null, and this window then follows the default too.
    YStyle* otherStyle = other->ownerWindow->style;
    if (ownerWindow->style == otherStyle)
        return;
    // Must run before the pointer changes, because it looks up the effective style to release the
    // controls from. Afterwards the new style would be asked to release what the old one prepared.
    ReleaseStyleTree();
    ownerWindow->style = otherStyle;
    if (ownerWindow->style != nullptr || (YGlobalWindows != nullptr && YGlobalWindows->defaultStyle != nullptr))
        ReapplyStyle();
}

void YControl::SetStyle(YStyle* newStyle) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // A style already in effect is not stored, so a window that gets it as the default goes on
    // following the default.
    if (newStyle == GetEffectiveStyle())
        return;
    ReleaseStyleTree();
    if (ownerWindow != nullptr)
        ownerWindow->style = newStyle;
    else
        style = newStyle;
    if (newStyle != nullptr || (YGlobalWindows != nullptr && YGlobalWindows->defaultStyle != nullptr))
        ReapplyStyle();
}

void YControl::ReapplyStyle() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The minimal size must be measured again under the new style, so it is marked stale before
    // the layout is recalculated.
    SetFlag(Flag::MinimalSizeValid, false);
    RecalculateLayout();
}

void YWindows::ReapplyStyle(YStyle* chosen) {
    if (chosen == nullptr)
        chosen = defaultStyle;
    if (chosen == nullptr)
        return;
    for (int32 i = 0; i < windows.count; ++i) {
        YControl* window = windows.items[i];
        // A window without its own style counts as using the default, so reapplying the default
        // reaches it as well.
        YStyle* used = window->style != nullptr ? window->style : defaultStyle;
        if (used == chosen)
            window->ReapplyStyle();
    }
}

void YWindows::SetDefaultStyle(YStyle* newStyle) {
    if (defaultStyle != nullptr) {
        for (int32 i = 0; i < windows.count; ++i) {
            YControl* window = windows.items[i];
            // Released while defaultStyle still names the old style. Windows that named the old
            // default explicitly are reset to null: with default A and windows using null, A and
            // B, the first two move to the new default and B is left alone.
            if (window->style == nullptr || window->style == defaultStyle) {
                window->ReleaseStyleTree();
                window->style = nullptr;
            }
        }
    }
    defaultStyle = newStyle;
    if (defaultStyle == nullptr)
        return;
    // A second pass, because the windows can only be laid out again once the new default is in
    // place.
    for (int32 i = 0; i < windows.count; ++i) {
        if (windows.items[i]->style == nullptr)
            windows.items[i]->ReapplyStyle();
    }
}

// --- Showing and hiding ------------------------------------------------------------

void YControl::Show() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetFlag(Flag::Shown, true);
    if (ownerWindow != nullptr && ownerWindow->HasFlag(Flag::PaintEnabled))
        RecalculateLayout();
    else
        LayoutWindow();
    {
        // The inner block ends before focus and display are handled, so PaintEnabled has its
        // earlier state back by then.
        PaintEnabledCleared quiet(ownerWindow);
        SyncFromNativeWindow(true);
    }
    // A window shown again keeps its focused control; one is picked only when there is none.
    if (ownerWindow != nullptr && ownerWindow->focusedControl == nullptr)
        ownerWindow->FocusNext();
    YWindowSystem* system = GetWindowSystem();
    if (system != nullptr)
        system->ShowWindow(this);
    // Hide leaves the Shown flag of child windows alone, so they come back with their parent.
    // Close clears it, so closed ones stay away.
    for (int32 i = 0; i < childWindows.count; ++i) {
        YControl* child = childWindows.items[i];
        if (child->HasFlag(Flag::Shown))
            child->Show();
    }
}

void YControl::ShowWindow() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetFlag(Flag::WindowOpen, true);
    Show();
    ActivateWindow();
    RenderWindowNow();
}

// The lock is taken in separate blocks and this method does not hold it around RunModal; held
// there, it would keep other threads out for as long as the dialog is open.
int32 YControl::ShowModal(YControl* parentControl) {
    YERWLock* lock = GetWindowLock();
    {
        YSynchronizationGuard guard(lock, kYSyncExclusive, kWaitForever);
        YControl* newParent;
        // Tested first, because the marker is no real window and reading its ownerWindow would be
        // invalid.
        if (parentControl == kKeepParentWindow)
            newParent = parentWindow;
        else if (parentControl == nullptr)
            newParent = nullptr;
        else
            newParent = parentControl->ownerWindow;
        if (newParent != parentWindow)
            SetParentWindow(newParent);
        SetFlag(Flag::WindowOpen, true);
        if (modalClaimsOutsideClicks != 0)
            SetFlag(Flag::ModalClaimsClicks, true);
        // Reset so that the result of an earlier run is not returned for this one.
        modalResult = 0;
    }
    {
        YSynchronizationGuard guard(lock, kYSyncShared, kWaitForever);
        Show();
        ActivateWindow();
    }
    if (YWindowSystem* system = GetWindowSystem()) {
        // Listed only while the loop runs. Without a window system the loop is skipped and the
        // window is hidden again straight away.
        ModalRun run(this);
        system->RunModal(this);
    }
    {
        YSynchronizationGuard guard(lock, kYSyncExclusive, kWaitForever);
        // Both flags are down before Hide, so a later Show of the parent window does not bring the
        // finished dialog back.
        SetFlag(Flag::WindowOpen, false);
        SetFlag(Flag::Shown, false);
    }
    {
        YSynchronizationGuard guard(lock, kYSyncShared, kWaitForever);
        Hide();
        if (parentWindow != nullptr) {
            parentWindow->modalResult = 0;
            parentWindow->ActivateWindow();
        }
    }
    return modalResult;
}

// Passes the result on to the window system and does not store modalResult itself. A window that
// is not open ignores the call.
void YControl::EndModal(int32 result) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!HasFlag(Flag::WindowOpen))
        return;
    if (YWindowSystem* system = GetWindowSystem())
        system->EndModal(this, result);
}

void YControl::Hide() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetFlag(Flag::WindowOpen, false);
    // With SaveStateOnConfirmOnly, results 0 and 1 still save. A run that leaves modalResult at 2,
    // the number Close passes to EndModal, does not.
    if (IsWindow() && HasFlag(Flag::AutoSaveState) &&
        (!HasFlag(Flag::SaveStateOnConfirmOnly) || modalResult == 0 || modalResult == 1))
        SaveStateToFile();
    for (int32 i = 0; i < childWindows.count; ++i)
        childWindows.items[i]->Hide();
    YWindowSystem* system = GetWindowSystem();
    if (system != nullptr && ownerWindow != nullptr && ownerWindow->HasFlag(Flag::NativeWindow))
        system->HideWindow(ownerWindow);
}

void YControl::Close() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // A copy: closing a child window may take it out of the list.
    YList<YControl*> children;
    for (int32 i = 0; i < childWindows.count; ++i)
        children.Add(childWindows.items[i]);
    for (int32 i = 0; i < children.count; ++i)
        children.items[i]->Close();
    // Only a modal loop waits for a result; a window opened without one
    // (ShowWindow) is hidden instead.
    if (HasFlag(Flag::WindowOpen) && RunsModally(this)) {
        // This only asks the loop to end. ShowModal then hides the window and activates the
        // parent, so the steps below must not run here as well.
        EndModal(2);
        return;
    }
    if (parentWindow != nullptr)
        parentWindow->ActivateWindow();
    Hide();
    SetFlag(Flag::Shown, false);
    YWindowSystem* system = GetWindowSystem();
    // Closing the last visible window ends the program; Hide alone does not.
    if (system != nullptr && !YGlobalWindows->AnyWindowVisible())
        system->Quit();
}

// The question is asked only on this route; a direct call to Close goes ahead without it.
void YControl::CloseRequest() {
    if (CanClose())
        Close();
}

bool YControl::CanClose() {
    if (!HasFlag(Flag::ConfirmClose))
        return true;
    YSharedContent* question = nullptr;
    YSharedContent::Create(question);
    bool yes = false;
    // The question text is reference counted and has to be released on both ways out, as
    // translating or asking may throw.
    try {
        question->data.SetText(YTranslate(YString("Are you sure you want to close the application?")));
        question->data.textFlags = 8;
        yes = YWindowCloseQuestion(question, this);
    } catch (...) {
        YSharedContent::Release(question);
        throw;
    }
    YSharedContent::Release(question);
    return yes;
}

// Answers yes without asking, so ConfirmClose has an effect only after YWindowCloseQuestion is
// pointed at another function.
bool YDefaultCloseQuestion(YSharedContent*, YControl*) { return true; }

YWindowCloseQuestionFunction YWindowCloseQuestion = &YDefaultCloseQuestion;

// --- Accessors -----------------------------------------------------------------------

void YControl::SetControlType(int32 type) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    controltype = type;
    Invalidate();
}

void YControl::SetFont(int32 newFont) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    font = newFont;
    Invalidate();
}

void YControl::ReleaseStyleTree() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The flag also prunes the walk: a control without it returns before its children are visited,
    // so repeated calls are cheap.
    if (!HasFlag(Flag::StylePrepared))
        return;
    SetFlag(Flag::StylePrepared, false);
    if (YStyle* s = GetEffectiveStyle()) {
        // The renderer is obtained from the style, so it lets go of the control before the style
        // does.
        if (YRenderer* renderer = s->GetRenderer(this))
            renderer->ReleaseControl(this);
        s->ReleaseControl(this);
    }
    for (int32 i = 0; i < children.count; ++i)
        children.items[i]->ReleaseStyleTree();
}
