/*
 * Checks how the style builds, updates and removes the buttons in a caption, and what a click on
 * them does. PrepareControl makes the caption record on its first run and later brings the same
 * buttons in line with the control's flags; ReleaseControl takes it all away. Extra buttons come
 * from YCaptionButton descriptions appended to the control, and button and description can be
 * looked up from one another. A click goes from the made button to its description, which holds
 * the toggle state and calls the handlers. Tests that change a flag or description therefore
 * prepare the control again before they look at the buttons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YCaptionButton.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "io/YXmlItem.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// The caption bar of the textured style: a panel with the standard buttons,
// right to left in a fixed order, made once and then shown or hidden.

namespace {

using Flag = YControl::Flag;
using CaptionButtonsTest = ytest::UiWindowTest;
using Instance = YTexturedStyle::ControlCaptionInstance;

// The visible caption buttons from right to left.
std::string Order(YControl* control) {
    // A control without a record and one whose caption panel is hidden both give an empty string.
    Instance* instance = YTexturedStyle::CaptionInstanceOf(control);
    if (instance == nullptr || !instance->panel->HasFlag(Flag::Visible))
        return "";
    std::vector<std::pair<int32, std::string>> shown;
    // Slots of standard buttons that were not made are null and have to be skipped.
    for (YControl* button : instance->buttons)
        if (button != nullptr && button->HasFlag(Flag::Visible))
            shown.push_back({-button->posx, yfonttest::ToStd(button->id)});
    std::sort(shown.begin(), shown.end());
    std::string out;
    for (const auto& [x, name] : shown)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

TEST_F(CaptionButtonsTest, AWindowGetsCloseMinimizeAndCollapseFromRightToLeft) {
    // Caption flag 1 asks for Close and 4 for Minimize. Collapse comes from a flag of the control
    // itself, so it is set apart from them.
    window->SetCaptionFlags(1 | 4);
    window->SetFlag(Flag::Collapsable, true);
    Open();
    EXPECT_EQ("Close Minimize Collapse", Order(window));
    Instance* instance = YTexturedStyle::CaptionInstanceOf(window);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(YControlType::CaptionButton, instance->buttons[Instance::kClose]->controltype);
    // Close cannot be reached with the Tab key, so the caption does not get in the way of moving
    // through the window's controls.
    EXPECT_FALSE(instance->buttons[Instance::kClose]->HasFlag(Flag::TabStop));
    EXPECT_GT(instance->panel->sizex, 200);
}

TEST_F(CaptionButtonsTest, AChildPanelGetsNoCloseAndASwitchedOffCaptionKeepsItsButtons) {
    auto* panel = ykit::Overlay(new YPanel(window, YString("box"), true), 20, 20, 200, 120);
    panel->SetCaption(YString("Group"), YCaptionType::Normal);
    // The same flag gives the window above its Close button; on a child panel it has no effect.
    panel->SetCaptionFlags(1);
    panel->SetFlag(Flag::Collapsable, true);
    Open();
    EXPECT_EQ("Collapse", Order(panel)) << "only top-level windows get Close";
    Instance* instance = YTexturedStyle::CaptionInstanceOf(panel);
    ASSERT_NE(nullptr, instance);
    YControl* collapse = instance->buttons[Instance::kCollapse];

    // Without a caption type the buttons are hidden and not deleted. The pointer taken above
    // therefore stays valid and is compared after the caption returns.
    panel->SetCaptionType(YCaptionType::None);
    windows->defaultStyle->PrepareControl(panel);
    EXPECT_EQ("", Order(panel));
    panel->SetCaptionType(YCaptionType::Normal);
    windows->defaultStyle->PrepareControl(panel);
    EXPECT_EQ("Collapse", Order(panel));
    EXPECT_EQ(collapse, instance->buttons[Instance::kCollapse]) << "the same button again";

    // Deleting the children keeps the caption panel.
    new YPanel(panel, YString("inner"), false);
    // The inner panel goes and the caption panel stays as the one remaining child.
    panel->DeleteChildren(0);
    ASSERT_EQ(1, panel->children.count);
    EXPECT_EQ(instance->panel, panel->children[0]);

    // The collapse button collapses its control.
    ui.Click("w_box_CaptionPanel_Collapse");
    EXPECT_TRUE(panel->HasFlag(Flag::Collapsed));

    // Releasing the control removes the caption panel and its record.
    windows->defaultStyle->ReleaseControl(panel);
    EXPECT_EQ(nullptr, YTexturedStyle::CaptionInstanceOf(panel));
    EXPECT_EQ(0, panel->children.count);
}

// A content with a text, handed over with one reference.
YSharedContent* Text(const char* text) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(YString(text));
    return content;
}

// A description with its own content; the control takes it over.
YCaptionButton* Describe(YControl* control, const char* name, uint8 flags, int8* cell = nullptr) {
    YSharedContent* content = Text(name);
    auto* description = new YCaptionButton(YString(name), content, YString(), flags, cell);
    // The description holds on to the content by itself, so the reference made here is given back
    // at once.
    YSharedContent::Release(content);
    // From here on the description belongs to the control, and tests must not delete it
    // themselves.
    control->AppendCaptionButton(description);
    return description;
}

// Records the clicks a description fires.
class ClickRecorder : public YEventTarget {
public:
    void OnClicked(YOnItemParams<YCaptionButton*>* params) {
        // The fields are copied out of the parameters while the handler runs. Direct means that no
        // processor was involved, as when a description calls its handlers straight away.
        clicks.push_back({params->processor == nullptr, params->sender, params->item});
    }
    struct Click {
        bool direct;
        YObject* sender;
        YCaptionButton* item;
    };
    std::vector<Click> clicks;
};

// A captioned child panel without standard buttons, for the extra ones.
YPanel* CaptionedPanel(YControl* window) {
    auto* panel = ykit::Overlay(new YPanel(window, YString("box"), true), 20, 20, 300, 120);
    panel->SetCaption(YString("Group"), YCaptionType::Normal);
    // With no caption flags there are no standard buttons, so whatever appears in the caption
    // comes from descriptions.
    panel->SetCaptionFlags(0);
    return panel;
}

TEST_F(CaptionButtonsTest, ExtraButtonsStandRightToLeftFromTheLastDescriptionWithAGapWhereAsked) {
    using B = YCaptionButton;
    const uint8 shown = B::kVisible | B::kEnabled;
    // The gap of a first-placed button (count 0) is never made; the same
    // bit on a later one leaves 8 pixels more than the layout's spacing.
    Open();
    // The distance between the two buttons is kept for both runs, with the bool as index: 0
    // without the gap bit, 1 with it.
    int32 between[2] = {0, 0};
    for (bool gapBit : {false, true}) {
        SCOPED_TRACE(gapBit);
        YPanel* panel = CaptionedPanel(window);
        YCaptionButton* first = Describe(panel, "first", uint8(shown | (gapBit ? B::kGapBefore : 0)));
        // The description added last is placed first, at the right edge. It carries the gap bit in
        // both runs to show that the bit has no effect there.
        YCaptionButton* last = Describe(panel, "last", uint8(shown | B::kGapBefore));
        // The positions compared below exist only after the layout has run.
        window->RecalculateLayout();
        YControl* made0 = YTexturedStyle::CaptionButtonOf(first);
        YControl* made1 = YTexturedStyle::CaptionButtonOf(last);
        ASSERT_NE(nullptr, made0);
        ASSERT_NE(nullptr, made1);
        // The ids count in the order of the descriptions, although the placing runs the other way
        // round.
        EXPECT_EQ("Button0", yfonttest::ToStd(made0->id));
        EXPECT_EQ("Button1", yfonttest::ToStd(made1->id));
        EXPECT_EQ(YControlType::CaptionButton, made0->controltype);
        EXPECT_EQ(first, YTexturedStyle::DescriptionOf(made0));
        EXPECT_EQ(last, YTexturedStyle::DescriptionOf(made1));
        Instance* instance = YTexturedStyle::CaptionInstanceOf(panel);
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(2, instance->count);
        EXPECT_EQ(instance->panel->sizex, made1->posx + made1->sizex) << "no gap before the first placed";
        between[gapBit] = made1->posx - (made0->posx + made0->sizex);
        // The panel is deleted in each pass so that the next one starts without buttons from
        // before.
        delete panel;
    }
    // The subtraction removes the layout's own spacing, whatever it is, and leaves the 8 pixels of
    // the gap bit.
    EXPECT_EQ(8, between[1] - between[0]);
}

TEST_F(CaptionButtonsTest, AMadeButtonFollowsItsDescriptionAndLeavesWithIt) {
    using B = YCaptionButton;
    YPanel* panel = CaptionedPanel(window);
    // One description lacks the visible bit and the other the enabled bit. Both still get a
    // button, and the missing bit appears as a cleared flag on it.
    YCaptionButton* hidden = Describe(panel, "hidden", B::kEnabled);
    YCaptionButton* off = Describe(panel, "off", B::kVisible);
    off->helpText = YString("Turns it off.");
    Open();
    YControl* hiddenButton = YTexturedStyle::CaptionButtonOf(hidden);
    YControl* offButton = YTexturedStyle::CaptionButtonOf(off);
    ASSERT_NE(nullptr, hiddenButton);
    ASSERT_NE(nullptr, offButton);
    EXPECT_FALSE(hiddenButton->HasFlag(Flag::Visible));
    EXPECT_TRUE(hiddenButton->HasFlag(Flag::Enabled));
    EXPECT_TRUE(offButton->HasFlag(Flag::Visible));
    EXPECT_FALSE(offButton->HasFlag(Flag::Enabled));
    EXPECT_EQ("Turns it off.", yfonttest::ToStd(offButton->helpText));

    // Another update reuses the made buttons.
    hidden->flags |= B::kVisible;
    windows->defaultStyle->PrepareControl(panel);
    EXPECT_EQ(hiddenButton, YTexturedStyle::CaptionButtonOf(hidden));
    EXPECT_TRUE(hiddenButton->HasFlag(Flag::Visible));

    // Releasing the control deletes the made buttons and their tags.
    windows->defaultStyle->ReleaseControl(panel);
    EXPECT_EQ(nullptr, YTexturedStyle::CaptionButtonOf(hidden));
    EXPECT_EQ(nullptr, YTexturedStyle::CaptionButtonOf(off));
    EXPECT_EQ(0, panel->children.count);

    // Deleting the control deletes descriptions that have buttons again.
    windows->defaultStyle->PrepareControl(panel);
    ASSERT_NE(nullptr, YTexturedStyle::CaptionButtonOf(off));
    // At this point the descriptions still have buttons, so the delete has to clear up both sides
    // of the link.
    delete panel;
}

TEST_F(CaptionButtonsTest, AToggleClickStoresItsStateAndFiresTheDescription) {
    using B = YCaptionButton;
    const uint8 toggle = B::kVisible | B::kEnabled | B::kSwitchable;
    // With the owner's cell and with the description's own switched bit:
    // the state survives the next caption update.
    for (bool withCell : {true, false}) {
        SCOPED_TRACE(withCell);
        YPanel* panel = CaptionedPanel(window);
        // The description keeps the address of this byte. The panel, which owns the description,
        // is deleted at the end of the pass, before the byte goes out of scope.
        int8 cell = 0;
        YCaptionButton* description = Describe(panel, "mode", toggle, withCell ? &cell : nullptr);
        ClickRecorder recorder;
        description->OnClicked.AddHandler(&recorder, &ClickRecorder::OnClicked);
        Open();
        YControl* button = YTexturedStyle::CaptionButtonOf(description);
        ASSERT_NE(nullptr, button);
        EXPECT_FALSE(static_cast<YButton*>(button)->IsChecked());

        ui.Click("w_box_CaptionPanel_Button0");
        // IsOn reads the state from wherever it is kept. In the first pass the click wrote 1 to
        // the cell; in the second the description's own bit was changed and the cell stays 0.
        EXPECT_TRUE(description->IsOn());
        EXPECT_EQ(withCell ? 1 : 0, cell);
        EXPECT_EQ(1, description->pushed);
        ASSERT_EQ(1u, recorder.clicks.size());
        EXPECT_TRUE(recorder.clicks[0].direct);
        EXPECT_EQ(button, recorder.clicks[0].sender);
        EXPECT_EQ(description, recorder.clicks[0].item);

        // An update copies the state from the description to the button. Had the click changed the
        // button alone, this call would switch it off again.
        windows->defaultStyle->PrepareControl(panel);
        EXPECT_TRUE(static_cast<YButton*>(button)->IsChecked()) << "an update keeps the clicked state";

        // Saved and restored through the control's state.
        YXmlItem item;
        EXPECT_TRUE(panel->SaveState(item));
        // The attribute is named after the description. The fallback none tells a missing
        // attribute from a stored 0.
        EXPECT_EQ("1", yfonttest::ToStd(item.GetAttribute(YString("mode"), YString("none"))));
        item.SetAttribute(YString("mode"), YString("0"));
        // The mark is cleared so that the 1 checked after loading is known to come from LoadState.
        description->pushed = 0;
        panel->LoadState(item);
        EXPECT_FALSE(description->IsOn());
        EXPECT_EQ(1, description->pushed);
        // The window is hidden and left to settle before the panel is deleted, and the next pass
        // opens it again.
        window->Hide();
        ui.Settle();
        delete panel;
    }
}

TEST_F(CaptionButtonsTest, ASwitchedButtonShowsItsSecondContentOnlyWhenItHasOne) {
    using B = YCaptionButton;
    YPanel* panel = CaptionedPanel(window);
    YCaptionButton* withSecond =
        Describe(panel, "a", B::kVisible | B::kEnabled | B::kSwitchable | B::kSwitched | B::kHasSwitchedContent);
    YCaptionButton* withoutSecond = Describe(panel, "b", B::kVisible | B::kEnabled | B::kSwitchable | B::kSwitched);
    for (YCaptionButton* d : {withSecond, withoutSecond}) {
        YSharedContent* second = Text("second");
        d->SetSwitchedContent(second);
        YSharedContent::Release(second);
    }
    windows->defaultStyle->PrepareControl(panel);
    for (auto [d, expected] : {std::pair{withSecond, "second"}, std::pair{withoutSecond, "b"}}) {
        auto* button = static_cast<YButton*>(YTexturedStyle::CaptionButtonOf(d));
        ASSERT_NE(nullptr, button);
        EXPECT_TRUE(button->IsChecked()) << "switched from the description's bit";
        YSharedContent* shown = button->GetContent();
        // The expected text is a plain character pointer; comparing it with a std::string compares
        // the characters and not the addresses.
        EXPECT_EQ(expected, yfonttest::ToStd(shown->data.text));
        YSharedContent::Release(shown);
    }
    delete panel;
}

TEST_F(CaptionButtonsTest, AFullExtensionTableIsRefusedAndNothingIsHalfMade) {
    YPanel* panel = CaptionedPanel(window);
    YCaptionButton* description = Describe(panel, "x", YCaptionButton::kVisible);
    // Eight entries fill the table of the description, so the style finds no room for the link to
    // the button it makes.
    for (int32 key = 100; key < 108; ++key)
        description->extensions.Add(key, 1, 0);
    try {
        windows->defaultStyle->PrepareControl(panel);
        ADD_FAILURE() << "a full table was accepted";
    } catch (const YException& e) {
        EXPECT_EQ("Control extension table is full.", yfonttest::ToStd(e.Message()));
    }
    // The failed attempt must leave no link behind, since a later lookup would otherwise return a
    // button that was never completed.
    EXPECT_EQ(nullptr, YTexturedStyle::CaptionButtonOf(description));

    YPanel* other = CaptionedPanel(window);
    // The table of a control takes sixteen entries. With it full, the caption record itself cannot
    // be stored, which fails one step earlier than above.
    for (int32 key = 200; key < 216; ++key)
        other->extensions.Add(key, 1, 0);
    EXPECT_THROW(windows->defaultStyle->PrepareControl(other), YException);
    EXPECT_EQ(nullptr, YTexturedStyle::CaptionInstanceOf(other));
    EXPECT_EQ(0, other->children.count) << "the caption panel went with the refused record";
    // The filler entries are taken out before the deletes, so the destructors find tables without
    // made-up keys.
    other->extensions.Clear();
    description->extensions.Clear();
    delete other;
    delete panel;
}

TEST_F(CaptionButtonsTest, MaximizeIsSwitchedOnWhileTheWindowIsMaximizedAndRestoresIt) {
    window->SetCaptionFlags(2);
    Open();
    // The window is already open when it becomes resizable, so it has to be prepared again before
    // the record is read.
    window->SetFlag(Flag::ResizableX, true);
    window->SetFlag(Flag::ResizableY, true);
    windows->defaultStyle->PrepareControl(window);
    Instance* instance = YTexturedStyle::CaptionInstanceOf(window);
    ASSERT_NE(nullptr, instance);
    auto* maximize = static_cast<YButton*>(instance->buttons[Instance::kMaximize]);
    ASSERT_NE(nullptr, maximize);
    EXPECT_FALSE(maximize->IsChecked());

    window->Maximize();
    // The window state is read after things have settled, and the button follows it at the next
    // PrepareControl. The button shows the state of the window, so its check mark stands for
    // maximized.
    ui.Settle();
    ASSERT_TRUE(window->IsMaximized());
    windows->defaultStyle->PrepareControl(window);
    EXPECT_TRUE(maximize->IsChecked());

    ui.Click("w_CaptionPanel_Maximize");
    EXPECT_FALSE(window->IsMaximized());
    windows->defaultStyle->PrepareControl(window);
    EXPECT_FALSE(maximize->IsChecked());
}

namespace {

// The hooks are plain function pointers and cannot carry a context, so the recorders write to this
// shared list.
std::vector<std::string> helpCalls;

void RecordDocumentation(YControl* control) { helpCalls.push_back("documentation " + ykit::Name(control)); }
void RecordHelpWindow(YSharedContent*, YControl* owner, const YString&) {
    helpCalls.push_back("help " + ykit::Name(owner));
}

}  // namespace

TEST_F(CaptionButtonsTest, TheHelpButtonExportsDocumentationWithCommandOptionAndShift) {
    window->SetCaptionFlags(8);
    window->SetHelpText(YString("The window."));
    // The hooks are shared by the whole process. They are put back at the end of the test, because
    // later tests would otherwise call these recorders.
    YRequestDocumentation = &RecordDocumentation;
    YShowHelpWindow = &RecordHelpWindow;
    helpCalls.clear();
    Open();
    struct Case {
        // Command, Option and Shift are needed together for the documentation. Without Option, or
        // with no keys at all, the click shows the ordinary help.
        uint32 modifiers;
        const char* call;
    } cases[] = {
        {YCarbon::cmdKey | YCarbon::optionKey | YCarbon::shiftKey, "documentation w"},
        {YCarbon::cmdKey | YCarbon::shiftKey, "help w"},
        {0, "help w"},
    };
    for (const Case& c : cases) {
        helpCalls.clear();
        // The user holds the keys through the click.
        YControl& help = ui.Get("w_CaptionPanel_Help");
        const YRect bounds = windows->windowSystem->GetWindowBounds(window);
        // Mouse events use screen positions: the window's corner, plus the button's offset in the
        // window, plus half its size to hit the middle.
        const double x = bounds.left + help.windowOffset.x + help.sizex / 2;
        const double y = bounds.top + help.windowOffset.y + help.sizey / 2;
        YCarbon::Headless::PostMouse(YCarbon::kEventMouseDown, x, y, YCarbon::kEventMouseButtonPrimary, 1, c.modifiers);
        YCarbon::Headless::PostMouse(YCarbon::kEventMouseUp, x, y, YCarbon::kEventMouseButtonPrimary, 1, c.modifiers);
        ui.Settle();
        // The list is cleared before each click, so this also proves that one press and release
        // makes a single call.
        EXPECT_EQ(std::vector<std::string>{c.call}, helpCalls) << c.modifiers;
    }
    YRequestDocumentation = &YShowHelpInsteadOfDocumentation;
    YShowHelpWindow = &YShowPlainHelpWindow;
}

TEST(CaptionButtonDescription, Flag4AndTheDirectClick) {
    // 0xEF has all bits set except bit 4, counted from zero, which is 0x10. Setting it gives 0xFF,
    // and clearing it twice gives 0xEF both times, so the other bits are left alone.
    YCaptionButton button(YString("b"), nullptr, YString(), 0xEF);
    button.SetFlag4(true);
    EXPECT_EQ(0xFF, button.flags);
    button.SetFlag4(false);
    EXPECT_EQ(0xEF, button.flags);
    button.SetFlag4(false);
    EXPECT_EQ(0xEF, button.flags);

    ClickRecorder a, b;
    button.OnClicked.AddHandler(&a, &ClickRecorder::OnClicked);
    button.OnClicked.AddHandler(&b, &ClickRecorder::OnClicked);
    YObject source;
    // The handlers run within this call, so both recorders can be checked without running the
    // event loop. The object passed in arrives as the sender and the description as the item.
    button.FireClicked(&source);
    ASSERT_EQ(1u, a.clicks.size());
    ASSERT_EQ(1u, b.clicks.size());
    EXPECT_TRUE(a.clicks[0].direct);
    EXPECT_EQ(&source, b.clicks[0].sender);
    EXPECT_EQ(&button, b.clicks[0].item);
}

}  // namespace
