/*
 * Ties a drawer to one control, one style and one draw state, and passes them on with the queries
 * about the control's look. The constructors bind all three; SetDrawState changes the state alone,
 * so later queries answer for the new state while control and style stay. Metrics and scaling
 * depend on the style only, save that the control's alpha picks its metric by the state.
 */
#include "gui/window/YDrawerUsingStyle.h"

#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "app/YModule.h"
#include "gui/window/YWindows.h"

namespace {

// Without a control: the window manager's default style.
YStyle* StyleFor(YControl* control) {
    YStyle* style = control != nullptr ? control->GetEffectiveStyle()
                                       : (YGlobalWindows != nullptr ? YGlobalWindows->defaultStyle : nullptr);
    // Covers a missing window manager too, so a drawer made from a control alone never holds a
    // null style.
    if (style == nullptr)
        throw YException(YString("YDrawerUsingStyle"), YString("The control has no style to draw with."), 0);
    return style;
}

}  // namespace

template <class Base>
YDrawerUsingStyle<Base>::YDrawerUsingStyle(YControl* control)
    : control_(control), drawState_(0), style_(StyleFor(control)) {
    // Without a control the text shadow stays as Base set it.
    if (control == nullptr)
        return;
    drawState_ = uint8(control->GetDrawState());
    this->textShadowAlpha =
        control->HasFlag(YControl::Flag::UseContentRendering) ? style_->GetContentRendering(control) : 0;
}

template <class Base>
YDrawerUsingStyle<Base>::YDrawerUsingStyle(YControl* control, YStyle* style, uint8 drawState)
    : control_(control), drawState_(drawState), style_(style) {}

template <class Base>
YDrawerUsingStyle<Base>::~YDrawerUsingStyle() {}

template <class Base>
YBitmap* YDrawerUsingStyle<Base>::GetStdIcon(int32 index) {
    return style_->GetStdIcon(index, control_, drawState_);
}

template <class Base>
YBitmap* YDrawerUsingStyle<Base>::GetStdBitmap(int32 index) {
    return style_->GetStdBitmap(index, control_, drawState_);
}

template <class Base>
YFont* YDrawerUsingStyle<Base>::GetStdFont(int32 index) {
    if (index == -1)
        index = control_ != nullptr ? control_->font : 0;
    return style_->GetStdFont(index, control_, drawState_);
}

template <class Base>
YColor YDrawerUsingStyle<Base>::GetStdColor(int32 index) {
    return style_->GetStdColor(index, control_, drawState_);
}

template <class Base>
int32 YDrawerUsingStyle<Base>::GetStdValue(int32 index) {
    return style_->GetMetric(index);
}

template <class Base>
uint8 YDrawerUsingStyle<Base>::GetControlAlpha() {
    // Only the lowest bit counts: state 5, enabled and highlighted, takes the enabled alpha, state
    // 4 the disabled one.
    return uint8(style_->GetMetric((drawState_ & 1) != 0 ? YStdMetric::AlphaEnabled : YStdMetric::AlphaDisabled));
}

template <class Base>
int32 YDrawerUsingStyle<Base>::ResizeX(int32 v) {
    return style_->ScaleX(v);
}

template <class Base>
int32 YDrawerUsingStyle<Base>::ResizeY(int32 v) {
    return style_->ScaleY(v);
}

template <class Base>
uint8 YDrawerUsingStyle<Base>::GetDrawState() {
    return drawState_;
}

template <class Base>
void YDrawerUsingStyle<Base>::SetDrawState(uint8 state) {
    drawState_ = state;
}

// The member bodies are visible only here, so another Base needs a line here and its extern twin
// in the header, or its users do not link.
template class YDrawerUsingStyle<YDrawer>;
template class YDrawerUsingStyle<YDrawerToYBitmap>;
