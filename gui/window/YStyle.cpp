/*
 * Supplies what styles share: neutral answers for the optional queries, ownership of the renderer
 * and a plain tracker thumb. A map for the whole process, guarded by a mutex, ties a style to the
 * hold on its library. KeepModule fills it, and Delete takes the hold out, destroys the style and
 * then lets the hold go, so a style entered there has to be deleted through Delete.
 */
#include "gui/window/YStyle.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "gui/values/YValue.h"
#include "gui/window/YControlValue.h"
#include "gui/window/YRenderer.h"
#include "io/YFile.h"

YString YStyleValueToText(int32 index) {
    if (index < 0 || index >= YStdMetric::kCount)
        throw YException(YString(), YTranslate(YString("Invalid style value index.")), 0);
    return YString(YStdMetric::kNames[index]);
}

YStyle::~YStyle() {
    delete renderer_;
    renderer_ = nullptr;
}

namespace {

std::mutex moduleHoldsLock;

// Lives as long as the process, so late deletions still find it.
std::map<YStyle*, YDynamicLibrary::LibraryHold>& ModuleHolds() {
    static auto* holds = new std::map<YStyle*, YDynamicLibrary::LibraryHold>();
    return *holds;
}

}  // namespace

void YStyle::KeepModule(YStyle* style, YDynamicLibrary::LibraryHold hold) {
    std::lock_guard<std::mutex> guard(moduleHoldsLock);
    // A second hold for the same style replaces the first.
    ModuleHolds()[style] = std::move(hold);
}

void YStyle::Delete(YStyle* style) {
    if (style == nullptr)
        return;
    // Declared outside the inner block so that it outlives the delete below. The lock covers only
    // the map access and is free again when the style's destructor runs.
    YDynamicLibrary::LibraryHold hold;
    {
        std::lock_guard<std::mutex> guard(moduleHoldsLock);
        auto found = ModuleHolds().find(style);
        if (found != ModuleHolds().end()) {
            hold = std::move(found->second);
            ModuleHolds().erase(found);
        }
    }
    delete style;
}

YString YStyle::GetStorageFolder() {
    if (storageFolder_.Length() > 0)
        return YString::Copy(storageFolder_);
    return YFile::JoinPath(YFile::GetSystemFolder(kFolderData), YString("YStyles"));
}

void YStyle::LoadSettings(YXmlItem&) {}

void YStyle::SaveSettings(YXmlItem&) {}

void YStyle::LoadDefinition(YWindows* owner) { windowManager_ = owner; }

int32 YStyle::Configure(YControl*) { return 0; }

uint8 YStyle::GetContentRendering(YControl*) { return 255; }

int32 YStyle::ScaleX(int32 value) { return value; }

int32 YStyle::ScaleY(int32 value) { return value; }

YRenderer* YStyle::GetRenderer(YControl*) { return renderer_; }

void YStyle::GetWindowShape(YControl*, YAlphaMask&) {}

bool YStyle::TrackerThumbPosition(YControl* control, double& position) {
    // The cast gives null for a control that is not a value control.
    const YControlValue* shown = dynamic_cast<YControlValue*>(control);
    if (shown == nullptr || shown->value == nullptr)
        return false;
    position = shown->value->GetNormalized();
    return true;
}

YRect YStyle::TrackerThumbAround(YControl* control, int32 x, int32 left, int32 right) {
    // Wide enough to hit with a pointer; the track's ends cut it.
    constexpr int32 kHalfWidth = 3;
    const YRect thumb{std::max(left, x - kHalfWidth), 0, std::min(right, x + kHalfWidth),
                      control->DisplayedHeight() - 1};
    // A control of width 0 has right = -1, which leaves no column for the thumb; the answer is
    // then the empty rectangle.
    if (thumb.left > thumb.right)
        return YRect{0, 0, -1, -1};
    return thumb;
}

YRect YStyle::GetTrackerThumbRect(YControl* control) {
    double position = 0.0;
    if (!TrackerThumbPosition(control, position))
        return YRect{0, 0, -1, -1};
    const int32 right = control->DisplayedWidth() - 1;
    // For a width of 100, right is 99: position 0.5 gives x 49 and a thumb from 46 to 52, while
    // position 1.0 gives 99 and a thumb cut to 96 to 99.
    return TrackerThumbAround(control, int32(position * double(right)), 0, right);
}
