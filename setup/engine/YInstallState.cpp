#include "setup/engine/YInstallState.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "core/YSharedBuffer.h"
#include "crypto/YEd25519.h"
#include "crypto/YSignedBinding.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "platform/YActingUser.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YAdminEnvironment.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallRecord.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YShortcuts.h"

namespace {

[[noreturn]] void ThrowDamaged(const YString& name) {
    // Where it lies, so that the repair installs into the same folder.
    const YString path = YFile::GetAbsolutePath(name);
    throw YException("",
                     YFormat::Create(YTranslate("The installation state \"{0}\" is damaged. To repair it, run the "
                                                "product's installer again and install into the same folder; the "
                                                "product can then be uninstalled or updated."))
                         .Arg(path)
                         .GetResult(),
                     YException::kDataFailure);
}

bool StateFileThere(const YString& path) {
    YPlatform::FileInfo info;
    return YPlatform::GetFileInfo(YFileSupport::ToSystem(path), &info, false) != ENOENT;
}

// The root's "name" as far as the text of a damaged state still shows it;
// false when it shows none.
bool NameInText(const std::string& text, YString* name) {
    size_t at = 0;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string::npos || at + 1 >= text.size()) return false;
        if (text[at + 1] != '?' && text[at + 1] != '!') break;
        ++at;
    }
    const size_t end = text.find('>', at);
    const std::string tag = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t key = tag.find(" name=\"");
    if (key == std::string::npos) return false;
    const size_t close = tag.find('"', key + 7);
    if (close == std::string::npos) return false;
    std::string value = tag.substr(key + 7, close - key - 7);
    const std::pair<const char*, char> entities[] = {{"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'},
                                                     {"&gt;", '>'},   {"&amp;", '&'}};
    for (const auto& entity : entities)
        for (size_t e = value.find(entity.first); e != std::string::npos; e = value.find(entity.first, e + 1))
            value.replace(e, std::strlen(entity.first), 1, entity.second);
    YSharedBuffer bytes;
    bytes.Resize(static_cast<int32>(value.size()));
    if (!value.empty()) std::memcpy(bytes.Writable().Data(), value.data(), value.size());
    name->AssignUtf8(bytes);
    return true;
}

// The first bytes of the file: where the root's start tag lies. Only a
// regular file standing at the name itself is read, with the rights of the
// person who may write where it lies: never through a link, nor from a
// pipe that would keep the run waiting.
std::string StartOf(const YString& path) {
    std::string text;
    const std::string name = YFileSupport::ToSystem(path);
    const YPlatform::FileRights rights(name);
    if (rights.Error() != 0) return text;
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return text;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char block[4096];
        while (text.size() < 65536) {
            const ssize_t n = read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(block, size_t(n));
        }
    }
    close(fd);
    return text;
}

// A state's text, its record's lines made as they are read: the document
// before them, the lines, the document after them.
class StateText : public YStream {
public:
    StateText(const std::string& before, const YInstallRecord& record, const std::string& after)
        : before_(before), after_(after), record_(record) {
        Start();
        std::string line;
        for (YInstallRecord::Lines lines(record_); lines.Next(line); line.clear()) size_ += int64(line.size());
        size_ += int64(before_.size() + after_.size());
    }

    int32 Read(void* data, int32 count) override {
        int32 done = 0;
        while (done < count) {
            if (at_ >= pending_.size() && !Refill()) break;
            const size_t n = std::min(pending_.size() - at_, size_t(count - done));
            std::memcpy(static_cast<char*>(data) + done, pending_.data() + at_, n);
            at_ += n;
            done += int32(n);
        }
        position_ += done;
        return done;
    }
    void Seek(int64 offset, int32 origin) override {
        const int64 to = origin == kBegin ? offset : origin == kCurrent ? position_ + offset : size_ + offset;
        if (to < position_) Start();
        char block[65536];
        while (position_ < to && Read(block, int32(std::min<int64>(to - position_, sizeof block))) > 0) {
        }
    }
    int64 GetPosition() override { return position_; }
    int64 GetSize() override { return size_; }
    bool IsEnd() override { return position_ >= size_; }

private:
    void Start() {
        lines_.reset(new YInstallRecord::Lines(record_));
        part_ = 0;
        pending_.clear();
        at_ = 0;
        position_ = 0;
    }
    // The next bytes into pending_; false at the end.
    bool Refill() {
        pending_.clear();
        at_ = 0;
        if (part_ == 0) {
            pending_ = before_;
            part_ = 1;
        } else if (part_ == 1) {
            while (pending_.size() < 65536 && lines_->Next(pending_)) {
            }
            if (pending_.empty()) {
                pending_ = after_;
                part_ = 2;
            }
        } else {
            return false;
        }
        return true;
    }

    const std::string before_;
    const std::string after_;
    const YInstallRecord& record_;
    std::unique_ptr<YInstallRecord::Lines> lines_;
    int part_ = 0;
    std::string pending_;
    size_t at_ = 0;
    int64 position_ = 0;
    int64 size_ = 0;
};

// Writes size bytes of text from its start at stateFile, then again as the
// last whole state beside it; neither is recorded.
void WriteStateFiles(YInstallRun& run, const YString& stateFile, YStream& text, int64 size, bool backup = true) {
    YInstallRecording recording(run, false);
    YMemoryStream scratch;
    run.WriteFile(stateFile, text, size, YString(), 0644, scratch);
    if (!backup) return;
    text.Seek(0, YStream::kBegin);
    run.WriteFile(YInstallationStateBackup(stateFile), text, size, YString(), 0644, scratch);
}

// Product names compare without regard to case.
bool SameName(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) == 0; }

}  // namespace

void YLoadInstallationState(YXmlItem& root, const YString& path) {
    try {
        root.LoadFile(path);
    } catch (const YException&) {
        if (!StateFileThere(path)) throw;
        ThrowDamaged(path);
    }
    YReadStatePaths(root);
    try {
        root.GetRequiredAttribute(YString("name"));
        root.GetRequiredAttribute(YString("mainpath"));
        // Held as folders and names: a deep tree's whole paths are not
        // copied again.
        YInstallRecord record;
        YReadInstallRecord(root, record);
    } catch (const YException&) {
        ThrowDamaged(path);
    }
}

bool YIsDamagedInstallationState(const YString& path) {
    if (!StateFileThere(path)) return false;
    try {
        YXmlItem root;
        YLoadInstallationState(root, path);
    } catch (const YException& e) {
        return e.Code() == YException::kDataFailure;
    }
    return false;
}

void YCheckMainFolderFree(const YXmlItem& definition, const YString& mainFolder) {
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    if (!StateFileThere(stateFile)) return;
    const YString wanted = definition.GetAttribute(YString("name"), YString());
    bool same = false;
    if (YIsDamagedInstallationState(stateFile)) {
        // The wizard installs over a damaged state, unless what is left of
        // it names another product.
        YString shown;
        same = !NameInText(StartOf(stateFile), &shown) || SameName(shown, wanted);
    } else {
        YXmlItem state;
        try {
            state.LoadFile(stateFile);
            same = SameName(state.GetRequiredAttribute(YString("name")), wanted);
        } catch (const YException&) {
        }
    }
    // Nothing is installed or repaired over an uninstallation that did not
    // finish, as the state or its last whole copy shows: its uninstaller
    // finishes it.
    if (same) YRefuseUnfinishedAt(stateFile, wanted);
    if (!same)
        throw YException("",
                         YFormat::Create(YTranslate("Another product is installed in \"{0}\".")).Arg(mainFolder).GetResult(),
                         YException::kInvalidArgument);
}

namespace {

// The time an attribute of item names, where it names one in the exact form.
bool ExactAttributeTime(YXmlItem& item, const char* name, YDateTime* time, YString* text = nullptr) {
    const YString value = item.GetAttribute(YString(name), YString());
    if (text != nullptr) *text = value;
    return YDateTime::ReadExact(value, time);
}

// The whole state in mainFolder of the product called name; false where
// there is none. A damaged state names nothing of its releases: its product
// is judged where it is installed over.
bool LoadStateOf(const YString& mainFolder, const YString& name, YXmlItem& state) {
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    if (!StateFileThere(stateFile)) return false;
    try {
        state.LoadFile(stateFile);
    } catch (const YException&) {
        return false;
    }
    return SameName(state.GetAttribute(YString("name"), YString()), name);
}

}  // namespace

void YRefuseOlderRelease(const YString& name, const YString& release, const YString& mainFolder) {
    YXmlItem state;
    if (!LoadStateOf(mainFolder, name, state)) return;
    const YString installed = state.GetAttribute(YString("time"), YString());
    YDateTime installedTime, releaseTime;
    if (!YDateTime::ReadExact(installed, &installedTime))
        throw YException("",
                         YFormat::Create(YTranslate("The installation of {0} in \"{1}\" names its release \"{2}\", "
                                                    "which is no time of the form YYYY-MM-DD HH:MM:SS, so the release "
                                                    "{3} is not shown to be no older. Nothing is installed."))
                             .Arg(name)
                             .Arg(mainFolder)
                             .Arg(installed)
                             .Arg(release)
                             .GetResult(),
                         YException::kInvalidArgument);
    if (YDateTime::ReadExact(release, &releaseTime) && releaseTime.ToMicroseconds() >= installedTime.ToMicroseconds())
        return;
    throw YException("",
                     YFormat::Create(YTranslate("The installer carries the release {0} of {1}, older than the release "
                                                "{2} installed in \"{3}\": an installer with administrator rights "
                                                "from the network installs no older release over a newer one. "
                                                "Nothing is installed."))
                         .Arg(release)
                         .Arg(name)
                         .Arg(installed)
                         .Arg(mainFolder)
                         .GetResult(),
                     YException::kInvalidArgument);
}

void YRefuseInstalledReleaseAhead(YXmlItem& state, const YString& mainFolder) {
    if (!YActsWithAdministratorRights()) return;
    const YString name = state.GetAttribute(YString("name"), YString());
    const int64 now = YDateTime::NowMicroseconds();
    const struct {
        const char* attribute;
        const char* what;
    } releases[] = {{"time", "The release of {0} installed in \"{1}\" (its state's \"time\")"},
                    {YKeepUpdateRecord::kNewestRelease,
                     "The newest release {0} had in \"{1}\" (its state's \"newestrelease\")"}};
    for (const auto& release : releases) {
        YDateTime at;
        YString text;
        if (!ExactAttributeTime(state, release.attribute, &at, &text)) continue;
        const YString what = YFormat::Create(YTranslate(release.what)).Arg(name).Arg(mainFolder).GetResult();
        YString fault = YSignedBinding::TakenAfterClockFault(what, {text, at.ToMicroseconds()}, now);
        if (fault.Length() == 0) continue;
        fault.Append(YTranslate(". What a product had keeps counting, so an installer with administrator rights "
                                "installs and updates nothing over it while the clock is behind it. If this "
                                "computer's clock is behind, set it right and try again; if its maker dated that "
                                "release ahead, uninstall the product and install its current release. Nothing is "
                                "installed."));
        throw YException("", fault, YException::kInvalidArgument);
    }
}

void YRefuseInstalledReleaseAhead(const YString& name, const YString& mainFolder) {
    YXmlItem state;
    if (LoadStateOf(mainFolder, name, state)) YRefuseInstalledReleaseAhead(state, mainFolder);
}

void YRefuseReleaseAhead(const YString& name, const YString& release) {
    YDateTime releaseTime;
    if (!YDateTime::ReadExact(release, &releaseTime)) return;
    const YString fault = YSignedBinding::DatedAfterClockFault(
        YFormat::Create(YTranslate("The release of {0} that this installer carries")).Arg(name).GetResult(),
        {release, releaseTime.ToMicroseconds()}, YDateTime::NowMicroseconds());
    if (fault.Length() == 0) return;
    YString text = fault;
    text.Append(YTranslate(" An installer with administrator rights installs no release whose time has not come. "
                           "Nothing is installed."));
    throw YException("", text, YException::kInvalidArgument);
}


YKeepUpdateRecord::YKeepUpdateRecord(YXmlItem& root, const YString& mainFolder) : root_(root) {
    const YString index("updateindexsigned"), key("updatekey"), newest(kNewestRelease);
    hadIndex_ = root_.HasAttribute(index);
    if (hadIndex_) index_ = root_.GetCachedAttribute();
    hadKey_ = root_.HasAttribute(key);
    if (hadKey_) key_ = root_.GetCachedAttribute();
    hadNewest_ = root_.HasAttribute(newest);
    if (hadNewest_) newest_ = root_.GetCachedAttribute();
    // Only installations record it: a definition's own says nothing.
    root_.RemoveAttribute(newest);
    YXmlItem state;
    if (!LoadStateOf(mainFolder, root_.GetAttribute(YString("name"), YString()), state)) return;
    if (state.HasAttribute(index)) {
        // An installed record that is no time is kept as it is: the update
        // search refuses it, naming it, rather than taking any index.
        const YString installed = state.GetCachedAttribute();
        YDateTime installedTime, ownTime;
        if (!hadIndex_ || !YDateTime::ReadExact(installed, &installedTime) ||
            !YDateTime::ReadExact(index_, &ownTime) || ownTime.ToMicroseconds() < installedTime.ToMicroseconds())
            root_.SetAttribute(index, installed);
    }
    // The newest release the product has had: the installed one, or one
    // installed before an older release was put over it, compared release
    // with release whatever the clock says now, since what was taken keeps
    // counting. Where either is no time, no release is shown to be later.
    YDateTime installedTime, recordTime, ownTime;
    YString installedText, recordText;
    const bool recorded = state.HasAttribute(newest);
    const bool known = ExactAttributeTime(state, "time", &installedTime, &installedText) &&
                       (!recorded || ExactAttributeTime(state, kNewestRelease, &recordTime, &recordText));
    const bool recordNewer = recorded && known && recordTime.ToMicroseconds() > installedTime.ToMicroseconds();
    const int64 newestTime = recordNewer ? recordTime.ToMicroseconds() : installedTime.ToMicroseconds();
    // The release taken now is the one the clock judges: dated ahead of it
    // (a person's own run installs one), it shows nothing later.
    const bool ownCounts = ExactAttributeTime(root_, "time", &ownTime) &&
                           YSignedBinding::HasCome(ownTime.ToMicroseconds(), YDateTime::NowMicroseconds());
    // The key the product's updates are checked with changes only with a
    // release shown later than every one it has had: an older or the same
    // release, or one whose time cannot be compared, keeps it, so that no
    // kept older installer hands the updates back to a key its maker left.
    const bool later = known && ownCounts && ownTime.ToMicroseconds() > newestTime;
    if (YNamesMakerKey(state, nullptr) && (!hadKey_ || !later))
        root_.SetAttribute(key, state.GetAttribute(key, YString()));
    // An older release over a newer one: the newer is remembered for the
    // next installation's judgement; a record that is no time stays as it
    // is, as the index record does.
    if (recorded && !known)
        root_.SetAttribute(newest, state.GetAttribute(newest, YString()));
    else if (known && (!ownCounts || ownTime.ToMicroseconds() < newestTime))
        root_.SetAttribute(newest, recordNewer ? recordText : installedText);
}

YKeepUpdateRecord::~YKeepUpdateRecord() {
    const YString index("updateindexsigned"), key("updatekey"), newest(kNewestRelease);
    if (hadIndex_)
        root_.SetAttribute(index, index_);
    else
        root_.RemoveAttribute(index);
    if (hadKey_)
        root_.SetAttribute(key, key_);
    else
        root_.RemoveAttribute(key);
    if (hadNewest_)
        root_.SetAttribute(newest, newest_);
    else
        root_.RemoveAttribute(newest);
}

void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights) {
    root.SetAttribute(YString("mainpath"), mainPath);
    root.SetAttribute(YString("adminrights"), YString::FromInt64(adminRights, 10, 0, u' '));
    root.SaveFile(YFile::JoinPath(mainPath, YSetupStateFileName()), false, YString("utf-8"));
}

void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights, YInstallRun& run) {
    root.SetAttribute(YString("mainpath"), mainPath);
    root.SetAttribute(YString("adminrights"), YString::FromInt64(adminRights, 10, 0, u' '));
    YWriteInstallationState(run, root, YFile::JoinPath(mainPath, YSetupStateFileName()));
}

void YWriteInstallationState(YInstallRun& run, const YXmlItem& root, const YString& stateFile, bool backup) {
    YMemoryStream text;
    root.Save(text, false, YString("utf-8"));
    text.Seek(0, YStream::kBegin);
    WriteStateFiles(run, stateFile, text, text.GetLength(), backup);
}

void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights, YInstallRun& run,
                            const YInstallRecord& record) {
    root.SetAttribute(YString("mainpath"), mainPath);
    root.SetAttribute(YString("adminrights"), YString::FromInt64(adminRights, 10, 0, u' '));
    YMemoryStream saved;
    root.Save(saved, false, YString("utf-8"));
    const std::string text(reinterpret_cast<const char*>(saved.GetBuffer().Data()), size_t(saved.GetLength()));
    // The empty record, a child of the root: its escaped attributes and
    // texts hold no "<", and deeper elements have more tabs.
    const std::string empty = "\n\t<installrecord/>\n";
    const size_t at = text.find(empty);
    if (at == std::string::npos)
        throw YException("", YString("The state has no empty install record to fill."), YException::kInvalidArgument);
    const bool none = record.empty();
    const std::string before = text.substr(0, at + 1) + (none ? "\t<installrecord/>\n" : "\t<installrecord>\n");
    const std::string after = (none ? std::string() : "\t</installrecord>\n") + text.substr(at + empty.size());
    StateText stream(before, record, after);
    WriteStateFiles(run, YFile::JoinPath(mainPath, YSetupStateFileName()), stream, stream.GetSize());
}

YString YInstallationStateBackup(const YString& stateFile) {
    return YFile::JoinPath(YPath::GetParent(stateFile), YSetupStateBackupName());
}

void YKnowStateFiles(std::vector<YInstallRecordItem>& known, const YString& stateFile, const YString& name) {
    YInstallRecordItem item;
    item.path = stateFile;
    known.push_back(item);
    item.path = YInstallationStateBackup(stateFile);
    if (YShowsStateOf(item.path, name)) known.push_back(item);
}

bool YLoadLastWholeState(YXmlItem& root, const YString& stateFile, const YString& name) {
    const YString backup = YInstallationStateBackup(stateFile);
    if (!StateFileThere(backup)) return false;
    try {
        YLoadInstallationState(root, backup);
        YCheckInstallationState(root, YPath::GetParent(stateFile));
    } catch (const YException&) {
        return false;
    }
    return SameName(root.GetRequiredAttribute(YString("name")), name);
}

bool YShowsStateOf(const YString& path, const YString& name) {
    // Read only when a regular file: never through a link, nor from a pipe.
    YPlatform::FileInfo info;
    if (YPlatform::GetFileInfo(YFileSupport::ToSystem(path), &info, false) != 0 ||
        info.kind != YPlatform::FileKind::File)
        return false;
    YString shown;
    return NameInText(StartOf(path), &shown) && SameName(shown, name);
}

namespace {

const char kUninstallation[] = "uninstallation";
const char kUnfinished[] = "unfinished";

}  // namespace

void YMarkUninstallationUnfinished(YXmlItem& root) { root.SetAttribute(YString(kUninstallation), YString(kUnfinished)); }

bool YIsUninstallationUnfinished(const YXmlItem& root) {
    return SameName(root.GetAttribute(YString(kUninstallation), YString()), YString(kUnfinished));
}

namespace {

// The refusal of a product whose uninstallation has not finished, with the
// road that finishes it: the installed copy's uninstaller while the copy is
// there, else this product's installer. Where the state is damaged
// (damaged names it), the last whole state beside it takes its place first.
[[noreturn]] void ThrowUnfinished(const YXmlItem& root, const YString& damaged) {
    const YString name = root.GetAttribute(YString("name"), YString());
    const YString mainPath = root.GetAttribute(YString("mainpath"), YString());
    const bool copy = YFile::Exists(YFile::JoinPath(YFile::JoinPath(mainPath, YSetupCopyName()), "Contents/MacOS/setup.bin"));
    // Only the road that is there.
    YString road =
        !copy ? YTranslate("Its installed copy is gone: install the product into that folder again with its "
                           "installer, which finishes the uninstallation first.")
        : YUninstallerLinkThere(root)
            ? YTranslate("Run its uninstaller again to finish it (through its shortcut, or setup.app in that "
                         "folder); the product can be installed again after that.")
            : YTranslate("Run its uninstaller again to finish it (setup.app in that folder); the product can be "
                         "installed again after that.");
    YString text = YFormat::Create(YTranslate("The uninstallation of {0} in \"{1}\" has not finished: nothing was "
                                              "changed. "))
                       .Arg(name)
                       .Arg(mainPath)
                       .GetResult();
    if (damaged.Length() > 0)
        text.Append(YFormat::Create(YTranslate("Its state \"{0}\" is damaged: delete that file and copy the last "
                                               "whole state \"{1}\" to its name, then follow this road. "))
                        .Arg(damaged)
                        .Arg(YInstallationStateBackup(damaged))
                        .GetResult());
    text.Append(road);
    throw YException("", text, YException::kInvalidArgument);
}

}  // namespace

void YRefuseUnfinishedUninstallation(const YXmlItem& root) {
    if (!YIsUninstallationUnfinished(root)) return;
    ThrowUnfinished(root, YString());
}

void YRefuseUnfinishedAt(const YString& stateFile, const YString& name) {
    if (!StateFileThere(stateFile)) return;
    YXmlItem state;
    bool whole = true;
    try {
        YLoadInstallationState(state, stateFile);
    } catch (const YException&) {
        whole = false;
    }
    YString product = name;
    if (product.Length() == 0) {
        if (whole) product = state.GetAttribute(YString("name"), YString());
        else NameInText(StartOf(stateFile), &product);
    }
    if (whole && SameName(state.GetAttribute(YString("name"), YString()), product)) YRefuseUnfinishedUninstallation(state);
    YXmlItem backup;
    if (product.Length() > 0 && YLoadLastWholeState(backup, stateFile, product) && YIsUninstallationUnfinished(backup))
        ThrowUnfinished(backup, whole ? YString() : stateFile);
}

bool YNamesMakerKey(YXmlItem& item, std::string* key) {
    std::string read;
    if (!item.HasAttribute(YString("updatekey")) || !YEd25519::KeyFromText(item.GetCachedAttribute(), &read))
        return false;
    if (key != nullptr) *key = read;
    return true;
}

void YRefuseProductLeftKey(const YString& name, const std::string& ownKey, const YString& ownRelease,
                           const YString& mainFolder) {
    YXmlItem state;
    std::string key;
    if (!LoadStateOf(mainFolder, name, state) || !YNamesMakerKey(state, &key) || key == ownKey) return;
    // The newest release the product has had; one that is no time shows
    // nothing (YRefuseOlderRelease refuses an installed one that is no time).
    YDateTime own, installed, newest;
    YString installedText, newestText;
    const bool ownKnown = YDateTime::ReadExact(ownRelease, &own);
    const bool installedKnown = ExactAttributeTime(state, "time", &installed, &installedText);
    const bool newestKnown = ExactAttributeTime(state, YKeepUpdateRecord::kNewestRelease, &newest, &newestText);
    if (!installedKnown && !newestKnown) return;
    const bool newestLater = newestKnown && (!installedKnown || newest.ToMicroseconds() > installed.ToMicroseconds());
    const YString release = newestLater ? newestText : installedText;
    const int64 releaseTime = newestLater ? newest.ToMicroseconds() : installed.ToMicroseconds();
    if (ownKnown && releaseTime <= own.ToMicroseconds()) return;
    throw YException("",
                     YFormat::Create(YTranslate("{0} in \"{1}\" has had the release {2}, which names another key of "
                                                "its maker (\"updatekey\") than this web installer does and is not "
                                                "shown to be earlier than {3}: its maker has moved the product on to "
                                                "a new key, and the key this web installer names may be one its "
                                                "maker has left, so with administrator rights it installs nothing "
                                                "over the product. Get the current web installer of {0} from its "
                                                "maker."))
                         .Arg(name)
                         .Arg(mainFolder)
                         .Arg(release)
                         .Arg(YOwnReleaseWords(ownRelease))
                         .GetResult(),
                     YException::kInvalidArgument);
}

YString YOwnReleaseWords(const YString& release) {
    YDateTime time;
    return YFormat::Create(YTranslate(YDateTime::ReadExact(release, &time)
                                          ? "this web installer's own release {0}"
                                          : "this web installer's own release, which its definition names in no "
                                            "time of the form YYYY-MM-DD HH:MM:SS (\"time\": \"{0}\")"))
        .Arg(release)
        .GetResult();
}
