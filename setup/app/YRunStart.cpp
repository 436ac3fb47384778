#include "setup/app/YRunStart.h"

#include <string>

#include "core/YException.h"
#include "core/YList.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"
#include "platform/YFileSystem.h"
#include "platform/YPersonsRun.h"
#include "platform/YRootRights.h"
#include "platform/YUserAccounts.h"
#include "setup/app/YDirectorySetupPage.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupConsoleFeedback.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupModes.h"
#include "setup/app/YSetupWizardMode.h"
#include "setup/engine/YAdminEnvironment.h"
#include "setup/engine/YAdminRelaunch.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YProductPerson.h"
#include "setup/engine/YRunPerson.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"
#include "setup/engine/YShortcuts.h"

namespace {

// Whether the run's command (after "root", where it came first) is a tool
// that needs no administrator rights: the MD5 tool.
bool IsToolMode(const YList<YString>& arguments) {
    const int32 command = YSetupFirstArgumentIs(arguments, "root") ? 1 : 0;
    return arguments.count > command && YSetupKeywordIs(arguments[command], "md5");
}

// Whether folder holds the journal of a run cut short there.
bool HoldsJournal(const YString& folder) {
    std::vector<YPlatform::DirEntry> entries;
    if (YPlatform::ListFolder(YRun::SystemText(folder), &entries) != 0) return false;
    for (const YPlatform::DirEntry& entry : entries)
        if (YRun::IsWorkName(std::string(), entry.name, YRun::kJournal)) return true;
    return false;
}

// The product a run works on, as its start knows it: the installed copy's
// folder (start, where a state lies, or where a run cut short left its
// journal and no definition lies: an installed copy, whose state the
// recovery may bring back), else the main folder the definition the run
// loads (the bundle's, else the one beside it) installs into: the
// update's, or the one the wizard's folders page resolves; empty for a
// download, which names its product later, and for a definition that
// cannot be read.
YString ProductFolderAtStart(const YString& start, const YString& bundle) {
    YString definitionPath = YFile::JoinPath(bundle, YSetupApplication::kBundledDefinition);
    if (!YFile::Exists(definitionPath)) definitionPath = YFile::JoinPath(start, YSetupApplication::kDefinitionName);
    if (YFile::Exists(YFile::JoinPath(start, YSetupStateFileName())) ||
        (!YFile::Exists(definitionPath) && HoldsJournal(start)))
        return start;
    try {
        YLargeResourceLibrary definition;
        definition.OpenFile(definitionPath);
        if (definition.HasSubItem(YString("downloadinformation"))) return YString();
        if (definition.HasSubItem(YString("updateinformation")))
            return YSetupDefinition::FromInstallersFolder(start, YUpdateProductFolder(definition));
        // The wizard's: the folder its folders page will resolve.
        if (YXmlItem* directory = YSetupDefinition::MainDirectory(definition)) {
            YSetupPathMacros macros;
            macros.CreatePathMacros();
            return YDirectorySetupPage::ResolveDirectory(
                [&](const YString& path) {
                    return YSetupDefinition::FromInstallersFolder(start, macros.ExpandPathMacros(path));
                },
                *directory);
        }
        const std::vector<YString> folders = YSetupDefinition::DefaultFolders(definition, start);
        return folders.empty() ? YString() : folders.front();
    } catch (YException&) {
        // The run's own reading of its definition says what is wrong.
        return YString();
    }
}

}  // namespace

YRunStart::YRunStart(YSetupApplication& application) : application_(application) {}

YRunStart::~YRunStart() {}

bool YRunStart::Take(int32* status) {
    // A run with administrator rights knows who it works for before it
    // makes anything, the window system's folders included, and keeps it.
    *status = kSetupFailed;
    if (!TakeSession()) return false;
    if (!DecidePerson()) return false;
    // A tool that needs no administrator rights works with those of whoever
    // started it: a run with them for a person gives them up at once.
    tool_ = IsToolMode(application_.Arguments());
    if (tool_ && !GiveUpRightsForTool()) return false;
    // Decided once: the step below and the mode that works there later
    // name the same product.
    if (!tool_)
        application_.productFolder_ = ProductFolderAtStart(YPath::GetParent(application_.Path()), application_.Path());
    if (!GiveUpRightsForPersonsProduct(status)) return false;
    application_.StartWindows();
    return DecideRights(status);
}

// The relaunched run takes the person's session from its arguments; a run
// started for a person without "root" takes an empty session: nothing of
// theirs comes from its environment. An environment that would lead a run
// with administrator rights astray refuses it.
bool YRunStart::TakeSession() {
    if (YSetupFirstArgumentIs(application_.Arguments(), "root") || YPlatform::StartedForPerson()) {
        const YString refused = YTakeRelaunchSession(application_.Arguments());
        if (refused.Length() > 0) {
            YSetupPrintError(refused);
            return false;
        }
    }
    const YString refusal = YAdminEnvironmentRefusal();
    if (refusal.Length() > 0) {
        YSetupPrintError(refusal);
        return false;
    }
    return true;
}

// Whom the run works for, kept for the run; a run for a person on another
// person's installed product ends here, before anything is made.
bool YRunStart::DecidePerson() {
    YPlatform::UserAccount person;
    const YString disagreement = YInvokingPersonDisagreement(&person);
    if (disagreement.Length() > 0) {
        YSetupPrintError(disagreement);
        return false;
    }
    YRunPerson::WorkFor(person);
    const YString start = YPath::GetParent(application_.Path());
    try {
        YPlatform::UserAccount owner;
        if (YFile::Exists(YFile::JoinPath(start, YSetupStateFileName())))
            YRunPerson::ProductPerson(
                YFileSupport::FromSystem(YPlatform::ResolvedAsFarAsExists(YRun::SystemText(start))), &owner);
    } catch (const YOtherPersonsProduct& refused) {
        YSetupPrintError(refused.Message());
        return false;
    }
    return true;
}

bool YRunStart::GiveUpRightsForTool() {
    YPlatform::UserAccount person;
    try {
        if (YRunPerson::MayGiveUpRights() && YRunPerson::WorksFor(&person)) YRunPerson::GiveUpRightsFor(person);
    } catch (const YException& e) {
        YSetupPrintError(e.Message());
        return false;
    }
    return true;
}

// The start's step for a person's product: a run with administrator rights
// on it takes the locks it needs (the folder that holds the installer,
// where it finishes a run cut short, then the product's), which may lie
// where only the administrator may take them, then gives those rights up
// for good (root's locks then kept by root's keeper alone), so that its
// windows, pages, programs and whatever it reads of the product's (a
// journal to replay) are the person's alone. Nothing (the rights kept) for
// the administrator's product, one the start cannot name yet, and a run
// that holds no such rights. The locks taken are kept, so that a refusal
// tells which.
bool YRunStart::GiveUpRightsForPersonsProduct(int32* status) {
    const YString start = YPath::GetParent(application_.Path());
    const YString& folder = application_.ProductFolder();
    try {
        if (!YRunPerson::MayGiveUpRights()) return true;
        if (folder.Length() == 0) return true;
        YPlatform::UserAccount person;
        try {
            if (!YRunPerson::ProductPerson(folder, &person)) return true;
        } catch (const YOtherPersonsProduct&) {
            // Another person's default folder: the wizard's install refuses it.
            return true;
        }
        // The installer's folder as the start's recovery takes it: a busy one
        // holds nothing to finish.
        // A lock in a folder of the person's own is taken as the person, after
        // the drop: nothing of theirs is opened with the administrator's rights.
        struct Hold {
            YString folder;
            bool refuse;
            bool persons;
        };
        std::vector<Hold> holds;
        if (YRun::SystemText(folder) != YRun::SystemText(start))
            holds.push_back({start, false, YInstallLock::LiesWith(start, person.uid)});
        holds.push_back({folder, true, YInstallLock::LiesWith(folder, person.uid)});
        for (const Hold& hold : holds)
            if (!hold.persons) personsProduct_.emplace_back(new YInstallLock(hold.folder, hold.refuse));
        YRunPerson::GiveUpRightsFor(person);
        for (const Hold& hold : holds)
            if (hold.persons) personsProduct_.emplace_back(new YInstallLock(hold.folder, hold.refuse));
    } catch (const YInstallLockRefused& e) {
        const bool installed = YFile::Exists(YFile::JoinPath(start, YSetupStateFileName()));
        *status = application_.RefusedAtStart(e, personsProduct_.empty() && !installed ? start : YString());
        return false;
    } catch (const YException& e) {
        YSetupPrintError(e.Message());
        *status = kSetupFailed;
        return false;
    }
    return true;
}

// The relaunched run has administrator rights; any other asks for them by
// relaunching itself with "root" and its arguments, and ends with the
// relaunched run's status, unless it is the tool (which asks for no rights
// it does not need) or gave them up for a person's product.
bool YRunStart::DecideRights(int32* status) {
    YList<YString>& arguments = application_.Arguments();
    hadArguments_ = arguments.count > 0;
    if (YSetupFirstArgumentIs(arguments, "root")) {
        // The relaunched run: what follows "root" is the run's own command.
        arguments.Delete(0);
        application_.SetAdminRights(1);
        return true;
    }
    // A link carries no arguments: the word of the product's own link
    // this run was started through stands for them. The relaunched run
    // takes it as an argument and looks at no path for it.
    if (!hadArguments_) {
        const YString word = YPresetOfStartingLink(application_.StartedPath(), application_.Path());
        if (word.Length() > 0) arguments.Add(word);
    }
    if (tool_) {
        // Asks for no rights it does not need.
        application_.SetAdminRights(YPlatform::RunsAsRoot() ? 1 : 0);
        return true;
    }
    if (YRunPerson::GaveUpRights()) {
        // Started with administrator rights and given them up for a
        // person's product: a relaunch would ask again for rights the
        // run cannot use and meet this run's own lock.
        application_.SetAdminRights(1);
        return true;
    }
    YList<YString> relaunch;
    relaunch.Add(YString("root"));
    for (int32 i = 0; i < arguments.count; ++i) relaunch.Add(arguments[i]);
    try {
        const int32 relaunched =
            YRelaunchWithAdminRights(YFile::JoinPath(application_.Path(), "Contents/MacOS/setup.bin"), relaunch);
        // Whoever started this run learns how the relaunched one ended.
        *status = relaunched == kSetupDone ? int32(kSetupRelaunched) : relaunched;
        return false;
    } catch (YException& e) {
        application_.Feedback().ShowInformation(
            YString::Concat(YTranslate("Setup was unable to get administrator permissions and will try to "
                                       "perform the installation without them.\n\nError message: "),
                            e.Message()),
            YSetupFeedback::kNoParent, false);
    }
    application_.SetAdminRights(YPlatform::RunsAsRoot() ? 1 : 0);
    return true;
}
