#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "app/YModule.h"
#include "gui/dialogs/YMessageDialogWindow.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonWindows.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiDriver.h"
#include "tests/support/YUiWindowTest.h"

namespace ydialogtest {

// Counts the notifications of a control and keeps the last sender.
struct NotifyLog : YEventTarget {
    void Notified(YOnNotifyParams* params) {
        ++count;
        sender = params->sender;
    }
    int count = 0;
    YObject* sender = nullptr;
};

// Dialogs over the headless toolbox layer with the real modal loops; the
// test acts from inside those loops through the UI driver, or through
// actions of its own where one action runs a modal loop. No window "w":
// the tests open dialogs.
class DialogTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        style = new ykit::TestStyle();
        style->ReplaceRenderer(new ykit::WindowRenderer());
        // Every control gets room to be clicked.
        style->minimalClientWidth = 24;
        style->minimalClientHeight = 16;
        StartWindows(style);
    }

    // Runs the actions one after the other, each from inside whatever loop
    // runs a little later on the user-interface thread; an action may run a
    // modal loop of its own, inside which the next ones run. (The UI
    // driver's steps wait for the step before them to return.)
    void Then(std::function<void()> action) {
        actions.push_back(std::move(action));
        if (actions.size() == 1)
            Arm();
    }
    void Arm() {
        YCarbon::EventLoopTimerRef timer = nullptr;
        YCarbon::InstallEventLoopTimer(
            0.05, 0,
            [](YCarbon::EventLoopTimerRef, void* data) {
                auto* self = static_cast<DialogTest*>(data);
                std::function<void()> run = std::move(self->actions.front());
                self->actions.pop_front();
                if (!self->actions.empty())
                    self->Arm();
                run();
            },
            this, &timer);
    }

    // Acts once the window of that id is up (polling from the loops).
    void WhenOpen(const std::string& id, std::function<void()> act) {
        Then([this, id, act] {
            if (ui.IsOpen(id))
                act();
            else
                WhenOpen(id, act);
        });
    }

    // Polls from inside the loops until a box (a worker's, say) is up, then acts on it.
    void WhenBoxOpens(std::function<void(YMessageDialogWindow*)> act) {
        Then([this, act] {
            if (auto* dialog = dynamic_cast<YMessageDialogWindow*>(OpenDialog()))
                act(dialog);
            else
                WhenBoxOpens(act);
        });
    }

    // The open top-level window created last; null when none is open.
    YControl* OpenDialog() {
        for (int32 i = windows->windows.count - 1; i >= 0; --i) {
            YControl* w = windows->windows.items[i];
            if (w->HasFlag(YControl::Flag::WindowOpen))
                return w;
        }
        return nullptr;
    }
    // A press and release at the middle of the control, as the user's;
    // delivered by the running loop.
    static void Click(YControl* control) { YWindowAutomation::Click(*control); }
    static YControl* Find(YControl* window, const char* id) {
        YControl* found = window->FindControl(YString(id));
        EXPECT_NE(nullptr, found) << id;
        return found;
    }
    static std::string Text(YSharedContent* content) {
        return content == nullptr ? std::string() : ykit::Ascii(content->data.text);
    }
    // A text content with the caller's count.
    static YSharedContent* TextContent(const char* text) {
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        content->data.SetText(YString(text));
        return content;
    }

    ykit::TestStyle* style = nullptr;
    std::deque<std::function<void()>> actions;
};

}  // namespace ydialogtest
