/*
 * Brings progress values from a worker thread to the window's controls. Each setter stores its
 * value under mutex_ and calls Changed, which posts one update unless one is already pending;
 * OnUpdate then copies everything out under the lock and touches the controls after releasing it.
 * Finish and Detach close this path from the window's side, the first by showing what is left, the
 * second by dropping it.
 */
#include "setup/app/YSetupProgress.h"

#include "app/YModule.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YWindows.h"
#include "setup/app/YSetupWindowParts.h"

YSetupProgress::YSetupProgress() { updated.AddHandler(this, &YSetupProgress::OnUpdate); }

YSetupProgress::~YSetupProgress() {
    updated.CancelQueued();
    DetachFromEvents();
}

void YSetupProgress::Detach() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Clearing the pointers and pending_ under the lock makes an update that is delivered late
        // return early, or find no control to touch.
        statusText = itemText = infoText = nullptr;
        fileBar = totalBar = itemsBar = nullptr;
        pending_ = false;
    }
    updated.CancelQueued();
}

void YSetupProgress::Finish() {
    bool pending;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        pending = pending_;
        // From here on the setters still store their values but post nothing. pending_ stays set,
        // because OnUpdate, fired below, returns at once without it.
        finished_ = true;
    }
    // The queued update is the one shown here, at once.
    updated.CancelQueued();
    if (!pending) return;
    Params params{nullptr, this};
    updated.Fire(&params);
}

void YSetupProgress::SetStatusText(const YString& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    status_.value = text;
    status_.changed = true;
    Changed(lock);
}

void YSetupProgress::SetItemText(const YString& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    item_.value = text;
    item_.changed = true;
    Changed(lock);
}

void YSetupProgress::SetInfoText(const YString& text, bool markup) {
    std::unique_lock<std::mutex> lock(mutex_);
    info_.value = text;
    info_.markup = markup;
    info_.changed = true;
    Changed(lock);
}

// Touches shared state without locking, so the caller must hold mutex_. Values beyond 2 to the
// power 53 may be rounded by the conversion to double.
void YSetupProgress::SetBar(Bar& bar, int64 minimum, int64 maximum, int64 position) {
    bar.minimum = double(minimum);
    bar.maximum = double(maximum);
    bar.position = double(position);
    bar.changed = true;
}

void YSetupProgress::SetFileBar(int64 minimum, int64 maximum, int64 position) {
    std::unique_lock<std::mutex> lock(mutex_);
    SetBar(file_, minimum, maximum, position);
    Changed(lock);
}

void YSetupProgress::SetTotalBar(int64 minimum, int64 maximum, int64 position) {
    std::unique_lock<std::mutex> lock(mutex_);
    SetBar(total_, minimum, maximum, position);
    Changed(lock);
}

void YSetupProgress::SetItemsBar(int64 minimum, int64 maximum, int64 position) {
    std::unique_lock<std::mutex> lock(mutex_);
    SetBar(items_, minimum, maximum, position);
    Changed(lock);
}

void YSetupProgress::Changed(std::unique_lock<std::mutex>& lock) {
    // One pending update serves for every value stored before it runs: file positions 10, 20 and
    // 30 set in a row post once, and the bar goes straight to 30.
    if (pending_ || finished_) return;
    pending_ = true;
    Params params{YGlobalWindows, this};
    // The lock must be released before firing: without a window system OnUpdate runs inside this
    // call and takes the same mutex, which would deadlock. pending_ is already set by then, so
    // that OnUpdate does its work.
    lock.unlock();
    updated.Fire(&params);
    if (YGlobalWindows != nullptr) YGlobalWindows->Wake();
}

void YSetupProgress::OnUpdate(Params*) {
    Text status, item, info;
    Bar file, total, items;
    YStatic *statusControl, *itemControl, *infoControl;
    YProgressBar *fileControl, *totalControl, *itemsControl;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!pending_) return;
        // pending_ and the changed flags are cleared in the same locked step as the copies, so a
        // value stored afterwards posts a new update and none is lost between the two.
        pending_ = false;
        status = status_;
        item = item_;
        info = info_;
        file = file_;
        total = total_;
        items = items_;
        status_.changed = item_.changed = info_.changed = file_.changed = total_.changed = items_.changed = false;
        statusControl = statusText;
        itemControl = itemText;
        infoControl = infoText;
        fileControl = fileBar;
        totalControl = totalBar;
        itemsControl = itemsBar;
    }
    if (status.changed) YSetupShowText(statusControl, status.value);
    if (item.changed) YSetupShowText(itemControl, item.value);
    if (info.changed) YSetupShowText(infoControl, info.value, info.markup);
    if (file.changed && fileControl != nullptr) fileControl->SetProgress(file.minimum, file.maximum, file.position);
    if (total.changed && totalControl != nullptr)
        totalControl->SetProgress(total.minimum, total.maximum, total.position);
    if (items.changed && itemsControl != nullptr)
        itemsControl->SetProgress(items.minimum, items.maximum, items.position);
}
