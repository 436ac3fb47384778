#pragma once

#include <string>
#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallRecord.h"

class YInstallRun;

// Loading and saving "setup.state", the definition's document after
// installation (see YInstallVocabulary.h).

// Loads the "setup.state" at path. A file there that is no whole state (cut
// short, garbled, empty, without "name" or "mainpath", or
// with an install record that cannot be read) throws kDataFailure: "The
// installation state "{0}" is damaged. ..." with how to repair it. A
// missing file throws the loader's own failure.
void YLoadInstallationState(YXmlItem& root, const YString& path);
// The file at path is there and YLoadInstallationState refuses it.
bool YIsDamagedInstallationState(const YString& path);
// Refuses to install the definition into mainFolder when a "setup.state"
// there belongs to another product (its "name" differs): "Another product
// is installed in "{0}".". A damaged state is another product's only when
// the name it still shows differs. The product's own state whose
// uninstallation did not finish is refused as YRefuseUnfinishedUninstallation
// says.
void YCheckMainFolderFree(const YXmlItem& definition, const YString& mainFolder);
// Refuses to install the release (the definition's "time") of the product
// called name into mainFolder where a state there shows that product in a
// later release: throws, naming both releases and the folder, also where
// the installed release is no time of the index writer's form. Nothing
// else is judged: another product, or none, is YCheckMainFolderFree's.
// Release is compared with release, never with the clock.
void YRefuseOlderRelease(const YString& name, const YString& release, const YString& mainFolder);
// In a run with administrator rights (YActsWithAdministratorRights), refuses
// to install or update anything over the product whose state (in
// mainFolder) names a release it had, its "time" or
// YKeepUpdateRecord::kNewestRelease, dated later than the clock beyond
// YSignedBinding::kClockAllowance: that release keeps counting, so the
// clock is behind or its maker dated it ahead. Throws naming both times and
// both ways out; a time of another form is not judged here. The second form
// loads the state of the product called name, where there is one.
void YRefuseInstalledReleaseAhead(YXmlItem& state, const YString& mainFolder);
void YRefuseInstalledReleaseAhead(const YString& name, const YString& mainFolder);
// Refuses a release (a definition's "time") of the product called name
// dated later than the clock beyond YSignedBinding::kClockAllowance: throws,
// naming both times and that nothing is installed. A release that is no
// time is not judged here.
void YRefuseReleaseAhead(const YString& name, const YString& release);
// Whether item's "updatekey" names a key (YEd25519::KeyFromText), and which:
// one of small order, or in another form, names none.
bool YNamesMakerKey(YXmlItem& item, std::string* key);
// Refuses, for a web installer whose definition names ownKey and the release
// ownRelease, to install over the product called name in mainFolder where
// the product has left that key: its state names another key and the
// product has had a release (its "time", or kNewestRelease) later than
// ownRelease, or ownRelease is no time of the exact form. Throws, naming
// both releases and that the current web installer is to be got.
void YRefuseProductLeftKey(const YString& name, const std::string& ownKey, const YString& ownRelease,
                           const YString& mainFolder);
// "this web installer's own release ...": release, or, where it is no time
// of the exact form, that it names none.
YString YOwnReleaseWords(const YString& release);
// The definition's "updateindexsigned" and "updatekey" made no lower than
// the state in mainFolder keeps for as long as the object lives: the newer
// of the two index times, and the installed key unless the definition
// names one and its release "time" is shown later than every release the
// product has had (the installed one, and kNewestRelease where the state
// names it; a time in another form shows nothing; release is compared with
// release, and only the definition's, the release taken now, is judged by
// the clock: dated later than it beyond YSignedBinding::kClockAllowance, it
// shows nothing later), so that installing over
// the product never takes back what its updates accepted, and no older or
// equal release changes the key they are checked with. Where the product
// has had a later release than the definition's, kNewestRelease names it
// (one that is no time stays as it is). The definition is as it was
// afterwards.
class YKeepUpdateRecord {
public:
    // The state's record of the newest release a product has had, where
    // an older one was installed over it.
    static constexpr const char* kNewestRelease = "newestrelease";

    YKeepUpdateRecord(YXmlItem& root, const YString& mainFolder);
    ~YKeepUpdateRecord();
    YKeepUpdateRecord(const YKeepUpdateRecord&) = delete;
    YKeepUpdateRecord& operator=(const YKeepUpdateRecord&) = delete;

private:
    YXmlItem& root_;
    // What the root held before, and whether it held it.
    bool hadIndex_ = false, hadKey_ = false, hadNewest_ = false;
    YString index_, key_, newest_;
};
// Sets the root's "mainpath" and "adminrights" and writes the document, in
// indented form and UTF-8, as mainPath joined with "setup.state". The file is
// replaced only once it is written whole.
void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights);
// The same through a run: the file is replaced atomically, its old form kept
// until the run commits.
void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights, YInstallRun& run);
// The document as it is, written through the run at stateFile and, the
// same text, as the last whole state beside it (YSetupStateBackupName):
// each replaced atomically, neither recorded. A state damaged later is
// repaired from that copy. Without backup only the state is written (a
// run that deletes the backup as it commits).
void YWriteInstallationState(YInstallRun& run, const YXmlItem& root, const YString& stateFile, bool backup = true);
// The same with record as the root's "installrecord", which the root holds
// empty (YWriteInstallRecord without items): the record's lines are made
// while the file is written, never held whole.
void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights, YInstallRun& run,
                            const YInstallRecord& record);

// The last whole state beside the state at stateFile.
YString YInstallationStateBackup(const YString& stateFile);
// Adds the state at stateFile to known, and the last whole state beside it
// when it shows the state of the product called name, without digests: the
// product's own bookkeeping, never taken for a person's file
// (YInstallRun::KnowEarlier).
void YKnowStateFiles(std::vector<YInstallRecordItem>& known, const YString& stateFile, const YString& name);
// Loads the last whole state beside the state at stateFile into root; false
// when there is none, it is no whole state (as YLoadInstallationState
// judges it), or it is not the state of the product called name in the
// folder of stateFile.
bool YLoadLastWholeState(YXmlItem& root, const YString& stateFile, const YString& name);
// The file at path shows a state of the product called name, whole or
// damaged: its root's "name", as far as its text still shows it.
bool YShowsStateOf(const YString& path, const YString& name);

// An uninstallation that could not delete an item of the product marks the
// state it keeps with an attribute of the root that older copies pass over;
// the state then names no installed product: what writes the product
// refuses it until the uninstaller finishes.
void YMarkUninstallationUnfinished(YXmlItem& root);
bool YIsUninstallationUnfinished(const YXmlItem& root);
// Throws, when the root is so marked: "The uninstallation of {0} in "{1}"
// has not finished. ..." with how to finish it.
void YRefuseUnfinishedUninstallation(const YXmlItem& root);
// Throws the same when the state at stateFile is there and it, or the last
// whole state beside it, shows the product called name (empty: the one the
// state names) marked so. A damaged state's refusal says to put the last
// whole state in its place.
void YRefuseUnfinishedAt(const YString& stateFile, const YString& name);
