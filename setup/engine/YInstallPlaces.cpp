#include "setup/engine/YInstallPlaces.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupPathMacros.h"

using YFileSupport::FromSystem;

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

}  // namespace

bool YSameFolder(const YString& a, const YString& b) {
    try {
        return YRun::Identity(a) == YRun::Identity(b);
    } catch (const YException&) {
        return false;
    }
}

void YReadSlashesAsOne(YXmlItem& root) {
    const auto one = [](YXmlItem& item, const char* name) {
        const YString key(name);
        if (!item.HasAttribute(key)) return;
        YString path = YRun::SlashesAsOne(item.GetAttribute(key, YString()));
        if (path.Length() > 1 && path.CharAt(path.Length() - 1) == u'/') path = path.Mid(0, path.Length() - 1);
        item.SetAttribute(key, path);
    };
    one(root, "mainpath");
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        one(files, "currentpath");
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) one(*files.Child(k), "currentpath");
    }
}

bool YIsInstallName(const YString& name) { return IsComponent(name, 0, name.Length()); }

void YCheckInstallName(const YString& name) {
    if (!YIsInstallName(name)) YThrowInvalidInstallName(name);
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
    YInstallRecord record;
    try {
        YReadInstallRecord(root, record);
    } catch (const YException&) {
        record.clear();
    }
    return YProductFolders(root, mainPath, record);
}

std::vector<YString> YProductFolders(const YXmlItem& root, const YString& mainPath, const YInstallRecord& record) {
    std::vector<YString> folders;
    const auto add = [&](const YString& path) {
        if (!YIsPathInside(path, mainPath) && YIsInstallPlace(path, mainPath)) folders.push_back(path);
    };
    // Folders that lie in the main folder or in one listed: so does all
    // that lies in them.
    std::vector<bool> covered(record.size(), false);
    for (size_t i = 0; i < record.size(); ++i) {
        if (record.TypeOf(i) != YInstallRecordItem::kFolder) continue;
        const int64 in = record.FolderOf(i);
        if (in >= 0 && covered[size_t(in)]) {
            covered[i] = true;
            continue;
        }
        const YString path = record.PathOf(i);
        const size_t listed = folders.size();
        add(path);
        covered[i] = folders.size() > listed || YIsPathInside(path, mainPath);
    }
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
    // A run makes folders inside the root or home folder that holds the
    // place it makes them for, that folder itself only when it is missing;
    // "/" and the folders above it are nobody's to take from a file.
    const auto onTheWay = [&](const YString& place) {
        if (!YIsPathInside(place, path)) return false;
        const YString anchor = FromSystem(YRun::AnchorOf(YRun::SystemText(place)));
        return YIsPathInside(path, anchor) && !YIsPathInside(YString("/"), path);
    };
    if (onTheWay(mainPath)) return true;
    for (int32 index : {kFolderStartMenuPrograms, kFolderUserStartMenuPrograms, kFolderStartMenu, kFolderUserStartMenu,
                        kFolderDesktop, kFolderUserDesktop})
        if (onTheWay(YSetupSystemFolder(index))) return true;
    return false;
}

void YCheckInstallationState(const YXmlItem& root, const YString& stateFolder) {
    const YString mainPath = root.GetRequiredAttribute(YString("mainpath"));
    int32 end = 0;
    int32 folderEnd = 0;
    if (!IsCleanAbsolute(mainPath, &end) || !IsCleanAbsolute(stateFolder, &folderEnd) ||
        !YSameFolder(mainPath, stateFolder))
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
