#include "setup/app/YSetupWizardMode.h"

#include <memory>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupDialogFeedback.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"

bool YRunSetupWizard(YLargeResourceLibrary& definition, YSetupFeedback& feedback, const YString& modulePath,
                     int32 administratorFlag, int32* status, bool fromNetwork) {
    // Boxes over the wizard's pages sit over its window.
    auto* dialogs = dynamic_cast<YSetupDialogFeedback*>(&feedback);
    struct WindowScope {
        YSetupDialogFeedback* dialogs;
        ~WindowScope() {
            if (dialogs != nullptr) dialogs->SetWindow(nullptr);
        }
    } scope{dialogs};
    // No window can be made without a window manager.
    if (YGlobalWindows == nullptr) YRequireWindows(feedback);
    std::unique_ptr<YSetupWindow> window(new YSetupWindow(definition, feedback, modulePath, administratorFlag));
    if (fromNetwork) window->RefuseOlderRelease();
    if (dialogs != nullptr) dialogs->SetWindow(window.get());
    window->ShowModal(nullptr);
    // A page waited for a person nobody sees.
    if (window->pageUnseen) YRequireWindows(feedback);
    if (status != nullptr) *status = window->ExitStatus();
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
    return YRun::OneForm(macros.ExpandPathMacros(folder));
}

int32 YRunUpdateInformation(YLargeResourceLibrary& definition, const YString& folder, YStream* definitionStream,
                            const YString& modulePath, YSetupFeedback& feedback,
                            const YUpdateInformationInstaller& install) {
    YXmlItem* update = definition.GetOrAddSubItem(YString("updateinformation"));
    // Where the start named none, the definition's own fault says why; the
    // folder is never taken from here.
    if (folder.Length() == 0) YUpdateProductFolder(definition);
    // No other run works on the product until its installer copy is new too.
    std::unique_ptr<YInstallLock> hold;
    if (folder.Length() > 0) hold.reset(new YInstallLock(YFile::GetAbsolutePath(folder)));
    if (folder.Length() == 0 || !YFile::IsDirectory(folder) ||
        !YFile::Exists(YFile::JoinPath(folder, YSetupStateFileName()))) {
        feedback.ShowError(YFormat::Create(YTranslate(YString("The product to update is not installed in \"{0}\".")))
                               .Arg(folder)
                               .GetResult(),
                           YSetupFeedback::kNoParent);
        return kSetupFailed;
    }
    // Throws where the folder cannot be entered: the run ends with that error
    // before anything is installed from another folder.
    YFile::SetCurrentDirectory(folder);
    const int32 status = install(*update, definitionStream);
    if (status != kSetupDone) return status;
    YString failure;
    if (YSetupApplication::CopySetupBundle(modulePath, YFile::JoinPath(folder, YSetupCopyName()), 1, 0, &failure))
        return kSetupDone;
    feedback.ShowError(failure, YSetupFeedback::kNoParent);
    return kSetupFailed;
}
