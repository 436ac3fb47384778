/*
 * Tells where system folders, the style repository, user data and temporary files lie, converting
 * between the platform's paths and YString. Folder lookups go through SystemFolderPath, which
 * refuses a bad index, and longer paths are joined onto its result. CreatePath is called only in
 * MakeFolderFor and GetTemporaryPath; the other methods just return names or paths. The state they
 * use is the replaceable module name source and the global YRandomSeed.
 */
#include <atomic>
#include <cerrno>

#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "platform/YFileSystem.h"
#include "platform/YSystemFolders.h"

using YFileSupport::FromSystem;
using YFileSupport::Throw;
using YFileSupport::ToSystem;

namespace {

// Null until a source is set. Atomic, so one thread may set it while another reads it.
std::atomic<YString (*)()> moduleNameSource{nullptr};

// The folder of an index and whether it may be created; throws outside 0..14.
YString SystemFolderPath(int32 index, bool* creatable) {
    std::string path;
    if (!YPlatform::SystemFolder(index, &path, creatable))
        throw YException("", YFormat::Create(YTranslate("Invalid system folder index {0}.")).ArgInt64(index).GetResult(),
                         YException::kInvalidArgument);
    return FromSystem(path);
}

// The position is the folder index, so 14 gives temp. The assertion below checks the count, not
// the order.
const char* const kSystemFolderNames[] = {
    "data",          "userdata",          "documents",         "userdocuments",
    "programfiles",  "components",        "startmenu",         "userstartmenu",
    "startmenuprograms", "userstartmenuprograms", "desktop",   "userdesktop",
    "system",        "fonts",             "temp",
};
static_assert(sizeof(kSystemFolderNames) / sizeof(kSystemFolderNames[0]) == kSystemFolderCount,
              "one identifier per system folder");

}  // namespace

YString YFile::GetSystemFolderName(int32 index) {
    bool creatable = false;
    (void)SystemFolderPath(index, &creatable);  // refuses an index outside 0..14
    return YString(kSystemFolderNames[index]);
}

YString YFile::GetSystemFolder(int32 index) {
    // Only looks: a folder is made by whoever writes into it.
    bool creatable = false;
    return SystemFolderPath(index, &creatable);
}

YString YFile::GetStyleRepositoryFolder(bool user) {
    return JoinPath(GetSystemFolder(user ? kFolderUserData : kFolderData), "ystylerepository");
}

// For use just before a file is written. Exceptions of other types than YException still pass.
void YFile::MakeFolderFor(const YString& file) {
    try {
        CreatePath(YPath::GetParent(file));
    } catch (YException&) {
        // The write that follows fails, naming the file.
    }
}

YString YFile::GetStyleRepositoryFile(bool user) {
    return JoinPath(GetStyleRepositoryFolder(user), "ystylerepository.xml");
}

bool YFile::IsInFontsFolder(const YString& path) {
    // Only looks: the fonts folder is never created.
    bool creatable = false;
    const YString fonts = SystemFolderPath(kFolderFonts, &creatable);
    // Case is ignored, and the parent must equal the folder itself, so a file in a subfolder of it
    // does not count.
    return YString::CompareNoCase(YPath::GetParent(path), 0, fonts, 0, 0x7FFFFFFF) == 0;
}

YString YFile::GetUserDataPath(const YString& moduleName) {
    return GetAbsolutePath(JoinPath(GetSystemFolder(kFolderUserData), moduleName));
}

// A null source brings back the name taken from the executable.
void YFile::SetModuleNameSource(YString (*source)()) { moduleNameSource.store(source); }

YString YFile::GetModuleName() {
    // Loaded once, so the test and the call use the same source even if another thread replaces it
    // in between.
    if (YString (*source)() = moduleNameSource.load()) return source();
    return YPath::RemoveExtension(FromSystem(YPlatform::ExecutablePath()));
}

YString YFile::GetTemporaryPath(bool sequential, const YString& suffix) {
    const YString folder = GetSystemFolder(kFolderTemp);
    // The name is asked for to be written: its folder is made.
    try {
        // A failure is passed over here; the search for a name still runs, and an error it returns
        // is reported below with the prefix.
        CreatePath(folder);
    } catch (YException&) {
    }
    const YString prefix = JoinPath(folder, GetModuleName());
    std::string name;
    const int error = YPlatform::TemporaryName(ToSystem(prefix), ToSystem(suffix), sequential,
                                               [] {
                                                   // A linear congruential step in wrapping unsigned
                                                   // arithmetic; the result is bits 16 to 30, so 0 to
                                                   // 32767. Seed 1 becomes 2745024 and yields 41. The
                                                   // new seed stays in YRandomSeed for the next draw.
                                                   YRandomSeed = YRandomSeed * 214013u + 2531011u;
                                                   return (YRandomSeed >> 16) & 0x7FFF;
                                               },
                                               &name);
    if (error != 0) Throw("Could not find a free temporary file name in \"{0}\".", prefix, YException::kGeneral);
    return FromSystem(name);
}
