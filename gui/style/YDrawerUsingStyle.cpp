/*
 * Passes drawing code's style queries on to the bound style, adding the control and the draw state
 * where the style takes them. SetDrawState affects the queries made after it. The control and
 * style are borrowed: the destructor frees neither.
 */
#include "gui/style/YDrawerUsingStyle.h"

#include "gui/style/YStyle.h"
#include "gui/window/YControl.h"

YDrawerUsingStyle::YDrawerUsingStyle(YDrawer* drawTarget, YControl* control, YStyle* style, uint8 drawState)
    : control_(control), style_(style), drawState_(drawState) {
    target = drawTarget;
}

YDrawerUsingStyle::~YDrawerUsingStyle() {}

YBitmap* YDrawerUsingStyle::GetStdIcon(int32 index) { return style_->GetStdIcon(index, control_, drawState_); }

YBitmap* YDrawerUsingStyle::GetStdBitmap(int32 index) {
    return style_->GetStdBitmap(index, control_, drawState_);
}

YFont* YDrawerUsingStyle::GetStdFont(int32 index) {
    // A drawer without a control falls back to font 0 here, as there is no own font to read.
    if (index == -1)
        index = control_ != nullptr ? control_->font : 0;
    return style_->GetStdFont(index, control_, drawState_);
}

YColor YDrawerUsingStyle::GetStdColor(int32 index) { return style_->GetStdColor(index, control_, drawState_); }

int32 YDrawerUsingStyle::GetStdValue(int32 index) { return style_->GetMetric(index); }

uint8 YDrawerUsingStyle::GetControlAlpha() {
    // The metric is cut to its low byte, so only 0 to 255 come through unchanged.
    return uint8(style_->GetMetric((drawState_ & 1) != 0 ? YStdMetric::AlphaEnabled : YStdMetric::AlphaDisabled));
}

int32 YDrawerUsingStyle::ResizeX(int32 v) { return style_->ScaleX(v); }

int32 YDrawerUsingStyle::ResizeY(int32 v) { return style_->ScaleY(v); }

uint8 YDrawerUsingStyle::GetDrawState() { return drawState_; }

void YDrawerUsingStyle::SetDrawState(uint8 state) { drawState_ = state; }
