#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "gui/style/YSimpleStyle.h"
#include "gui/window/YControlMessage.h"
#include "tests/gui/window/YWindowTestKit.h"

namespace ywidgettest {

// A window of 300 x 100 over the control base's fakes, with a record of
// the widgets' events and repaint requests.
class WidgetTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = MakeWindow("w", 300, 100);
    }
    void TearDown() override {
        delete window;
        WindowTest::TearDown();
    }
    // The first layout, its own repaint requests taken.
    void LayOut() {
        Layout(window);
        window->CollectPaintRects(nullptr);
        style->Renderer().invalidated.clear();
    }
    // The controls asked to repaint since the last call.
    std::vector<std::string> Repainted() {
        std::vector<std::string> names;
        for (const std::string& line : style->Renderer().invalidated)
            names.push_back(line.substr(0, line.find(' ')));
        style->Renderer().invalidated.clear();
        return names;
    }
    static YControlMessage Msg(int32 kind, int32 x, int32 y, uint32 key = 0) {
        YControlMessage m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        m.key = key;
        return m;
    }

    // The handlers: "id x,y" per click, the id per notice.
    struct EventLog : YEventTarget {
        void Clicked(YOnClickParams* p) {
            clicks.push_back(ykit::Name(static_cast<YControl*>(p->sender)) + " " + std::to_string(p->x) + "," +
                             std::to_string(p->y));
        }
        void Notified(YOnNotifyParams* p) { notices.push_back(ykit::Name(static_cast<YControl*>(p->sender))); }
        std::vector<std::string> clicks;
        std::vector<std::string> notices;
    };

    YControl* window = nullptr;
    EventLog log;
};

// The simple style with its reading of the widgets open to the tests.
class StyleProbe : public YSimpleStyle_ {
public:
    using YSimpleStyle_::ReadCheckBox;
    using YSimpleStyle_::ReadScrollBar;
    using YSimpleStyle_::ReadValueSpan;
    int32 GetCaptionHeight(int32, int32, bool) override { return 0; }
};

}  // namespace ywidgettest
