/*
 * Builds a settings panel and a live preview from one set of fields. Height, width, space, bold
 * and italic are linked straight to the trackers and style buttons, while the user font path and
 * the chosen face are read back from the edit box and the list. A change in one of these controls
 * ends in OnChanged, which asks for a repaint, updates what is enabled and notifies listeners.
 * Paint then sets up a fresh YFont through ApplyToFont. LoadState writes the linked fields itself,
 * so it must redraw their controls and finish with OnChanged.
 */
#include "gui/dialogs/YFontSelector.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YDrawer.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YEditorExtension.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/lists/YFontListBox.h"
#include "gui/values/YValueNumber.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "io/YXmlItem.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

constexpr uint32 kAlphablend = YColorOp::Alphablend;
// Centred both ways, on one line.
constexpr uint8 kCentredLine = 25;

YString Tr(const char* text) { return YTranslate(YString(text)); }

// Makes a two-state button whose pressed state lives in the int8 behind flag. The button stays
// linked to it, so the flag must live as long as the button; here it is a field of the selector.
YButton* StyleButton(YControl* parent, const char* id, const char* text, int32 font, int8* flag) {
    OwnedContent face;
    face.Data().SetText(YString(text));
    face.Data().font = font;
    YButton* button = new YButton(parent, YString(id), face.content);
    button->switchable = true;
    button->SetStateLink(YStateLink::Bind(flag));
    return button;
}

YTracker* AddTracker(YControl* toolbar, const char* id, const char* label, YValue* value) {
    YTracker* tracker = new YTracker(toolbar, YString(id), value, true, nullptr, false);
    AttachLabel(toolbar, Tr(label), tracker);
    return tracker;
}

}  // namespace

const char* const YFontSelector::kSampleText =
    "ABCDEFGHIJKLMNOPQRSTUVQXYZ\n"
    "abcdefghijklmnopqrstuvqxyz\n"
    "+-*/!?.,={}()@#$%^&\n"
    "\n"
    "The river had risen overnight, and by morning the old stone bridge stood alone in a wide brown lake. "
    "Nobody in the village could remember water so high, though the miller said his grandmother had spoken "
    "of it once, long ago, when the snow melted all at once in a warm spring.\n"
    "Still, the market opened as it always did. People came by boat and by the long road over the hill, "
    "carrying baskets of apples, bread and cheese, and they laughed about wet boots and lost hats until the sun "
    "came out in the afternoon.";

YFontSelector::YFontSelector(YControl* parent, const YString& selectorId) : YPanel(parent, selectorId, true) {
    SetFlag(Flag::TabStop, false);
    SetControlType(YControlType::Panel);
    SetFlag(Flag::SaveSubControlState, false);
    // The factory is a pointer that may be null; extension then stays null and the selector works
    // without it.
    if (YMakeFontSelectorExtension != nullptr)
        extension.reset(YMakeFontSelectorExtension(*this));

    YControl* toolbar = new YControl(this, YString("toolbar"));
    toolbar->SetControlType(YControlType::Empty);
    toolbar->layoutratioy = 0;
    (new YLayoutLeft(this))->AddControl(toolbar);

    new YLayoutGrid(toolbar, 2, 0);
    // The lower limit is 1 here, while width and space below may go down to 0. The default 20
    // matches the field's initial value and what LoadState assumes when the attribute is missing.
    auto* heightValue = new YValueNumber<double, double, 0>(YLink<double>::Bind(&height), 1, 300);
    heightValue->SetDefaultValue(20);
    heightTracker = AddTracker(toolbar, "height", "Height", heightValue);
    auto* widthValue = new YValueNumber<double, double, 0>(YLink<double>::Bind(&width), 0, 300);
    widthValue->SetDefaultValue(0);
    widthTracker = AddTracker(toolbar, "width", "Width", widthValue);
    auto* spaceValue = new YValueNumber<int, int, 1>(YLink<int>::Bind(&space), 0, 32);
    spaceValue->SetDefaultValue(0);
    spaceTracker = AddTracker(toolbar, "space", "Space", spaceValue);

    YLayoutTop* pathRow = new YLayoutTop(toolbar);
    OwnedContent label;
    label.Data().SetText(Tr("User font:"));
    YStatic* pathLabel = new YStatic(toolbar, YString("userfontpathstatic"), label.content, false);
    pathEdit = new YEdit(toolbar, YString("userfontpath"), YString());
    OwnedContent loadIcon;
    loadIcon.Data().SetStdIcon(YStdIcon::Load);
    YButton* loadButton = new YButton(toolbar, YString("loaduserfontbutton"), loadIcon.content);
    loadButton->layoutratiox = 0;
    loadButton->OnClick.AddHandler(this, &YFontSelector::OnLoadUserFont);
    pathRow->AddControl(pathLabel);
    pathRow->AddControl(pathEdit);
    pathRow->AddControl(loadButton);

    YLayoutTop* styleRow = new YLayoutTop(toolbar);
    boldButton = StyleButton(toolbar, "bold", "B", YStdFont::Bold, &bold);
    italicButton = StyleButton(toolbar, "italic", "I", YStdFont::Italic, &italic);
    styleRow->AddControl(boldButton);
    styleRow->AddControl(italicButton);

    fontList = new YFontListBox(this, YString("fontlistbox"), true);
    fontList->minclientsizex = 200;
    fontList->minclientsizey = 192;
    layouts[0]->AddControl(fontList);

    // These controls report through OnNotify and the list through OnSelect, but they share one
    // handler, which has to cope with a change from any of them.
    for (YControl* control : {static_cast<YControl*>(heightTracker), static_cast<YControl*>(widthTracker),
                              static_cast<YControl*>(spaceTracker), static_cast<YControl*>(pathEdit),
                              static_cast<YControl*>(boldButton), static_cast<YControl*>(italicButton)})
        control->OnNotify.AddHandler(this, &YFontSelector::OnChanged);
    fontList->OnSelect.AddHandler(this, &YFontSelector::OnChanged);
}

// The destructor lives here because the header only declares YEditorExtension, and unique_ptr
// needs the whole type to delete it. The reset lets the extension go while the selector's fields
// still exist.
YFontSelector::~YFontSelector() { extension.reset(); }

void YFontSelector::GetMinimalContentSize(int32& w, int32& h) {
    w = ScaleClientWidth(256);
    h = ScaleClientHeight(64);
}

YString YFontSelector::CurrentFace() {
    // Covers an empty list as well as no current item: -1 fails the first test, and index 0 with 0
    // items fails the second.
    if (fontList->current < 0 || fontList->current >= fontList->GetCount())
        return YString();
    return fontList->GetItem(fontList->current)->faceName;
}

// A user font path wins over the list, and bold and italic then play no part, as they go only to
// LoadSystemFont. The old face is released first, so after a throw the font no longer has the face
// it came with.
void YFontSelector::ApplyToFont(YFont& font) {
    // Paint already holds this lock in shared mode when it calls here, so the lock has to allow
    // nested shared entry by one thread.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YString path = pathEdit->GetText();
    font.ReleaseFace();
    if (path.Length() > 0) {
        font.LoadFromFileStream(path);
    } else {
        const YString face = CurrentFace();
        if (face.Length() == 0)
            throw YException(YString(), Tr("No font is available."), YException::kGeneral);
        font.LoadSystemFont(face, bold != 0, italic != 0, true);
    }
    font.SetSize(height, width);
    font.charSpacing = space;
}

void YFontSelector::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YRect saved = drawer->GetClipRect();
    // Narrows the clip to the part that lies in the client area. Across, a clip of 0 to 500 and a
    // client area of 10 to 300 give 10 to 300, and the text then runs from 14 to 296.
    YRect clip = saved;
    clip.left = std::max(clip.left, clientRect.left);
    clip.top = std::max(clip.top, clientRect.top);
    clip.right = std::min(clip.right, clientRect.right);
    clip.bottom = std::min(clip.bottom, clientRect.bottom);
    drawer->SetClipRect(clip);
    const int32 x1 = clientRect.left + 4, y1 = clientRect.top + 4;
    const int32 x2 = clientRect.right - 4, y2 = clientRect.bottom - 4;
    const YColor color = GetStyleColor(0);
    try {
        YFont font;
        ApplyToFont(font);
        drawer->AlignedTextOut(&font, x1, y1, x2, y2, YString(kSampleText), 0, color, kAlphablend);
    } catch (const YException&) {
        // Reached when no face is chosen or the font fails to load with a YException. The preview
        // shows a message instead, and the clip is restored below on this path too.
        drawer->AlignedTextOut(drawer->GetStdFont(-1), x1, y1, x2, y2, Tr("Image not available."), kCentredLine,
                               color, kAlphablend);
    }
    drawer->SetClipRect(saved);
}

// Also called by hand with null, so the argument must stay unused.
void YFontSelector::OnChanged(YOnNotifyParams*) {
    InvalidateRect(clientRect);
    // Only the length of the path is tested, so the system font settings are disabled even while
    // the path names no usable font. Clearing the edit box enables them again if the list has
    // faces.
    const bool systemFace = pathEdit->GetText().Length() == 0 && fontList->GetCount() > 0;
    fontList->SetEnabled(systemFace);
    boldButton->SetEnabled(systemFace);
    italicButton->SetEnabled(systemFace);
    FireOnNotify();
}

void YFontSelector::OnLoadUserFont(YOnClickParams*) {
    YFileDialog dialog(YString("yfontselectorloaduserfont"), false, Tr("Locate a font file"), YString("/"), nullptr,
                       0x76);
    if (dialog.ShowModal(this) != 1)
        return;
    // The edit box is the only place where the path is kept. OnChanged then brings the preview and
    // the enabled controls into line with it.
    pathEdit->SetText(dialog.GetPath());
    OnChanged(nullptr);
}

bool YFontSelector::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YPanel::SaveState(item);
    // Either the path or the face group is written, never both, and LoadState picks its branch by
    // the same test.
    const YString path = pathEdit->GetText();
    if (path.Length() > 0) {
        item.SetAttribute(YString("path"), path);
    } else {
        item.SetAttribute(YString("face"), CurrentFace());
        item.SetAttribute(YString("bold"), YString::FromInt64(bold, 10, 0, '0'));
        item.SetAttribute(YString("italic"), YString::FromInt64(italic, 10, 0, '0'));
    }
    item.SetAttribute(YString("height"), YString::FromDouble(height, 12));
    item.SetAttribute(YString("width"), YString::FromDouble(width, 12));
    item.SetAttribute(YString("space"), YString::FromInt64(space, 10, 0, '0'));
    return true;
}

void YFontSelector::RedrawTrackers() {
    heightTracker->Redraw();
    widthTracker->Redraw();
    spaceTracker->Redraw();
    boldButton->Invalidate();
    italicButton->Invalidate();
}

void YFontSelector::LoadState(YXmlItem& item) {
    {
        // The lock covers only this block, so that OnChanged at the end notifies listeners after
        // this exclusive hold is released.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        YPanel::LoadState(item);
        const YString path = item.GetAttribute(YString("path"), YString());
        if (path.Length() > 0) {
            pathEdit->SetText(path);
        } else {
            const YString face = item.GetAttribute(YString("face"), YString());
            if (face.Length() == 0)
                return;
            const int32 index = fontList->FindFace(face);
            if (index >= 0)
                fontList->Select(index, false);
            // Any nonzero number becomes 1, so "2" in the state gives bold 1; a missing attribute
            // gives 0.
            bold = int8(YString::ToInt64(item.GetAttribute(YString("bold"), YString("0")), 10) != 0);
            italic = int8(YString::ToInt64(item.GetAttribute(YString("italic"), YString("0")), 10) != 0);
        }
        height = YString::ToDouble(item.GetAttribute(YString("height"), YString::FromDouble(20, 6)));
        width = YString::ToDouble(item.GetAttribute(YString("width"), YString("0")));
        space = int32(YString::ToInt64(item.GetAttribute(YString("space"), YString("0")), 10));
        RedrawTrackers();
        RecalculateLayout();
    }
    OnChanged(nullptr);
}
