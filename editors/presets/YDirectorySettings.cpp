/*
 * Finds the icon and font of a folder, the font coming from the folder's .dirsettings file. A
 * missing folder, file or attribute and a failed read all give -1, so a caller sees no difference
 * between them.
 */
#include "editors/presets/YDirectorySettings.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"

int32 YReadDirectorySettingsFont(const YString& folder) {
    try {
        if (!YFile::IsDirectory(folder))
            return -1;
        const YString path = YFile::JoinPath(folder, YString(".dirsettings"));
        if (!YFile::Exists(path))
            return -1;
        YXmlItem settings;
        settings.LoadFile(path);
        static const YString kFont("font");
        // GetCachedAttribute takes no name and relies on this lookup, so no other may come between
        // them.
        if (!settings.HasAttribute(kFont))
            return -1;
        return YStdFont::Parse(settings.GetCachedAttribute());
    } catch (const YException&) {
        return -1;
    } catch (...) {
        // Diagnostics have no output in this program.
        (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText("Load directory settings").GetResult();
        return -1;
    }
}

void YDirectoryDecoration::Load(const YString& parentPath, const YString& name, bool decorate) {
    // Reset first, so that a reused object keeps no font from an earlier load.
    font = -1;
    if (!decorate)
        return;
    const YString path = YFile::JoinPath(parentPath, name);
    YFile::FindDirectoryIcon(path, icon);
    font = YReadDirectorySettingsFont(path);
}
