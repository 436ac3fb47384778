/*
 * Lets the user pick an image file and reads it into a bitmap. The dialog offers one combined
 * filter and one for each format, and the extension of the chosen path then selects the reader. A
 * reader that throws YException leads to a message box and false, so the caller cannot tell a
 * failed load from a cancelled dialog.
 */
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/markup/YContentData.h"
#include "io/YPath.h"

namespace {

YString Tr(const char* text) { return YTranslate(YString(text)); }

// Only the ASCII letters a to z become capitals.
YString AsciiUpper(const YString& text) {
    YString upper;
    for (int32 i = 0; i < text.Length(); ++i) {
        char16 c = text[i];
        if (c >= 'a' && c <= 'z')
            c = char16(c - 'a' + 'A');
        upper.AppendChars(&c, 1);
    }
    return upper;
}

}  // namespace

bool YFileDialog::LoadImageFile(YControl* parent, YBitmap* bitmap, const YString& caption) {
    // The list takes pointers to these locals. They are declared before the dialog, so they are
    // destroyed after it and stay valid while it is open.
    YFileType supported(Tr("Supported image files"), YString("png;jpg;tga"));
    YFileType png(Tr("PNG files"), YString("png"));
    YFileType jpg(Tr("JPG files"), YString("jpg"));
    YFileType tga(Tr("Targa files"), YString("tga"));
    YFileTypeFilterList types;
    types.Add(&supported);
    types.Add(&png);
    types.Add(&jpg);
    types.Add(&tga);
    YFileDialog dialog(YString("standardloadimage"), false, caption, YString("/"), &types, 0x76);
    if (dialog.ShowModal(parent) != 1)
        return false;
    const YString path = dialog.GetPath();
    const YString extension = YPath::GetExtension(path);
    // Without a bitmap to fill, the confirmed choice alone counts as success and no file is read.
    if (bitmap == nullptr)
        return true;
    try {
        // Files offered as JPG go through the PNG reader as well.
        if (YString::CompareNoCase(extension, 0, YString("tga"), 0, 0x7FFFFFFF) == 0)
            YReadTGAFile(*bitmap, path);
        else
            YReadPNGFile(*bitmap, path);
    } catch (const YException&) {
        const YString message =
            YFormat::Create(Tr("Error loading {1} file \"{0}\".")).Arg(path).Arg(AsciiUpper(extension)).GetResult();
        YSharedContent* content = YMessageBox::CreateTextContent(message, false);
        // Releases the content on leaving the handler, even when showing the box throws.
        struct Release {
            YSharedContent* content;
            ~Release() { YSharedContent::Release(content); }
        } release{content};
        YMessageBox::Error(content, parent, YString());
        return false;
    }
    return true;
}
