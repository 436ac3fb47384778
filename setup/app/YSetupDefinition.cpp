/*
 * Reads the setup definition's XML elements for this platform and checks the folders they name. An
 * attribute with the suffix "mac" takes precedence over the plain one, and an element whose "mac"
 * attribute is 0 is left out. CheckPathMacros gathers the known macros from the directory elements
 * and throws a YException at the first path that uses another one, while DefaultFolders expands
 * the main directory's defaults into absolute paths and drops those that fail.
 */
#include "setup/app/YSetupDefinition.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YList.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupPathMacros.h"

namespace {

bool IsDefined(const YSetupPathMacros& macros, const YString& macro) {
    for (int32 i = 0; i < macros.pathMacroKeys.count; ++i) {
        const YString& key = macros.pathMacroKeys[i];
        if (key.Length() == macro.Length() && YString::CompareNoCase(key, 0, macro, 0, 0x7FFFFFFF) == 0) return true;
    }
    return false;
}

// Every "{name}" of the path must be one of the macros.
void CheckPath(const YSetupPathMacros& macros, const YString& path, const char* key, const char* element,
               const YString& name) {
    // With "{app}/bin", open is 0 and close is 4, so the macro looked up is "{app}", braces
    // included. A brace that is never closed names no macro and ends the check without an error.
    for (int32 open = path.Find(u'{', 0); open >= 0; open = path.Find(u'{', open + 1)) {
        const int32 close = path.Find(u'}', open + 1);
        if (close < 0) return;
        const YString macro = path.Mid(open, close - open + 1);
        if (IsDefined(macros, macro)) continue;
        throw YException("",
                         YFormat::Create(YTranslate("The setup definition cannot be used: the macro \"{0}\" in \"{1}\" "
                                                    "of the {2} \"{3}\" names no folder."))
                             .Arg(macro)
                             .ArgText(key)
                             .ArgText(element)
                             .Arg(name)
                             .GetResult(),
                         YException::kGeneral);
    }
}

void CheckDestination(const YSetupPathMacros& macros, YXmlItem& item, const char* element) {
    if (!YSetupDefinition::IsOnPlatform(item)) return;
    const YString key("destination");
    if (!YSetupDefinition::HasPlatformAttribute(item, key)) return;
    // The message names the attribute actually read, so that it can be found in the definition.
    const char* used = item.HasAttribute(YSetupDefinition::PlatformName(key)) ? "destinationmac" : "destination";
    CheckPath(macros, YSetupDefinition::GetPlatformAttribute(item, key, YString()), used, element,
              item.GetAttribute(YString("name"), YString()));
}

}  // namespace

namespace YSetupDefinition {

YString PlatformName(const YString& name) { return name + YString("mac"); }

bool HasPlatformAttribute(YXmlItem& item, const YString& name) {
    return item.HasAttribute(PlatformName(name)) || item.HasAttribute(name);
}

YString GetPlatformAttribute(YXmlItem& item, const YString& name, const YString& defaultValue) {
    // GetCachedAttribute relies on the successful HasAttribute just before it, so no other lookup
    // on the item may come between. The suffixed attribute wins by its presence alone.
    if (item.HasAttribute(PlatformName(name))) return item.GetCachedAttribute();
    return item.GetAttribute(name, defaultValue);
}

YString GetRequiredPlatformAttribute(YXmlItem& item, const YString& name) {
    if (item.HasAttribute(PlatformName(name))) return item.GetCachedAttribute();
    return item.GetRequiredAttribute(name);
}

int64 ParseInteger(const YString& text) { return YString::ToInt64(text, 10); }

int64 GetInteger(YXmlItem& item, const YString& name, int64 defaultValue) {
    if (!item.HasAttribute(name)) return defaultValue;
    return ParseInteger(item.GetCachedAttribute());
}

int64 GetPlatformInteger(YXmlItem& item, const YString& name, int64 defaultValue) {
    if (item.HasAttribute(PlatformName(name))) return ParseInteger(item.GetCachedAttribute());
    return GetInteger(item, name, defaultValue);
}

// Without a "mac" attribute the default 1 keeps the element; "0" leaves it out.
bool IsOnPlatform(YXmlItem& item) { return GetInteger(item, "mac", 1) != 0; }

void CheckPathMacros(YXmlItem& root) {
    // Defaults are checked against the standard macros alone, destinations against these plus the
    // directory ids, so a directory's default cannot build on another directory's id.
    YSetupPathMacros standard;
    standard.CreatePathMacros();
    YSetupPathMacros all;
    all.CreatePathMacros();
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& directory = *root.Child(i);
        if (!YIsInstallElement(directory, "directory")) continue;
        // The wizard shows no directory from the first one of another
        // platform on.
        if (!IsOnPlatform(directory)) break;
        const YString id = directory.GetAttribute(YString("id"), YString());
        const YString key("default");
        if (HasPlatformAttribute(directory, key))
            CheckPath(standard, GetPlatformAttribute(directory, key, YString()),
                      directory.HasAttribute(PlatformName(key)) ? "defaultmac" : "default", "directory", id);
        for (int32 k = 0; k < directory.ChildCount(); ++k) {
            YXmlItem& alternative = *directory.Child(k);
            if (YIsInstallElement(alternative, "defaultmac"))
                CheckPath(standard, alternative.Text(), "defaultmac", "directory", id);
        }
        // Only the name counts for this check, so the value stays empty. Directories from the
        // break above on add no macro, so a destination that relies on one is rejected.
        all.AddPathMacro(id, YString());
    }
    // A second pass, so that a files element may stand before the directory it names.
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& files = *root.Child(i);
        if (!YIsInstallElement(files, "files")) continue;
        CheckDestination(all, files, "files");
        if (!IsOnPlatform(files)) continue;
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) CheckDestination(all, *files.Child(k), "copy");
    }
}

// An empty path stays empty instead of turning into the base folder. With the base
// "/Volumes/Disk", "App" is joined to "/Volumes/Disk/App", while a path that starts with "/" or
// "~" ignores the base.
YString FromInstallersFolder(const YString& base, const YString& path) {
    if (path.Length() == 0) return path;
    const bool relative = path.CharAt(0) != '/' && path.CharAt(0) != '~';
    return YRun::OneForm(YFile::GetAbsolutePath(relative ? YFile::JoinPath(base, path) : path));
}

// The first directory element alone decides: when it is for another platform the answer is null,
// even if a later one would fit, in line with the break in CheckPathMacros.
YXmlItem* MainDirectory(YXmlItem& definition) {
    for (int32 i = 0; i < definition.ChildCount(); ++i)
        if (YIsInstallElement(*definition.Child(i), "directory"))
            return IsOnPlatform(*definition.Child(i)) ? definition.Child(i) : nullptr;
    return nullptr;
}

std::vector<YString> DefaultFolders(YXmlItem& definition, const YString& base) {
    YSetupPathMacros macros;
    macros.CreatePathMacros();
    YList<YString> folders;
    YXmlItem* directory = MainDirectory(definition);
    if (directory == nullptr) {
        folders.Add(YSetupSystemFolder(kFolderData));
    } else {
        // A missing default adds an empty string, which the loop below skips. A main directory
        // without usable defaults therefore gives an empty result, not the data folder.
        folders.Add(GetPlatformAttribute(*directory, YString("default"), YString()));
        for (int32 i = 0; i < directory->ChildCount(); ++i)
            if (YIsInstallElement(*directory->Child(i), "defaultmac")) folders.Add(directory->Child(i)->Text());
    }
    std::vector<YString> expanded;
    for (int32 i = 0; i < folders.count; ++i) {
        // Caught per folder, so that one failure does not cost the others, which keep their order.
        try {
            if (folders[i].Length() > 0)
                expanded.push_back(FromInstallersFolder(base, macros.ExpandPathMacros(folders[i])));
        } catch (YException&) {
            // A folder that cannot be named holds nothing.
        }
    }
    return expanded;
}

}  // namespace YSetupDefinition
