/*
 * Maps element names to creators and uses them to build controls, layouts and values from a window
 * description. Each lookup first makes sure the shared registry is filled, then finds the creator
 * by a hash and comparison that both ignore case. Creators call LoadFromXml on what they build,
 * which leads back to LoadChildren, so nested elements are handled by recursion.
 */
#include "gui/window/YControlXmlLoader.h"

#include "gui/window/YLayout.h"
#include "gui/window/YLayoutCorner.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YLayoutSwitch.h"
#include "gui/window/YPanel.h"

using Loader = YControl::YXmlLoader;

// The specializations stand before Register because C++ requires them to be declared before a use
// that would instantiate the general template.
template <>
YLayoutGrid* Loader::NewLayout<YLayoutGrid>(YControl* owner) {
    return new YLayoutGrid(owner, 1, 0);
}

template <>
YLayoutOccupyBorder* Loader::NewLayout<YLayoutOccupyBorder>(YControl* owner) {
    return new YLayoutOccupyBorder(owner, 0, 0, 0, 0);
}

template <>
YPanel* Loader::NewControl<YPanel>(YControl* parent) {
    return new YPanel(parent, YString(), true);
}

namespace {

// The large length makes the whole names count, not just a prefix.
int32 CompareNames(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

template <class L>
void AddLayout(Loader::Registry& registry, const char* name) {
    Loader::Insert(registry, new Loader::Layout<L>(YString(name)));
}

template <class T>
void AddControl(Loader::Registry& registry, const char* name) {
    Loader::Insert(registry, new Loader::Control<T>(YString(name)));
}

}  // namespace

Loader::Registry::~Registry() {
    YClearValueCreators(values);
    // The buckets hold plain pointers, so the creators are deleted one by one before the table is
    // cleared.
    for (auto& bucket : creators.buckets) {
        for (int32 i = 0; i < bucket.count; ++i)
            delete bucket.items[i];
    }
    creators.Clear();
    if (creatorHashKind == 2)
        delete creatorHashObject;
    if (valueHashKind == 2)
        delete valueHashObject;
    creatorHashObject = valueHashObject = nullptr;
    registered = false;
}

Loader::Registry& Loader::GetRegistry() {
    // A local static is built on first use, and the language guarantees that this happens once
    // even when threads race.
    static Registry registry;
    return registry;
}

void Loader::Insert(Registry& registry, Creator* creator) {
    // Hash and comparison must ignore case alike: "Grid" and "grid" have to reach the same bucket
    // for Find to match them.
    registry.creators.Add(YString::HashNoCase(creator->name), creator,
                          [](Creator* entry, Creator* added) { return CompareNames(entry->name, added->name); });
}

void Loader::Register(Registry& registry) {
    // Held until both tables are full, so a second thread waits instead of searching a half-filled
    // one. The mutex is not recursive: functions called from here must use Insert, since Find or
    // CreateValue would lock it again.
    std::lock_guard<std::mutex> hold(registry.fillLock);
    if (registry.registered)
        return;
    registry.registered = true;
    AddLayout<YLayoutGrid>(registry, "grid");
    AddLayout<YLayoutTop>(registry, "top");
    AddLayout<YLayoutLeft>(registry, "left");
    AddLayout<YLayoutRight>(registry, "right");
    AddLayout<YLayoutBottom>(registry, "bottom");
    AddLayout<YLayoutCorner>(registry, "corner");
    AddLayout<YLayoutVertical>(registry, "vertical");
    AddLayout<YLayoutHorizontal>(registry, "horizontal");
    AddLayout<YLayoutSwitch>(registry, "overlay");
    AddLayout<YLayoutOccupyBorder>(registry, "occupyborder");
    AddControl<YControl>(registry, "control");
    AddControl<YPanel>(registry, "panel");
    AddControl<YContainer>(registry, "container");
    // The function is declared weak, so its address is null when its library is not linked in.
    if (YRegisterWidgetCreators != nullptr)
        YRegisterWidgetCreators(registry);
    if (YRegisterListCreators != nullptr)
        YRegisterListCreators(registry);
    if (YRegisterDialogCreators != nullptr)
        YRegisterDialogCreators(registry);
    if (YRegisterGraphEditorCreators != nullptr)
        YRegisterGraphEditorCreators(registry);
    if (YRegisterAudioPanelCreators != nullptr)
        YRegisterAudioPanelCreators(registry);
    YRegisterValueCreators(registry.values);
}

Loader::Creator* Loader::Find(Registry& registry, YXmlItem& item) {
    Register(registry);
    const YString& name = item.Name();
    Creator* const* found = registry.creators.Find(
        YString::HashNoCase(name), name, [](Creator* entry, const YString& key) { return CompareNames(entry->name, key); });
    return found != nullptr ? *found : nullptr;
}

void Loader::LoadChildren(YControl* parent, YXmlItem& item, bool addToLayout) {
    Registry& registry = GetRegistry();
    for (int32 i = 0; i < item.ChildCount(); ++i) {
        YXmlItem* child = item.Child(i);
        // For a panel inside a grid, the grid's creator passes the same parent on with addToLayout
        // true; the panel becomes that parent's child and the grid arranges it.
        if (Creator* creator = Find(registry, *child))
            creator->Create(parent, *child, addToLayout);
    }
}

YValue* Loader::CreateValue(Registry& registry, YXmlItem& item) {
    Register(registry);
    return YCreateValue(registry.values, item);
}

void Loader::AddToLastLayout(YControl* parent, YControl* control, YXmlItem& item) {
    // The client control is left out here. This works because the control's attributes, including
    // "clientlayout", were loaded before this call.
    if (parent->clientControl == control || parent->layouts.count == 0)
        return;
    YLayout* layout = parent->layouts.items[parent->layouts.count - 1];
    // Added first, so the layout knows the control when it reads that control's layout settings
    // from the same element.
    layout->AddControl(control);
    layout->LoadControlParameters(control, item);
}
