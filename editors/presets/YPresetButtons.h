#pragma once

#include <functional>

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/style/YCaptionButton.h"

class YControl;
class YDrawer;
class YXmlItem;
struct YSharedContent;

// The caption buttons of the preset managers and of the clipboard managers.
namespace YPresetButtons {

// Shown, switched and enabled (bits 0, 2 and 5); bits 1, 3 and 4 clear.
constexpr uint8 kFlags = YCaptionButton::kVisible | YCaptionButton::kSwitched | YCaptionButton::kEnabled;

// A caption button with the id, a content of the standard icon (and the
// text when not empty) and the help text, attached to panel, which owns it.
YCaptionButton* Attach(YControl* panel, const char* id, int32 icon, const YString& text, const YString& help);

// The number the preset menu gives its "Edit" entry.
constexpr int32 kEditEntry = 100000;

// Makes a preview of a plain preset into the holder; style scales it.
typedef std::function<bool(YXmlItem& preset, YSharedContent*& holder, YDrawer& style)> Preview;

// Preview of a preset as stored: a compressed one is expanded first; one
// that cannot be expanded has no preview (false).
bool PreviewStored(YXmlItem& preset, YSharedContent*& holder, YDrawer& style, const Preview& preview);

// The preset menu over the file at path: one entry per preset child of the
// root showing its preview, then "Edit" with the description. Runs it
// modally for owner; a chosen preset goes to load. True when the user chose
// "Edit" or the file could not be read, so that the caller opens the
// preset window.
bool ShowMenu(const YString& path, YControl* owner, const YString& description, const Preview& preview,
              const std::function<void(YXmlItem&)>& load);

}  // namespace YPresetButtons
