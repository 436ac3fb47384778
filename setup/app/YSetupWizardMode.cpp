#include "setup/app/YSetupWizardMode.h"

#include <memory>
#include <string>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YList.h"
#include "core/YPathText.h"
#include "core/YTranslation.h"
#include "crypto/YEd25519.h"
#include "crypto/YSignedDownload.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YPath.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupDialogFeedback.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YProductPerson.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"

namespace {

// Calls judge with each folder the definition installs into by default that
// is this run's to install into (a person's with the person's rights).
template <class Judge>
void JudgeDefaultFolders(YXmlItem& definition, Judge judge) {
    for (const YString& folder : YSetupDefinition::DefaultFolders(definition, YFile::GetCurrentDirectory())) {
        try {
            // A person's folder is read with the person's rights.
            const YActAsProductPerson person(YRun::OneForm(folder));
            judge(YRun::OneForm(folder));
        } catch (YOtherPersonsProduct&) {
            // Not where this run installs.
        }
    }
}

}  // namespace

bool YRunSetupWizard(YLargeResourceLibrary& definition, YSetupFeedback& feedback, const YString& modulePath,
                     int32 administratorFlag, int32* status, bool fromNetwork, const std::string& webKey,
                     const YString& webRelease) {
    // Boxes over the wizard's pages sit over its window.
    auto* dialogs = dynamic_cast<YSetupDialogFeedback*>(&feedback);
    struct WindowScope {
        YSetupDialogFeedback* dialogs;
        ~WindowScope() {
            if (dialogs != nullptr) dialogs->SetWindow(nullptr);
        }
    } scope{dialogs};
    // A release the product had stays counted: with administrator rights
    // the run says before its first page that it installs nothing over one
    // dated ahead of the clock (the engine refuses it in any folder chosen).
    const YString name = definition.GetAttribute(YString("name"), YString());
    JudgeDefaultFolders(definition, [&](const YString& folder) { YRefuseInstalledReleaseAhead(name, folder); });
    // No window can be made without a window manager.
    if (YGlobalWindows == nullptr) YRequireWindows(feedback);
    std::unique_ptr<YSetupWindow> window(new YSetupWindow(definition, feedback, modulePath, administratorFlag));
    if (fromNetwork) window->RefuseOlderRelease(webKey, webRelease);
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

void YFinishKilledRuns(YXmlItem& definition, YSetupFeedback& feedback) {
    YList<YString> persons;
    for (const YString& folder : YSetupDefinition::DefaultFolders(definition, YFile::GetCurrentDirectory())) {
        try {
            YInstallRun::Recover(folder, &persons);
        } catch (YException&) {
            // A folder that cannot be named holds nothing to finish.
        }
    }
    if (persons.count > 0)
        feedback.ShowInformation(YRun::PersonsEntriesNote(persons), YSetupFeedback::kNoParent, false);
}

void YJudgeDownloadedDefinition(YLargeResourceLibrary& definition, const YSignedDownload::Statement& statement) {
    const YString name = definition.GetAttribute("name", YString());
    const YString release = definition.GetAttribute("time", YString());
    // The update search with administrator rights refuses to run for a
    // product without its maker's key: a first installation of such a
    // release would leave the product without its maker's updates for good.
    const bool named = definition.HasAttribute(YString("updatekey"));
    const YString text = named ? definition.GetCachedAttribute() : YString();
    std::string key;
    if (!named || !YEd25519::KeyFromText(text, &key))
        throw YException("",
                         YFormat::Create(YTranslate("The file \"{0}\" that its maker signed installs the release {1} "
                                                    "of {2}, and its definition names {3}, so the product would be cut "
                                                    "off from its maker: installed with administrator rights, it "
                                                    "could take none of its maker's updates, as its update search "
                                                    "refuses to run without its maker's key. This web installer "
                                                    "names its maker's key and installs no release that names none: "
                                                    "get a release of {2} that names its maker's key."))
                             .Arg(YExtractFileName(YFileSupport::FromSystem(statement.name)))
                             .Arg(release)
                             .Arg(name)
                             .Arg(named ? YFormat::Create(YTranslate("its maker's key (\"updatekey\") {0}"))
                                              .Arg(YEd25519::NoKeyWords(text))
                                              .GetResult()
                                        : YTranslate("no key of its maker (\"updatekey\")"))
                             .GetResult(),
                         YException::kGeneral);
    JudgeDefaultFolders(definition, [&](const YString& folder) {
        YRefuseInstalledReleaseAhead(name, folder);
        YRefuseOlderRelease(name, release, folder);
    });
}

void YJudgeInstalledKey(YLargeResourceLibrary& definition, const std::string& webKey, const YString& webRelease) {
    const YString name = definition.GetAttribute("name", YString());
    JudgeDefaultFolders(definition,
                        [&](const YString& folder) { YRefuseProductLeftKey(name, webKey, webRelease, folder); });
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
