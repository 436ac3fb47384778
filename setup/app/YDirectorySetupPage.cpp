/*
 * Works out the install folders and stores them as "path" on the "directory" elements. The
 * constructor builds a label, an edit, a browse button and a description per folder, and attaches
 * the element to the edit and the edit to the button. IsSkipped does the preparation: it fills the
 * edits with resolved defaults and, going forwards, enables those that an enabled component
 * installs into. That check reads "enabled", so the components must be settled first. OnNext
 * copies the edit texts to the elements.
 */
#include "setup/app/YDirectorySetupPage.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDirectoryDialog.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayoutGrid.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YRunPerson.h"
#include "setup/engine/YInstallVocabulary.h"

namespace {

// Macros are expanded first, because only the expanded text can be made an absolute path.
YString Resolve(YSetupWindow& window, const YString& path) {
    return YRun::OneForm(YFile::GetAbsolutePath(window.ExpandPathMacros(path)));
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
    // The macro may stand anywhere in the destination and in any case: "{app}" is found in
    // "{App}/bin". The destination is required only of components that pass the flag test.
    if (!YInstallFlag(component, "enabled", "0")) return false;
    const YString destination = YSetupDefinition::GetRequiredPlatformAttribute(component, YString("destination"));
    return destination.FindNoCase(macro, 0) >= 0;
}

}  // namespace

YDirectorySetupPage::YDirectorySetupPage(YSetupWindow* parent, const YString& id) : YSetupPage(parent, id) {
    AddHeader(YString("header"), "Specify installation directories, then click Next.");
    YLayoutGrid* grid = new YLayoutGrid(this, 3, 0);
    YXmlItem& root = Root();
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& element = *root.Child(i);
        if (!YIsInstallElement(element, "directory")) continue;
        if (!YSetupDefinition::IsOnPlatform(element)) break;
        const YString folderId = element.GetRequiredAttribute(YString("id"));
        const YString name = element.GetRequiredAttribute(YString("name"));

        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        content->data.SetText(name);
        YStatic* label = new YStatic(this, folderId + YString("label"), content, false);
        YSharedContent::Release(content);
        label->SetFont(YStdFont::Bold);
        grid->AddControl(label);

        YEdit* edit = new YEdit(this, folderId, YString());
        edit->minclientsizex = 300;
        AttachObject(edit, &element);
        edits.Add(edit);
        grid->AddControl(edit);

        YSharedContent::Create(content);
        content->data.SetText(YTranslate(YString("Browse")));
        YButton* browse = new YButton(this, folderId + YString("browse"), content);
        YSharedContent::Release(content);
        browse->layoutratiox = 0;
        // The button carries its edit, so one handler can serve the buttons of all folders.
        AttachObject(browse, edit);
        browse->OnClick.AddHandler(this, &YDirectorySetupPage::OnBrowseDirectory);
        buttons.Add(browse);
        grid->AddControl(browse);
        // Both stay disabled until UpdateUsedDirectories finds a component that needs the folder.
        edit->SetEnabled(false);
        browse->SetEnabled(false);

        content = MarkupContent(YString("<i>") + element.Text(), false);
        YStaticMultiLine* info = new YStaticMultiLine(this, folderId + YString("info"), content);
        YSharedContent::Release(content);
        info->layoutratiox = 100;
        info->layoutratioy = 100;
        info->SetFlag(Flag::Plastic, true);
        // Skips the cell under the label, so the description spans the columns of the edit and the
        // button.
        grid->NextCell();
        grid->AddControl(info);
        grid->SetColumnSpan(info, 2, true);
        grid->NextLine();
    }
}

YString YDirectorySetupPage::ResolveDirectory(YSetupWindow& window, YXmlItem& element) {
    return ResolveDirectory([&window](const YString& path) { return Resolve(window, path); }, element);
}

// An existing folder beats one that could merely be created, and within each round the default
// comes before the alternatives in document order. If "/opt/Tool" is missing but the alternative
// "/usr/local/Tool" exists, the alternative wins although "/opt" exists. When not even a parent is
// found, the default is returned, so the caller always gets a path.
YString YDirectorySetupPage::ResolveDirectory(const std::function<YString(const YString&)>& resolve,
                                              YXmlItem& element) {
    const YString primary = resolve(YSetupDefinition::GetRequiredPlatformAttribute(element, YString("default")));
    if (Exists(primary)) return primary;
    YList<YString> alternatives;
    for (int32 i = 0; i < element.ChildCount(); ++i)
        if (YIsInstallElement(*element.Child(i), "defaultmac")) alternatives.Add(resolve(element.Child(i)->Text()));
    for (int32 i = 0; i < alternatives.count; ++i)
        if (Exists(alternatives.items[i])) return alternatives.items[i];
    if (ParentExists(primary)) return primary;
    for (int32 i = 0; i < alternatives.count; ++i)
        if (ParentExists(alternatives.items[i])) return alternatives.items[i];
    return primary;
}

void YDirectorySetupPage::FillDirectories() {
    YSetupWindow& window = *Window();
    // The macros are rebuilt first because the resolving below expands them. Each call replaces
    // whatever text the edits held.
    window.CreatePathMacros();
    for (int32 i = 0; i < edits.count; ++i)
        edits.items[i]->SetText(ResolveDirectory(window, *AttachedObject<YXmlItem>(edits.items[i])));
}

void YDirectorySetupPage::UpdateUsedDirectories() {
    YXmlItem& root = Root();
    for (int32 i = 0; i < edits.count; ++i) {
        // Doubled braces stand for literal ones, so the id "app" gives the macro "{app}".
        const YString macro = YFormat::Create(YString("{{{0}}}"))
                                  .Arg(AttachedObject<YXmlItem>(edits.items[i])->GetRequiredAttribute(YString("id")))
                                  .GetResult();
        bool used = false;
        for (int32 f = 0; f < root.ChildCount() && !used; ++f) {
            YXmlItem& files = *root.Child(f);
            if (!YIsInstallElement(files, "files")) continue;
            // The element's own destination is tried before those of its copies, and the first hit
            // ends both loops. An enabled copy counts even if its "files" element is disabled.
            used = InstallsInto(files, macro);
            for (int32 k = 0; k < files.ChildCount() && !used; ++k)
                used = YIsInstallElement(*files.Child(k), "copy") && InstallsInto(*files.Child(k), macro);
        }
        // Edits and buttons are added in pairs by the constructor, so one index serves both lists.
        edits.items[i]->SetEnabled(used);
        buttons.items[i]->SetEnabled(used);
    }
}

bool YDirectorySetupPage::IsSkipped(bool backwards) {
    // Runs in both directions, so going back also resets the edits to the defaults. The enabled
    // marks are renewed only forwards, after the component choice may have changed.
    FillDirectories();
    if (!backwards) UpdateUsedDirectories();
    return true;
}

bool YDirectorySetupPage::OnNext() {
    // Disabled edits are stored too, so every folder shown here receives a "path".
    for (int32 i = 0; i < edits.count; ++i)
        AttachedObject<YXmlItem>(edits.items[i])->SetAttribute(YString("path"), edits.items[i]->GetText());
    return true;
}

void YDirectorySetupPage::OnBrowseDirectory(YOnClickParams* params) {
    YEdit* field = params != nullptr && params->sender != nullptr ? AttachedObject<YEdit>(dynamic_cast<YControl*>(params->sender)) : nullptr;
    if (field == nullptr)
        return;
    YString text = field->GetText();
    YDirectoryDialog dialog(YString(), YTranslate(YString("Select directory")), YString("/"), true);
    // Its Create, Rename and Delete change the disk as the person the run
    // works for could.
    YRunPerson::WorksFor(&dialog.tree->editsAs);
    // The tree is addressed relative to its root, so the field's absolute path is converted before
    // it is selected.
    dialog.tree->SelectPath(YFile::GetRelativePath(text, dialog.tree->GetRootPath()), false);
    if (dialog.ShowModal(kKeepParentWindow) != 1)
        return;
    // Taken before text is overwritten, because the old last folder name is needed for the
    // comparison below.
    const YString last = YExtractFileName(text);
    text = dialog.tree->GetItemPath(dialog.tree->current);
    // The old folder name is kept under the picked folder unless the pick already ends in it,
    // ignoring case. With "/opt/Tool" in the field, picking "/home" gives "/home/Tool", while
    // picking "/home/tool" stays as it is.
    if (last.Length() > 0 && YString::CompareNoCase(YExtractFileName(text), 0, last, 0, 0x7FFFFFFF) != 0)
        text = YFile::JoinPath(text, last);
    field->SetText(text);
}
