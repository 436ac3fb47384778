// Entry point of the installer bundle: the framework's module start-up with
// the installer's module object, whose Run chooses and runs the mode.
#include "app/YModule.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YUninstallWindow.h"
#include "setup/app/YWebDownloader.h"

void YCreateModuleInstance() {
    YRunModuleFactory([]() -> YModule* {
        YSetupApplication* application = new YSetupApplication;
        application->Modes().Bind(YSetupMode::kUninstaller, &YRunUninstallWindow);
        application->Modes().Bind(YSetupMode::kWebDownloader, &YRunWebDownloader);
        // The modes built elsewhere in the installer are bound here, e.g.
        // application->Modes().Bind(YSetupMode::kWizard, &YRunSetupWizard);
        // until then Run tells the user that the chosen mode is missing.
        return application;
    });
}

int main(int argc, char** argv) { return YModuleMain(argc, argv); }
