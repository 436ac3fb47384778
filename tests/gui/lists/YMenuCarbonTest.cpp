/*
 * Runs popup menus, a combo box and an edit's context menu through the modal loop and checks what
 * was chosen. The call that opens a menu returns only when the menu has closed, so a test queues
 * its input beforehand with Soon, Keys or Click, and the timers fire while the loop runs. The
 * queued input must end with something that closes the menu, such as Return on an enabled row,
 * Escape or a click, or the call would not return. Results are read after the call, or in a step
 * while the menu is still open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gui/lists/YComboEdit.h"
#include "gui/lists/YMenu.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonWindows.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// Menus run modally in headless windows of the Mac backend: the input is
// posted from a timer inside the menu's own modal loop.

using namespace YCarbon;
using Flag = YControl::Flag;

namespace {

// Mac key codes and the characters they carry.
struct KeyStroke {
    uint32 code;
    uint8 character;
};
constexpr KeyStroke kDown = {125, 31}, kRight = {124, 29}, kLeft = {123, 28}, kReturn = {36, 13},
                    kEscape = {53, 27}, kUp = {126, 30};

// Paints into the windows and measures with drawers of neutral answers.
class MenuRenderer : public ykit::WindowRenderer {
public:
    // A fresh drawer is allocated for each request and freed by DeleteDrawer below, so the two
    // overrides must stay a pair.
    YDrawer* CreateDrawer(YControl*) override { return new YDrawer(); }
    void DeleteDrawer(YControl*, YDrawer* drawer) override { delete drawer; }
};

class MenuCarbonTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ykit::TestStyle* style = new ykit::TestStyle();
        style->ReplaceRenderer(new MenuRenderer());
        StartWindows(style);
        Headless::SetGlobalMouse(300, 200);
    }
    void TearDown() override {
        // The owner window goes before the base class tears down. In tests that did not call Owner
        // it is null and the delete does nothing.
        delete owner;
        UiWindowTest::TearDown();
    }

    // A menu of rows 1 and 2, the second with a submenu of 10 and 11.
    static void Load(YMenu& menu) {
        YXmlItem element;
        element.AddSubItem(YString("item"))->SetAttribute(YString("id"), YString("1"));
        YXmlItem* b = element.AddSubItem(YString("item"));
        b->SetAttribute(YString("id"), YString("2"));
        b->AddSubItem(YString("item"))->SetAttribute(YString("id"), YString("10"));
        b->AddSubItem(YString("item"))->SetAttribute(YString("id"), YString("11"));
        menu.LoadFromXml(element);
    }

    // Runs step once the loop is running.
    void Soon(std::function<void()> step, double seconds = 0.05) {
        // The timers share one counter: whichever fires first runs the oldest step not yet run,
        // not the step it was created for. Steps queued together therefore need rising delays,
        // such as 0.05 for the keys and 0.1 for what must follow them.
        steps.push_back(std::move(step));
        EventLoopTimerRef timer = nullptr;
        // An interval of 0 makes the timer fire once. The callback is a plain function pointer, so
        // the lambda captures nothing and receives the fixture through data.
        InstallEventLoopTimer(
            seconds, 0,
            [](EventLoopTimerRef, void* data) {
                auto* self = static_cast<MenuCarbonTest*>(data);
                self->steps[self->next++]();
            },
            this, &timer);
    }
    void Keys(std::vector<KeyStroke> keys, double seconds = 0.05) {
        Soon(
            [keys] {
                for (const KeyStroke& k : keys) {
                    Headless::PostKey(kEventRawKeyDown, k.code, k.character);
                    Headless::PostKey(kEventRawKeyUp, k.code, k.character);
                }
            },
            seconds);
    }
    // The point is worked out when the step runs, not when it is queued, because a menu has its
    // place on the screen only once it is shown.
    void Click(std::function<YVector2DT<int32>()> where, double seconds = 0.05) {
        Soon(
            [where] {
                const YVector2DT<int32> p = where();
                Headless::PostMouse(kEventMouseDown, p.x, p.y);
                Headless::PostMouse(kEventMouseUp, p.x, p.y);
            },
            seconds);
    }
    // The screen point of row index of a shown menu.
    template <class M>
    static YVector2DT<int32> RowPoint(M* menu, int32 index) {
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(menu);
        const YRect row = menu->GetItemRect(index);
        return {bounds.left + (row.left + row.right) / 2, bounds.top + (row.top + row.bottom) / 2};
    }
    // A window under the menu, shown.
    YControl* Owner() {
        owner = new YWindow(nullptr, YString("owner"), YString("owner"), 0);
        owner->SetFlag(Flag::AutoDetectMinimalSize, false);
        owner->SetFlag(Flag::KeepWindowSize, true);
        owner->sizex = 400;
        owner->sizey = 300;
        owner->ShowWindow();
        return owner;
    }

    YControl* owner = nullptr;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
};

TEST_F(MenuCarbonTest, KeysWalkIntoASubmenuAndChoose) {
    YMenu menu(nullptr, YString());
    Load(menu);
    // Down reaches row 2, Right enters its submenu and the second Down goes from 10 to 11.
    Keys({kDown, kRight, kDown});
    YMenu* sub = static_cast<YMenu*>(menu.GetItem(1)->Submenu);
    // Runs after the keys posted at 0.05 seconds, while both menus are open, so the links between
    // them can be checked. It then posts the Return that ends the loop. Capturing the locals by
    // reference works because the test is still inside PopupModal when the step runs.
    Soon([&] {
        EXPECT_EQ(sub, menu.GetLastMenu());
        EXPECT_EQ(&menu, sub->GetRootMenu());
        EXPECT_EQ(sub, sub->GetLastMenu());
        Headless::PostKey(kEventRawKeyDown, kReturn.code, kReturn.character);
    }, 0.1);
    EXPECT_EQ(11, YMenu::PopupModal(&menu, nullptr));
    EXPECT_EQ(11, menu.ChosenItem->Id);
    EXPECT_EQ(nullptr, menu.OpenSubmenu);
}

TEST_F(MenuCarbonTest, LeftClosesTheSubmenuOnlyAndEscapeCancels) {
    YMenu menu(nullptr, YString());
    Load(menu);
    // Left closes only the submenu and leaves row 2 current, so Up moves to row 1 and Return
    // yields 1. In the second run Escape is pressed inside the submenu and ends the whole chain
    // with -1.
    Keys({kDown, kRight, kLeft, kUp, kReturn});
    EXPECT_EQ(1, YMenu::PopupModal(&menu, nullptr));

    Keys({kDown, kRight, kEscape});
    EXPECT_EQ(-1, YMenu::PopupModal(&menu, nullptr));
    EXPECT_EQ(nullptr, menu.ChosenItem);
}

TEST_F(MenuCarbonTest, DisabledItemsAndSeparatorsChooseNothing) {
    YMenu menu(nullptr, YString());
    menu.AddItem(new YMenuItem(YString("a"), -1, 1));
    menu.AddItem(new YMenuItem(YString("b"), -1, 2));
    menu.AddSeparator();
    for (int32 i = 0; i < 2; ++i)
        menu.GetItem(i)->Flags = uint8(menu.GetItem(i)->Flags & ~YListItemFlags::Enabled);
    // The three Returns fall in turn on the disabled a, the disabled b and the separator. None of
    // them may end the run with a choice; the -1 comes from the final Escape.
    Keys({kReturn, kDown, kReturn, kDown, kReturn, kEscape});
    EXPECT_EQ(-1, YMenu::PopupModal(&menu, nullptr));
}

TEST_F(MenuCarbonTest, AClickOutsideCancelsTheWholeChain) {
    YControl* under = Owner();
    YMenu menu(nullptr, YString());
    Load(menu);
    Keys({kDown, kRight});
    // The longer delay lets the submenu open first, so that the click has a chain of two menus to
    // cancel.
    Click([under] {
        const YRect b = YControl::GetWindowSystem()->GetWindowBounds(under);
        return YVector2DT<int32>{b.left + 5, b.top + 5};
    }, 0.1);
    EXPECT_EQ(-1, YMenu::PopupModal(&menu, under));
    YMenu* sub = static_cast<YMenu*>(menu.GetItem(1)->Submenu);
    EXPECT_FALSE(sub->IsWindowVisible());
    EXPECT_EQ(nullptr, menu.OpenSubmenu);
}

TEST_F(MenuCarbonTest, AClickInsideChoosesInsteadOfCancelling) {
    YControl* under = Owner();
    YMenu menu(nullptr, YString());
    Load(menu);
    Click([&menu] { return RowPoint(&menu, 0); });
    EXPECT_EQ(1, YMenu::PopupModal(&menu, under));
}

TEST_F(MenuCarbonTest, TheComboOpensOnUpAndTakesTheChosenText) {
    YControl* under = Owner();
    YList<YString> texts;
    texts.Add(YString("alpha"));
    texts.Add(YString("Beta"));
    YComboEdit* combo = new YComboEdit(under, YString("combo"), YString("beta"), texts);
    int32 notices = 0;
    struct Counter : YEventTarget {
        int32* n;
        void Call(YOnNotifyParams*) { ++*n; }
    } counter;
    counter.n = &notices;
    combo->OnNotify.AddHandler(&counter, &Counter::Call);
    // OnMessage runs the menu's modal loop before it returns, so the keys are queued first. The
    // message's key 30 is the character of kUp.
    Keys({kDown, kReturn});
    YControlMessage up;
    up.kind = YControlMessage::KeyDown;
    up.key = 30;
    EXPECT_TRUE(combo->OnMessage(&up));
    EXPECT_EQ("Beta", ykit::Ascii(combo->GetText()));  // a case change is a change
    windows->ProcessEvents();
    EXPECT_EQ(0, notices);

    Keys({kEscape});
    combo->ShowMenu();
    EXPECT_EQ("Beta", ykit::Ascii(combo->GetText()));

    // The button opens the menu too; the current entry stayed "Beta".
    Keys({kUp, kReturn});
    combo->Button->Click(1, 1);
    windows->ProcessEvents();
    EXPECT_EQ("alpha", ykit::Ascii(combo->GetText()));
    YControlMessage upRelease;
    upRelease.kind = YControlMessage::KeyUp;
    upRelease.key = 31;
    EXPECT_TRUE(combo->OnMessage(&upRelease));
}

TEST_F(MenuCarbonTest, TheEditsContextMenuCutsThroughThePopup) {
    YControl* under = Owner();
    YEdit* edit = new YEdit(under, YString("e"), YString("hello"));
    // The selection covers characters 1 and 2, so cutting from "hello" leaves "hlo" and puts "el"
    // on the clipboard.
    edit->SelectionAnchor = 1;
    edit->SelectionEnd = 3;
    edit->CursorPos = 3;
    Keys({kDown, kDown, kReturn});  // Copy, Paste, Cut
    YControlMessage up;
    up.kind = YControlMessage::RightUp;
    EXPECT_TRUE(edit->OnMessage(&up));
    EXPECT_EQ("hlo", ykit::Ascii(edit->GetText()));
    EXPECT_EQ("el", ykit::Ascii(YWindowSystemCarbon::GetClipboardText()));

    // Nothing is enabled in an empty read-only edit: Return chooses nothing.
    edit->SetText(YString());
    edit->SetReadOnly(true);
    // Neither Return may choose anything, so Escape is needed to end the loop.
    Keys({kReturn, kDown, kReturn, kEscape});
    EXPECT_TRUE(edit->OnMessage(&up));
    EXPECT_EQ("", ykit::Ascii(edit->GetText()));
}

TEST_F(MenuCarbonTest, ComboItemsFromXml) {
    YControl* under = Owner();
    YXmlItem root;
    YXmlItem& element = *root.AddSubItem(YString("comboedit"));
    element.SetAttribute(YString("id"), YString("combo"));
    element.SetAttribute(YString("text"), YString("x"));
    // LoadChildren works on the children of the element it is given, which is why the combo's
    // element sits under a root.
    YControl::YXmlLoader::LoadChildren(under, root, false);
    YComboEdit* combo = dynamic_cast<YComboEdit*>(under->FindControl(YString("combo")));
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ("x", ykit::Ascii(combo->GetText()));
    EXPECT_EQ(0, combo->Menu.GetCount());
    EXPECT_EQ(1, element.CountSubItems(YString("items")));  // added, empty
    YXmlItem* items = element.FindSubItem(YString("items"));
    items->AddSubItem(YString("item"))->SetAttribute(YString("text"), YString("one"));
    items->AddSubItem(YString("other"));
    items->AddSubItem(YString("item"))->SetAttribute(YString("text"), YString("two"));
    // The second load picks up the items added since the first. The element named "other" is
    // skipped, and entries without an id get 0.
    combo->LoadFromXml(element);
    ASSERT_EQ(2, combo->Menu.GetCount());
    EXPECT_EQ("two", ykit::Ascii(combo->Menu.GetItem(1)->Text));
    EXPECT_EQ(0, combo->Menu.GetItem(1)->Id);
    items->AddSubItem(YString("item"));  // no text
    // One item without text makes the whole load fail. A load that appended as it went would leave
    // 4 entries here, not 2.
    EXPECT_THROW(combo->LoadFromXml(element), YException);
    EXPECT_EQ(2, combo->Menu.GetCount());  // the old entries stay
    YXmlItem help;
    combo->ExportHelp(help);
    EXPECT_EQ("Combo-edit", ykit::Ascii(help.GetAttribute(YString("controlname"), YString())));
    EXPECT_EQ(6, help.CountSubItems(YString("controlitem")));
    EXPECT_EQ(1, combo->GetHelpContext());
    EXPECT_TRUE(combo->Button->HasFlag(Flag::UseParentHelp));
}

}  // namespace
