/*
 * Saves and restores how the user left a control: collapsed or not, caption toggle buttons, window
 * geometry and the same for its children. SaveState and LoadState recurse through the control tree
 * and keep a child's values in a sub-item named by its id, so the children must exist before
 * loading. Flags on a control decide which parts take part. The file functions wrap this in a root
 * item, and LoadStateFromItem applies it inside a running window. SetCollapsed carries out the
 * visible change, both for loading and for a caption double-click.
 */
#include <algorithm>
#include <cstdint>

#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindowSystem.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"

// The caption-button class comes with the styles: until it defines these, a
// control has no caption buttons and nothing of them is saved.
// A toggle button answers true with its attribute name and its state.
bool YCaptionButtonToggleState(YCaptionButton* button, YString& name, bool& state) __attribute__((weak));
// Marks the button pushed and stores state into its cell when it differs.
void YCaptionButtonRestoreState(YCaptionButton* button, bool state) __attribute__((weak));

namespace {

using Flag = YControl::Flag;

const YString kCollapsed("collapsed");
const YString kMaximized("maximized");
const YString kPosX("windowposx");
const YString kPosY("windowposy");
const YString kSizeX("windowsizex");
const YString kSizeY("windowsizey");

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, ' '); }

// The default travels as text because the attribute is text, and comes back through the same
// parsing.
int64 ReadInt(const YXmlItem& item, const YString& name, int64 defaultValue) {
    return YString::ToInt64(item.GetAttribute(name, Decimal(defaultValue)), 10);
}

int32 IndexOfChild(const YXmlItem& item, const YXmlItem* child) {
    for (int32 i = 0; i < item.ChildCount(); ++i)
        if (item.Child(i) == child)
            return i;
    return -1;
}

}  // namespace

// The result tells whether this control or a descendant had something to save, which lets the
// parent remove a sub-item that stayed empty.
bool YControl::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    bool result = false;
    if (HasFlag(Flag::Collapsable)) {
        item.SetAttribute(kCollapsed, YString(HasFlag(Flag::Collapsed) ? "1" : "0"));
        result = true;
    }
    // A weak function that nothing defines has a null address, so this test has to come before the
    // first call.
    if (YCaptionButtonToggleState != nullptr) {
        for (int32 i = 0; i < captionButtons.count; ++i) {
            YString name;
            bool state = false;
            if (!YCaptionButtonToggleState(captionButtons.items[i], name, state))
                continue;
            item.SetAttribute(name, YString(state ? "1" : "0"));
            result = true;
        }
    }
    if (HasFlag(Flag::SaveWindowPosSize) && IsWindow()) {
        YWindowSystem* system = GetWindowSystem();
        if (system != nullptr && system->IsWindowMaximized(this)) {
            item.SetAttribute(kMaximized, YString("1"));
        } else {
            // RestoreWindowGeometry looks at this attribute first, so a leftover value in a reused
            // item would hide the position and size written next.
            item.RemoveAttribute(kMaximized);
            item.SetAttribute(kPosX, Decimal(posx));
            item.SetAttribute(kPosY, Decimal(posy));
            item.SetAttribute(kSizeX, Decimal(sizex));
            item.SetAttribute(kSizeY, Decimal(sizey));
        }
        result = true;
    }
    if (HasFlag(Flag::SaveSubControlState)) {
        for (int32 i = 0; i < children.count; ++i) {
            YControl* child = children.items[i];
            if (!child->HasFlag(Flag::EnableSaveState))
                continue;
            // The sub-item must exist before the child can write into it. If the child saves
            // nothing it is deleted again by index.
            YXmlItem* sub = item.GetOrAddSubItem(child->id);
            if (child->SaveState(*sub)) {
                result = true;
                continue;
            }
            int32 index = IndexOfChild(item, sub);
            if (index >= 0)
                item.DeleteSubItem(index);
        }
    }
    return result;
}

void YControl::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Comes before the geometry, which needs the final Collapsed flag to compute the displayed
    // size. A missing attribute counts as 0 and expands the control.
    if (HasFlag(Flag::Collapsable))
        SetCollapsed(ReadInt(item, kCollapsed, 0) != 0);
    if (YCaptionButtonToggleState != nullptr && YCaptionButtonRestoreState != nullptr) {
        for (int32 i = 0; i < captionButtons.count; ++i) {
            YCaptionButton* button = captionButtons.items[i];
            YString name;
            bool state = false;
            if (!YCaptionButtonToggleState(button, name, state))
                continue;
            // The button's present state is the default, so a missing attribute leaves it
            // unchanged.
            YCaptionButtonRestoreState(button, ReadInt(item, name, state ? 1 : 0) != 0);
        }
    }
    if (HasFlag(Flag::SaveWindowPosSize) && IsWindow())
        RestoreWindowGeometry(item);
    if (HasFlag(Flag::SaveSubControlState)) {
        for (int32 i = 0; i < children.count; ++i) {
            YControl* child = children.items[i];
            if (!child->HasFlag(Flag::EnableSaveState))
                continue;
            // Looks up without adding, so a child with no saved state keeps what it has and the
            // item does not grow.
            if (YXmlItem* sub = item.FindSubItem(child->id))
                child->LoadState(*sub);
        }
    }
}

// Takes no lock of its own and relies on the exclusive one held by LoadState. Nothing is stored
// until the saved values have passed the checks, so an early return leaves the geometry as it was.
void YControl::RestoreWindowGeometry(YXmlItem& item) {
    if (ReadInt(item, kMaximized, 0) != 0) {
        Maximize();
        SetFlag(Flag::PlacementRestored, true);
        return;
    }
    // kWaitForever serves as the marker for a missing X position; without one, the rest is not
    // looked at.
    if (ReadInt(item, kPosX, kWaitForever) == kWaitForever)
        return;
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return;
    // 64 bits: a damaged file may hold any number.
    int64 x = ReadInt(item, kPosX, posx);
    int64 y = ReadInt(item, kPosY, posy);
    const int64 w = ReadInt(item, kSizeX, sizex);
    const int64 h = ReadInt(item, kSizeY, sizey);
    if (w < 1 || h < 1)
        return;
    int64 right = x + w - 1;
    int64 bottom = y + h - 1;
    // The point is clamped before the cast, since a plain narrowing could wrap a huge value round
    // to another screen.
    const YRect area = system->GetScreenWorkArea(
        {static_cast<int>(std::max<int64>(INT32_MIN, std::min<int64>(INT32_MAX, x))),
         static_cast<int>(std::max<int64>(INT32_MIN, std::min<int64>(INT32_MAX, y)))});
    // Widened before subtracting, and the 1 is added because both edges belong to the area.
    const int64 areaWidth = static_cast<int64>(area.right) - area.left + 1;
    const int64 areaHeight = static_cast<int64>(area.bottom) - area.top + 1;
    // A window left on a screen that is gone: keep the defined geometry.
    if (x < -areaWidth || y < -areaHeight || right >= 2 * areaWidth || bottom >= 2 * areaHeight)
        return;
    // Past the far edge moves back first, so the near edge wins.
    auto shiftInto = [](int64& lo, int64& hi, int64 areaLo, int64 areaHi) {
        if (hi > areaHi) {
            lo -= hi - areaHi;
            hi = areaHi;
        }
        if (lo < areaLo) {
            hi += areaLo - lo;
            lo = areaLo;
        }
    };
    shiftInto(x, right, area.left, area.right);
    shiftInto(y, bottom, area.top, area.bottom);
    posx = static_cast<int32>(x);
    posy = static_cast<int32>(y);
    // Shifting cannot make an oversized window fit, so its size is limited here: 2100 columns in
    // an area of 1920 become 1920.
    sizey = static_cast<int32>(std::min(bottom - y + 1, areaHeight));
    sizex = static_cast<int32>(std::min(right - x + 1, areaWidth));
    // The style is asked after the new size is stored and before DisplayedWidth and
    // DisplayedHeight read collapsedSize for the window bounds.
    if (HasFlag(Flag::Collapsed)) {
        if (YStyle* s = GetEffectiveStyle())
            s->GetCollapsedSize(this, collapsedSize.x, collapsedSize.y);
    }
    SetWindowBounds({posx, posy, posx + DisplayedWidth() - 1, posy + DisplayedHeight() - 1});
    SetFlag(Flag::PlacementRestored, true);
}

YString YControl::GetStateFilePath() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // The id names a file inside the data folder, never a path out of it.
    if (id.Find(u'/', 0) >= 0 || id.FindString(YString(".."), 0) >= 0)
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString("The id \"{0}\" cannot name a window state file.")))
                             .Arg(id)
                             .GetResult(),
                         0);
    // An id of Main gives Main.winstate in the user data folder of the module.
    const YString name = YFormat::Create(YString("{0}.winstate")).Arg(id).GetResult();
    return YFile::JoinPath(YFile::GetUserDataPath(YFile::GetModuleName()), name);
}

// Returns true on failure and false on success. The result of SaveState is ignored, so a file is
// written even when there was nothing to save. A refused id also ends up here as true, because the
// path is built inside the try block.
bool YControl::SaveStateToFile() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    try {
        YXmlItem root;
        root.SetName(YString("ControlState"));
        SaveState(root);
        const YString path = GetStateFilePath();
        YFile::MakeFolderFor(path);
        root.SaveFile(path, false, YString("utf-8"));
    } catch (const YException&) {
        return true;
    }
    return false;
}

// As with saving, true means failure, and a file that does not exist counts as one. An exception
// partway through leaves the values already applied in place.
bool YControl::LoadStateFromFile() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    try {
        const YString path = GetStateFilePath();
        if (!YFile::Exists(path))
            return true;
        YXmlItem root;
        root.LoadFile(path);
        LoadState(root);
    } catch (const YException&) {
        return true;
    }
    return false;
}

// Loads the control and its children but not the window placement. With PaintEnabled off,
// SetCollapsed returns after setting flags, so a series of changes causes no layout or message in
// between. A missing state item is added empty, which makes the defaults apply.
bool YControl::LoadStateFromItem(YControl* control, YXmlItem& element) {
    YControl* window = control->ownerWindow;
    const bool paintEnabled = window != nullptr && window->HasFlag(Flag::PaintEnabled);
    if (window != nullptr)
        window->SetFlag(Flag::PaintEnabled, false);
    const bool subControls = control->HasFlag(Flag::SaveSubControlState);
    const bool windowPlacement = control->HasFlag(Flag::SaveWindowPosSize);
    control->SetFlag(Flag::SaveSubControlState, true);
    control->SetFlag(Flag::SaveWindowPosSize, false);
    // The flags come back even when the state cannot be read.
    struct Restore {
        YControl* control;
        YControl* window;
        bool subControls, windowPlacement, paintEnabled;
        ~Restore() {
            control->SetFlag(Flag::SaveSubControlState, subControls);
            control->SetFlag(Flag::SaveWindowPosSize, windowPlacement);
            if (window != nullptr)
                window->SetFlag(Flag::PaintEnabled, paintEnabled);
        }
    };
    {
        // The inner block ends before Redraw because the destructor must first bring PaintEnabled
        // back; otherwise the repaint request would be dropped. The members are filled in their
        // declared order.
        Restore restore{control, window, subControls, windowPlacement, paintEnabled};
        control->LoadState(*element.GetOrAddSubItem(YString("state")));
    }
    control->Redraw();
    return true;
}

void YControl::SetCollapsed(bool collapsed) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (HasFlag(Flag::Collapsed) == collapsed)
        return;
    SetFlag(Flag::Collapsed, collapsed);
    OnCollapsedChanged();
    // Handles both a closed ring, which ends on reaching this control, and a list ending in null.
    // Group members get the flag alone, without OnCollapsedChanged or a message.
    for (YControl* c = collapseGroupNext; c != nullptr && c != this; c = c->collapseGroupNext)
        c->SetFlag(Flag::Collapsed, collapsed);
    // With painting disabled, the flags have changed but the message, layout and window size are
    // left out.
    if (ownerWindow == nullptr || !ownerWindow->HasFlag(Flag::PaintEnabled))
        return;
    YControlMessage message;
    message.kind = YControlMessage::CollapsedChanged;
    SendMessage(&message);
    // A change of size affects the siblings, so the parent lays out its area; a control without a
    // parent lays out itself.
    if (parent != nullptr) {
        parent->UpdateClientAreaTree();
        parent->Invalidate();
        return;
    }
    RecalculateLayout();
    if (HasFlag(Flag::NativeWindow)) {
        const YVector2DT<int32> size{DisplayedWidth(), DisplayedHeight()};
        if (YWindowSystem* system = GetWindowSystem())
            system->SetWindowSize(this, {size.x, size.y});
        OnWindowResized(size, size);
    }
}

void YControl::ToggleCollapsed() { SetCollapsed(!HasFlag(Flag::Collapsed)); }

void YControl::OnCaptionDoubleClick(YOnClickParams* params) {
    // The sender is expected to be a child of the captioned control. A null parameter, another
    // sender type or a missing parent ends the call.
    YControl* sender = params != nullptr ? dynamic_cast<YControl*>(params->sender) : nullptr;
    YControl* captioned = sender != nullptr ? sender->parent : nullptr;
    if (captioned == nullptr)
        return;
    // Collapsing takes precedence, so a collapsable window is not maximized by a double-click.
    if (captioned->HasFlag(Flag::Collapsable)) {
        captioned->SetCollapsed(!captioned->HasFlag(Flag::Collapsed));
        return;
    }
    if (captioned->IsWindow() && (captioned->captionFlags & 2) != 0) {
        if (captioned->IsMaximized())
            captioned->Restore();
        else
            captioned->Maximize();
    }
}
