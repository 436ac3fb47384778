/*
 * Restores a font from the attributes of an XML item and writes them back. Loading tries the font
 * file first and turns to the face name, with its bold and italic flags, only when no file was
 * loaded; size and character spacing are then applied to either result. Saving writes both file
 * name and face, so a later load keeps that fallback.
 */
#include "core/YException.h"
#include "gfx/bitmap/YFont.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"

void YFont::LoadFromXml(const YXmlItem& item) {
    YFontLock hold(this);
    bool loaded = false;
    const YString file = item.GetAttribute(YString("filename"), YString());
    if (file.Length() > 0 && YFile::Exists(file)) {
        try {
            LoadFromFileStream(file);
            // Reached only when the load did not throw, so a failure part-way still leads to the
            // face name.
            loaded = true;
        } catch (const YException&) {
            // An unreadable file falls back to the face name.
        }
    }
    if (!loaded) {
        const bool bold = YString::ToInt64(item.GetAttribute(YString("bold"), YString("0")), 10) != 0;
        const bool italic = YString::ToInt64(item.GetAttribute(YString("italic"), YString("0")), 10) != 0;
        LoadSystemFont(item.GetAttribute(YString("face"), YString()), bold, italic, true);
    }
    SetSize(YString::ToDouble(item.GetAttribute(YString("height"), YString("16"))),
            YString::ToDouble(item.GetAttribute(YString("width"), YString("0"))));
    charSpacing = int32(YString::ToInt64(item.GetAttribute(YString("charspace"), YString("0")), 10));
}

void YFont::SaveToXml(YXmlItem& item) const {
    YFontLock hold(this);
    item.SetAttribute(YString("filename"), fileName);
    item.SetAttribute(YString("face"), faceName);
    // Written only when set, because loading reads a missing flag as 0.
    if (IsBold())
        item.SetAttribute(YString("bold"), YString("1"));
    if (IsItalic())
        item.SetAttribute(YString("italic"), YString("1"));
    item.SetAttribute(YString("height"), YString::FromDouble(height_, 12));
    item.SetAttribute(YString("width"), YString::FromDouble(width_, 12));
    if (charSpacing != 0)
        item.SetAttribute(YString("charspace"), YString::FromInt64(charSpacing, 10, 0, '0'));
}
