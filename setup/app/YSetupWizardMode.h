#pragma once

#include <functional>
#include <string>

#include "core/YString.h"
#include "core/YTypes.h"

class YLargeResourceLibrary;
class YSetupFeedback;
class YStream;
class YXmlItem;
namespace YSignedDownload {
struct Statement;
}

// The wizard mode: runs the setup wizard over the definition modally. When
// the root has "updateaddress", the success page's update box was left
// ticked ("executeupdate" "enabled", default 1) and the installation made
// its installer copy, the product's main folder becomes the current folder
// and the answer is true: the caller runs the update search there. status,
// when given, receives how the road ended (YSetupWindow::ExitStatus).
// Exceptions of the window's construction pass on. fromNetwork: the
// definition came from the network with administrator rights, through a
// web installer naming webKey and its own release webRelease: no older
// release is installed over a newer one, nor any over a product that has
// left that key.
bool YRunSetupWizard(YLargeResourceLibrary& definition, YSetupFeedback& feedback, const YString& modulePath,
                     int32 administratorFlag, int32* status = nullptr, bool fromNetwork = false,
                     const std::string& webKey = std::string(), const YString& webRelease = YString());

// The wizard's walks of the folders the definition installs into unless the
// person chooses another (YSetupDefinition::DefaultFolders from the current
// folder).
// Finishes or undoes a run killed in each: the installer a product came
// from is what the person starts once an uninstallation killed late took
// the installed copy with it. The persons' entries found are told.
void YFinishKilledRuns(YXmlItem& definition, YSetupFeedback& feedback);
// Judges, for a run with administrator rights, a setup definition the web
// downloader verified against its maker's statement, before any of it is
// kept, loaded or run (YWebDownloader::Judge). Throws, saying why, where
// its definition names no key of its maker in a key's form: the product
// it installs could take no update with administrator rights, cut off from
// its maker. Throws, naming both releases and the folder, where a later
// release of its product is installed in one of those folders; the wizard
// judges the folder the person chooses again, as it installs.
void YJudgeDownloadedDefinition(YLargeResourceLibrary& definition, const YSignedDownload::Statement& statement);
// Judges, for a run with administrator rights, a setup definition that a
// web installer naming webKey and its own release webRelease downloaded:
// throws, saying what to get, where the product is installed in a folder
// the definition installs into and has left that key (YRefuseProductLeftKey).
void YJudgeInstalledKey(YLargeResourceLibrary& definition, const std::string& webKey, const YString& webRelease);

// The product folder of an update-information installer: the root's
// "directory" (required) with its "defaultmac", else its "default", the
// system folders' macros expanded without regard to case.
YString YUpdateProductFolder(YXmlItem& root);

// Installs the update that "updateinformation" describes from the stream of
// this installer's definition into the product; answers kSetupDone when it
// was installed, else how the road ended (YSetupExitStatus: the user
// declined, or it failed and said so).
using YUpdateInformationInstaller = std::function<int32(YXmlItem& update, YStream* definitionStream)>;

// The update-information mode on the product in folder, as the run's start
// decided it from the definition (YUpdateProductFolder, absolute), before
// its windows. A product folder without "setup.state" (or none) stops
// with the error box "The product to update is not installed in \"{0}\"."
// and changes nothing. Otherwise the folder becomes current, install runs,
// and only when it installed the update is this installer (modulePath)
// copied there as "setup.app" without its definition: written beside the
// old copy, made runnable (0755) and then put in its place, so a failure
// leaves the old copy; a failure is shown in an error box. Answers
// kSetupDone when the update and the copy are in place, the install's
// status when it did not install, else kSetupFailed.
int32 YRunUpdateInformation(YLargeResourceLibrary& definition, const YString& folder, YStream* definitionStream,
                            const YString& modulePath, YSetupFeedback& feedback,
                            const YUpdateInformationInstaller& install);
