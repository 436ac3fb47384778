/*
 * Fixed file names of an installation and the shared reading of its definition's elements, so that
 * callers agree on names, flags, defaults and file modes.
 */
#include "setup/engine/YInstallVocabulary.h"

#include "core/YPathText.h"
#include "io/YPath.h"
#include "setup/engine/YInstallPlaces.h"

YString YSetupStateFileName() { return YString("setup.state"); }

YString YSetupStateBackupName() { return YString("setup.state.backup"); }

YString YSetupCopyName() { return YString("setup.app"); }

YString YInstallProductOf(const YXmlItem& definition) {
    // An empty id counts as none; with no name either, the result is empty.
    const YString id = definition.GetAttribute(YString("id"), YString());
    return id.Length() > 0 ? id : definition.GetAttribute(YString("name"), YString());
}

bool YIsInstallElement(const YXmlItem& item, const char* name) {
    return YXmlItem::CompareNames(item.Name(), YString(name)) == 0;
}

bool YIsInstallOp(const YString& op, const char* word) {
    return YString::CompareNoCase(op, 0, YString(word), 0, 0x7FFFFFFF) == 0;
}

int64 YInstallNumber(const YXmlItem& item, const char* name, const char* defaultValue) {
    // The default is text parsed like the attribute itself.
    return YString::ToInt64(item.GetAttribute(YString(name), YString(defaultValue)), 10);
}

bool YInstallFlag(const YXmlItem& item, const char* name, const char* defaultValue) {
    return YInstallNumber(item, name, defaultValue) != 0;
}

YString YInstallItemName(const YXmlItem& item, const YXmlItem& container) {
    YString name = item.GetRequiredAttribute(YString("name"));
    if (name.Length() == 0) name = YExtractFileName(container.GetRequiredAttribute(YString("path")));
    // Checked after the fallback, so a name taken from the container's path is checked too.
    YCheckInstallName(name);
    return name;
}

uint16 YInstallFileMode(const YString& path, const YXmlItem& item) {
    // A zero "execute" does not withhold 0755 from a file directly in "MacOS": Contents/MacOS/tool
    // gets it, Contents/MacOS/lib/tool gets 0644.
    if (YInstallFlag(item, "execute", "0")) return 0755;
    const YString parent = YExtractFileName(YPath::GetParent(path));
    return YString::CompareNoCase(parent, 0, YString("MacOS"), 0, 0x7FFFFFFF) == 0 ? 0755 : 0644;
}
