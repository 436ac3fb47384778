/*
 * Builds caption buttons and runs the preset menu. ShowMenu loads the preset file, gets a preview
 * for each preset through PreviewStored and passes the chosen element to the load callback. Button
 * faces and menu entries are shared contents, on which the code here holds a count of its own only
 * while it builds them.
 */
#include "editors/presets/YPresetButtons.h"

#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "editors/presets/YPresetFile.h"
#include "gui/lists/YMenu.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControl.h"
#include "io/YXmlItem.h"

namespace YPresetButtons {

namespace {

// One count of a content made here, released on every way out.
struct Content {
    YSharedContent* holder = nullptr;
    Content() { YSharedContent::Create(holder); }
    ~Content() { YSharedContent::Release(holder); }
    // A copy would release the same count twice.
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;
};

}  // namespace

YCaptionButton* Attach(YControl* panel, const char* id, int32 icon, const YString& text, const YString& help) {
    if (panel == nullptr)
        throw YException(YString(), YString("No panel for the caption buttons."), YException::kInvalidArgument);
    Content face;
    face.holder->data.SetStdIcon(icon);
    if (text.Length() > 0)
        face.holder->data.SetText(text);
    YCaptionButton* button = new YCaptionButton(YString(id), face.holder, help, kFlags);
    panel->AppendCaptionButton(button);
    return button;
}

bool PreviewStored(YXmlItem& preset, YSharedContent*& holder, YDrawer& style, const Preview& preview) {
    std::unique_ptr<YXmlItem> plain;
    try {
        plain = YExpandPreset(preset);
    } catch (const YException&) {
        return false;
    }
    // Without an expanded copy the stored element is used as it is.
    return preview(plain ? *plain : preset, holder, style);
}

bool ShowMenu(const YString& path, YControl* owner, const YString& description, const Preview& preview,
              const std::function<void(YXmlItem&)>& load) {
    YXmlItem root;
    try {
        root.LoadFile(path);
    } catch (const YException&) {
        return true;
    }
    YMenu menu(nullptr, YString());
    // These pointers lead into root, so they are valid only until this function returns; load must
    // not keep the element it is given.
    std::vector<YXmlItem*> listed;
    {
        // The enclosing block ends the drawer's life before the menu is shown. Without an owner
        // the menu itself serves for measuring.
        YWidgetHelpers::MeasuringDrawer measuring(owner != nullptr ? owner : static_cast<YControl*>(&menu));
        if (measuring.drawer == nullptr)
            throw YException(YString(), YString("No style to draw the preset previews with."), YException::kGeneral);
        for (int32 i = 0; i < root.ChildCount(); ++i) {
            YXmlItem* preset = root.Child(i);
            if (!YIsPresetElement(*preset))
                continue;
            Content entry;
            // The result is ignored on purpose: a preset without a preview still gets its entry
            // and can be chosen.
            PreviewStored(*preset, entry.holder, *measuring.drawer, preview);
            // The entry's number is its place in listed, not among root's children. With a folder,
            // preset A and preset B as children, B gets 1 and is found again as listed[1].
            menu.AddItem(new YMenuItem(entry.holder, int32(listed.size())));
            listed.push_back(preset);
        }
    }
    menu.AddItem(new YMenuItem(YString("Edit"), description, YStdIcon::Process, kEditEntry));
    const int32 chosen = YMenu::PopupModal(&menu, owner);
    if (chosen == kEditEntry)
        return true;
    // Any other number, such as a negative one, loads nothing and still returns false, so the
    // caller does not open the preset window.
    if (chosen >= 0 && chosen < int32(listed.size()))
        load(*listed[size_t(chosen)]);
    return false;
}

}  // namespace YPresetButtons
