#pragma once

#include <gtest/gtest.h>

#include "YWindowTestKit.h"

namespace ykit {

// The eight accumulators of a measuring pass.
struct Sizes {
    int32 W = 0, H = 0, w = 0, h = 0, L = 0, T = 0, R = 0, B = 0;
};

// Content that can grow both ways; counts how often it was asked.
class ResizableControl : public YControl {
public:
    ResizableControl(YControl* parent, const char* id) : YControl(parent, YString(id)) {}
    uint8 GetResizableDirections() override {
        ++asked;
        return 3;
    }
    int32 asked = 0;
};

// A window of 200 x 100 whose children the layouts under test place.
class LayoutFixture : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        owner = MakeWindow("owner", 200, 100);
    }
    void TearDown() override {
        delete owner;
        WindowTest::TearDown();
    }

    YControl* Child(const char* id, int32 width, int32 height, int32 ratiox = 0, int32 ratioy = 0) {
        YControl* c = WindowTest::Child(owner, id, width, height);
        c->layoutratiox = ratiox;
        c->layoutratioy = ratioy;
        return c;
    }
    // A child of the size that the layout takes with AddControl.
    YControl* Add(YLayout* layout, const char* id, int32 width = 10, int32 height = 10, int32 ratiox = 0,
                  int32 ratioy = 0) {
        YControl* c = Child(id, width, height, ratiox, ratioy);
        layout->AddControl(c);
        return c;
    }
    static Sizes MeasureCurrent(YLayout* layout, YControl* owner, Sizes s = Sizes()) {
        layout->ComputeCurrentSize(owner, s.W, s.H, s.w, s.h, s.L, s.T, s.R, s.B);
        return s;
    }
    static Sizes MeasureMinimal(YLayout* layout, YControl* owner, Sizes s = Sizes()) {
        layout->ComputeMinimalSize(owner, s.W, s.H, s.w, s.h, s.L, s.T, s.R, s.B);
        return s;
    }
    static std::string Text(const YRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    // The control's rectangle in its parent.
    static std::string Where(const YControl* c) {
        return Text({c->posx, c->posy, c->posx + c->sizex - 1, c->posy + c->sizey - 1});
    }

    YControl* owner = nullptr;
};

}  // namespace ykit
