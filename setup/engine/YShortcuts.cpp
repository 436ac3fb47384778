/*
 * Turns the shortcut elements of a setup definition or saved state into symbolic links, removes
 * them again, and works out which recorded link started the installed copy. Making, removing and
 * listing walk the same element tree and build their paths through LinkPath and SubFolder, so the
 * paths match only when element, folder and adminRights are the same in each walk. Making goes
 * from a folder down into its sub-folders; removing empties a sub-folder before taking it away.
 * Finding the starting link combines the listing with the state's install record.
 */
#include "setup/engine/YShortcuts.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallRecord.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupPathMacros.h"

namespace {

YString LinkPath(const YXmlItem& shortcut, int32 adminRights, const YString& folder) {
    const YString name = shortcut.GetRequiredAttribute(YString("name"));
    YCheckInstallName(name);
    // A desktop shortcut ignores folder, even when it is nested in a "shortcutdirectory": its link
    // goes straight onto the desktop that adminRights picks.
    if (YInstallFlag(shortcut, "desktop", "0"))
        return YFile::JoinPath(YSetupSystemFolder(adminRights != 0 ? kFolderDesktop : kFolderUserDesktop), name);
    return YFile::JoinPath(folder, name);
}

YString SubFolder(const YXmlItem& directory, const YString& folder) {
    const YString name = directory.GetRequiredAttribute(YString("name"));
    YCheckInstallName(name);
    return YFile::JoinPath(folder, name);
}

}  // namespace

void YCreateShortcuts(const YSetupPathMacros& macros, const YString& mainFolder, int32 adminRights,
                      const YString& folder, YXmlItem& element, YInstallRun* run, std::vector<YString>* left) {
    // Without a run of the caller's, a run of its own makes the folders and
    // links, so that a link on the way is refused here too.
    if (run == nullptr) {
        // The nested call gets a run, so this branch is entered once and the sub-folders share
        // that same run. An exception from the nested call passes on before Commit is reached.
        YInstallRun own;
        // Nobody reads the record of this local run, so links found already in place are not added
        // to it.
        own.recording = false;
        YCreateShortcuts(macros, mainFolder, adminRights, folder, element, &own, left);
        own.Commit();
        return;
    }
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem& shortcut = *element.Child(i);
        if (!YIsInstallElement(shortcut, "shortcut")) continue;
        // A symbolic link has no place for the arguments and the description
        // that other platforms store with a shortcut.
        YString target;
        if (shortcut.HasAttribute(YString("preset"))) {
            // This call takes no name: it relies on the HasAttribute call just before it, so no
            // other attribute lookup may come between the two.
            const YString preset = shortcut.GetCachedAttribute();
            // Only the two presets name a target; any other word makes no link.
            if (!YIsInstallOp(preset, "uninstall") && !YIsInstallOp(preset, "update")) continue;
            target = YFile::JoinPath(mainFolder, YSetupCopyName());
        } else {
            // A path in its one form, as the run records it; a web address as it is.
            target = YRun::OneForm(macros.ExpandPathMacros(shortcut.GetRequiredAttribute(YString("destination"))));
        }
        // A preset link is made only once the installed copy exists, so the copy has to be in
        // place before this function is called.
        if (!YFile::Exists(target) && !YIsUrl(target)) continue;
        const YString link = LinkPath(shortcut, adminRights, folder);
        try {
            run->MakeFolders(YPath::GetParent(link));
            if (run->IsLinkTo(link, target)) {
                // The product's own link, from an earlier run: it stays
                // the product's.
                YInstallRecordItem item;
                item.path = link;
                item.type = YInstallRecordItem::kLink;
                item.target = target;
                // Without this entry, a second installation over the same links would leave them
                // out of its record, and an uninstallation working from that record would not
                // remove them.
                if (run->recording) run->record.push_back(item);
                continue;
            }
            run->MakeLink(target, link);
        } catch (YException& e) {
            // One failed link does not stop the others; without a list from the caller its reason
            // is dropped.
            if (left != nullptr)
                left->push_back(YFormat::Create(YString("{0}: {1}")).Arg(link).Arg(e.Message()).GetResult());
        } catch (...) {
            (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText("Links").GetResult();
        }
    }
    // Sub-folders come in a second pass, after the links of this level. MakeFolders stands outside
    // any try here, so a sub-folder that cannot be made ends the whole walk, unlike a single link.
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem& directory = *element.Child(i);
        if (!YIsInstallElement(directory, "shortcutdirectory")) continue;
        const YString sub = SubFolder(directory, folder);
        run->MakeFolders(sub);
        YCreateShortcuts(macros, mainFolder, adminRights, sub, directory, run, left);
    }
}

void YRemoveShortcuts(int32 adminRights, const YString& folder, YXmlItem& element, YInstallRun* run) {
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem& shortcut = *element.Child(i);
        if (!YIsInstallElement(shortcut, "shortcut")) continue;
        // LinkPath is inside the try as well, so a shortcut without a valid name is passed over
        // like one whose link cannot be removed.
        try {
            if (run != nullptr)
                run->RemoveLink(LinkPath(shortcut, adminRights, folder));
            else
                YFile::DeleteShortcut(LinkPath(shortcut, adminRights, folder));
        } catch (YException&) {
        }
    }
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem& directory = *element.Child(i);
        if (!YIsInstallElement(directory, "shortcutdirectory")) continue;
        const YString sub = SubFolder(directory, folder);
        // The contents go first, so that the folder can be empty when its own removal is tried.
        YRemoveShortcuts(adminRights, sub, directory, run);
        if (run != nullptr) {
            run->RemoveFolder(sub);
            continue;
        }
        try {
            YFile::RemoveDirectory(sub);
        } catch (YException&) {
        }
    }
}

void YShortcutLinks(int32 adminRights, const YString& folder, const YXmlItem& element, std::vector<YString>& links,
                    const char* preset) {
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        const YXmlItem& child = *element.Child(i);
        // The try covers one child: a bad name drops that shortcut, or that sub-folder with
        // everything below it, and the loop goes on with the next child.
        try {
            if (YIsInstallElement(child, "shortcut")) {
                if (preset == nullptr || YIsInstallOp(child.GetAttribute(YString("preset"), YString()), preset))
                    links.push_back(LinkPath(child, adminRights, folder));
            } else if (YIsInstallElement(child, "shortcutdirectory")) {
                YShortcutLinks(adminRights, SubFolder(child, folder), child, links, preset);
            }
        } catch (const YException&) {
        }
    }
}

std::vector<YString> YPresetLinks(const YXmlItem& root, const char* preset) {
    const bool admin = YString::ToInt64(root.GetAttribute(YString("adminrights"), YString("0")), 10) != 0;
    std::vector<YString> links;
    // The person's own folder is expected at the index right after the machine-wide one, so the
    // order of these constants matters. A desktop shortcut gives the same path in both rounds and
    // is then listed twice.
    for (int32 index : {kFolderStartMenuPrograms, kFolderStartMenu})
        YShortcutLinks(admin ? 1 : 0, YSetupSystemFolder(admin ? index : index + 1), root, links, preset);
    return links;
}

std::vector<YString> YUninstallerLinks(const YXmlItem& root) { return YPresetLinks(root, "uninstall"); }

namespace {

// The path as the system resolves it; empty where it cannot.
std::string Resolved(const YString& path) {
    // Callers must test for the empty result before comparing, or two paths that cannot be
    // resolved would count as equal.
    std::string resolved;
    return YPlatform::ResolvePath(YRun::SystemText(path), &resolved) == 0 ? resolved : std::string();
}

// The same entry: one name in one folder, the folders as the system
// resolves them.
bool SameEntry(const YString& a, const YString& b) {
    // Only the parent folders are resolved. Resolving the whole path would follow the link and
    // compare what it leads to, not the entry itself.
    if (!YSameText(YExtractFileName(a), YExtractFileName(b))) return false;
    const std::string folder = Resolved(YPath::GetParent(a));
    return !folder.empty() && folder == Resolved(YPath::GetParent(b));
}

}  // namespace

YString YPresetOfStartingLink(const YString& started, const YString& copy) {
    try {
        YPlatform::FileInfo info;
        if (started.Length() == 0 || YPlatform::GetFileInfo(YRun::SystemText(started), &info, false) != 0 ||
            info.kind != YPlatform::FileKind::Link)
            return YString();
        const std::string leadsTo = Resolved(copy);
        // The started link must lead to this copy before the state is read at all.
        if (leadsTo.empty() || Resolved(started) != leadsTo) return YString();
        YXmlItem root;
        YLoadInstallationState(root, YFile::JoinPath(YPath::GetParent(copy), YSetupStateFileName()));
        // The state beside the copy must also name the folder this copy lies in; one that was
        // carried over from another installation names a different "mainpath" and gives no word.
        if (Resolved(YFile::JoinPath(root.GetRequiredAttribute(YString("mainpath")), YSetupCopyName())) != leadsTo)
            return YString();
        std::vector<YInstallRecordItem> record;
        if (!YReadInstallRecord(root, record)) return YString();
        // "uninstall" is tried first, so it wins should both words fit the same link.
        for (const char* preset : {"uninstall", "update"}) {
            for (const YString& link : YPresetLinks(root, preset)) {
                if (!SameEntry(link, started)) continue;
                // Being listed for the word is not enough: the record must hold a link at that
                // path whose recorded target still resolves to this copy.
                for (const YInstallRecordItem& item : record)
                    if (item.type == YInstallRecordItem::kLink && YSameText(item.path, link) &&
                        Resolved(item.target) == leadsTo)
                        return YString(preset);
            }
        }
    } catch (const YException&) {
        // A state that cannot be read names no link.
    }
    return YString();
}

bool YUninstallerLinkThere(const YXmlItem& root) {
    for (const YString& link : YUninstallerLinks(root)) {
        YPlatform::FileInfo info;
        // The entry itself is examined, so a link whose target is gone still counts, while an
        // ordinary file or folder at that path does not.
        if (YPlatform::GetFileInfo(YRun::SystemText(link), &info, false) == 0 && info.kind == YPlatform::FileKind::Link)
            return true;
    }
    return false;
}
