#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YModule.h"
#include "core/YException.h"
#include "gui/window/YControlInvalidator.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;

namespace {

class FailingStyle : public ykit::TestStyle {
public:
    void LoadDefinition(YWindows*) override {
        throw YException(YString(), YString("No style definition has been found."), 0);
    }
};

// Records the notifications it receives.
class NotifyRecorder : public YEventTarget {
public:
    void Notified(YOnNotifyParams* p) { seen.push_back(*p); }
    std::vector<YOnNotifyParams> seen;
};

class WindowsModule : public YWindowsModule {};

}  // namespace

TEST(WindowsTest, TakesItsStyleAndWindowSystem) {
    ykit::TestStyle* style = new ykit::TestStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    YWindows* windows = new YWindows(nullptr, style, system);
    EXPECT_EQ(windows, system->owner);
    EXPECT_EQ(windows, style->WindowManager());
    EXPECT_EQ(-1, windows->cursorOverride);
    EXPECT_EQ(0, windows->styleName.Length());
    windows->Wake();
    EXPECT_EQ(1, system->wakes);
    delete windows;  // deletes both; the sanitizer build sees a leak otherwise
}

TEST(WindowsTest, WithoutAWindowSystemTheMacBackendIsMade) {
    ykit::TestStyle* style = new ykit::TestStyle();
    YWindows* windows = new YWindows(nullptr, style, nullptr);
    EXPECT_NE(nullptr, dynamic_cast<YWindowSystemCarbon*>(windows->windowSystem));
    EXPECT_EQ(windows, style->WindowManager());
    delete windows;
}

TEST(WindowsTest, RefusesToRunWithoutAStyle) {
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    EXPECT_THROW(YWindows(nullptr, nullptr, system), YException);
    EXPECT_EQ(nullptr, system->owner);
    delete system;
}

TEST(WindowsTest, AStyleThatFailsToLoadLeavesTheGivenObjectsToTheCaller) {
    FailingStyle* style = new FailingStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    EXPECT_THROW(YWindows(nullptr, style, system), YException);
    // The window system no longer points at the window manager that never was.
    EXPECT_EQ(nullptr, system->owner);
    // A backend made by the constructor goes with it (the sanitizer build
    // reports it otherwise).
    EXPECT_THROW(YWindows(nullptr, style, nullptr), YException);
    delete style;
    delete system;
}

TEST(WindowsTest, CreateGlobalMakesOneAndTheModuleThatMadeItDeletesIt) {
    ASSERT_EQ(nullptr, YGlobalWindows);
    WindowsModule owner;
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    YWindows* made = YWindows::CreateGlobal(&owner, new ykit::TestStyle(), system);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, YGlobalWindows);
    EXPECT_EQ(&owner, made->module);
    EXPECT_TRUE(owner.OwnsWindows());

    // A second call, from another module, leaves the first one in place.
    WindowsModule other;
    ykit::TestStyle* style = new ykit::TestStyle();
    ykit::TestWindowSystem* unused = new ykit::TestWindowSystem();
    EXPECT_EQ(made, YWindows::CreateGlobal(&other, style, unused));
    EXPECT_EQ(made, YGlobalWindows);
    EXPECT_FALSE(other.OwnsWindows());
    EXPECT_EQ(nullptr, unused->owner);
    delete style;
    delete unused;

    // Only the owning module's shutdown deletes it.
    other.ShutdownWindows();
    EXPECT_EQ(made, YGlobalWindows);
    owner.ShutdownWindows();
    EXPECT_EQ(nullptr, YGlobalWindows);
    EXPECT_FALSE(owner.OwnsWindows());
}

TEST(WindowsTest, AFailedCreationLeavesNoGlobalWindowManager) {
    WindowsModule owner;
    FailingStyle* style = new FailingStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    EXPECT_THROW(YWindows::CreateGlobal(&owner, style, system), YException);
    EXPECT_EQ(nullptr, YGlobalWindows);
    EXPECT_FALSE(owner.OwnsWindows());
    delete style;
    delete system;
}

TEST(WindowsTest, AnAdoptedWindowManagerBelongsToTheModule) {
    YWindows* first = new YWindows(nullptr, new ykit::TestStyle(), new ykit::TestWindowSystem());
    YGlobalWindows = first;
    YWindows* adopted = new YWindows(nullptr, new ykit::TestStyle(), new ykit::TestWindowSystem());
    {
        WindowsModule owner;
        owner.AdoptWindows(adopted);
        EXPECT_EQ(adopted, YGlobalWindows);
        EXPECT_TRUE(owner.OwnsWindows());
    }
    // The module's end deleted the adopted one; the one it replaced is left
    // to whoever made it.
    EXPECT_EQ(nullptr, YGlobalWindows);
    delete first;
}

class WindowsHelpTest : public ykit::WindowTest {
protected:
    YControl* Helped(YControl* parent, const char* id, const char* help) {
        YControl* c = new YControl(parent, YString(id));
        c->helpText = YString::FromText(help);
        return c;
    }
};

TEST_F(WindowsHelpTest, HelpTextCollectsTheVisibleChildrenThatTakePart) {
    YControl* w = MakeWindow("w", 100, 100);
    Helped(w, "a", "Alpha");
    Helped(w, "b", "Hidden")->SetFlag(Flag::Visible, false);
    Helped(w, "c", "Left out")->SetFlag(Flag::InHelpText, false);
    YControl* d = Helped(w, "d", "Own text of a group");
    d->SetFlag(Flag::HelpFromSubtree, true);
    Helped(d, "d1", "Inner");
    Helped(d, "d2", "");
    Helped(w, "e", "");
    YControl* f = Helped(w, "f", "");
    f->SetFlag(Flag::HelpFromSubtree, true);
    f->SetFlag(Flag::HelpEnabled, false);
    Helped(f, "f1", "Switched off");
    Helped(w, "g", "Last");

    EXPECT_EQ("<justify><s/></justify>Alpha<justify><s/></justify>Inner<justify><s/></justify>Last",
              ykit::Ascii(windows->GetHelpText(0, w)));
    w->SetFlag(Flag::HelpEnabled, false);
    EXPECT_EQ("", ykit::Ascii(windows->GetHelpText(1, w)));
    EXPECT_EQ("", ykit::Ascii(windows->GetHelpText(0, nullptr)));
    delete w;
}

TEST(ControlHelpTest, ExportHelpWritesOnlyAHelpTextThatIsThere) {
    YControl c;
    YXmlItem item;
    item.SetAttribute(YString("id"), YString("x"));
    c.ExportHelp(item);
    EXPECT_EQ(1, item.AttributeCount());
    c.helpText = YString("Turns the volume");
    c.ExportHelp(item);
    EXPECT_EQ("Turns the volume", ykit::Ascii(item.GetAttribute(YString("info"), YString())));
}

TEST_F(WindowsHelpTest, RefreshCursorAsksTheActiveWindowOnly) {
    YControl* w = MakeWindow("w", 100, 100);
    Layout(w);
    w->SetFlag(Flag::WindowActive, true);
    system->mouse = {10, 10};
    system->log.clear();
    windows->RefreshCursor();
    EXPECT_TRUE(system->Lines("cursor").empty());
    system->active = w;
    windows->RefreshCursor();
    EXPECT_EQ(std::vector<std::string>{"cursor w 0"}, system->Lines("cursor"));
    delete w;
}

TEST_F(WindowsHelpTest, NotificationsWaitInTheWindowManagersQueue) {
    YControl* c = new YControl(nullptr, YString("c"));
    NotifyRecorder recorder;

    // Without a handler nothing is queued.
    c->FireOnNotify();
    EXPECT_EQ(0, windows->QueuedCount());

    c->OnNotify.AddHandler(&recorder, &NotifyRecorder::Notified);
    c->FireOnNotify();
    c->FireOnNotify();
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(2, windows->QueuedCount());
    windows->ProcessEvents();
    ASSERT_EQ(2u, recorder.seen.size());
    EXPECT_EQ(windows, recorder.seen[0].processor);
    EXPECT_EQ(c, recorder.seen[0].sender);

    // The synchronous form bypasses the queue.
    c->CallNotifyHandlers();
    ASSERT_EQ(3u, recorder.seen.size());
    EXPECT_EQ(nullptr, recorder.seen[2].processor);
    EXPECT_EQ(0, windows->QueuedCount());

    // Before any window manager exists there is no queue: at once.
    YGlobalWindows = nullptr;
    c->FireOnNotify();
    EXPECT_EQ(4u, recorder.seen.size());
    EXPECT_EQ(0, windows->QueuedCount());
    YGlobalWindows = windows;
    delete c;
}
