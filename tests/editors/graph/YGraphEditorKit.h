#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YString.h"
#include "editors/graph/YGraphEditor.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "platform/YCarbon.h"
#include "tests/support/YUiWindowTest.h"

namespace ygraphtest {

inline std::string Text(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s[i]);
    return out;
}

// Paints into a bitmap of its own with the control's style, and keeps
// every text it was asked to draw.
class RecordingDrawer : public YDrawerUsingStyle<YDrawerToYBitmap> {
public:
    RecordingDrawer(YControl* control, int32 width, int32 height, YColor background = YColor{255, 255, 255, 255})
        : YDrawerUsingStyle<YDrawerToYBitmap>(control), picture(width, height) {
        picture.Fill(background);
        bitmap = &picture;
    }
    void AlignedTextOut(YFont* font, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                        const YColor& color, uint32 op) override {
        texts.push_back(Text(text));
        YDrawerUsingStyle<YDrawerToYBitmap>::AlignedTextOut(font, x1, y1, x2, y2, text, flags, color, op);
    }
    YColor At(int32 x, int32 y) const {
        const uint8* p = picture.PixelAt(x, y);
        return YColor{p[0], p[1], p[2], p[3]};
    }

    YBitmap picture;
    std::vector<std::string> texts;
};

inline bool Same(const YColor& a, const YColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

inline YControlMessage Message(int32 kind, int32 x, int32 y, uint8 flags = 0) {
    YControlMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.flags = flags;
    return m;
}

// A graph editor filling the test window (not yet open).
class EditorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        editor = new YGraphEditor(window, YString("g"));
        Cover(editor);
    }
    static void Cover(YControl* c) {
        c->SetFlag(YControl::Flag::OverlayControl, true);
        c->posx = 0;
        c->posy = 0;
        c->sizex = 360;
        c->sizey = 220;
    }
    // A graph area of the size at (x, y) of a control that is not laid out.
    void SetArea(int32 x, int32 y, int32 width, int32 height) {
        editor->clientRect = {0, 0, 359, 219};
        editor->graphArea = {x, y, x + width - 1, y + height - 1};
        for (YGraph* graph : editor->graphs)
            graph->UpdateTransform(editor);
    }
    // The screen position of a point of the editor (the window must be open).
    YVector2DT<int32> Global(int32 x, int32 y) {
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
        return {bounds.left + editor->windowOffset.x + x, bounds.top + editor->windowOffset.y + y};
    }
    void PostMouse(uint32_t kind, int32 x, int32 y, uint32_t modifiers = 0, uint16_t button = 1,
                   uint32_t clicks = 1) {
        const YVector2DT<int32> g = Global(x, y);
        YCarbon::Headless::SetKeyModifiers(modifiers);
        YCarbon::Headless::PostMouse(kind, g.x, g.y, button, clicks, modifiers);
        ui.Settle();
    }
    void MoveMouseTo(int32 x, int32 y) {
        const YVector2DT<int32> g = Global(x, y);
        YCarbon::Headless::SetGlobalMouse(g.x, g.y);
    }

    YGraphEditor* editor = nullptr;
};

}  // namespace ygraphtest
