/*
 * Reads a control's common attributes from its XML element and then builds the elements nested in
 * it. Mostly, an absent attribute leaves the control as it was, so defaults come from
 * construction. Settings with further effects go through their setters, while plain numbers and
 * flags are written directly. Derived controls call this first and then read their own elements,
 * as YControlValue does.
 */
#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"

namespace {

using Flag = YControl::Flag;

// The attribute as an integer when present.
bool ReadInt(YXmlItem& item, const char* name, int32& out) {
    // HasAttribute leaves its find for GetCachedAttribute, so no other attribute of the item may
    // be looked up between the two calls.
    if (!item.HasAttribute(YString(name)))
        return false;
    out = static_cast<int32>(YString::ToInt64(item.GetCachedAttribute(), 10));
    return true;
}

void ReadFlag(YControl* control, YXmlItem& item, const char* name, Flag flag) {
    int32 value = 0;
    // Any nonzero number sets the flag, "0" clears it, and a missing attribute leaves it alone.
    if (ReadInt(item, name, value))
        control->SetFlag(flag, value != 0);
}

}  // namespace

void YControl::LoadFromXml(YXmlItem& item) {
    int32 value = 0;
    if (item.HasAttribute(YString("id")))
        id = item.GetCachedAttribute();
    if (ReadInt(item, "visible", value))
        SetVisible(value != 0);
    if (item.HasAttribute(YString("controltype")))
        SetControlType(YControlType::Parse(item.GetCachedAttribute()));
    if (ReadInt(item, "enabled", value))
        SetEnabled(value != 0);
    ReadFlag(this, item, "tabstop", Flag::TabStop);
    if (item.HasAttribute(YString("font")))
        SetFont(YStdFont::Parse(item.GetCachedAttribute()));
    // The result is ignored on purpose: without the attribute, the field keeps its value.
    ReadInt(item, "posx", posx);
    ReadInt(item, "posy", posy);
    ReadInt(item, "sizex", sizex);
    ReadInt(item, "sizey", sizey);
    ReadInt(item, "minclientsizex", minclientsizex);
    ReadInt(item, "minclientsizey", minclientsizey);
    ReadFlag(this, item, "autodetectminimalsize", Flag::AutoDetectMinimalSize);
    ReadFlag(this, item, "overlaycontrol", Flag::OverlayControl);
    ReadFlag(this, item, "adaptsize", Flag::AdaptSize);
    ReadFlag(this, item, "plastic", Flag::Plastic);
    ReadFlag(this, item, "plasticadaptsize", Flag::PlasticAdaptSize);
    ReadFlag(this, item, "collapsable", Flag::Collapsable);
    if (ReadInt(item, "collapsed", value))
        SetCollapsed(value != 0);
    ReadInt(item, "layoutratiox", layoutratiox);
    ReadInt(item, "layoutratioy", layoutratioy);
    ReadInt(item, "layoutborderx", layoutborderx);
    ReadInt(item, "layoutbordery", layoutbordery);
    // Takes effect during the control's own load, so AddToLastLayout can later see that the parent
    // has made it the client control.
    if (YString::ToInt64(item.GetAttribute(YString("clientlayout"), YString("0")), 10) != 0 && parent != nullptr)
        parent->SetClientControl(this);
    if (item.HasAttribute(YString("layoutplacement")))
        layoutplacement = YAlignment::Parse(item.GetCachedAttribute());
    ReadFlag(this, item, "layoutsaveratio", Flag::LayoutSaveRatio);
    if (item.HasAttribute(YString("caption")))
        SetCaption(item.GetCachedAttribute(), 2);
    if (item.HasAttribute(YString("captiontype")))
        SetCaptionType(YCaptionType::Parse(item.GetCachedAttribute()));
    // Unlike most attributes this one defaults to "1", so bit 8 is set when it is absent. A "0"
    // only skips the setting and does not clear a bit that is already there.
    if (YString::ToInt64(item.GetAttribute(YString("showhelp"), YString("1")), 10) != 0)
        SetCaptionFlags(static_cast<uint8>(captionFlags | 8));
    if (item.HasAttribute(YString("help")))
        SetHelpText(item.GetCachedAttribute());
    ReadFlag(this, item, "useparenthelp", Flag::UseParentHelp);
    ReadFlag(this, item, "closeonescape", Flag::CloseOnEscape);
    ReadFlag(this, item, "movetoscreencenter", Flag::MoveToScreenCenter);
    ReadFlag(this, item, "autosavestate", Flag::AutoSaveState);
    ReadFlag(this, item, "savewindowpossize", Flag::SaveWindowPosSize);
    ReadFlag(this, item, "enablesavestate", Flag::EnableSaveState);
    ReadFlag(this, item, "savesubcontrolstate", Flag::SaveSubControlState);
    // Comes last so that children are built under a parent whose attributes are complete. False
    // means they are not handed to a layout unless a layout element encloses them.
    YXmlLoader::LoadChildren(this, item, false);
}
