/*
 * Tests the panel that turns a plug-in's parameter records into rows of controls, with a fake
 * plug-in at one end and the test window at the other. A test fills records, wraps them in a Host
 * and passes that to SetHost, which builds the rows; the panel's messages then arrive in Plugin,
 * which logs them. In the other direction FromPlugin dispatches messages as the plug-in would, and
 * the panel handles them later on the interface thread, so tests settle before checking. The panel
 * writes into the shared records, so they must stay in place while a host is in use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/YServiceParams.h"
#include "audio/panels/YPluginParameters.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayoutGrid.h"
#include "tests/support/YUiWindowTest.h"

namespace {

const char* const kTexts[3] = {"One", "Two", "Three"};

// The plug-in side: records what the panel sends.
struct Plugin {
    // Message number and first parameter of every call, in order of arrival, so back() is the
    // latest one.
    std::vector<std::pair<int32, intptr_t>> messages;
    YPluginParameters::UserPanels handed;
    // A static function because the host takes a plain callback. The self argument carries the
    // Plugin's address, which Host passed to SetUserData.
    static intptr_t Receive(intptr_t self, int32 message, YServiceParams* params) {
        Plugin& plugin = *reinterpret_cast<Plugin*>(self);
        const intptr_t p0 = params->Value(0);
        plugin.messages.push_back({message, p0});
        // Message 5 carries a pointer to the panels on offer. The struct is copied so that tests
        // can compare it after the call has returned.
        if (message == 5)
            plugin.handed = *reinterpret_cast<YPluginParameters::UserPanels*>(p0);
        return 0;
    }
    int32 Count(int32 message) const {
        int32 n = 0;
        for (const auto& m : messages)
            n += m.first == message;
        return n;
    }
};

// Keeps a pointer into the caller's records and copies none of them. Replacing or growing that
// vector leaves the pointer behind, so the records must be complete before a Host is made from
// them.
class Host : public YPluginHost {
public:
    explicit Host(Plugin& plugin, std::vector<YPluginParameter>& records, uint8 flags = 0) {
        info.parameters = records.data();
        info.parameterCount = int32(records.size());
        info.flags = flags;
        SetDescription(&info);
        SetCallback(&Plugin::Receive);
        SetUserData(intptr_t(&plugin));
    }
    // Clears the callback first, so the base destructor runs with no way to call into the Plugin.
    ~Host() override { SetCallback(nullptr); }
    bool Connect() override { return false; }
    // A message the plug-in sends to its host.
    void FromPlugin(int32 message, intptr_t value) {
        // Dispatches on the calling thread, which is how the thread test sends messages from a
        // worker.
        YServiceParams params(value);
        HostDispatch(message, &params);
    }
    YPluginInfo info;
};

// The default and the current value start out equal, so a later difference in value comes from the
// panel.
YPluginParameter Real(const char* name, double lo, double hi, double value, const char* help) {
    YPluginParameter p;
    p.type = YPluginParameter::kReal;
    p.displayName = YString(name);
    p.help = YString(help);
    p.real.minimum = lo;
    p.real.maximum = hi;
    p.real.defaultValue = value;
    p.real.value = value;
    return p;
}

// The value is stored unchecked, which lets a test pass an index beyond the three names.
YPluginParameter List(const char* name, int32 value) {
    YPluginParameter p;
    p.type = YPluginParameter::kEnumeration;
    p.displayName = YString(name);
    p.enumeration.names = kTexts;
    p.enumeration.count = 3;
    p.enumeration.value = value;
    return p;
}

// The record keeps the pointer and the panel writes through it, so the switch byte must outlive
// the panel.
YPluginParameter Group(const char* name, uint8* on, int32 perRow) {
    YPluginParameter p;
    p.type = YPluginParameter::kExternalSwitch;
    p.displayName = YString(name);
    p.externalSwitch.value = on;
    p.externalSwitch.perRow = perRow;
    return p;
}

std::string Ascii(const YString& text) {
    std::string out;
    for (int32 i = 0; i < text.Length(); ++i)
        out += char(text[i]);
    return out;
}

// Remembers the index of the latest change; -1 means that none has arrived.
struct Changes : YEventTarget {
    int32 count = 0;
    int32 last = -1;
    void On(YOnPluginParameterChangeParams* params) {
        ++count;
        last = params->index;
    }
};

class PluginParametersTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        Place(20, 40, 700, 500);
        panel = new YPluginParameters(window, YString("params"), false, false);
        window->SetClientControl(panel);
    }
    YControl* Row(const std::string& id) { return ui.Find("w_params_fillcontainer_" + id); }
    // Hosts outlive the window, as an application's do.
    Host& MakeHost(uint8 flags = 0) {
        // Each host has its own allocation, so a reference handed out earlier stays valid when the
        // vector grows.
        hosts.push_back(std::make_unique<Host>(plugin, records, flags));
        return *hosts.back();
    }

    // The hosts point at the plugin and the records. They are declared after both and therefore
    // destroyed before them.
    Plugin plugin;
    std::vector<YPluginParameter> records;
    std::vector<std::unique_ptr<Host>> hosts;
    // Group switches the windows read until they close.
    uint8 on = 0;
    YPluginParameters* panel = nullptr;
};

}  // namespace

TEST_F(PluginParametersTest, HiddenRecordsGetNoRowAndLaterOnesKeepTheirIndexes) {
    records = {Real("Gain", 0, 1, 0.5, ""), Real("Secret", 0, 1, 0.5, ""), Real("Mix", 0, 1, 0.25, "")};
    // Marked before SetHost, because the rows are built there.
    records[1].flags |= YPluginParameter::kHidden;
    Host& host = MakeHost();
    panel->SetHost(&host);
    Open();
    EXPECT_NE(panel->ControlOf(0), nullptr);
    // A hidden record leaves a gap and does not shift the numbering: index 1 has no control and
    // index 2 is still Mix.
    EXPECT_EQ(panel->ControlOf(1), nullptr);
    ASSERT_NE(panel->ControlOf(2), nullptr);
    EXPECT_EQ(Ascii(panel->ControlOf(2)->id), "Mix");
    EXPECT_EQ(Row("Secret"), nullptr);
    EXPECT_EQ(records[0].real.value, 0.5);
    EXPECT_EQ(records[2].real.value, 0.25);
}

TEST_F(PluginParametersTest, RangeNoteFollowsTheHelpAndAListValueOutOfRangeIsClamped) {
    records = {Real("Gain", 0, 1, 0.5, "<name>Gain</name> sets the gain."), List("Shape", 7)};
    Host& host = MakeHost();
    panel->SetHost(&host);
    Open();
    EXPECT_EQ(Ascii(panel->ControlOf(0)->helpText),
              "<name>Gain</name> sets the gain.<p><range>Range: 0.000000 to 1.000000, default 0.500000</range>");
    EXPECT_EQ(records[0].real.value, 0.5);
    // With three names the last index is 2, so 7 is brought down to 2, and the correction is
    // written back into the record.
    EXPECT_EQ(records[1].enumeration.value, 2);
    EXPECT_EQ(ui.Text("w_params_fillcontainer_Shape"), "Three");
}

TEST_F(PluginParametersTest, AGroupOfThreePerRowLaysOutSixColumns) {
    on = 1;
    // The group is record 0 itself, so A, B and C have indexes 1, 2 and 3.
    records = {Group("Band", &on, 3), Real("A", 0, 1, 0, ""), Real("B", 0, 1, 0, ""), Real("C", 0, 1, 0, "")};
    Host& host = MakeHost();
    panel->SetHost(&host);
    Open();
    YControl* group = records[0].control;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Ascii(group->id), "Group0");
    // The grid is taken from the end of the group's layout list; the cast gives null if another
    // kind of layout stands there.
    YLayoutGrid* grid = dynamic_cast<YLayoutGrid*>(group->layouts.items[group->layouts.count - 1]);
    ASSERT_NE(grid, nullptr);
    // Each parameter takes two columns, so three per row need six.
    EXPECT_EQ(grid->columns, 6);
    EXPECT_EQ(panel->ControlOf(3)->parent, group);
}

TEST_F(PluginParametersTest, AChangedValueIsToldToThePluginOnceAndToTheApplication) {
    records = {Real("Gain", 0, 1, 0.1, "")};
    Host& host = MakeHost();
    Changes changes;
    panel->OnPluginParameterChange.AddHandler(&changes, &Changes::On);
    panel->SetHost(&host);
    Open();
    // Attaching the host offers the panels once, before any value has changed.
    EXPECT_EQ(plugin.Count(5), 1);
    ui.Click("w_params_fillcontainer_Gain");
    ui.Settle();
    // An assertion, since the next line reads the last message and needs the log to hold the
    // expected one.
    ASSERT_EQ(plugin.Count(4), 1);
    EXPECT_EQ(plugin.messages.back(), std::make_pair(4, intptr_t(0)));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.last, 0);
}

TEST_F(PluginParametersTest, SettingTheSameHostTwiceChangesNothing) {
    records = {Real("Gain", 0, 1, 0.5, "")};
    Host& host = MakeHost();
    panel->SetHost(&host);
    YControl* gain = panel->ControlOf(0);
    panel->SetHost(&host);
    EXPECT_EQ(panel->ControlOf(0), gain);
    EXPECT_EQ(plugin.Count(5), 1);
    // Message 6 goes out when a panel leaves its host, so none here shows that the second call did
    // not detach and rebuild.
    EXPECT_EQ(plugin.Count(6), 0);
}

TEST_F(PluginParametersTest, PluginNotificationsRunOnTheInterfaceThread) {
    // Overrides the change hook to record which indexes arrive and on which thread.
    struct Counting : YPluginParameters {
        using YPluginParameters::YPluginParameters;
        std::vector<int32> changed;
        std::vector<std::thread::id> threads;
        void OnParameterChanged(int32 index) override {
            changed.push_back(index);
            threads.push_back(std::this_thread::get_id());
        }
    };
    // The fixture's panel is replaced by the subclass under the same id, and this happens before
    // any host is set.
    delete panel;
    auto* counting = new Counting(window, YString("params"), false, false);
    panel = counting;
    window->SetClientControl(panel);
    records = {Real("Gain", 0, 1, 0.5, ""), Real("Mix", 0, 1, 0.5, "")};
    Host& host = MakeHost();
    panel->SetHost(&host);
    Open();
    // With two records only index 1 is valid here: -1 names no parameter and 9 lies past the end.
    // Message 2 is sent with an empty parameter list.
    std::thread worker([&] {
        host.FromPlugin(3, 1);
        host.FromPlugin(3, -1);
        host.FromPlugin(3, 9);
        YServiceParams none;
        host.HostDispatch(2, &none);
    });
    worker.join();
    // The worker has finished, yet nothing has been handled: the messages wait until the interface
    // thread settles.
    EXPECT_TRUE(counting->changed.empty());
    // Changed after the messages were sent and before they are delivered. The control ends up
    // disabled, so the panel reads the record at delivery.
    records[1].options = 0;
    ui.Settle();
    EXPECT_EQ(counting->changed, std::vector<int32>{1});
    ASSERT_EQ(counting->threads.size(), 1u);
    EXPECT_EQ(counting->threads[0], std::this_thread::get_id());
    EXPECT_FALSE(panel->ControlOf(1)->HasFlag(YControl::Flag::Enabled));
    EXPECT_TRUE(panel->ControlOf(0)->HasFlag(YControl::Flag::Enabled));
}

TEST_F(PluginParametersTest, MessageThreeWithoutAnIndexLaysThePanelOutAgain) {
    records = {Real("Gain", 0, 1, 0.5, ""), Real("Mix", 0, 1, 0.5, "")};
    Host& host = MakeHost();
    panel->SetHost(&host);
    Open();
    YControl* gain = panel->ControlOf(0);
    ASSERT_NE(gain, nullptr);
    const int32 laidOut = gain->posy;
    // An index only redraws its control; -1 puts every row back in place.
    gain->posy = laidOut + 300;
    host.FromPlugin(3, 0);
    ui.Settle();
    // Had index 0 caused a new layout, the control would have jumped back from its shifted place
    // already.
    EXPECT_EQ(laidOut + 300, gain->posy);
    host.FromPlugin(3, -1);
    ui.Settle();
    EXPECT_EQ(laidOut, gain->posy);
}

TEST_F(PluginParametersTest, SidePanelArrangementsHandTheirPanelsToThePlugin) {
    // The first two flag values give the same ids, while 0x28 places the user panel inside one
    // called left.
    struct Case {
        uint8 flags;
        const char* user;
        const char* right;
    } cases[] = {
        {0x08, "w_params_fillcontainer_user", "w_params_fillcontainer_right"},
        {0x18, "w_params_fillcontainer_user", "w_params_fillcontainer_right"},
        {0x28, "w_params_fillcontainer_left_user", "w_params_fillcontainer_right"},
    };
    for (const Case& c : cases) {
        // Fresh records each round, because the host made next takes its pointer from the vector
        // as it stands now.
        records = {Real("Gain", 0, 1, 0.5, "")};
        Host& host = MakeHost(c.flags);
        panel->SetHost(&host);
        EXPECT_EQ(plugin.handed.user, ui.Find(c.user)) << int(c.flags);
        EXPECT_EQ(plugin.handed.right, ui.Find(c.right)) << int(c.flags);
        EXPECT_NE(plugin.handed.user, nullptr) << int(c.flags);
        EXPECT_EQ(panel->ControlOf(0)->parent, panel->ParametersPanel()) << int(c.flags);
        EXPECT_EQ(Ascii(panel->ParametersPanel()->id), "standard") << int(c.flags);
        // Detaches before the next round replaces the records the panel is showing.
        panel->SetHost(nullptr);
    }
}

TEST_F(PluginParametersTest, AOnePanelBuildAfterASidePanelHostHandsOverNoPanels) {
    records = {Real("Gain", 0, 1, 0.5, "")};
    Host& sided = MakeHost(0x08);
    panel->SetHost(&sided);
    ASSERT_NE(plugin.handed.user, nullptr);
    // Must be set before the next SetHost, which is where the arrangement is built.
    panel->panelOptions = YPluginParameters::kStandardOnly;
    Host& plain = MakeHost();
    panel->SetHost(&plain);
    // The Plugin still held the first host's panels, so null here means that a new message 5
    // overwrote them.
    EXPECT_EQ(plugin.handed.user, nullptr);
    EXPECT_EQ(plugin.handed.right, nullptr);
}

TEST_F(PluginParametersTest, MessagesAfterThePanelIsGoneDoNothing) {
    records = {Real("Gain", 0, 1, 0.5, "")};
    Host& host = MakeHost();
    panel->SetHost(&host);
    Open();
    // Told before the panel goes, delivered after it: the queue drops them.
    YServiceParams none;
    host.FromPlugin(3, 0);
    host.FromPlugin(3, -1);
    host.HostDispatch(2, &none);
    delete panel;
    panel = nullptr;
    ui.Settle();
    // Deleting the panel sends the farewell message once, and the dropped messages add no second
    // one.
    EXPECT_EQ(plugin.Count(6), 1);
    host.FromPlugin(3, 0);
    host.HostDispatch(2, &none);
    ui.Settle();
    // Starts at -1 so that the 0 checked below must have come from the host's property.
    intptr_t linked = -1;
    EXPECT_TRUE(host.GetProperty(YPluginParameters::kEditorKey, &linked));
    EXPECT_EQ(linked, 0);
}

TEST_F(PluginParametersTest, GroupSwitchesAndButtonsReachThePlugin) {
    // Static because the action below is a lambda without captures, which can still use a variable
    // of static storage.
    static int32 pressed = -1;
    YPluginParameter button;
    button.type = YPluginParameter::kButton;
    button.displayName = YString("Reset");
    button.action = [](int32 index) { pressed = index; };
    // The button is record 2, which gives both its control id, Button2, and the number its action
    // receives.
    records = {Group("Band", &on, 1), Real("A", 0, 1, 0, ""), button};
    Host& host = MakeHost();
    panel->SetHost(&host);
    Open();
    YControl* group = records[0].control;
    ASSERT_NE(group, nullptr);
    // The switch starts at 0, so A is disabled through its group. The test asks for the state in
    // the tree, not for A's own flag.
    EXPECT_FALSE(panel->ControlOf(1)->IsEnabledInTree());
    ASSERT_EQ(group->captionButtons.count, 1);
    YCaptionButton* enable = group->captionButtons.items[0];
    enable->StoreState(true);
    enable->FireClicked(group);
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(panel->ControlOf(1)->IsEnabledInTree());
    // The switch is reported like any changed value: message 4 with the group's index, 0.
    EXPECT_EQ(plugin.messages.back(), std::make_pair(4, intptr_t(0)));

    ui.Click("w_params_fillcontainer_Group0_Button2");
    ui.Settle();
    EXPECT_EQ(pressed, 2);
    // Still the one message from the switch; pressing the button calls its action and reports no
    // changed value.
    EXPECT_EQ(plugin.Count(4), 1);
}
