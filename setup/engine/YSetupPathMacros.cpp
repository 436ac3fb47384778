#include "setup/engine/YSetupPathMacros.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "gui/markup/YExpandMacros.h"
#include "core/YSharedBuffer.h"
#include "io/YFile.h"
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
    if (!path.empty()) std::memcpy(bytes.Writable().Data(), path.data(), path.size());
    result.AssignUtf8(bytes);
    return result;
}

void YSetupPathMacros::AddPathMacro(const YString& name, const YString& value) {
    pathMacroKeys.Add(YFormat::Create(YString("{{{0}}}")).Arg(name).GetResult());
    pathMacroValues.Add(value);
}

YString YSetupPathMacros::ExpandPathMacros(const YString& path) const {
    YString result(path);
    YExpandMacros(result, pathMacroKeys, pathMacroValues);
    return result;
}

void YSetupPathMacros::CreatePathMacros() {
    pathMacroKeys.Clear();
    pathMacroValues.Clear();
    for (int32 index = 0; index < kSystemFolderCount; ++index) {
        try {
            YString value = YSetupSystemFolder(index);
            if (x64 != 0) value.ReplaceAll(YString(" (x86)"), YString());
            AddPathMacro(YFile::GetSystemFolderName(index), value);
        } catch (YException&) {
        } catch (...) {
            (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText("Creating path macros").GetResult();
        }
    }
    AddPathMacro(YString(".exe"), YString(".app"));
}
