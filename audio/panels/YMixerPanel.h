#pragma once

#include "app/YEventParams.h"
#include "audio/YMixerAudioFilter.h"
#include "core/YListSort.h"
#include "gui/window/YPanel.h"

class YControl;

// The mixer's settings panel: one row per input with its eye box (which
// input's editor shows), enable box, volume and pan trackers, mode button
// and copy and paste buttons. Its handlers reach the mixer through the
// panel's kPanelMixerKey attachment, which the mixer clears when it goes;
// the panel going away makes the mixer forget it.
class YMixerPanel : public YPanel {
public:
    // Row controls carry their row under this key.
    static constexpr int32 kRowKey = 0x5449534D;
    // The value controls of a row, as RedrawRow finds them.
    enum RowValue : int32 { kVolumeValue = 0, kPanValue = 1 };
    static int32 RowValueKey(int32 row, RowValue which) { return row * 2 + which; }

    YMixerPanel(YControl* parent, YMixerAudioFilter& mixer);
    ~YMixerPanel() override;

    // Builds the panel in the parent and stores it in the mixer's panel.
    static YMixerPanel* Build(YMixerAudioFilter& mixer, YControl* parent);

    // Every input's mode button shows the name of its mode.
    static void UpdateModeCaptions(YMixerAudioFilter& mixer);
    // The registered editor of the shown input is visible, the others hidden.
    static void ShowInputEditors(YMixerAudioFilter& mixer);

    // Null once the mixer is gone.
    YMixerAudioFilter* Mixer() const;

    void OnVisibilityClicked(YOnNotifyParams* params);
    void OnInputChanged(YOnNotifyParams* params);
    void OnVolumeOrPanChanged(YOnNotifyParams* params);
    void OnModeMenu(YOnClickParams* params);
    void OnCopyClicked(YOnClickParams* params);
    void OnPasteClicked(YOnClickParams* params);

    // Redraws the control registered under key (RowValueKey); an unknown
    // key does nothing.
    void RedrawRow(int32 key);

private:
    struct KeyedControl {
        int32 key;
        YControl* control;
    };

    void Register(int32 key, YControl* control);
    void AddRow(YMixerAudioFilter& mixer, int32 row);
    // Queues the notification to the window manager, so that the handlers
    // run after the control's own event.
    static void Post(YAudioGeneratorObject::Event& event, YMixerAudioFilter& mixer);

    // The rows' value controls by key, eight buckets sorted by key.
    YBucketedList<KeyedControl, 8> keyed_;
};
