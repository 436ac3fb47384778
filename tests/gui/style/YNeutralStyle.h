#pragma once

#include "gui/window/YStyle.h"

// Neutral answers for the style operations a test does not look at, so that
// test styles only write what they are about.
namespace ystyletest {

// What the base style leaves to the concrete styles: description, drawing,
// and the value controls' geometry.
template <class Base>
class NeutralDrawing : public Base {
public:
    YStyleDescriptor GetDescription() override { return YStyleDescriptor(); }
    void DrawBackground(YControl*, YDrawer*) override {}
    void AdjustContentRect(YControl*, YRect&) override {}
    double TrackerValueFromPosition(YControl*, int32) override { return 0.0; }
    YRect GetTrackerValueButtonRect(YControl*) override { return YRect{0, 0, -1, -1}; }
    void GetRotatorCentre(YControl*, int32&, int32&) override {}
    double RotatorValueFromPoint(YControl*, int32, int32) override { return 0.0; }
    void GetRotatorDirection(YControl*, double, double&, double&) override {}
    void ScrollBarMouse(YControl*, YControlMessage*) override {}
    int32 ScrollBarHitTest(YControl*, int32, int32) override { return 0; }
    void DrawItemCheckBox(YControl*, YDrawer*, int32, const YRect&) override {}
    void DrawListItem(YControl*, YDrawer*, const YRect&, int32, bool) override {}
    void DrawTreeExpander(YControl*, YDrawer*, const YRect&, int32, int32, bool) override {}
    void DrawTreeLine(YControl*, YDrawer*, int32, int32, int32, int32) override {}
    void DrawTabItem(YControl*, YDrawer*, int32, int32, int32, int32, bool) override {}
    void DrawMenuBarItem(YControl*, YDrawer*, int32, int32, int32, int32, bool, bool) override {}
    void DrawSplitterBar(YControl*, YDrawer*, int32, int32, int32, int32, int32, bool) override {}
};

// What the base style answers from its pack and tables.
template <class Base>
class NeutralResources : public Base {
public:
    void LoadResources(YStream&) override {}
    void SaveResources(YStream&) override {}
    YBitmap* GetStdIcon(int32, YControl*, uint32) override { return nullptr; }
    YBitmap* GetStdBitmap(int32, YControl*, uint32) override { return nullptr; }
    YFont* GetStdFont(int32, YControl*, uint32) override { return nullptr; }
    YCursor* GetStdCursor(int32) override { return nullptr; }
    YColor GetStdColor(int32, YControl*, uint32) override { return YColor{0, 0, 0, 255}; }
    void AdjustRectForCaption(YControl*, YRect&) override {}
    int32 GetStyleOption(YControl*, YControlMessage*) override { return 0; }
};

}  // namespace ystyletest
