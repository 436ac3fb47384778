/*
 * Turns preset elements into what menus and lists show, and names new presets. Colours are painted
 * into a bitmap that is handed to the holder's content, while names replace the content with a
 * fresh text one. Naming proposes a numbered name and repeats a question supplied by the caller,
 * so it needs no dialog of its own.
 */
#include "editors/presets/YPresetPreview.h"

#include <memory>

#include "core/YColor.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "io/YXmlItem.h"

namespace {

YColor ColorAttribute(const YXmlItem& preset, const YString& name) {
    return YColor::ParseHex(preset.GetAttribute(name, YString()));
}

void ShowImage(YSharedContent*& holder, std::unique_ptr<YBitmap> bitmap) {
    // The unique_ptr gives up the bitmap only after the content has it; if Writable throws, the
    // bitmap is still freed.
    YSharedContent::Writable(holder).SetOwnedBitmap(bitmap.get());
    bitmap.release();
}

}  // namespace

bool YColorPresetPreview(YXmlItem& preset, YSharedContent*& holder, YDrawer& style) {
    const YColor color = ColorAttribute(preset, YString("value"));
    std::unique_ptr<YBitmap> bitmap(new YBitmap(style.ResizeX(48), style.ResizeY(24)));
    bitmap->Fill(color);
    ShowImage(holder, std::move(bitmap));
    return true;
}

bool YStylePresetPreview(YXmlItem& preset, YSharedContent*& holder, YDrawer& style) {
    // One swatch is scaled and then multiplied, so the four fill the bitmap without a gap. With w
    // = 36 the bitmap is 144 wide and swatch 1 covers 36 to 71, as the right edge is inclusive.
    const int32 w = style.ResizeX(24);
    const int32 h = style.ResizeY(24);
    std::unique_ptr<YBitmap> bitmap(new YBitmap(4 * w, h));
    for (int32 i = 0; i < 4; ++i) {
        const YColor color = ColorAttribute(preset, YString("value") + YString::FromInt64(i, 10, 0, u' '));
        // SetRect keeps to the bitmap's clip rectangle.
        bitmap->SetRect(i * w, 0, (i + 1) * w - 1, h - 1, color);
    }
    ShowImage(holder, std::move(bitmap));
    return true;
}

bool YNamePresetPreview(YXmlItem& preset, YSharedContent*& holder) {
    if (!preset.HasAttribute(YString("name")))
        return false;
    const YString name = preset.GetCachedAttribute();
    std::unique_ptr<YSharedContent> fresh(new YSharedContent);
    fresh->data.SetText(name.Length() > 0 ? name : YString("Unnamed preset"));
    // The old content goes only once the new one is complete, so an exception while building it
    // leaves the holder intact.
    YSharedContent::Release(holder);
    holder = fresh.release();
    return true;
}

bool LoadPresetTreeItem(YXmlItem& preset, YSharedContent*& holder, YControl*) {
    return YNamePresetPreview(preset, holder);
}

YString YProposedPresetName(int32 index) {
    // Index 2 gives number 3; widening first keeps the largest index from overflowing.
    return YTranslate(YString("Preset ")) + YString::FromInt64(int64(index) + 1, 10, 0, u' ');
}

bool YNameNewPreset(YXmlItem& preset, int32 index, bool skip, const YPresetNameQuestion& ask) {
    if (skip)
        return true;
    const YString prompt = YTranslate(YString("Enter name of the new preset"));
    YString text = YProposedPresetName(index);
    for (;;) {
        if (!ask(prompt, text))
            return false;
        // Only the length counts, so a name of blanks is accepted.
        if (text.Length() > 0)
            break;
    }
    preset.SetAttribute(YString("name"), text);
    return true;
}
