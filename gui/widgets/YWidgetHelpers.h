#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControlMessage.h"
#include "core/YTranslation.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "io/YXmlItem.h"

// Small pieces the widgets share.
namespace YWidgetHelpers {

// The attribute as a decimal integer when present; a word reads as 0.
inline bool ReadInt(YXmlItem& item, const char* name, int32& out) {
    if (!item.HasAttribute(YString(name)))
        return false;
    out = static_cast<int32>(YString::ToInt64(item.GetCachedAttribute(), 10));
    return true;
}

// The attribute as a decimal floating-point number when present.
inline bool ReadDouble(YXmlItem& item, const char* name, double& out) {
    if (!item.HasAttribute(YString(name)))
        return false;
    out = YString::ToDouble(item.GetCachedAttribute());
    return true;
}

inline void WriteInt(YXmlItem& item, const char* name, int64 value) {
    item.SetAttribute(YString(name), YString::FromInt64(value, 10, 0, ' '));
}

// Doubles in saved state carry 12 decimals; a missing attribute reads as
// the current value written that way.
inline void WriteDouble(YXmlItem& item, const char* name, double value) {
    item.SetAttribute(YString(name), YString::FromDouble(value, 12));
}
inline double ReadDoubleOr(YXmlItem& item, const char* name, double current) {
    return YString::ToDouble(item.GetAttribute(YString(name), YString::FromDouble(current, 12)));
}

// A control's own help after the base's: its name, a sentence and one
// "controlitem" per usage line, each through the translation lookup.
inline void WriteControlHelp(YXmlItem& item, const char* name, const char* sentence, const char* const* lines,
                             int32 count) {
    item.SetAttribute(YString("control"), YTranslate(YString(sentence), YString()));
    item.SetAttribute(YString("controlname"), YTranslate(YString(name), YString()));
    for (int32 i = 0; i < count; ++i)
        item.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(lines[i]), YString()));
}

// Return (or the keypad's Enter) going down or up.
inline bool IsReturn(const YControlMessage* m, int32 kind) { return m->kind == kind && m->key == 13; }

// Releases the count a new content was made with once a constructor that
// took its own count is through.
struct ContentCount {
    YSharedContent* content;
    ~ContentCount() { YSharedContent::Release(content); }
};

// A drawer of the style's renderer for measuring a control's contents,
// given back at the end; null without a style or renderer.
struct MeasuringDrawer {
    explicit MeasuringDrawer(YControl* c) : control(c) {
        YStyle* style = control->GetEffectiveStyle();
        renderer = style != nullptr ? style->GetRenderer(control) : nullptr;
        drawer = renderer != nullptr ? renderer->CreateDrawer(control) : nullptr;
    }
    ~MeasuringDrawer() {
        if (drawer != nullptr)
            renderer->DeleteDrawer(control, drawer);
    }
    MeasuringDrawer(const MeasuringDrawer&) = delete;
    MeasuringDrawer& operator=(const MeasuringDrawer&) = delete;
    YControl* control;
    YRenderer* renderer;
    YDrawer* drawer;
};

}  // namespace YWidgetHelpers
