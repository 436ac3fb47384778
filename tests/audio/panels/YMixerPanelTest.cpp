/*
 * Tests the panel a mixer builds for its inputs by clicking its controls in an open window, then
 * checking the inputs, the displayed texts and two notification counts. The fixture joins two
 * oscillators to one mixer; Build has the mixer create its panel inside the host container and
 * then opens the window, so values set before Build are what the panel starts from. Controls are
 * found by id: the panel's prefix, then a name ending in the row number. Steps for the mode menu
 * are queued before the click that opens it. The copy and paste tests go through the clipboard,
 * whose content outlasts a panel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/YMixerAudioFilter.h"
#include "audio/YOscillatorAudioSource.h"
#include "audio/panels/YGeneratorPanels.h"
#include "audio/panels/YMixerPanel.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YClipboardData.h"
#include "io/YXmlItem.h"
#include "platform/YCarbonPasteboard.h"
#include "tests/support/YUiWindowTest.h"

namespace {

// Narrows each character to a char, so the result can only be compared with plain ASCII text.
std::string Ascii(const YString& text) {
    std::string out;
    for (int32 i = 0; i < text.Length(); ++i)
        out += char(text[i]);
    return out;
}

// Ignores its parameters and only counts, which lets one type watch both of the mixer's events.
struct Counter : YEventTarget {
    int32 count = 0;
    void On(YOnNotifyParams*) { ++count; }
};

class MixerPanelTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        YGeneratorPanels::Install();
        Place(20, 40, 900, 400);
        window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
        a.name = YString("First");
        b.name = YString("Second");
        mixer.inputs.Add(&a);
        mixer.inputs.Add(&b);
        mixer.OnChange.AddHandler(&changes, &Counter::On);
        mixer.OnEventB.AddHandler(&eventsB, &Counter::On);
        host = new YContainer(window, YString("host"));
        window->SetClientControl(host);
    }
    // The editor is created before the window opens, so the first layout already includes the
    // panel's rows.
    void Build() {
        mixer.CreateEditor(host);
        Open();
    }
    // Gives null both when no control has the id and when the control found is of another type;
    // callers dereference the result directly, so they must ask for a control that exists.
    template <class T>
    T* Control(const std::string& id) {
        return dynamic_cast<T*>(ui.Find("w_host_Mixermixertrackerpanel_" + id));
    }
    // Settles after the click so that work the click queued has run before the caller checks
    // anything.
    void Click(const std::string& id) {
        ui.Click("w_host_Mixermixertrackerpanel_" + id);
        ui.Settle();
    }

    // The mixer holds pointers to a and b. It is declared after them and therefore destroyed
    // before them.
    YOscillatorAudioSource a, b;
    YMixerAudioFilter mixer;
    YContainer* host = nullptr;
    Counter changes, eventsB;
};

}  // namespace

TEST_F(MixerPanelTest, TwoInputsGiveTwoRowsOfSevenControlsAndTheFirstModeButtonIsDisabled) {
    Build();
    ASSERT_NE(mixer.panel, nullptr);
    // Two rows of seven controls make 14; the loop below then checks each one by its suffix and
    // row number.
    EXPECT_EQ(mixer.panel->children.count, 14);
    for (const char* row : {"0", "1"})
        for (const char* suffix : {"visibility", "enable", "volume", "pan", "mode", "copy", "paste"})
            EXPECT_NE(ui.Find(std::string("w_host_Mixermixertrackerpanel_Mixer") + suffix + row), nullptr)
                << suffix << row;
    EXPECT_FALSE(Control<YButton>("Mixermode0")->HasFlag(YControl::Flag::Enabled));
    EXPECT_TRUE(Control<YButton>("Mixermode1")->HasFlag(YControl::Flag::Enabled));
    EXPECT_EQ(ui.Text("w_host_Mixermixertrackerpanel_Mixermode1"), "Add");
    EXPECT_EQ(Control<YCheckBox>("Mixervisibility0")->GetState(), 1);
    EXPECT_EQ(Control<YCheckBox>("Mixervisibility1")->GetState(), 0);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(MixerPanelTest, RingChosenInRowOneSetsTheModeTheTextAndNotifiesAfterTheMenu) {
    Build();
    // Starts at -1 so that the later comparison with 0 also proves the step ran while the menu was
    // open.
    int32 changesWhileOpen = -1;
    // Row one starts on Add, which is mode 0, so one Down reaches Ring, mode 1, and Return takes
    // it. The steps must be queued first because the click below is what opens the menu.
    ui.ThenWaitForWindow("MixerModeMenu")
        .Then([&] { changesWhileOpen = changes.count; })
        .ThenKey("Down")
        .ThenKey("Return");
    Click("Mixermode1");
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(changesWhileOpen, 0);
    EXPECT_EQ(b.MixerMode(), 1);
    EXPECT_EQ(a.MixerMode(), 0);
    EXPECT_EQ(ui.Text("w_host_Mixermixertrackerpanel_Mixermode1"), "Ring");
    EXPECT_EQ(changes.count, 1);
}

TEST_F(MixerPanelTest, RowOnesEyeShowsItsInputTurnsRowZeroOffAndFiresEventB) {
    Build();
    Click("Mixervisibility1");
    EXPECT_EQ(mixer.shownInput, 1);
    EXPECT_EQ(Control<YCheckBox>("Mixervisibility0")->GetState(), 0);
    EXPECT_EQ(Control<YCheckBox>("Mixervisibility1")->GetState(), 1);
    // Choosing the shown input raises OnEventB alone; OnChange is kept for changes to the inputs'
    // settings.
    EXPECT_EQ(eventsB.count, 1);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(MixerPanelTest, EnableBoxSwitchesItsInputAndNotifiesOnce) {
    Build();
    Click("Mixerenable1");
    EXPECT_FALSE(b.enabled);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(MixerPanelTest, PasteFromAnEmptyClipboardChangesAndFiresNothing) {
    Build();
    // Emptied after the build and before the click, so content left by an earlier test cannot be
    // pasted.
    YClearClipboard();
    b.volume = 0.5;
    Click("Mixerpaste1");
    EXPECT_EQ(b.volume, 0.5);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(MixerPanelTest, APasteOfAnotherTypeOrOfWildNumbersHurtsNothing) {
    b.length = 2.0;
    b.volume = 0.5;
    b.pan = 0.25;
    Build();
    // Another type's row would reset the oscillator's own settings.
    YXmlItem noise;
    // Row one holds an oscillator, so an element with this name must be refused as a whole, its
    // volume of 0.1 included.
    noise.SetName(YString("NoiseGen"));
    noise.SetAttribute(YString("volume"), YString("0.1"));
    YWindowSystemCarbon::SetClipboardXml(YString("ymixersource"), noise);
    Click("Mixerpaste1");
    EXPECT_EQ(b.length, 2.0);
    EXPECT_EQ(b.volume, 0.5);
    EXPECT_EQ(changes.count, 0);

    YXmlItem wild;
    wild.SetName(YString("Oscillator"));
    wild.SetAttribute(YString("volume"), YString("nan"));
    wild.SetAttribute(YString("pan"), YString("nan"));
    // Modes run from 0 to 2 here, so 99 is expected to end up as 2.
    wild.SetAttribute(YString("mixermode"), YString("99"));
    wild.SetAttribute(YString("length"), YString("nan"));
    YWindowSystemCarbon::SetClipboardXml(YString("ymixersource"), wild);
    Click("Mixerpaste1");
    EXPECT_EQ(b.volume, 0.0) << "nan reads as 0 like any text that is no number";
    EXPECT_EQ(b.pan, 0.0);
    EXPECT_EQ(b.MixerMode(), 2);
    EXPECT_TRUE(std::isfinite(b.length));
    // The refused paste added nothing, so this single notification belongs to the second paste.
    EXPECT_EQ(changes.count, 1);
}

TEST_F(MixerPanelTest, RowZeroCopiedIntoRowOneCarriesTheInputAndItsMixerSettings) {
    // The length, volume, pan, enabled and mode checks below rely on row zero differing from what
    // row one holds before the paste.
    a.length = 0.5;
    a.volume = 0.25;
    a.pan = -0.5;
    a.enabled = false;
    a.SetMixerMode(2);
    b.length = 2.0;
    Build();
    Click("Mixercopy0");
    Click("Mixerpaste1");
    EXPECT_EQ(b.length, 0.5);
    EXPECT_EQ(b.volume, 0.25);
    EXPECT_EQ(b.pan, -0.5);
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.MixerMode(), 2);
    EXPECT_EQ(ui.Text("w_host_Mixermixertrackerpanel_Mixermode1"), "Freq");
    EXPECT_EQ(changes.count, 1);
}

TEST_F(MixerPanelTest, ACopyTheClipboardRefusesThrowsToTheCallerAndKeepsTheStoredCopy) {
    a.volume = 0.25;
    b.volume = 0.75;
    Build();
    Click("Mixercopy0");
    YMixerPanel* panel = dynamic_cast<YMixerPanel*>(mixer.panel);
    ASSERT_NE(panel, nullptr);
    // The click is handed to the handler directly, with the row's button in it, so that the
    // exception reaches this test and not the window's event handling.
    YOnClickParams click = {nullptr, Control<YButton>("Mixercopy1"), 0, 0};
    // Armed after row zero was copied, so the failure hits the copy of row one and the earlier
    // content stays in place.
    YCarbon::Headless::FailNextPasteboardCall("create", YCarbon::paramErr);
    try {
        panel->OnCopyClicked(&click);
        ADD_FAILURE() << "the copy succeeded";
    } catch (const YException& e) {
        EXPECT_EQ(Ascii(e.Message()), "Error accessing clipboard.");
    }
    ui.Settle();
    EXPECT_EQ(b.volume, 0.75);
    EXPECT_EQ(changes.count, 0);
    // The clipboard still holds row 0.
    Click("Mixerpaste1");
    // Row one takes row zero's 0.25. Had the failed copy replaced the content, it would have kept
    // its own 0.75.
    EXPECT_EQ(b.volume, 0.25);
}

TEST_F(MixerPanelTest, APanelRebuiltWithoutResetTouchesNoOldControl) {
    Build();
    Click("Mixercopy0");
    // The owner throws the panel away and builds a new one without Reset.
    delete host;
    // Deleting the host also deletes the panel, which must unhook itself: the mixer's pointer, the
    // visibility group's members and the link kept on the input are all cleared.
    EXPECT_EQ(mixer.panel, nullptr);
    EXPECT_EQ(mixer.visibilityGroup.members.count, 0);
    EXPECT_EQ(a.AttachmentValue(YAudioGeneratorObject::kMixerControlKey), 0);
    host = new YContainer(window, YString("host"));
    window->SetClientControl(host);
    mixer.CreateEditor(host);
    window->ComputeMinimalSizeRecursive();
    window->RecalculateLayout();
    ui.Settle();
    // Exactly the two new check boxes; old ones left in the group would raise the count and be
    // touched by the next click.
    EXPECT_EQ(mixer.visibilityGroup.members.count, 2);
    Click("Mixervisibility1");
    Click("Mixerpaste1");
    ui.ThenWaitForWindow("MixerModeMenu").ThenKey("Down").ThenKey("Return");
    Click("Mixermode1");
    EXPECT_EQ(mixer.shownInput, 1);
    EXPECT_EQ(Control<YCheckBox>("Mixervisibility0")->GetState(), 0);
    EXPECT_EQ(b.MixerMode(), 1);
    // The paste and the mode choice each count once, while the visibility click adds nothing to
    // this counter.
    EXPECT_EQ(changes.count, 2);
}

TEST_F(MixerPanelTest, APanelOutlivingItsMixerIgnoresClicks) {
    // Allocated separately so that it can be deleted while its panel still stands in the host.
    auto* other = new YMixerAudioFilter;
    YOscillatorAudioSource c;
    other->inputs.Add(&c);
    other->CreateEditor(host);
    Open();
    delete other;
    ui.Click("w_host_Mixermixertrackerpanel_Mixervisibility0");
    ui.Settle();
    // There is no value to compare: the test passes if the click on the orphaned panel returns.
    SUCCEED();
}

TEST_F(MixerPanelTest, RedrawingARowValueShowsWhatItsInputHoldsNow) {
    Build();
    YMixerPanel* panel = static_cast<YMixerPanel*>(mixer.panel);
    const std::string prefix = "w_host_Mixermixertrackerpanel_Mixer";
    // The id, row and which of a case must name the same control, and value must point at the
    // field that control shows.
    struct Case {
        const char* id;
        int32 row;
        YMixerPanel::RowValue which;
        double* value;
        double next;
    } cases[] = {{"volume1", 1, YMixerPanel::kVolumeValue, &b.volume, 0.25},
                 {"pan0", 0, YMixerPanel::kPanValue, &a.pan, -0.5},
                 {"volume0", 0, YMixerPanel::kVolumeValue, &a.volume, 1.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string before = ui.Text(prefix + c.id);
        // Row one's pan is not among the cases, so its text must stay the same throughout.
        const std::string others = ui.Text(prefix + "pan1");
        *c.value = c.next;
        // Neither 99 nor -1 is a key of this panel. The field has already changed, so an unchanged
        // text shows that writing the field alone does not refresh the control.
        panel->RedrawRow(99);
        panel->RedrawRow(-1);
        EXPECT_EQ(before, ui.Text(prefix + c.id)) << "an unknown key redraws nothing";
        panel->RedrawRow(YMixerPanel::RowValueKey(c.row, c.which));
        EXPECT_NE(before, ui.Text(prefix + c.id));
        EXPECT_EQ(others, ui.Text(prefix + "pan1")) << "only that row's control";
    }
}
