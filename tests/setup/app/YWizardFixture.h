#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/YModule.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "setup/app/YSetupPage.h"
#include "setup/app/YSetupWindow.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/setup/engine/YEngineFixture.h"
#include "tests/setup/engine/YSetupTestFeedback.h"

namespace wizardtest {

using enginetest::T;
using ytest::Text;
using ytest::Utf8;

// A setup definition library made from the XML: every element with "data"
// becomes an entry of those bytes (as UTF-8) repeated "repeat" times, and
// every element with "hex" an entry of the bytes the digits spell.
class EntryResolver : public YLargeResourceLibrary::ItemResolver {
public:
    YStream* Resolve(const YString&, YXmlItem& item) override {
        std::string data;
        if (item.HasAttribute(YString("hex"))) {
            const std::string hex = Utf8(item.GetCachedAttribute());
            for (size_t i = 0; i + 1 < hex.size(); i += 2) data += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        } else if (item.HasAttribute(YString("data"))) {
            data = Utf8(item.GetCachedAttribute());
        } else {
            return nullptr;
        }
        const int32 repeat = item.GetIntAttribute(YString("repeat"), 1);
        YMemoryStream* stream = new YMemoryStream;
        for (int32 i = 0; i < repeat; ++i) stream->Write(data.data(), static_cast<int32>(data.size()));
        stream->Seek(0, YStream::kBegin);
        return stream;
    }
};

inline std::unique_ptr<YLargeResourceLibrary> BuildLibrary(const std::string& xml) {
    YXmlItem definition;
    enginetest::Parse(definition, xml);
    EntryResolver resolver;
    {
        YFileStream out(Text(T("setup.dat")), YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceLibrary::Write(YString(), definition, out, resolver, 0);
        out.Close();
    }
    std::unique_ptr<YLargeResourceLibrary> library(new YLargeResourceLibrary);
    library->OpenFile(Text(T("setup.dat")));
    return library;
}

// A wizard over the headless window system and the control base's test
// style, built from a definition written by the test; its boxes are
// answered by a scripted feedback.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        YCarbon::Headless::Reset();
        ykit::TestStyle* style = new ykit::TestStyle();
        style->ReplaceRenderer(new ykit::WindowRenderer());
        windows = new YWindows(nullptr, style, new YWindowSystemCarbon());
        YGlobalWindows = windows;
        ytest::WriteFile(T("bundle/Contents/MacOS/setup.bin"), "installer");
        ytest::WriteFile(T("bundle/Contents/Resources/setup.dat"), "payload");
    }
    void TearDown() override {
        delete window;
        window = nullptr;
        library.reset();
        YGlobalWindows = nullptr;
        delete windows;
        YCarbon::Headless::Reset();
    }

    // Builds the window over the definition; "$T" stands for the temporary
    // folder.
    void Build(const std::string& xml) {
        library = BuildLibrary(xml);
        window = new YSetupWindow(*library, feedback, Text(T("bundle")));
    }

    // The id of the current page, "(none)" before the first.
    std::string Current() const {
        return window->currentPage == nullptr ? "(none)" : Utf8(window->currentPage->id);
    }
    YSetupPage* Page(const char* id) const {
        for (int32 i = 0; i < window->pages.count; ++i)
            if (Utf8(window->pages.items[i]->id) == id) return window->pages.items[i];
        return nullptr;
    }
    YXmlItem& Root() const { return *library; }
    std::string Attribute(YXmlItem* item, const char* name) const {
        return Utf8(item->GetAttribute(YString(name), YString("(none)")));
    }
    bool Visible(YControl* control) const { return control->HasFlag(YControl::Flag::Visible); }
    bool Enabled(YControl* control) const { return control->HasFlag(YControl::Flag::Enabled); }

    // Runs the wizard modally; each step runs on its own tick of the loop
    // and is tried again on the next tick until it answers true.
    int32 RunModal(std::deque<std::function<bool()>> script) {
        return Play(std::move(script), [this] { return window->ShowModal(nullptr); });
    }
    // The same around another way into the modal run: a wizard that run
    // makes becomes the fixture's window while it is shown.
    int32 Play(std::deque<std::function<bool()>> script, const std::function<int32()>& run) {
        steps = std::move(script);
        YCarbon::InstallEventLoopTimer(
            0.05, 0.05,
            [](YCarbon::EventLoopTimerRef, void* data) {
                auto* self = static_cast<WizardTest*>(data);
                if (self->window == nullptr) self->window = self->FindWizard();
                if (self->window == nullptr) return;
                const std::string page = self->Current();
                if (self->visited.empty() || self->visited.back() != page) self->visited.push_back(page);
                if (!self->steps.empty() && self->steps.front()()) self->steps.pop_front();
            },
            this, &timer);
        const int32 result = run();
        YCarbon::RemoveEventLoopTimer(timer);
        return result;
    }
    static YSetupWindow* FindWizard() {
        for (int32 i = 0; i < YGlobalWindows->windows.count; ++i)
            if (auto* wizard = dynamic_cast<YSetupWindow*>(YGlobalWindows->windows.items[i])) return wizard;
        return nullptr;
    }
    // A step that presses a button of the wizard.
    std::function<bool()> Press(YButton* YSetupWindow::*button) {
        return [this, button] {
            (window->*button)->Click(1, 1);
            return true;
        };
    }
    // A step that waits for the page to become current.
    std::function<bool()> WaitFor(const std::string& page) {
        return [this, page] { return Current() == page; };
    }

    YWindows* windows = nullptr;
    std::unique_ptr<YLargeResourceLibrary> library;
    ytest::ScriptedFeedback feedback;
    YSetupWindow* window = nullptr;
    std::deque<std::function<bool()>> steps;
    // The current pages the loop saw, in order.
    std::vector<std::string> visited;
    YCarbon::EventLoopTimerRef timer = nullptr;
};

}  // namespace wizardtest
