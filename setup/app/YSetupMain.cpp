// Entry point of the installer bundle: the framework's module start-up with
// the installer's module object, whose Run chooses and runs the mode.
#include "app/YModule.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWizardMode.h"
#include "setup/app/YUninstallWindow.h"
#include "setup/app/YUpdateInstallerWindow.h"
#include "setup/app/YWebDownloader.h"
#include "setup/engine/YRunPerson.h"

namespace {

// The wizard, followed by the update search when the user asked for it. The
// product is installed by then, so only a failed search changes the status.
int32 RunWizardMode(YSetupApplication& application) {
    int32 status = kSetupDone;
    if (!YRunSetupWizard(application.Definition(), application.Feedback(), application.Path(),
                         application.AdminRights(), &status, application.FromNetwork(), application.WebKey(),
                         application.WebRelease()))
        return status;
    return application.RunUpdateSearch() == kSetupFailed ? int32(kSetupFailed) : status;
}

}  // namespace

void YCreateModuleInstance() {
    YRunModuleFactory([]() -> YModule* {
        YSetupApplication* application = new YSetupApplication;
        application->Modes().Bind(YSetupMode::kWizard, &RunWizardMode);
        application->Modes().Bind(YSetupMode::kUpdateInformation, &YRunUpdateInformationMode);
        application->Modes().Bind(YSetupMode::kUninstaller, &YRunUninstallWindow);
        application->Modes().Bind(YSetupMode::kUpdateSearch, &YRunUpdateManager);
        application->Modes().Bind(YSetupMode::kWebDownloader, &YRunWebDownloader);
        return application;
    });
}

int main(int argc, char** argv) {
    // Only this program's run gives its administrator rights up for good.
    YRunPerson::ThisIsTheInstaller();
    return YModuleMain(argc, argv);
}
