/*
 * Decides which names and folders a run may act on, judged from their text, and first brings a
 * loaded state's paths into the text the run uses now. YReadStatePaths rewrites the tree in place
 * and has to come before YCheckInstallationState, which compares "mainpath" with the folder the
 * state came from and then holds enabled entries against YIsInstallPlace. Two text tests carry the
 * place rules: IsComponent for one name and IsCleanAbsolute for a whole path, joined in
 * YIsPathInside. TextsNow and YSameFolder go further and compare folder identities, so that two
 * texts of one folder can be matched.
 */
#include "setup/engine/YInstallPlaces.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "platform/YFileSystem.h"
#include "platform/YSystemFolders.h"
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

// Tests the half-open range from start to end, so callers can check one component of a longer path
// without copying it. Dots are refused just as the whole name: "..." and "a..b" pass.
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
    // From here on length leaves the trailing '/' out: "/opt/app/" has 9 characters and reports an
    // end of 8. For "/" it stays 1.
    if (length > 1 && path[length - 1] == u'/') --length;
    *end = length;
    int32 start = 1;
    // The loop runs one past the last character so that the final component, which no '/' follows,
    // is tested as well.
    for (int32 i = 1; i <= length; ++i) {
        if (i < length && path[i] != u'/') continue;
        // The length test lets "/" through, whose one component is empty. In a longer path an
        // empty component means a doubled '/' and is refused.
        if (length > 1 && !IsComponent(path, start, i)) return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

bool YSameFolder(const YString& a, const YString& b) {
    try {
        // Identity throws for a text that names no folder it can resolve. Two such texts are not
        // the same folder even when they are equal, so callers refuse rather than accept on
        // failure.
        return YRun::Identity(a) == YRun::Identity(b);
    } catch (const YException&) {
        return false;
    }
}

namespace {

// Paths written under another text of the root or home folder (the folder
// through a link, or the link's target) read under the text the run has
// now. Only the part above those folders is resolved: a path's shortest
// beginning whose identity is the root's or the home's stands for it.
class TextsNow {
public:
    // Collects today's texts of the root and home folders with their identities. A folder whose
    // text is relative or cannot be resolved is left out, so no path is ever rewritten to it.
    TextsNow() {
        for (std::string now : {YPlatform::RootFolder(), YPlatform::HomeFolder()}) {
            while (now.size() > 1 && now.back() == '/') now.pop_back();
            // The root "/" holds every path under its one text.
            if (now.size() <= 1) {
                // One folder being "/" is enough to turn Read off altogether, since every absolute
                // path then lies under today's text already.
                all_ = true;
                continue;
            }
            std::string identity;
            if (now[0] == '/' && YPlatform::ResolvePath(now, &identity) == 0)
                folders_.push_back(Folder{now, YFileSupport::FromSystem(now), identity});
        }
    }

    // The path under today's text in *read; false where it lies under it
    // already, or under no text of those folders.
    bool Read(const YString& path, YString* read) {
        if (all_ || folders_.empty() || path.Length() < 2 || path.CharAt(0) != u'/') return false;
        // Checked before anything touches the disk: a path under either folder's present text
        // needs no lookup.
        for (const Folder& folder : folders_)
            if (Under(path, folder.text)) return false;
        const std::string system = YRun::SystemText(path);
        // A beginning matched once serves later paths below it directly, without walking their
        // components again.
        for (const auto& seen : seen_)
            if (YRun::Holds(seen.first, system)) return Take(seen.first, seen.second, system, read);
        // Tries ever longer beginnings, and the first match wins. With the home now "/home/u" and
        // formerly reached as "/mnt/home/u", the path "/mnt/home/u/app" is tried as "/mnt",
        // "/mnt/home" and "/mnt/home/u", then read as "/home/u/app".
        for (size_t begin = 1, end = system.find('/', 1);; begin = end + 1, end = system.find('/', begin)) {
            // "." and ".." stay for the checks to refuse.
            const std::string name = system.substr(begin, end == std::string::npos ? end : end - begin);
            if (name.empty() || name == "." || name == "..") return false;
            const std::string start = system.substr(0, end);
            const int found = Look(start);
            // A beginning that is not there ends the walk, and the path keeps its text.
            if (found == kStop) return false;
            if (found >= 0) {
                seen_.emplace_back(start, folders_[size_t(found)].now);
                return Take(start, folders_[size_t(found)].now, system, read);
            }
            if (end == std::string::npos) return false;
        }
    }

private:
    enum { kStop = -2, kOther = -1 };
    struct Folder {
        std::string now;
        YString text;
        std::string identity;
    };

    static bool Under(const YString& path, const YString& folder) {
        const int32 length = folder.Length();
        // The character after the folder's text must be '/', or the path must end there:
        // "/home/u2" does not lie under "/home/u".
        if (path.Length() < length || (path.Length() > length && path.CharAt(length) != u'/')) return false;
        for (int32 i = 0; i < length; ++i)
            if (path.CharAt(i) != folder.CharAt(i)) return false;
        return true;
    }

    // What follows start is either empty or begins with '/', so it can be joined to now without
    // adding a separator.
    static bool Take(const std::string& start, const std::string& now, const std::string& system, YString* read) {
        *read = YFileSupport::FromSystem(now + system.substr(start.size()));
        return true;
    }

    // Which folder the beginning of a path names: its index, kOther, or
    // kStop where it is not there (nothing below it can be either folder).
    int Look(const std::string& start) {
        // Results are kept for the life of the object, failures included, so many paths sharing a
        // beginning cost one lookup. Changes made on disk in the meantime are not noticed.
        const auto known = looked_.find(start);
        if (known != looked_.end()) return known->second;
        int found = kStop;
        YPlatform::FileInfo info;
        std::string identity;
        if (YPlatform::GetFileInfo(start, &info, false) == 0 && info.kind != YPlatform::FileKind::File &&
            info.kind != YPlatform::FileKind::Other && YPlatform::ResolvePath(start, &identity) == 0) {
            found = kOther;
            // Stops at the first match. The root folder was added before the home folder, so it
            // wins if both have the same identity.
            for (size_t i = 0; i < folders_.size() && found == kOther; ++i)
                if (folders_[i].identity == identity) found = int(i);
        }
        looked_.emplace(start, found);
        return found;
    }

    bool all_ = false;
    std::vector<Folder> folders_;
    // Earlier texts found, with the text each stands for now.
    std::vector<std::pair<std::string, std::string>> seen_;
    std::unordered_map<std::string, int> looked_;
};

}  // namespace

void YReadStatePaths(YXmlItem& root) {
    // One object serves the whole tree, so that what it learns from "mainpath" is reused for the
    // components, copies and record items.
    TextsNow now;
    YString read;
    const auto one = [&](YXmlItem& item, const char* name) {
        const YString key(name);
        if (!item.HasAttribute(key)) return;
        YString path = YRun::SlashesAsOne(item.GetAttribute(key, YString()));
        // Repeated '/' are one by now, so at most a single trailing '/' is left to cut; "/" itself
        // is kept.
        if (path.Length() > 1 && path.CharAt(path.Length() - 1) == u'/') path = path.Mid(0, path.Length() - 1);
        item.SetAttribute(key, now.Read(path, &read) ? read : path);
    };
    one(root, "mainpath");
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        YXmlItem& child = *root.Child(f);
        if (YIsInstallElement(child, "files")) {
            one(child, "currentpath");
            for (int32 k = 0; k < child.ChildCount(); ++k)
                if (YIsInstallElement(*child.Child(k), "copy")) one(*child.Child(k), "currentpath");
        } else if (YIsInstallElement(child, "installrecord")) {
            // Most records lie under today's text: their paths are only
            // looked at.
            const YString key("path");
            for (int32 k = 0; k < child.ChildCount(); ++k) {
                YXmlItem& item = *child.Child(k);
                if (!YIsInstallElement(item, "item") || !item.HasAttribute(key)) continue;
                // The text with single '/' is written back only when Read gives a new one.
                // Otherwise the attribute stays untouched, and ReadRecordItems joins repeated '/'
                // itself when it loads the item.
                if (now.Read(YRun::SlashesAsOne(item.GetAttribute(key, YString())), &read))
                    item.SetAttribute(key, read);
            }
        }
    }
}

bool YIsInstallName(const YString& name) { return IsComponent(name, 0, name.Length()); }

void YCheckInstallName(const YString& name) {
    if (!YIsInstallName(name)) YThrowInvalidInstallName(name);
}

void YCheckInstallRelativePath(const YString& path) {
    int32 start = 0;
    // Running up to the length inclusive tests the last component too. A leading, trailing or
    // doubled '/' leaves an empty component, as does an empty path, and each of these throws with
    // the whole path named.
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
    // After the shared text the path must end or go on with '/', so "/opt/app2" is not inside
    // "/opt/app". A folder of "/" has an end of 1 and no separator after it to look for, hence its
    // own case.
    return pathEnd == folderEnd || folderEnd == 1 || path[folderEnd] == u'/';
}

bool YIsInstallPlace(const YString& path, const YString& mainPath) {
    if (YIsPathInside(path, mainPath)) return true;
    for (int32 index = 0; index < kSystemFolderCount; ++index) {
        // The fonts folder does not count as a place to install into, although it is among the
        // system folders.
        if (index == kFolderFonts) continue;
        const YString folder = YSetupSystemFolder(index);
        // Being inside each other both ways means being the same folder, so the second test shuts
        // out the system folder itself. A folder text that is empty or relative matches nothing,
        // as YIsPathInside refuses it.
        if (YIsPathInside(path, folder) && !YIsPathInside(folder, path)) return true;
    }
    return false;
}

std::vector<YString> YProductFolders(const YXmlItem& root, const YString& mainPath) {
    YInstallRecord record;
    try {
        YReadInstallRecord(root, record);
    } catch (const YException&) {
        // Reading may have added items before it threw. They are dropped, so the result then rests
        // on the "currentpath" attributes alone.
        record.clear();
    }
    return YProductFolders(root, mainPath, record);
}

std::vector<YString> YProductFolders(const YXmlItem& root, const YString& mainPath, const YInstallRecord& record) {
    std::vector<YString> folders;
    const auto add = [&](const YString& path) {
        // Paths in the main folder are not listed, because YIsProductPlace tests that folder
        // separately. Places outside the install rules are dropped silently.
        if (!YIsPathInside(path, mainPath) && YIsInstallPlace(path, mainPath)) folders.push_back(path);
    };
    // Folders that lie in the main folder or in one listed: so does all
    // that lies in them.
    std::vector<bool> covered(record.size(), false);
    for (size_t i = 0; i < record.size(); ++i) {
        if (record.TypeOf(i) != YInstallRecordItem::kFolder) continue;
        // Relies on a folder standing before its contents in the record, since covered is filled
        // in that order. A covered folder passes this on to its subfolders, and their whole paths
        // need not be built.
        const int64 in = record.FolderOf(i);
        if (in >= 0 && covered[size_t(in)]) {
            covered[i] = true;
            continue;
        }
        const YString path = record.PathOf(i);
        const size_t listed = folders.size();
        add(path);
        // The list having grown shows that add accepted the path. A folder that was neither listed
        // nor in the main folder covers nothing, so its subfolders are tested on their own.
        covered[i] = folders.size() > listed || YIsPathInside(path, mainPath);
    }
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        const YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        const auto current = [&](const YXmlItem& target) {
            const YString path = target.GetAttribute(YString("currentpath"), YString());
            // Nothing is compared with the folders already listed, so one folder can appear twice,
            // from the record and from here. That does not change the answer of YIsProductPlace,
            // which looks for one match.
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
        // Strictly inside, by the same two-way test as in YIsInstallPlace: the menu or desktop
        // folder itself is no shortcut place.
        if (YIsPathInside(path, folder) && !YIsPathInside(folder, path)) return true;
    }
    return false;
}

bool YIsInstallAncestor(const YString& path, const YString& mainPath) {
    // A run makes folders inside the root or home folder that holds the
    // place it makes them for, that folder itself only when it is missing;
    // "/" and the folders above it are nobody's to take from a file.
    const auto onTheWay = [&](const YString& place) {
        // The arguments are turned round on purpose: place must lie in path, which makes path the
        // place itself or a folder above it.
        if (!YIsPathInside(place, path)) return false;
        const YString anchor = FromSystem(YRun::AnchorOf(YRun::SystemText(place)));
        // For the place "/home/u/apps/x" with the anchor "/home/u", both "/home/u/apps" and
        // "/home/u" pass and "/home" does not. The second half is false just for "/", which
        // matters when the anchor is "/".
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
    // The text checks come first, so identities are compared only for absolute paths without "."
    // or ".." components.
    if (!IsCleanAbsolute(mainPath, &end) || !IsCleanAbsolute(stateFolder, &folderEnd) ||
        !YSameFolder(mainPath, stateFolder))
        YThrowInvalidInstallName(mainPath);
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        const YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        const auto check = [&](const YXmlItem& target) {
            // Disabled entries are passed over, so their "currentpath" has not been checked and
            // must not be relied on after this function returns.
            if (!YInstallFlag(target, "enabled", "0")) return;
            const YString current = target.GetRequiredAttribute(YString("currentpath"));
            if (!YIsInstallPlace(current, mainPath)) YThrowInvalidInstallName(current);
        };
        check(files);
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) check(*files.Child(k));
    }
}
