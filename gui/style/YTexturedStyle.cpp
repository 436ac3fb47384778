/*
 * Chooses and loads a textured definition file, then answers questions about control sizes, client
 * areas and pointer positions from its numbers. A definition takes effect in two steps:
 * ReadOwnDefinition fills pending_, and CommitOwnDefinition makes that record tables_, which the
 * metric and geometry methods read. Tracker methods share ValueBoxWidth, so the value box, the
 * thumb and the conversion of a position to a value divide the width alike. Rectangles include
 * their right and bottom pixels, and {0, 0, -1, -1} stands for no rectangle.
 */
#include "gui/style/YTexturedStyle.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "gui/style/YStyleConfigureHook.h"
#include "gui/window/YControl.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "io/YResourceLibrary.h"
#include "io/YXmlItem.h"

namespace {

void Offset(YRect& r, int32 dx, int32 dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

// tables_ starts as a default record, not null, because the metric methods dereference it without
// a check, even before a definition is loaded.
YTexturedStyle::YTexturedStyle()
    : tables_(new YTexturedTables()), defaultDefinitionName_(YString("Default")) {}

YTexturedStyle::~YTexturedStyle() = default;

YStyleDescriptor YTexturedStyle::GetDescription() {
    YStyleDescriptor d;
    d.version = 0;
    d.textured = 1;
    d.name = YString("YTexturedStyle");
    d.description = YString("Universal textured style using XML definition");
    d.copyright = YString("Free to use and to change.");
    return d;
}

YString YTexturedStyle::GetStorageFolder() {
    if (storageFolder_.Length() > 0)
        return YString::Copy(storageFolder_);
    return YFile::JoinPath(YFile::GetSystemFolder(kFolderData), YString("YTexturedStyles"));
}

void YTexturedStyle::LoadSettings(YXmlItem& item) {
    // The name changes only with the definition it names.
    YString name = item.GetAttribute(YString("Style"), YString());
    if (name.Length() == 0)
        name = YString::Copy(defaultDefinitionName_);
    const YString folder = GetStorageFolder();
    auto fileOf = [&folder](const YString& base) {
        return YFile::JoinPath(folder, YString::Concat(base, YString(".yrf")));
    };
    YString file = fileOf(name);
    // First fallback: a name whose file is gone is replaced by the default name, so
    // definitionName_ later records what was really loaded.
    if (!YFile::Exists(file)) {
        name = YString::Copy(defaultDefinitionName_);
        file = fileOf(name);
    }
    if (!YFile::Exists(file)) {
        YList<YString> list;
        // A missing folder leaves the list empty and so ends in the same exception as a folder
        // without definitions.
        if (YFile::IsDirectory(folder))
            YFile::GetFileList(false, true, YString(), folder, false, list);
        YString found;
        for (int32 i = 0; i < list.count && found.Length() == 0; ++i) {
            // The extension is compared without regard to case. The loop condition ends the search
            // at the first match, so the order of the list decides which definition wins.
            if (YString::CompareNoCase(YPath::GetExtension(list[i]), 0, YString("yrf"), 0, 0x7FFFFFFF) == 0)
                found = list[i];
        }
        if (found.Length() == 0)
            throw YException(YString(), YTranslate("No styles are available. Please reinstall the software."), 0);
        name = YPath::RemoveExtension(found);
        file = found;
    }
    YFileStream stream(file, 1);
    try {
        LoadResources(stream);
        YBaseStyle::LoadSettings(item);
    } catch (...) {
        // The stream is closed on failure too. The rethrow skips the assignment of
        // definitionName_, which keeps its previous value.
        stream.Close();
        throw;
    }
    stream.Close();
    definitionName_ = name;
}

int32 YTexturedStyle::Configure(YControl* parent) { return YConfigureStyle(this, parent, true); }

void YTexturedStyle::SaveSettings(YXmlItem& item) {
    YBaseStyle::SaveSettings(item);
    // Writes the name of the loaded definition, which after a fallback differs from the one
    // requested. Before any load it is empty, and LoadSettings reads an empty name as the default.
    item.SetAttribute(YString("Style"), definitionName_);
}

void YTexturedStyle::ReadOwnDefinition() {
    UseWindowRenderer(WindowManager());
    // A fresh record drops whatever an earlier failed read left behind, and tables_ stays in use
    // if this read throws.
    pending_.reset(new YTexturedTables());
    ReadDefinition(Pack(), *pending_);
}

void YTexturedStyle::CommitOwnDefinition() {
    // Needs a preceding ReadOwnDefinition: swapping in a null pending_ would leave tables_ null.
    // The reset then frees the old record, so pointers from GetCaptionRecord and references from
    // Tables() must not be kept across a commit.
    tables_.swap(pending_);
    pending_.reset();
}

// --- Metrics ------------------------------------------------------------------

const YStyleCaption* YTexturedStyle::GetCaptionRecord(int32 controlType, int32 captionType) const {
    if (captionType < YCaptionType::Small || captionType > YCaptionType::Large)
        return nullptr;
    const YTexturedTables& t = *tables_;
    const YStyleFrameSet* frame = nullptr;
    switch (controlType) {
        case YControlType::Window: frame = &t.window; break;
        case YControlType::Panel: frame = &t.panel; break;
        case YControlType::Control:
        case YControlType::ListBox:
        case YControlType::TreeControl: frame = &t.control; break;
        case YControlType::Edit:
        case YControlType::Switcher: frame = &t.edit; break;
        case YControlType::Menu: frame = &t.menu; break;
        default: return nullptr;
    }
    // Relies on the caption types running from 1 to 3 while the array starts at 0. The range check
    // at the top keeps the index inside the three captions.
    return &frame->captions[captionType - 1];
}

int32 YTexturedStyle::GetCaptionHeight(int32 controlType, int32 captionType, bool windowBorder) {
    // A switcher draws the edit frame's caption but measures none.
    if (controlType == YControlType::Switcher)
        return 0;
    const YStyleCaption* caption = GetCaptionRecord(controlType, captionType);
    if (caption == nullptr)
        return 0;
    // With captionheight 20 and topborder 4 the result is 20 when windowBorder is set and 24
    // otherwise.
    return caption->captionheight + (windowBorder ? 0 : caption->topborder);
}

// The second argument is ignored: a control type has one border size. A type outside the margins
// array gets 0 for both.
void YTexturedStyle::GetBorderSize(int32 controlType, int32, int32& x, int32& y) {
    if (controlType < 0 || controlType >= YControlType::kCount) {
        x = 0;
        y = 0;
        return;
    }
    x = tables_->margins[controlType].borderx;
    y = tables_->margins[controlType].bordery;
}

void YTexturedStyle::GetCollapsedSize(YControl* control, int32& width, int32& height) {
    width = 0;
    int32 bx = 0, by = 0;
    GetBorderSize(control->controltype, 0, bx, by);
    const YStyleCaption* caption = GetCaptionRecord(control->controltype, control->captiontype);
    // With a vertical border of 3 and a caption of 20 the height is 23. Without a caption record
    // only the two borders remain, 6.
    height = caption != nullptr ? by + caption->captionheight : 2 * by;
}

float YTexturedStyle::StateFactor(uint32 drawState) const {
    // Bit 1 means enabled, so its absence applies the disabled alpha. The other bits multiply on
    // top: flags 5 give stateAlpha_[2], and flags 4 give stateAlpha_[0] * stateAlpha_[2].
    float f = (drawState & 1) != 0 ? 1.0f : stateAlpha_[0];
    if ((drawState & 2) != 0)
        f *= stateAlpha_[1];
    if ((drawState & 4) != 0)
        f *= stateAlpha_[2];
    if ((drawState & 8) != 0)
        f *= stateAlpha_[3];
    return f;
}

void YTexturedStyle::ComputeClientRects(YControl* control, YRect& clientRect, YRect& layoutRect) {
    const int32 type = control->controltype;
    bool done = false;
    if (type == YControlType::Tracker) {
        const YRect box = GetTrackerValueButtonRect(control);
        // Fails for the {0, 0, -1, -1} that means no value box; such a tracker gets the base
        // style's rectangles.
        if (box.right >= box.left && box.bottom >= box.top) {
            clientRect = box;
            layoutRect = box;
            done = true;
        }
    } else if (type == YControlType::Rotator) {
        clientRect = YRect{0, 0, control->DisplayedWidth() - 1, control->DisplayedHeight() - 1};
        layoutRect = clientRect;
        done = true;
    }
    if (!done)
        YBaseStyle::ComputeClientRects(control, clientRect, layoutRect);
    // The offset applies to whichever branch set the rectangles, and the check guards the index
    // into margins.
    if (type >= 0 && type < YControlType::kCount) {
        const YStyleMargins& m = tables_->margins[type];
        Offset(clientRect, m.contentoffsetx, m.contentoffsety);
        Offset(layoutRect, m.contentoffsetx, m.contentoffsety);
    }
}

void YTexturedStyle::AdjustContentRect(YControl* control, YRect& rect) {
    const YStyleButtonSet* set = nullptr;
    if (control->controltype == YControlType::Button)
        set = &tables_->button;
    else if (control->controltype == YControlType::CaptionButton)
        set = &tables_->captionbutton;
    // Content shifts only while the clicked bit (8) is set, and only for the two button types.
    if (set == nullptr || (control->GetDrawState() & 8) == 0)
        return;
    Offset(rect, set->contentmovex, set->contentmovey);
}

// --- Value controls -------------------------------------------------------------

int32 YTexturedStyle::ValueBoxWidth(YControl* control, int32 width) {
    const YStyleTrackSet& set = tables_->tracker;
    // -1 means no box. The query hook may be unset, which counts as not showing a value.
    if (set.enablevaluebutton == 0 || YStyleReadShowsValue == nullptr || !YStyleReadShowsValue(control))
        return -1;
    int32 vw = 0, vh = 0;
    GetElementSize(set.valuebutton.states[0], vw, vh);
    // The box needs a bar at least 1.3 times its width: a 50-pixel box appears from width 65 on.
    return double(width) >= 1.3 * double(vw) ? vw : -1;
}

YRect YTexturedStyle::GetTrackerValueButtonRect(YControl* control) {
    const int32 w = control->DisplayedWidth();
    const int32 vw = ValueBoxWidth(control, w);
    if (vw < 0)
        return YRect{0, 0, -1, -1};
    // With w 200 and a box of 50 this covers columns 150 to 199. The track takes n = 149 columns,
    // 0 to 148, which leaves column 149 as a gap.
    return YRect{std::max(w - vw, 0), 0, w - 1, control->DisplayedHeight() - 1};
}

// Where the drawn bar puts the first value: the same track and span.
YRect YTexturedStyle::GetTrackerThumbRect(YControl* control) {
    double position = 0.0;
    if (!TrackerThumbPosition(control, position))
        return YRect{0, 0, -1, -1};
    const int32 w = control->DisplayedWidth();
    const int32 vw = ValueBoxWidth(control, w);
    const int32 n = vw < 0 ? w : w - vw - 1;
    const int32 border = tables_->tracker.bordersize;
    // The extra 1 makes position 1.0 land on the last column inside the border: with n 149 and
    // border 4 the span is 140, and 4 + 140 = 144 = 148 - 4.
    const double span = double(n - 2 * border - 1);
    return TrackerThumbAround(control, border + int32(position * span), 0, n - 1);
}

double YTexturedStyle::TrackerValueFromPosition(YControl* control, int32 position) {
    const int32 w = control->DisplayedWidth();
    const int32 vw = ValueBoxWidth(control, w);
    const int32 n = vw < 0 ? w : w - vw - 1;
    const int32 border = tables_->tracker.bordersize;
    const int32 span = n - 2 * border;
    // A bar no wider than its borders has no usable span; returning here avoids dividing by zero
    // or by a negative number.
    if (span <= 0)
        return 0.0;
    // Kept inside the value range: a press beyond either end means that end.
    return std::clamp(double(position - border) / double(span), 0.0, 1.0);
}

void YTexturedStyle::GetRotatorCentre(YControl* control, int32& x, int32& y) {
    x = control->DisplayedWidth() / 2;
    // The value button's height is taken off first, so the centre lies in the area above it:
    // height 100 with a button of 20 gives 40.
    y = (control->DisplayedHeight() - tables_->rotator.valuebutton.states[0].height) / 2;
}

void YTexturedStyle::GetRotatorDirection(YControl*, double value, double& dx, double& dy) {
    const double pi = 3.14159265358979323846;
    const double base = tables_->rotator.baseangle;
    // The value sweeps clockwise and leaves a gap of twice baseangle at the bottom. With y growing
    // downwards and the default base of about pi/4, value 0 points down left, 0.5 straight up (dx
    // 0, dy -1) and 1 down right.
    const double angle = (2.0 * pi - 2.0 * base) * value + base - pi / 2.0;
    dx = -std::cos(angle);
    dy = -std::sin(angle);
}

double YTexturedStyle::RotatorValueFromPoint(YControl* control, int32 x, int32 y) {
    const double pi = 3.14159265358979323846;
    int32 cx = 0, cy = 0;
    GetRotatorCentre(control, cx, cy);
    // The inverse of GetRotatorDirection. The swapped arguments measure the angle clockwise from
    // straight down: left is pi/2, up is pi, and right comes out as -pi/2, which the correction
    // below turns into 3pi/2.
    double angle = std::atan2(double(cx - x), double(y - cy));
    if (angle < 0.0)
        angle += 2.0 * pi;
    const double base = tables_->rotator.baseangle;
    // A point in the bottom gap is clamped to the nearer end of the sweep. Straight up with base
    // pi/4 gives (pi - pi/4) / (3pi/2) = 0.5.
    return (std::min(2.0 * pi - base, std::max(base, angle)) - base) / (2.0 * pi - 2.0 * base);
}

YStyleScrollSet& YTexturedStyle::ScrollSetOf(YControl* control) {
    // Any type other than HScrollBar gets the vertical set.
    return control->controltype == YControlType::HScrollBar ? tables_->hscroll : tables_->vscroll;
}

void YTexturedStyle::ScrollBarMouse(YControl* control, YControlMessage* message) {
    const YStyleScrollSet& set = ScrollSetOf(control);
    // Passes the same arrow size and minimal locator as ScrollBarHitTest, so dragging and hit
    // testing agree on where the parts lie. Without the hook the message is ignored.
    if (YStyleScrollBarMouse != nullptr)
        YStyleScrollBarMouse(control, set.arrowsize, set.minimallocator, message);
}

int32 YTexturedStyle::ScrollBarHitTest(YControl* control, int32 x, int32 y) {
    YScrollBarRange bar;
    // Returns 0 when the hook is unset or cannot read the control's range, since bar would then
    // hold no usable values.
    if (YStyleReadScrollBar == nullptr || !YStyleReadScrollBar(control, bar))
        return 0;
    const YStyleScrollSet& set = ScrollSetOf(control);
    return YScrollBarGeometry::HitTest(bar, x, y, set.arrowsize, set.minimallocator);
}
