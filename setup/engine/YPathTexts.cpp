/*
 * Converts path texts to system form, checks and resolves folders, and reports failures as
 * YException. A folder given as YString passes WholeFolder before it is resolved; failures go
 * through Fail, which translates the pattern before the path is filled in.
 */
#include "setup/engine/YPathTexts.h"

#include <cerrno>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YFileSystem.h"

namespace YRun {

std::string SystemText(const YString& text) { return YFileSupport::ToSystem(text); }

[[noreturn]] void Fail(const char* pattern, const std::string& path, int32 code) {
    throw YException("", YFormat::Create(YTranslate(pattern)).Arg(YFileSupport::FromSystem(path)).GetResult(), code);
}

[[noreturn]] void FailLink(const std::string& path) { Fail("The path \"{0}\" holds a symbolic link.", path); }

// "/opt/app//" gives "/opt/app" and "/" stays whole, while "" and "opt/app" are refused.
std::string WholeFolder(const YString& path) {
    std::string folder = SystemText(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || folder[0] != '/')
        Fail("Invalid file name \"{0}\" in the installation log.", folder, YException::kInvalidArgument);
    return folder;
}

std::string Identity(const YString& path) { return Identity(WholeFolder(path)); }

// Resolves the path as it stands, without WholeFolder's check; ELOOP gets the symbolic link
// message.
std::string Identity(const std::string& path) {
    std::string resolved;
    const int error = YPlatform::ResolvePath(path, &resolved);
    if (error == ELOOP) FailLink(path);
    if (error != 0) Fail("Invalid file name \"{0}\" in the installation log.", path, YException::kInvalidArgument);
    return resolved;
}

}  // namespace YRun
