#include "setup/app/YSetupWizardMode.h"

#include <memory>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"

bool YRunSetupWizard(YLargeResourceLibrary& definition, YSetupFeedback& feedback, const YString& modulePath,
                     int32 administratorFlag) {
    std::unique_ptr<YSetupWindow> window(new YSetupWindow(definition, feedback, modulePath, administratorFlag));
    window->ShowModal(nullptr);
    if (!definition.HasAttribute(YString("updateaddress"))) return false;
    YXmlItem* update = definition.GetOrAddSubItem(YString("executeupdate"));
    if (YSetupDefinition::GetInteger(*update, YString("enabled"), 1) == 0) return false;
    if (window->installedCopyPath.Length() == 0) return false;
    YFile::SetCurrentDirectory(YPath::GetParent(window->installedCopyPath));
    return true;
}

YString YUpdateProductFolder(YXmlItem& root) {
    YXmlItem* directory = root.GetRequiredSubItem(YString("directory"));
    YString folder = YSetupDefinition::GetPlatformAttribute(*directory, YString("default"), YString());
    YSetupPathMacros macros;
    macros.CreatePathMacros();
    return macros.ExpandPathMacros(folder);
}

void YReplaceSetupCopy(const YString& bundle, const YString& target) {
    const YString fresh = target + YString(".ysetup-new");
    const YString old = target + YString(".ysetup-old");
    // What an interrupted copy left behind.
    for (const YString* leftover : {&fresh, &old})
        if (YFile::Exists(*leftover)) YFile::DeleteTree(*leftover);
    YList<YString> exclusions;
    exclusions.Add(YString("Contents/Resources/setup.dat"));
    try {
        YFile::Copy(bundle, fresh, exclusions);
        YFile::SetAttributes(YFile::JoinPath(fresh, YString("Contents/MacOS/setup.bin")), 0755);
        const bool replacing = YFile::Exists(target);
        if (replacing) YFile::Rename(target, old);
        try {
            YFile::Rename(fresh, target);
        } catch (...) {
            if (replacing) YFile::Rename(old, target);
            throw;
        }
        if (replacing) YFile::DeleteTree(old);
    } catch (...) {
        if (YFile::Exists(fresh)) YFile::DeleteTree(fresh);
        throw;
    }
}

void YRunUpdateInformation(YLargeResourceLibrary& definition, YStream* definitionStream, const YString& modulePath,
                           YSetupFeedback& feedback, const YUpdateInformationInstaller& install) {
    YXmlItem* update = definition.GetOrAddSubItem(YString("updateinformation"));
    const YString folder = YUpdateProductFolder(definition);
    if (!YFile::IsDirectory(folder) || !YFile::Exists(YFile::JoinPath(folder, YSetupStateFileName()))) {
        feedback.ShowError(YFormat::Create(YTranslate(YString("The product to update is not installed in \"{0}\".")))
                               .Arg(folder)
                               .GetResult(),
                           YSetupFeedback::kNoParent);
        return;
    }
    YFile::SetCurrentDirectory(folder);
    if (!install(*update, definitionStream)) return;
    try {
        YReplaceSetupCopy(modulePath, YFile::JoinPath(folder, YSetupCopyName()));
    } catch (const YException& e) {
        feedback.ShowError(e.Message(), YSetupFeedback::kNoParent);
    }
}
