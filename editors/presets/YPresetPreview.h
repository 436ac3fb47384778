#pragma once

#include <functional>

#include "core/YString.h"
#include "core/YTypes.h"

class YControl;
class YDrawer;
class YXmlItem;
struct YSharedContent;

// Previews of presets for the preset menus and lists: each turns a preset
// element into the content of a shared holder (made its own first, created
// when null). style answers the style queries of the control the preview is
// made for; its size scaling turns design units into pixels. An image
// preview belongs to the content from then on.

// One swatch of the colour "value" (YColor::ParseHex, empty text when
// missing), 48 by 24 units, alpha included. Always true.
bool YColorPresetPreview(YXmlItem& preset, YSharedContent*& holder, YDrawer& style);

// Four swatches of 24 by 24 units side by side, the colours "value0" to
// "value3" read as above. Always true.
bool YStylePresetPreview(YXmlItem& preset, YSharedContent*& holder, YDrawer& style);

// The preset's "name" as text in a fresh content, "Unnamed preset" for an
// empty name. False, with the holder unchanged, when there is no "name".
bool YNamePresetPreview(YXmlItem& preset, YSharedContent*& holder);

// The preset tree's item loader: a tree row shows the preset's name as
// YNamePresetPreview makes it, whatever control the tree is.
bool LoadPresetTreeItem(YXmlItem& preset, YSharedContent*& holder, YControl* control);

// The name a new preset is offered: "Preset " (translated) and index + 1,
// where index is the number of presets the target list holds already.
YString YProposedPresetName(int32 index);

// Asks for a name: shows the prompt with text as the proposal, answers false
// for Cancel, true for Ok with text holding what was entered.
typedef std::function<bool(const YString& prompt, YString& text)> YPresetNameQuestion;

// Names a new preset through the question: with skip the element stays as it
// is and the answer is true; otherwise the proposed name is offered, an empty
// answer asks again (with the empty text), Cancel answers false and leaves
// the element unchanged, and a name is stored as "name".
bool YNameNewPreset(YXmlItem& preset, int32 index, bool skip, const YPresetNameQuestion& ask);
