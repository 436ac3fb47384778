#include "gfx/bitmap/YDirectorySettings.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"

int32 YReadDirectorySettingsFont(const YString& folder) {
    // Any folder the user opens may hold the file: a document that cannot be
    // read or parsed is passed over, other failures are not hidden.
    try {
        if (!YFile::IsDirectory(folder))
            return -1;
        const YString path = YFile::JoinPath(folder, YString(".dirsettings"));
        if (!YFile::Exists(path))
            return -1;
        YXmlItem settings;
        settings.LoadFile(path);
        static const YString kFont("font");
        if (!settings.HasAttribute(kFont))
            return -1;
        return YStdFont::Parse(settings.GetCachedAttribute());
    } catch (const YException&) {
        return -1;
    }
}

void YDirectoryDecoration::Load(const YString& parentPath, const YString& name, bool decorate) {
    font = -1;
    if (!decorate)
        return;
    const YString path = YFile::JoinPath(parentPath, name);
    YFile::FindDirectoryIcon(path, icon);
    font = YReadDirectorySettingsFont(path);
}
