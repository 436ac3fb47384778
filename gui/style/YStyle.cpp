#include "gui/style/YStyle.h"

#include "gfx/draw/YRenderer.h"

YStyle::~YStyle() {
    delete renderer_;
    renderer_ = nullptr;
}

void YStyle::LoadDefinition(YWindows* owner) { windowManager_ = owner; }

uint8 YStyle::GetContentRendering(YControl*) { return 255; }

int32 YStyle::ScaleX(int32 value) { return value; }

int32 YStyle::ScaleY(int32 value) { return value; }

YRenderer* YStyle::GetRenderer(YControl*) { return renderer_; }

void YStyle::GetWindowShape(YControl*, YAlphaMask&) {}
