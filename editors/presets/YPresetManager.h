#pragma once

#include <memory>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YPresetTree.h"
#include "io/YXmlItem.h"

class YControl;
class YCaptionButton;

// What every preset manager shares: the kind of its presets, which names
// its preset file and its presets to the exchange server.
class YPresetManagerBase : public YEventTarget {
public:
    YPresetManagerBase() {}
    ~YPresetManagerBase() override;

    // The manager's preset file.
    YString PresetFilePath() const { return YPresetFilePath(kind); }

    // Whether opening a preset window should exchange now: never without an
    // address; always when root has no "LastOnlineExchange"; otherwise only
    // when more than intervalDays whole days of seconds lie between that
    // date and now. A stored date that cannot be read throws.
    static bool IsExchangeDue(const YString& address, int32 intervalDays, YXmlItem& root, const YDateTime& now);

    // Receives the server's presets of this kind, adds those the preset file
    // lacks, sends the own presets never sent and stores the file. Answers
    // how many presets were added. Throws "Could not access the preset
    // exchange server." when nothing usable came back or the upload failed.
    int32 ExchangeOnline(const YString& address);

    YString kind;
};

// Merges the received folder into the local one: received presets whose
// name the local folder lacks are appended with "ExchangeIndex" = index,
// folders are matched by "Name" and merged, unknown folders are appended
// whole with every preset in them taking the index. Answers how many
// presets were added. Names compare without regard to case.
int32 YMergeExchangedPresets(YXmlItem& received, YXmlItem& local, int32 index);

// The preset manager of one editor: loads preset elements into the managed
// object and steps through the presets of its file.
//
// A managed type X offers its load operation as the free function
//   bool YLoadPresetInto(X& object, YXmlItem& preset, YObject* control);
// which answers true when the preset was taken over; the control is passed
// through unchanged.
template <class X>
class YPresetManagerT : public YPresetManagerBase {
public:
    typedef YPresetTreeNode PresetTree;

    YPresetManagerT() {}
    ~YPresetManagerT() override { DetachFromEvents(); }

    // Loads one "preset" element, compressed or plain, into the managed
    // object. False when the managed object refused it.
    bool LoadPreset(YXmlItem& element, YObject* control);
    // Reads the preset file and loads the preset step places after the
    // current one, wrapping around. False when the file cannot be read or
    // holds no preset; the current index then stays.
    bool LoadPresetByOffset(YObject* control, int32 step);
    // Click handlers of the next and previous caption buttons.
    void OnNextPreset(YOnClickParams* params) { LoadPresetByOffset(params ? params->sender : nullptr, 1); }
    void OnPreviousPreset(YOnClickParams* params) { LoadPresetByOffset(params ? params->sender : nullptr, -1); }

    // Not owned; set by the owner before any preset operation.
    X* managed = nullptr;
    // Not owned, may be null.
    YControl* layoutControl = nullptr;
    // Empty disables the exchange.
    YString exchangeAddress;
    // Days between two exchanges.
    int32 exchangeInterval = 7;
    // Announces every load; its sender is the managed object.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> presetLoaded;
    // Not owned; set by the caption-button builder.
    YCaptionButton* presetsButton = nullptr;
    // Position among all presets of the file, in document order, of the
    // preset handled last; memory only.
    int32 currentIndex = 0;
};

// The new index of a step: wraps around n presets; a negative sum that
// stays negative after adding 100 times n gives 0.
int32 YPresetStepIndex(int32 current, int32 step, int32 count);

// The root a preset file is read into when it is stepped through.
std::unique_ptr<YXmlItem> YReadPresetFileForStepping(const YString& kind);

template <class X>
bool YPresetManagerT<X>::LoadPreset(YXmlItem& element, YObject* control) {
    if (managed == nullptr)
        throw YException(YString(), YString("The preset manager has no managed object."), YException::kNotInitialized);
    std::unique_ptr<YXmlItem> plain = YExpandPreset(element);
    YXmlItem& preset = plain ? *plain : element;
    return YLoadPresetInto(*managed, preset, control);
}

template <class X>
bool YPresetManagerT<X>::LoadPresetByOffset(YObject* control, int32 step) {
    std::unique_ptr<YXmlItem> root = YReadPresetFileForStepping(kind);
    if (!root)
        return false;
    YXmlItem::ItemPointers presets;
    YCollectPresets(*root, presets);
    if (presets.count == 0)
        return false;
    const int32 index = YPresetStepIndex(currentIndex, step, presets.count);
    LoadPreset(*presets.items[index], control);
    currentIndex = index;
    return true;
}
