/*
 * Builds the widgets that the XML loader creates by tag name, and lets styles read and drive
 * widgets through a plain YControl pointer. YRegisterWidgetCreators ties each tag to a creator,
 * and the NewControl specializations supply the constructor arguments, mostly neutral ones to be
 * filled in after construction. The YStyle functions that take a control cast it to the widget
 * they understand; for another kind they return false or do nothing, so a style need not know the
 * type beforehand.
 */
#include "gfx/bitmap/YTextLayout.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YSplitter.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "gui/values/YValue.h"
#include "gui/widgets/YZoomer.h"
#include "gui/style/YSimpleStyle.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YControlXmlLoader.h"

// How the loader builds the widgets whose constructors need more than a
// parent and an id.
namespace {

// A control over a new content of an empty text, centred vertically.
template <class T, class... Extra>
T* NewWithText(YControl* parent, Extra... extra) {
    // Create puts the new content into this pointer, together with one count that belongs to this
    // function.
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(YString());
    content->data.textFlags = YTextFlags::VCenter;
    T* control = nullptr;
    // The creation count has to go on both paths. A finished control holds its own count, so the
    // content outlives the release below; after a throw no control is returned and the content
    // would leak without the release here.
    try {
        control = new T(parent, YString(), content, extra...);
    } catch (...) {
        YSharedContent::Release(content);
        throw;
    }
    YSharedContent::Release(content);
    return control;
}

}  // namespace

template <>
YStatic* YControl::YXmlLoader::NewControl<YStatic>(YControl* parent) {
    return NewWithText<YStatic>(parent, false);
}

template <>
YStaticMultiLine* YControl::YXmlLoader::NewControl<YStaticMultiLine>(YControl* parent) {
    return NewWithText<YStaticMultiLine>(parent);
}

template <>
YButton* YControl::YXmlLoader::NewControl<YButton>(YControl* parent) {
    return NewWithText<YButton>(parent);
}

template <>
YRepeaterButton* YControl::YXmlLoader::NewControl<YRepeaterButton>(YControl* parent) {
    // The intervals are set on the finished button, since NewWithText passes only constructor
    // arguments.
    YRepeaterButton* button = NewWithText<YRepeaterButton>(parent);
    button->minimumInterval = 40;
    button->initialInterval = 200;
    return button;
}

template <>
YCheckBox* YControl::YXmlLoader::NewControl<YCheckBox>(YControl* parent) {
    // The empty link leaves the box bound to no outside state cell.
    return NewWithText<YCheckBox>(parent, YStateLink());
}

template <>
YScrollBar* YControl::YXmlLoader::NewControl<YScrollBar>(YControl* parent) {
    // Orientation 2 is the vertical one, the same number YZoomer passes for its vertical bar.
    return new YScrollBar(parent, YString(), 2, 0, 100, 0, 10, 1);
}

template <>
YProgressBar* YControl::YXmlLoader::NewControl<YProgressBar>(YControl* parent) {
    return new YProgressBar(parent, YString(), 0.0, 100.0);
}

template <>
YEdit* YControl::YXmlLoader::NewControl<YEdit>(YControl* parent) {
    return new YEdit(parent, YString(), YString());
}

template <>
YMultiLineEdit* YControl::YXmlLoader::NewControl<YMultiLineEdit>(YControl* parent) {
    return new YMultiLineEdit(parent, YString(), YString());
}

template <>
YTracker* YControl::YXmlLoader::NewControl<YTracker>(YControl* parent) {
    // A loaded tracker starts with no value at all, which is why the style functions below test
    // value for null before they read it.
    return new YTracker(parent, YString(), nullptr, false, nullptr, false);
}

template <>
YRotator* YControl::YXmlLoader::NewControl<YRotator>(YControl* parent) {
    return new YRotator(parent, YString(), nullptr, false);
}

template <>
YSplitter* YControl::YXmlLoader::NewControl<YSplitter>(YControl* parent) {
    return new YSplitter(parent, YString(), false);
}

// C++ requires a specialization to be declared before the first use that would instantiate it, so
// this function stays below the NewControl specializations. A new widget that needs more than a
// parent and an id gets its specialization above and its tag here.
void YRegisterWidgetCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YProgressBar>(YString("progressbar")));
    Loader::Insert(registry, new Loader::Control<YStatic>(YString("static")));
    Loader::Insert(registry, new Loader::Control<YStaticMultiLine>(YString("multilinestatic")));
    Loader::Insert(registry, new Loader::Control<YButton>(YString("button")));
    Loader::Insert(registry, new Loader::Control<YRepeaterButton>(YString("repeaterbutton")));
    Loader::Insert(registry, new Loader::Control<YCheckBox>(YString("checkbox")));
    Loader::Insert(registry, new Loader::Control<YScrollBar>(YString("scrollbar")));
    Loader::Insert(registry, new Loader::Control<YZoomer>(YString("zoomer")));
    Loader::Insert(registry, new Loader::Control<YTracker>(YString("tracker")));
    Loader::Insert(registry, new Loader::Control<YRotator>(YString("rotator")));
    Loader::Insert(registry, new Loader::Control<YSplitter>(YString("splitter")));
    Loader::Insert(registry, new Loader::Control<YEdit>(YString("edit")));
    Loader::Insert(registry, new Loader::Control<YMultiLineEdit>(YString("multilineedit")));
}

// The styles' view of the widgets, kept in this file because the linker
// always takes it in with the library.
bool YStyleReadValueSpan(YControl* control, double& start, double& end) {
    // The bar's position is passed on as it is, as a span that starts at 0.
    if (YProgressBar* bar = dynamic_cast<YProgressBar*>(control)) {
        start = 0.0;
        end = bar->GetPosition();
        return true;
    }
    // A tracker's filled part: from the bottom limit (0 for one value) over
    // the span up to the value or the top limit.
    if (YTracker* tracker = dynamic_cast<YTracker*>(control)) {
        // Without a value the caller's start and end stay as they were.
        if (tracker->value == nullptr)
            return false;
        const double low = tracker->value->GetNormalized();
        if (tracker->secondValue != nullptr) {
            // Here end is the length of the span, not its upper position: limits at 0.25 and 0.75
            // give start 0.25 and end 0.5.
            start = low;
            end = tracker->secondValue->GetNormalized() - low;
        } else {
            start = 0.0;
            end = low;
        }
        return true;
    }
    return false;
}

// The textured style's track values: a range's two positions, else 0 and
// the value's; a knob's position in p.
bool YStyleReadTrackValues(YControl* control, double& p, double& q) {
    YControlValue* shown = nullptr;
    if (YTracker* tracker = dynamic_cast<YTracker*>(control))
        shown = tracker;
    else if (YRotator* knob = dynamic_cast<YRotator*>(control))
        shown = knob;
    if (shown == nullptr)
        return false;
    // A tracker or knob without a value still counts as read, with both positions at 0, whereas
    // YStyleReadValueSpan returns false for such a tracker.
    p = q = 0.0;
    if (shown->value == nullptr)
        return true;
    const double first = shown->value->GetNormalized();
    // A single value of 0.3 comes out as p 0 and q 0.3 for a tracker, but as p 0.3 and q 0 for a
    // knob.
    if (shown->secondValue != nullptr) {
        p = first;
        q = shown->secondValue->GetNormalized();
    } else if (dynamic_cast<YRotator*>(control) != nullptr) {
        p = first;
    } else {
        q = first;
    }
    return true;
}

// A tracker with a value shows it in the style's value box, unless its owner
// switched the box off.
bool YStyleReadShowsValue(YControl* control) {
    YTracker* tracker = dynamic_cast<YTracker*>(control);
    return tracker != nullptr && tracker->valueButton && tracker->value != nullptr;
}

// A state outside 0..2 has no image; the style draws its own mark for it.
bool YStyleReadCheckBox(YControl* control, int32& state, YBitmap*& icon, uint8& iconAlpha) {
    YCheckBox* box = dynamic_cast<YCheckBox*>(control);
    if (box == nullptr)
        return false;
    state = box->GetState();
    // These defaults stand when no image is fetched, so the caller never sees a leftover icon or
    // alpha.
    icon = nullptr;
    iconAlpha = 255;
    if (state >= 0 && state <= 2)
        box->GetStateImage(state, icon, iconAlpha);
    return true;
}

// Makes an ordinary button and gives it the caption type before ComputeMinimalSize runs, so that
// the size is computed for the type it ends up with.
YControl* YStyleMakeCaptionButton(YControl* panel, const YString& name, YSharedContent* content,
                                  const YHandlerNoAdditionals& handler) {
    YButton* button = new YButton(panel, name, content, &handler);
    button->controltype = YControlType::CaptionButton;
    button->ComputeMinimalSize();
    button->layoutratiox = 0;
    button->SetFlag(YControl::Flag::TabStop, false);
    button->SetFlag(YControl::Flag::HelpEnabled, false);
    return button;
}

void YStyleSetCaptionButtonToggle(YControl* control, bool switchable, int8* cell, bool switched,
                                  YSharedContent* switchedContent) {
    YButton* button = dynamic_cast<YButton*>(control);
    if (button == nullptr)
        return;
    button->switchable = switchable;
    // Passing no switched content drops the use of an earlier one, and the button is repainted
    // here only if one was in use.
    if (switchedContent != nullptr) {
        button->SetSwitchedContent(switchedContent);
    } else if (button->useSwitchedContent) {
        button->useSwitchedContent = false;
        button->Invalidate();
    }
    // A cell takes over the state, and switched is then ignored. Without a cell the old link is
    // removed before SetChecked, so the new state is set on an unbound button; it is checked only
    // when both switchable and switched are true.
    if (cell != nullptr) {
        button->SetStateLink(YStateLink::Bind(cell));
    } else {
        button->SetStateLink(YStateLink());
        button->SetChecked(switchable && switched);
    }
}

// A null control or one that is no button reads as not switched, because the cast gives null for
// both.
bool YStyleCaptionButtonSwitched(YControl* control) {
    YButton* button = dynamic_cast<YButton*>(control);
    return button != nullptr && button->IsChecked();
}

// Membership in a group is what makes a check box a radio button for the styles.
bool YStyleReadRadio(YControl* control) {
    YCheckBox* box = dynamic_cast<YCheckBox*>(control);
    return box != nullptr && box->group != nullptr;
}

// On false the caller's range is left unchanged.
bool YStyleReadScrollBar(YControl* control, YScrollBarRange& range) {
    YScrollBar* bar = dynamic_cast<YScrollBar*>(control);
    if (bar == nullptr)
        return false;
    range = bar->GetRange();
    return true;
}

// The thumb is computed from the style's own sizes before the message is handled, so that the
// mouse action works with a thumb that fits the arrow length passed to both calls.
void YStyleScrollBarMouse(YControl* control, int32 arrowLength, int32 minimalThumb, YControlMessage* message) {
    if (YScrollBar* bar = dynamic_cast<YScrollBar*>(control)) {
        bar->ComputeThumb(arrowLength, minimalThumb);
        bar->MouseAction(arrowLength, message);
    }
}
