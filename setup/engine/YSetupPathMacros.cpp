/*
 * Keeps the table of brace macros, expands paths with it, and derives the product's main folder
 * from the setup definition. CreatePathMacros empties the table before it adds the system folders,
 * so macros a caller wants to add must come after that call. ExpandPathMacros then works on the
 * table as it stands, and YSetupMainFolder depends on it for a "path" that contains macros.
 */
#include "setup/engine/YSetupPathMacros.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "gui/markup/YExpandMacros.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallVocabulary.h"
#include "platform/YSystemFolders.h"

#include <cstring>
#include <string>

YString YSetupSystemFolder(int32 index) {
    std::string path;
    bool creatable = false;
    if (!YPlatform::SystemFolder(index, &path, &creatable))
        throw YException("", YString("System folder index is out of range."), YException::kInvalidArgument);
    YString result;
    YSharedBuffer bytes;
    bytes.Resize(static_cast<int32>(path.size()));
    // An empty path skips the copy, so memcpy is not handed the pointer of an empty buffer.
    if (!path.empty()) std::memcpy(bytes.Writable().Data(), path.data(), path.size());
    result.AssignUtf8(bytes);
    return result;
}

void YSetupPathMacros::AddPathMacro(const YString& name, const YString& value) {
    // Doubled braces stand for literal ones: the name "programfiles" gives the key
    // "{programfiles}".
    pathMacroKeys.Add(YFormat::Create(YString("{{{0}}}")).Arg(name).GetResult());
    pathMacroValues.Add(value);
}

YString YSetupPathMacros::ExpandPathMacros(const YString& path) const {
    YString result(path);
    try {
        // The expansion changes the copy, so the error below can still quote the path as it was
        // given.
        YExpandMacros(result, pathMacroKeys, pathMacroValues);
    } catch (const YException&) {
        throw YException("", YFormat::Create(YTranslate("Path \"{0}\" cannot be expanded.")).Arg(path).GetResult(),
                         YException::kInvalidArgument);
    }
    return result;
}

YString YSetupMainFolder(YXmlItem& definition, const YSetupPathMacros& macros) {
    // The first "directory" decides; later ones are not looked at.
    for (int32 i = 0; i < definition.ChildCount(); ++i) {
        YXmlItem& directory = *definition.Child(i);
        if (YIsInstallElement(directory, "directory"))
            return YRun::OneForm(macros.ExpandPathMacros(directory.GetRequiredAttribute(YString("path"))));
    }
    const YString name = definition.GetRequiredAttribute(YString("name"));
    YCheckInstallName(name);
    return YFile::JoinPath(YSetupSystemFolder(0), name);
}

void YSetupPathMacros::CreatePathMacros() {
    pathMacroKeys.Clear();
    pathMacroValues.Clear();
    for (int32 index = 0; index < kSystemFolderCount; ++index) {
        // A folder that cannot be resolved adds no macro and the loop goes on, so its key stays in
        // expanded paths as written.
        try {
            YString value = YSetupSystemFolder(index);
            if (x64 != 0) value.ReplaceAll(YString(" (x86)"), YString());
            AddPathMacro(YFile::GetSystemFolderName(index), value);
        } catch (YException&) {
        } catch (...) {
            (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText("Creating path macros").GetResult();
        }
    }
    // With this, "setup{.exe}" expands to "setup.app".
    AddPathMacro(YString(".exe"), YString(".app"));
}
