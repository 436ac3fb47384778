#pragma once

#include <mutex>

#include "app/YEvent.h"
#include "app/YEventTarget.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "setup/engine/YInstallLog.h"

class YProgressBar;
class YStatic;

// The window side of a run's progress. The worker's calls only store the
// latest values and, when none is pending, post one update to the
// user-interface thread, which then shows whatever is latest: the worker
// never waits for that thread and never takes a window lock, so a window
// may join it at any time. Each control may be null (that value is not
// shown). Without a window system the update runs at once.
class YSetupProgress : public YEventTarget, public YInstallProgress {
public:
    struct Params {
        YEventProcessor* processor;
        YObject* sender;
    };

    YSetupProgress();
    // Drops a pending update and waits for one in delivery.
    ~YSetupProgress() override;

    void SetStatusText(const YString& text) override;
    void SetItemText(const YString& text) override;
    void SetInfoText(const YString& text, bool markup) override;
    void SetFileBar(int64 minimum, int64 maximum, int64 position) override;
    void SetTotalBar(int64 minimum, int64 maximum, int64 position) override;
    // A window's own count of the items of a run (the update window's total
    // bar), posted like the engine's values.
    void SetItemsBar(int64 minimum, int64 maximum, int64 position);

    // Forgets the controls and drops a pending update; the window calls it
    // after joining its worker, before its controls go.
    void Detach();
    // The run has ended (its worker joined): what is pending is shown now,
    // before the window shows the end, and nothing posted later is shown
    // over that end.
    void Finish();

    YStatic* statusText = nullptr;
    YStatic* itemText = nullptr;
    YStatic* infoText = nullptr;
    YProgressBar* fileBar = nullptr;
    YProgressBar* totalBar = nullptr;
    YProgressBar* itemsBar = nullptr;
    // Fired on the user-interface thread for each update; the first handler
    // shows the values, later ones (tests) see the controls after it.
    YEvent<Params, YHandlerNoAdditionals> updated;

private:
    struct Text {
        YString value;
        bool markup = false;
        bool changed = false;
    };
    struct Bar {
        double minimum = 0;
        double maximum = 0;
        double position = 0;
        bool changed = false;
    };

    void OnUpdate(Params* params);
    // Stores under the lock; posts unless an update is pending.
    void Changed(std::unique_lock<std::mutex>& lock);
    static void SetBar(Bar& bar, int64 minimum, int64 maximum, int64 position);

    std::mutex mutex_;
    bool pending_ = false;
    bool finished_ = false;
    Text status_, item_, info_;
    Bar file_, total_, items_;
};
