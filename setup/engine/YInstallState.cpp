#include "setup/engine/YInstallState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <sys/stat.h>
#include <string>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"
#include "core/YTranslation.h"
#include "core/YSharedBuffer.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YSetupPathMacros.h"
#include "platform/YFileSystem.h"

YString YSetupStateFileName() { return YString("setup.state"); }

YString YSetupCopyName() { return YString("setup.app"); }

bool YIsInstallElement(const YXmlItem& item, const char* name) {
    return YXmlItem::CompareNames(item.Name(), YString(name)) == 0;
}

bool YIsInstallOp(const YString& op, const char* word) {
    return YString::CompareNoCase(op, 0, YString(word), 0, 0x7FFFFFFF) == 0;
}

int64 YInstallNumber(const YXmlItem& item, const char* name, const char* defaultValue) {
    return YString::ToInt64(item.GetAttribute(YString(name), YString(defaultValue)), 10);
}

bool YInstallFlag(const YXmlItem& item, const char* name, const char* defaultValue) {
    return YInstallNumber(item, name, defaultValue) != 0;
}

void YThrowInvalidInstallName(const YString& name) {
    throw YException("",
                     YFormat::Create(YTranslate("Invalid file name \"{0}\" in the installation log.")).Arg(name).GetResult(),
                     YException::kInvalidArgument);
}

namespace {

bool IsComponent(const YString& name, int32 start, int32 end) {
    const int32 length = end - start;
    if (length <= 0) return false;
    if (length == 1 && name[start] == u'.') return false;
    if (length == 2 && name[start] == u'.' && name[start + 1] == u'.') return false;
    for (int32 i = start; i < end; ++i)
        if (name[i] == u'/' || name[i] == u'\\' || name[i] == 0) return false;
    return true;
}

// Absolute, every component sound; a single trailing '/' is allowed.
bool IsCleanAbsolute(const YString& path, int32* end) {
    int32 length = path.Length();
    if (length == 0 || path[0] != u'/') return false;
    if (length > 1 && path[length - 1] == u'/') --length;
    *end = length;
    int32 start = 1;
    for (int32 i = 1; i <= length; ++i) {
        if (i < length && path[i] != u'/') continue;
        if (length > 1 && !IsComponent(path, start, i)) return false;
        start = i + 1;
    }
    return true;
}

std::string SystemText(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// The same text, or two names of one folder (the current folder comes back
// with the links above it resolved).
bool SameFolder(const YString& a, const YString& b) {
    if (YIsPathInside(a, b) && YIsPathInside(b, a)) return true;
    struct stat x;
    struct stat y;
    return stat(SystemText(a).c_str(), &x) == 0 && stat(SystemText(b).c_str(), &y) == 0 && S_ISDIR(x.st_mode) &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}  // namespace

void YCheckInstallName(const YString& name) {
    if (!IsComponent(name, 0, name.Length())) YThrowInvalidInstallName(name);
}

void YCheckInstallRelativePath(const YString& path) {
    int32 start = 0;
    for (int32 i = 0; i <= path.Length(); ++i) {
        if (i < path.Length() && path[i] != u'/') continue;
        if (!IsComponent(path, start, i)) YThrowInvalidInstallName(path);
        start = i + 1;
    }
}

bool YSameText(const YString& a, const YString& b) {
    if (a.Length() != b.Length()) return false;
    for (int32 i = 0; i < a.Length(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool YIsPathInside(const YString& path, const YString& folder) {
    // The folder's text must begin the path's: checked first, it spares
    // checking every component of a long path that lies elsewhere.
    const int32 prefix = folder.Length() > 1 && folder[folder.Length() - 1] == u'/' ? folder.Length() - 1
                                                                                    : folder.Length();
    if (path.Length() < prefix) return false;
    for (int32 i = 0; i < prefix; ++i)
        if (path[i] != folder[i]) return false;
    int32 pathEnd = 0;
    int32 folderEnd = 0;
    if (!IsCleanAbsolute(path, &pathEnd) || !IsCleanAbsolute(folder, &folderEnd)) return false;
    if (pathEnd < folderEnd) return false;
    for (int32 i = 0; i < folderEnd; ++i)
        if (path[i] != folder[i]) return false;
    return pathEnd == folderEnd || folderEnd == 1 || path[folderEnd] == u'/';
}

bool YIsInstallPlace(const YString& path, const YString& mainPath) {
    if (YIsPathInside(path, mainPath)) return true;
    for (int32 index = 0; index < kSystemFolderCount; ++index) {
        if (index == kFolderFonts) continue;
        const YString folder = YSetupSystemFolder(index);
        if (YIsPathInside(path, folder) && !YIsPathInside(folder, path)) return true;
    }
    return false;
}

std::vector<YString> YProductFolders(const YXmlItem& root, const YString& mainPath) {
    std::vector<YString> folders;
    const auto add = [&](const YString& path) {
        if (!YIsPathInside(path, mainPath) && YIsInstallPlace(path, mainPath)) folders.push_back(path);
    };
    std::vector<YInstallRecordItem> record;
    try {
        YReadInstallRecord(root, record);
    } catch (const YException&) {
        record.clear();
    }
    for (const YInstallRecordItem& item : record)
        if (item.type == YInstallRecordItem::kFolder) add(item.path);
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        const YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        const auto current = [&](const YXmlItem& target) {
            const YString path = target.GetAttribute(YString("currentpath"), YString());
            if (YInstallFlag(target, "enabled", "0") && path.Length() > 0) add(path);
        };
        current(files);
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) current(*files.Child(k));
    }
    return folders;
}

bool YIsProductPlace(const YString& path, const YString& mainPath, const std::vector<YString>& folders) {
    if (YIsPathInside(path, mainPath)) return true;
    for (const YString& folder : folders)
        if (YIsPathInside(path, folder)) return true;
    return false;
}

bool YIsShortcutPlace(const YString& path) {
    for (int32 index : {kFolderStartMenuPrograms, kFolderUserStartMenuPrograms, kFolderStartMenu, kFolderUserStartMenu,
                        kFolderDesktop, kFolderUserDesktop}) {
        const YString folder = YSetupSystemFolder(index);
        if (YIsPathInside(path, folder) && !YIsPathInside(folder, path)) return true;
    }
    return false;
}

bool YIsInstallAncestor(const YString& path, const YString& mainPath) {
    if (YIsPathInside(mainPath, path)) return true;
    for (int32 index : {kFolderStartMenuPrograms, kFolderUserStartMenuPrograms, kFolderStartMenu, kFolderUserStartMenu,
                        kFolderDesktop, kFolderUserDesktop})
        if (YIsPathInside(YSetupSystemFolder(index), path)) return true;
    return false;
}

void YCheckInstallationState(const YXmlItem& root, const YString& stateFolder) {
    const YString mainPath = root.GetRequiredAttribute(YString("mainpath"));
    int32 end = 0;
    int32 folderEnd = 0;
    if (!IsCleanAbsolute(mainPath, &end) || !IsCleanAbsolute(stateFolder, &folderEnd) ||
        !(SameFolder(mainPath, stateFolder)))
        YThrowInvalidInstallName(mainPath);
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        const YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        const auto check = [&](const YXmlItem& target) {
            if (!YInstallFlag(target, "enabled", "0")) return;
            const YString current = target.GetRequiredAttribute(YString("currentpath"));
            if (!YIsInstallPlace(current, mainPath)) YThrowInvalidInstallName(current);
        };
        check(files);
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) check(*files.Child(k));
    }
}

namespace {

[[noreturn]] void ThrowDamaged(const YString& name) {
    // Where it lies, so that the repair installs into the same folder.
    const YString path = YFile::GetAbsolutePath(name);
    throw YException("",
                     YFormat::Create(YTranslate("The installation state \"{0}\" is damaged. To repair it, run the "
                                                "product's installer again and install into the same folder; the "
                                                "product can then be uninstalled or updated."))
                         .Arg(path)
                         .GetResult(),
                     YException::kDataFailure);
}

bool StateFileThere(const YString& path) {
    YPlatform::FileInfo info;
    return YPlatform::GetFileInfo(SystemText(path), &info, false) != ENOENT;
}

// The root's "name" as far as the text of a damaged state still shows it;
// false when it shows none.
bool NameInText(const std::string& text, YString* name) {
    size_t at = 0;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string::npos || at + 1 >= text.size()) return false;
        if (text[at + 1] != '?' && text[at + 1] != '!') break;
        ++at;
    }
    const size_t end = text.find('>', at);
    const std::string tag = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t key = tag.find(" name=\"");
    if (key == std::string::npos) return false;
    const size_t close = tag.find('"', key + 7);
    if (close == std::string::npos) return false;
    std::string value = tag.substr(key + 7, close - key - 7);
    const std::pair<const char*, char> entities[] = {{"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'},
                                                     {"&gt;", '>'},   {"&amp;", '&'}};
    for (const auto& entity : entities)
        for (size_t e = value.find(entity.first); e != std::string::npos; e = value.find(entity.first, e + 1))
            value.replace(e, std::strlen(entity.first), 1, entity.second);
    YSharedBuffer bytes;
    bytes.Resize(static_cast<int32>(value.size()));
    if (!value.empty()) std::memcpy(bytes.Writable().Data(), value.data(), value.size());
    name->AssignUtf8(bytes);
    return true;
}

// The first bytes of the file: where the root's start tag lies.
std::string StartOf(const YString& path) {
    std::string text;
    FILE* file = std::fopen(SystemText(path).c_str(), "rb");
    if (file == nullptr) return text;
    char block[4096];
    while (text.size() < 65536) {
        const size_t n = std::fread(block, 1, sizeof block, file);
        if (n == 0) break;
        text.append(block, n);
    }
    std::fclose(file);
    return text;
}

}  // namespace

void YLoadInstallationState(YXmlItem& root, const YString& path) {
    try {
        root.LoadFile(path);
    } catch (const YException&) {
        if (!StateFileThere(path)) throw;
        ThrowDamaged(path);
    }
    try {
        root.GetRequiredAttribute(YString("name"));
        root.GetRequiredAttribute(YString("mainpath"));
        std::vector<YInstallRecordItem> record;
        YReadInstallRecord(root, record);
    } catch (const YException&) {
        ThrowDamaged(path);
    }
}

bool YIsDamagedInstallationState(const YString& path) {
    if (!StateFileThere(path)) return false;
    try {
        YXmlItem root;
        YLoadInstallationState(root, path);
    } catch (const YException& e) {
        return e.Code() == YException::kDataFailure;
    }
    return false;
}

void YCheckMainFolderFree(const YXmlItem& definition, const YString& mainFolder) {
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    if (!StateFileThere(stateFile)) return;
    const YString wanted = definition.GetAttribute(YString("name"), YString());
    const auto sameName = [&](const YString& name) {
        return YString::CompareNoCase(name, 0, wanted, 0, 0x7FFFFFFF) == 0;
    };
    bool same = false;
    if (YIsDamagedInstallationState(stateFile)) {
        // The wizard installs over a damaged state, unless what is left of
        // it names another product.
        YString shown;
        same = !NameInText(StartOf(stateFile), &shown) || sameName(shown);
    } else {
        try {
            YXmlItem state;
            state.LoadFile(stateFile);
            same = sameName(state.GetRequiredAttribute(YString("name")));
        } catch (const YException&) {
        }
    }
    if (!same)
        throw YException("",
                         YFormat::Create(YTranslate("Another product is installed in \"{0}\".")).Arg(mainFolder).GetResult(),
                         YException::kInvalidArgument);
}

YString YInstallItemName(const YXmlItem& item, const YXmlItem& container) {
    YString name = item.GetRequiredAttribute(YString("name"));
    if (name.Length() == 0) name = YExtractFileName(container.GetRequiredAttribute(YString("path")));
    YCheckInstallName(name);
    return name;
}

uint16 YInstallFileMode(const YString& path, const YXmlItem& item) {
    if (YInstallFlag(item, "execute", "0")) return 0755;
    const YString parent = YExtractFileName(YPath::GetParent(path));
    return YString::CompareNoCase(parent, 0, YString("MacOS"), 0, 0x7FFFFFFF) == 0 ? 0755 : 0644;
}

void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights) {
    root.SetAttribute(YString("mainpath"), mainPath);
    root.SetAttribute(YString("adminrights"), YString::FromInt64(adminRights, 10, 0, u' '));
    root.SaveFile(YFile::JoinPath(mainPath, YSetupStateFileName()), false, YString("utf-8"));
}

void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights, YInstallRun& run) {
    root.SetAttribute(YString("mainpath"), mainPath);
    root.SetAttribute(YString("adminrights"), YString::FromInt64(adminRights, 10, 0, u' '));
    YMemoryStream text;
    root.Save(text, false, YString("utf-8"));
    YInstallRecording recording(run, false);
    run.WriteBytes(YFile::JoinPath(mainPath, YSetupStateFileName()), text.GetBuffer().Data(), text.GetLength(), 0644);
}
