#include "setup/app/YDirectorySetupPage.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YInstallState.h"

namespace {

YString Resolve(YSetupWindow& window, const YString& path) {
    return YFile::GetAbsolutePath(window.ExpandPathMacros(path));
}

// A path whose existence cannot be established counts as missing.
bool Exists(const YString& path) {
    try {
        return YFile::Exists(path);
    } catch (const YException&) {
        return false;
    }
}

bool ParentExists(const YString& path) { return Exists(YPath::GetParent(path)); }

// The component's folder names the macro.
bool InstallsInto(YXmlItem& component, const YString& macro) {
    if (!YInstallFlag(component, "enabled", "0")) return false;
    const YString destination = YSetupDefinition::GetRequiredPlatformAttribute(component, YString("destination"));
    return destination.FindNoCase(macro, 0) >= 0;
}

}  // namespace

YDirectorySetupPage::YDirectorySetupPage(YSetupWindow* parent, const YString& id) : YSetupPage(parent, id) {
    AddHeader(YString("header"), "Specify installation directories, then click Next.");
    YXmlItem& root = Root();
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& element = *root.Child(i);
        if (!YIsInstallElement(element, "directory")) continue;
        if (!YSetupDefinition::IsOnPlatform(element)) break;
        element.GetRequiredAttribute(YString("id"));
        element.GetRequiredAttribute(YString("name"));
        Directory* directory = new Directory;
        directory->element = &element;
        directories.Add(directory);
    }
}

YString YDirectorySetupPage::ResolveDirectory(YSetupWindow& window, YXmlItem& element) {
    const YString primary =
        Resolve(window, YSetupDefinition::GetRequiredPlatformAttribute(element, YString("default")));
    if (Exists(primary)) return primary;
    YList<YString> alternatives;
    for (int32 i = 0; i < element.ChildCount(); ++i)
        if (YIsInstallElement(*element.Child(i), "defaultmac"))
            alternatives.Add(Resolve(window, element.Child(i)->Text()));
    for (int32 i = 0; i < alternatives.count; ++i)
        if (Exists(alternatives.items[i])) return alternatives.items[i];
    if (ParentExists(primary)) return primary;
    for (int32 i = 0; i < alternatives.count; ++i)
        if (ParentExists(alternatives.items[i])) return alternatives.items[i];
    return primary;
}

void YDirectorySetupPage::FillDirectories() {
    YSetupWindow& window = *Window();
    window.CreatePathMacros();
    for (int32 i = 0; i < directories.count; ++i)
        directories.items[i]->path = ResolveDirectory(window, *directories.items[i]->element);
}

void YDirectorySetupPage::UpdateUsedDirectories() {
    YXmlItem& root = Root();
    for (int32 i = 0; i < directories.count; ++i) {
        Directory& directory = *directories.items[i];
        const YString macro = YFormat::Create(YString("{{{0}}}"))
                                  .Arg(directory.element->GetRequiredAttribute(YString("id")))
                                  .GetResult();
        directory.used = false;
        for (int32 f = 0; f < root.ChildCount() && !directory.used; ++f) {
            YXmlItem& files = *root.Child(f);
            if (!YIsInstallElement(files, "files")) continue;
            if (InstallsInto(files, macro)) {
                directory.used = true;
                break;
            }
            for (int32 k = 0; k < files.ChildCount(); ++k) {
                YXmlItem& copy = *files.Child(k);
                if (YIsInstallElement(copy, "copy") && InstallsInto(copy, macro)) {
                    directory.used = true;
                    break;
                }
            }
        }
    }
}

bool YDirectorySetupPage::IsSkipped(bool backwards) {
    FillDirectories();
    if (!backwards) UpdateUsedDirectories();
    return true;
}

bool YDirectorySetupPage::OnNext() {
    for (int32 i = 0; i < directories.count; ++i)
        directories.items[i]->element->SetAttribute(YString("path"), directories.items[i]->path);
    return true;
}
