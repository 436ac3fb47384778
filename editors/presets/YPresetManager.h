#pragma once

#include <memory>
#include <type_traits>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "core/YDateTime.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "core/YTypes.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YPresetButtons.h"
#include "editors/presets/YPresetTree.h"
#include "editors/presets/YPresetWindow.h"
#include "gui/style/YCaptionButton.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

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
    // lacks, sends the own named presets never sent and stores the file,
    // behind a progress window over owner (may be null). Answers how many
    // presets were added. Throws "Could not access the preset exchange
    // server." when nothing usable came back or the upload failed; the
    // merged presets are then stored, but neither the marks of the sent
    // presets nor the new index and date. Each of its two requests ends
    // within exchangeDeadline in all, and reads no more of the server's
    // answer than its bound (16 MiB of presets received, the first 256
    // bytes of the send's answer).
    int32 ExchangeOnline(const YString& address, YControl* owner);

    // Milliseconds a request of the exchange may take in all.
    static constexpr int32 kExchangeDeadline = 120000;
    int32 exchangeDeadline = kExchangeDeadline;

    YString kind;
    // Empty disables the exchange.
    YString exchangeAddress;
    // Days between two exchanges.
    int32 exchangeInterval = 7;
};

// Merges the received folder into the local one: received presets whose
// name the local folder lacks are appended with "ExchangeIndex" = index,
// folders are matched by "Name" and merged, unknown folders are appended
// whole with every preset in them taking the index. Answers how many
// presets were added. Names compare without regard to case.
int32 YMergeExchangedPresets(YXmlItem& received, YXmlItem& local, int32 index);

// The preset manager of one editor: loads preset elements into the managed
// object, steps through the presets of its file, and gives the editor its
// caption buttons, preset menu and preset window.
//
// A managed type X offers, as free functions found through its type:
//   bool YLoadPresetInto(X& object, YXmlItem& preset, YObject* control);
//     true when the preset was taken over; the control is passed through;
//   bool YMakePresetPreview(X& object, YXmlItem& preset, YSharedContent*& holder, YDrawer& style);
//     the preview of a plain preset, scaled by style (menu and window only);
//   bool YSavePresetFrom(X& object, YXmlItem& preset, int32 index, YControl* parent, bool replace);
//     writes the object into a new or emptied preset; false when the user
//     cancelled (the window's Add and Replace only).
template <class X>
class YPresetManagerT : public YPresetManagerBase {
public:
    typedef YPresetTreeNode PresetTree;
    typedef YOnItemParams<YCaptionButton*> ClickParams;
    class PresetWindow;

    YPresetManagerT() {}
    ~YPresetManagerT() override { DetachFromEvents(); }

    // Loads one "preset" element, compressed or plain, into the managed
    // object, announces it and lays the layout control out again. False
    // when the managed object refused it.
    bool LoadPreset(YXmlItem& element, YObject* control);
    // Reads the preset file and loads the preset step places after the
    // current one, wrapping around. False when the file cannot be read or
    // holds no preset; the current index then stays.
    bool LoadPresetByOffset(YObject* control, int32 step);
    // Click handlers of the next and previous caption buttons.
    void OnNextPreset(ClickParams* params) { LoadPresetByOffset(params ? params->item : nullptr, 1); }
    void OnPreviousPreset(ClickParams* params) { LoadPresetByOffset(params ? params->item : nullptr, -1); }

    // Attaches "presetbutton", "presetprevious" and "presetnext" to panel.
    // caption adds the text "Presets" to the first; menu makes it show the
    // preset menu before the window.
    void CreateCaptionButtons(YControl* panel, bool caption, bool menu);
    // The menu of the file's top-level presets and "Edit" (with the
    // description) over owner. Loads a chosen preset and answers false;
    // true for "Edit" or a file that cannot be read.
    bool ShowPresetMenu(YControl* owner, const YString& description);
    // Click handlers of the presets button: the window at once, or the
    // menu first.
    void OpenPresetWindow(ClickParams* params);
    void OpenPresetMenu(ClickParams* params);

    // Not owned; set by the owner before any preset operation.
    X* managed = nullptr;
    // Not owned, may be null.
    YControl* layoutControl = nullptr;
    // Announces every load; its sender is the managed object.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> presetLoaded;
    // Not owned; set by the caption-button builder.
    YCaptionButton* presetsButton = nullptr;
    // Position among all presets of the file, in document order, of the
    // preset handled last; memory only.
    int32 currentIndex = 0;

private:
    X& Managed() {
        if (managed == nullptr)
            throw YException(YString(), YString("The preset manager has no managed object."), YException::kNotInitialized);
        return *managed;
    }
    static YControl* Sender(ClickParams* params) {
        return params != nullptr ? dynamic_cast<YControl*>(params->sender) : nullptr;
    }
};

// The preset window of a manager over the managed object's operations.
template <class X>
class YPresetManagerT<X>::PresetWindow : public YPresetWindow {
public:
    PresetWindow(YPresetManagerT& owner, YControl* ownerControl)
        : YPresetWindow(owner, owner.currentIndex, ownerControl), presets_(owner) {
        Build();
    }

protected:
    bool MakePreview(YXmlItem& preset, YSharedContent*& holder, YDrawer& style) override {
        return YMakePresetPreview(presets_.Managed(), preset, holder, style);
    }
    bool SavePreset(YXmlItem& preset, int32 index, bool replace) override {
        return YSavePresetFrom(presets_.Managed(), preset, index, this, replace);
    }
    void LoadPreset(YXmlItem& preset) override { presets_.LoadPreset(preset, this); }

private:
    YPresetManagerT& presets_;
};

// The new index of a step: wraps around n presets; a negative sum that
// stays negative after adding 100 times n gives 0.
int32 YPresetStepIndex(int32 current, int32 step, int32 count);

// The root a preset file is read into when it is stepped through.
std::unique_ptr<YXmlItem> YReadPresetFileForStepping(const YString& kind);

// The sender of the preset-loaded event: the managed object when it is one.
template <class X>
YObject* YPresetEventSender(X* object) {
    if constexpr (std::is_base_of<YObject, X>::value)
        return object;
    else
        return nullptr;
}

template <class X>
bool YPresetManagerT<X>::LoadPreset(YXmlItem& element, YObject* control) {
    X& object = Managed();
    std::unique_ptr<YXmlItem> plain = YExpandPreset(element);
    YXmlItem& preset = plain ? *plain : element;
    if (!YLoadPresetInto(object, preset, control))
        return false;
    // Without a window manager the handlers run at once.
    YOnNotifyParams notify{YGlobalWindows, YPresetEventSender(managed)};
    presetLoaded.Fire(&notify);
    if (layoutControl != nullptr)
        layoutControl->RecalculateLayout();
    return true;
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

template <class X>
void YPresetManagerT<X>::CreateCaptionButtons(YControl* panel, bool caption, bool menu) {
    const YString text = caption ? YTranslate(YString("Presets")) : YString();
    presetsButton = YPresetButtons::Attach(
        panel, "presetbutton", YStdIcon::Process, text,
        YTranslate(YString("<name>Presets button</name> displays a window where you can load and manage available presets.")));
    if (menu)
        presetsButton->OnClicked.AddHandler(this, &YPresetManagerT::OpenPresetMenu);
    else
        presetsButton->OnClicked.AddHandler(this, &YPresetManagerT::OpenPresetWindow);
    YCaptionButton* previous = YPresetButtons::Attach(
        panel, "presetprevious", YStdIcon::Left, YString(),
        YTranslate(YString("<name><img icon=left> button</name> loads previous preset.")));
    previous->OnClicked.AddHandler(this, &YPresetManagerT::OnPreviousPreset);
    YCaptionButton* next = YPresetButtons::Attach(panel, "presetnext", YStdIcon::Right, YString(),
                                                  YTranslate(YString("<name><img icon=right> button</name> loads next preset.")));
    next->OnClicked.AddHandler(this, &YPresetManagerT::OnNextPreset);
    next->SetFlag4(true);
}

template <class X>
bool YPresetManagerT<X>::ShowPresetMenu(YControl* owner, const YString& description) {
    X& object = Managed();
    return YPresetButtons::ShowMenu(
        PresetFilePath(), owner, description,
        [&object](YXmlItem& preset, YSharedContent*& holder, YDrawer& style) {
            return YMakePresetPreview(object, preset, holder, style);
        },
        [this, owner](YXmlItem& preset) { LoadPreset(preset, owner); });
}

template <class X>
void YPresetManagerT<X>::OpenPresetWindow(ClickParams* params) {
    PresetWindow window(*this, Sender(params));
    window.ShowModal(YControl::kKeepParentWindow);
}

template <class X>
void YPresetManagerT<X>::OpenPresetMenu(ClickParams* params) {
    if (ShowPresetMenu(Sender(params), YTranslate(YString("Shows a preset editor providing additional features."))))
        OpenPresetWindow(params);
}
