#include "setup/engine/YInstallRun.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <mutex>
#include <string_view>
#include <thread>
#include <tuple>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "crypto/YHashStream.h"
#include "io/YFile.h"
#include "io/YDriveInfo.h"
#include "io/YFileSupport.h"
#include "crypto/YMD5Stream.h"
#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "platform/YSafeFolder.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupPathMacros.h"

using YPlatform::FileInfo;
using YPlatform::FileKind;
using YPlatform::SafeFolder;

// Journal lines: a letter, the path and an extra text, tab-separated.
//   d  a folder the run made          e  a folder the run removed
//   n  a file where there was none    r  a file replaced, old kept aside
//   x  a file removed, kept aside     l  a link the run made
//   k  a link removed (extra: its target)
//   p  the person's file at path renamed to extra, to stay there
//   b  the person's file extra put back at path
//   E  a folder to remove once what is kept aside in it is gone
//   D  a file or link (extra: "link") to delete once the run committed;
//      extra "first": a file deleted before every other step then; the run
//      gives it a second name, path + ".ysetup-old", and deletes it then
//      only while both names are the same file
//   F  a folder to remove, once empty, after the journal is gone
//   C  the run committed: what is kept aside goes
//   i  the identity (extra: "<device>:<inode>") of the file, folder or
//      link the run made at path, noted before it has that name (a folder:
//      once it exists): recovery deletes a file or link, and trusts a
//      folder, only when it is still that one and was made no earlier than
//      the journal
// A line whose path begins with at least kSharedFrom bytes of the path of
// the line before it names, after its letter, the count of those bytes and
// then only the rest of its path ("d4107\t/lib\t"): the lines of a deep
// tree stay short instead of growing with its depth.
namespace {

constexpr size_t kSharedFrom = 256;

const char kNew[] = ".ysetup-new";
const char kOld[] = ".ysetup-old";
const char kJournal[] = ".ysetup-journal";
const char kKept[] = ".ysetup-kept";

// aside is a name that a person's file called name is kept under:
// "<name>.ysetup-kept", or that followed by "-" and a number.
bool IsKeptName(const std::string& name, const std::string& aside) {
    const std::string stem = name + kKept;
    if (aside.compare(0, stem.size(), stem) != 0) return false;
    if (aside.size() == stem.size()) return true;
    if (aside.size() < stem.size() + 2 || aside[stem.size()] != '-') return false;
    return std::all_of(aside.begin() + long(stem.size()) + 1, aside.end(), [](char c) { return c >= '0' && c <= '9'; });
}

using YFileSupport::FromSystem;

std::string SystemText(const YString& text) { return YFileSupport::ToSystem(text); }

[[noreturn]] void Fail(const char* pattern, const std::string& path, int32 code = YException::kGeneral) {
    throw YException("", YFormat::Create(YTranslate(pattern)).Arg(FromSystem(path)).GetResult(), code);
}

[[noreturn]] void FailLink(const std::string& path) { Fail("The path \"{0}\" holds a symbolic link.", path); }

[[noreturn]] void FailCorrupt() {
    throw YException("", YTranslate("Resource library file is corrupt."), YException::kDataFailure);
}

// The trusted folder a walk starts from: the root or home folder that holds
// the path (the longer one), otherwise "/".
std::string AnchorOf(const std::string& path) {
    std::string best = "/";
    for (const std::string& candidate : {YPlatform::RootFolder(), YPlatform::HomeFolder()}) {
        if (candidate.size() <= 1 || candidate.size() <= best.size()) continue;
        if (path.compare(0, candidate.size(), candidate) == 0 &&
            (path.size() == candidate.size() || path[candidate.size()] == '/'))
            best = candidate;
    }
    return best;
}

void Split(const std::string& path, std::string* parent, std::string* name) {
    const size_t slash = path.find_last_of('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 >= path.size())
        Fail("Invalid file name \"{0}\" in the installation log.", path, YException::kInvalidArgument);
    *parent = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
}

// Opens the folder that holds path; made folders go to *made.
int OpenParent(const std::string& path, bool create, SafeFolder* folder, std::string* name,
               std::vector<std::string>* made = nullptr, std::string* blocked = nullptr) {
    std::string parent;
    Split(path, &parent, name);
    return folder->Open(AnchorOf(parent), parent, create, 0755, made, blocked);
}

void OpenParentOrFail(const std::string& path, bool create, SafeFolder* folder, std::string* name,
                      std::vector<std::string>* made = nullptr) {
    std::string blocked;
    const int error = OpenParent(path, create, folder, name, made, &blocked);
    if (error == ELOOP) FailLink(blocked);
    if (error != 0) Fail("Could not create path \"{0}\".", blocked.empty() ? path : blocked);
}

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

std::string IdentityText(const YPlatform::FileIdentity& identity) {
    return std::to_string(identity.device) + ":" + std::to_string(identity.inode);
}

}  // namespace

// What the run made, by the identities its journal noted: a file the
// journal merely names is never taken for the run's.
class YInstallRun::Identities {
public:
    // The run's own steps, as it noted them.
    explicit Identities(const std::vector<Step>& steps) : Identities(steps, 0, false) {}
    // A journal found on disk, made at born (nanoseconds, -1 when the file
    // system keeps no such time): a line can copy a person's file's inode,
    // but not make that file younger than the journal. Where the times are
    // unknown, nothing is taken for the run's.
    Identities(const std::vector<Step>& steps, int64_t born) : Identities(steps, born, true) {}
    // The entry name in folder, at path, is what the run noted there.
    bool Made(const SafeFolder& folder, const std::string& name, const std::string& path) const {
        const auto found = made_.find(path);
        YPlatform::FileIdentity identity;
        if (found == made_.end() || folder.Identity(name, &identity) != 0) return false;
        if (found_ && (born_ < 0 || identity.born < born_)) return false;
        return IdentityText(identity) == found->second;
    }
    bool Made(const std::string& path) const {
        SafeFolder folder;
        std::string name;
        try {
            return OpenParent(path, false, &folder, &name) == 0 && Made(folder, name, path);
        } catch (const YException&) {
            return false;
        }
    }

private:
    Identities(const std::vector<Step>& steps, int64_t born, bool found) : born_(born), found_(found) {
        for (const Step& step : steps)
            if (step.kind == 'i') made_[step.path] = step.extra;
    }

    std::unordered_map<std::string, std::string> made_;
    int64_t born_;
    bool found_;
};

namespace {

using Identities = YInstallRun::Identities;

// Undoes one step; what is not there any more is passed over.
void Undo(const YInstallRun::Step& step, const Identities& made) {
    SafeFolder folder;
    std::string name;
    try {
        if (OpenParent(step.path, false, &folder, &name) != 0) return;
    } catch (const YException&) {
        return;
    }
    FileInfo info;
    const bool present = folder.Info(name, &info) == 0;
    switch (step.kind) {
    case 'd':
        if (present && info.kind == FileKind::Folder) folder.RemoveFolder(name);
        break;
    case 'e':
        if (!present) folder.MakeFolder(name, 0755);
        break;
    case 'n':
        folder.Unlink(name + kNew);
        if (present && info.kind == FileKind::File && made.Made(folder, name, step.path)) folder.Unlink(name);
        break;
    case 'r':
        folder.Unlink(name + kNew);
        if (folder.Info(name + kOld, &info) == 0) folder.Rename(name + kOld, name, true);
        break;
    case 'x':
        if (!present && folder.Info(name + kOld, &info) == 0) folder.Rename(name + kOld, name, false);
        break;
    case 'l':
        if (folder.Info(name + kNew, &info) == 0 && info.kind == FileKind::Link) folder.Unlink(name + kNew);
        if (present && made.Made(folder, name, step.path) && folder.Info(name, &info) == 0 &&
            info.kind == FileKind::Link)
            folder.Unlink(name);
        break;
    case 'D':
        // The second name goes; the file is put back only where it is gone.
        if (folder.Info(name + kOld, &info) == 0)
            present ? folder.Unlink(name + kOld) : folder.Rename(name + kOld, name, false);
        break;
    case 'k':
        if (!present) folder.MakeLink(step.extra, name);
        break;
    // Only under the names the run keeps a person's file by.
    case 'p':
        if (!present && IsKeptName(name, step.extra) && folder.Info(step.extra, &info) == 0)
            folder.Rename(step.extra, name, false);
        break;
    case 'b':
        if (present && IsKeptName(name, step.extra) && folder.Info(step.extra, &info) != 0)
            folder.Rename(name, step.extra, false);
        break;
    default:
        break;
    }
}

// Lets go of what a committed step kept aside in folder.
void FinishIn(const SafeFolder& folder, const std::string& name, const YInstallRun::Step& step) {
    const char kind = step.kind;
    if (kind == 'E') {
        folder.RemoveFolder(name);
        return;
    }
    if (kind == 'D') {
        // Only while the name is still the file the run named a second time:
        // what the journal merely names has no such second name.
        FileInfo info;
        YPlatform::FileIdentity now, kept;
        if (folder.Info(name, &info) == 0 &&
            info.kind == (step.extra == "link" ? FileKind::Link : FileKind::File) &&
            folder.Identity(name, &now) == 0 && folder.Identity(name + kOld, &kept) == 0 &&
            IdentityText(now) == IdentityText(kept))
            folder.Unlink(name);
        folder.Unlink(name + kOld);
        return;
    }
    folder.Unlink(name + kNew);
    if (kind != 'n') folder.Unlink(name + kOld);
}

bool KeepsAside(char kind) { return kind == 'r' || kind == 'x' || kind == 'n' || kind == 'E' || kind == 'D'; }

// Lets go of what a committed step kept aside.
void Finish(const YInstallRun::Step& step) {
    if (!KeepsAside(step.kind)) return;
    SafeFolder folder;
    std::string name;
    try {
        if (OpenParent(step.path, false, &folder, &name) != 0) return;
    } catch (const YException&) {
        return;
    }
    FinishIn(folder, name, step);
}

// A file deleted first once the run committed.
const char kFirst[] = "first";

bool GoesFirst(const YInstallRun::Step& step) { return step.kind == 'D' && step.extra == kFirst; }

// The steps in the order a committed run lets go of them: the files marked
// to go first, then the others as they came.
std::vector<const YInstallRun::Step*> CommitOrder(const std::vector<YInstallRun::Step>& steps) {
    std::vector<const YInstallRun::Step*> order;
    for (const YInstallRun::Step& step : steps)
        if (GoesFirst(step)) order.push_back(&step);
    for (const YInstallRun::Step& step : steps)
        if (!GoesFirst(step)) order.push_back(&step);
    return order;
}

// previous is the path of the journal's line before (empty for its first),
// and becomes this line's: every line of a journal is made here, in order.
std::string JournalLine(char kind, const std::string& path, const std::string& extra, std::string* previous) {
    const size_t most = std::min(path.size(), previous->size());
    // Compared a block at a time: the shared part of a deep path is long.
    constexpr size_t kBlock = 64;
    size_t shared = 0;
    while (shared + kBlock <= most && std::memcmp(path.data() + shared, previous->data() + shared, kBlock) == 0)
        shared += kBlock;
    while (shared < most && path[shared] == (*previous)[shared]) ++shared;
    *previous = path;
    if (shared < kSharedFrom)
        return std::string(1, kind) + "\t" + Escape(path) + "\t" + Escape(extra) + "\n";
    return std::string(1, kind) + std::to_string(shared) + "\t" + Escape(path.substr(shared)) + "\t" + Escape(extra) +
           "\n";
}

// The steps of a journal's text; *committed when it holds the commit line.
// A line cut off by a kill was never acted on.
std::vector<YInstallRun::Step> ParseJournal(const std::string& text, bool* committed) {
    std::vector<YInstallRun::Step> steps;
    *committed = false;
    // The path of the line before.
    std::string previous;
    bool previousKnown = true;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line == "C") {
            *committed = true;
            continue;
        }
        // Where the path's field starts, and how much of the path before
        // comes ahead of it.
        size_t field = 2;
        size_t shared = 0;
        if (line.size() >= 2 && line[1] != '\t') {
            size_t digit = 1;
            bool fits = previousKnown;
            for (; digit < line.size() && line[digit] >= '0' && line[digit] <= '9'; ++digit) {
                shared = shared * 10 + size_t(line[digit] - '0');
                if (shared > previous.size()) fits = false;
            }
            // A line that cannot be read leaves the ones relative to it
            // unreadable too, until a whole path comes.
            if (!fits || digit == 1 || digit >= line.size() || line[digit] != '\t') {
                previousKnown = false;
                continue;
            }
            field = digit + 1;
        } else if (line.size() < 3) {
            previousKnown = false;
            continue;
        }
        const size_t tab = line.find('\t', field);
        YInstallRun::Step step;
        step.kind = line[0];
        step.path = previous.substr(0, shared) +
                    Unescape(line.substr(field, tab == std::string::npos ? std::string::npos : tab - field));
        if (tab != std::string::npos) step.extra = Unescape(line.substr(tab + 1));
        previous = step.path;
        previousKnown = true;
        steps.push_back(step);
    }
    return steps;
}

// The whole file, or false when it cannot be opened.
bool ReadJournal(const SafeFolder& parent, const std::string& name, std::string* text) {
    int fd = -1;
    if (parent.OpenFile(name, &fd) != 0) return false;
    char block[4096];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text->append(block, static_cast<size_t>(n));
    }
    YPlatform::CloseFile(fd);
    return true;
}

// The journal of the last folders' removal, beside the topmost of them:
// the journal in the main folder goes before the main folder can.
std::string SideJournalPath(const std::vector<std::string>& folders) {
    std::string top;
    for (const std::string& folder : folders)
        if (top.empty() || folder.size() < top.size()) top = folder;
    return top + kJournal;
}

// Removes the folders in order, once empty, after the journal: a side
// journal keeps the work findable until the last one is gone.
void RemoveLast(const std::vector<std::string>& folders, const std::string& journal) {
    SafeFolder side;
    std::string sideName;
    bool kept = false;
    if (!folders.empty()) {
        const std::string sidePath = SideJournalPath(folders);
        try {
            if (OpenParent(sidePath, false, &side, &sideName) == 0) {
                side.Unlink(sideName);
                int fd = -1;
                if (side.CreateFile(sideName, 0644, &fd) == 0) {
                    std::string lines;
                    std::string previous;
                    for (const std::string& folder : folders) lines += JournalLine('F', folder, std::string(), &previous);
                    kept = YPlatform::WriteAll(fd, lines.data(), lines.size(), sidePath) == 0 &&
                           YPlatform::SyncFile(fd, sidePath) == 0;
                    YPlatform::CloseFile(fd);
                    if (!kept) side.Unlink(sideName);
                }
            }
        } catch (const YException&) {
        }
    }
    if (!journal.empty()) {
        SafeFolder parent;
        std::string name;
        try {
            if (OpenParent(journal, false, &parent, &name) == 0) parent.Unlink(name);
        } catch (const YException&) {
        }
    }
    for (const std::string& path : folders) {
        SafeFolder parent;
        std::string name;
        try {
            if (OpenParent(path, false, &parent, &name) == 0) parent.RemoveFolder(name);
        } catch (const YException&) {
        }
    }
    if (kept) side.Unlink(sideName);
}

// The places a journal found in main may act on.
class JournalPlaces {
public:
    JournalPlaces(const std::string& main, const std::vector<YInstallRun::Step>& steps, const Identities& made)
        : main_(FromSystem(main)) {
        try {
            YXmlItem state;
            state.LoadFile(YFileSupport::FromSystem(main + "/") + YSetupStateFileName());
            folders_ = YProductFolders(state, main_);
        } catch (const YException&) {
            folders_.clear();
        }
        // The folders the run made in a place a product may write, as their
        // identities tell: not what its lines merely say.
        for (const YInstallRun::Step& step : steps) {
            const YString path = FromSystem(step.path);
            if (step.kind == 'd' && !YIsPathInside(main_, path) && YIsInstallPlace(path, main_) &&
                made.Made(step.path) && YPlatform::IsFolder(step.path))
                folders_.push_back(path);
        }
    }

    bool Trusted(const YInstallRun::Step& step) const {
        const YString path = FromSystem(step.path);
        if (YIsProductPlace(path, main_, folders_)) return true;
        switch (step.kind) {
        case 'd':
        case 'e':
        case 'E':
        case 'F':
            // Folders are only ever made, or removed when empty: on the way
            // to the main folder or into a menu or desktop folder.
            return YIsInstallAncestor(path, main_) || YIsShortcutPlace(path);
        case 'k':
            return YIsShortcutPlace(path);
        case 'l':
            // Deleted only by its identity.
            return YIsShortcutPlace(path);
        case 'D':
            // A link of the product's points into it; a person's does not.
            return step.extra == "link" && YIsShortcutPlace(path) && PointsIntoProduct(step.path);
        default:
            return false;
        }
    }

private:
    bool PointsIntoProduct(const std::string& link) const {
        std::string text;
        return YPlatform::ReadLink(link, &text) == 0 && YIsProductPlace(FromSystem(text), main_, folders_);
    }

    YString main_;
    std::vector<YString> folders_;
};

// Finishes the removal of the folders whose side journal lies beside
// folder or one above it, up to the anchor: only folders on the way to
// main, at or below the one the journal is named after.
bool RecoverSide(const std::string& main) {
    const std::string anchor = AnchorOf(main);
    const YString mainText = FromSystem(main);
    bool found = false;
    for (std::string at = main; at.size() > anchor.size() && at.size() > 1;) {
        const std::string sidePath = at + kJournal;
        SafeFolder parent;
        std::string name;
        std::string text;
        if (OpenParent(sidePath, false, &parent, &name) == 0 && ReadJournal(parent, name, &text)) {
            bool committed = false;
            std::vector<std::string> folders;
            for (const YInstallRun::Step& step : ParseJournal(text, &committed)) {
                const YString path = FromSystem(step.path);
                if ((step.kind == 'F' || step.kind == 'd') && YIsPathInside(mainText, path) &&
                    YIsPathInside(path, FromSystem(at)))
                    folders.push_back(step.path);
            }
            RemoveLast(folders, std::string());
            parent.Unlink(name);
            found = true;
        }
        const size_t slash = at.find_last_of('/');
        if (slash == std::string::npos || slash == 0) break;
        at = at.substr(0, slash);
    }
    return found;
}

// Renames "<name>.ysetup-new" over the target, keeping a replaced one aside.
void PutInPlace(const SafeFolder& folder, const std::string& target, const std::string& name, bool replacing) {
    if (replacing && folder.Rename(name, name + kOld, true) != 0) Fail("Could not delete file \"{0}\".", target);
    if (folder.Rename(name + kNew, name, false) != 0)
        Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.", target,
             YException::kCannotCreate);
}

// Digests blocks on a thread of its own while the caller writes them: a
// large file costs the longer of the two, not their sum.
class DigestBeside {
public:
    explicit DigestBeside(YMD5Stream& digest) : digest_(digest), thread_([this] { Loop(); }) {}
    ~DigestBeside() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    DigestBeside(const DigestBeside&) = delete;
    DigestBeside& operator=(const DigestBeside&) = delete;

    // Waits until the block handed over before is digested, then hands this
    // one over: the caller may reuse the one before.
    void Add(const uint8* data, int32 count) {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return data_ == nullptr; });
        data_ = data;
        count_ = count;
        wake_.notify_one();
    }
    void Wait() {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return data_ == nullptr; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return stop_ || data_ != nullptr; });
            if (data_ == nullptr) return;
            const uint8* data = data_;
            const int32 count = count_;
            hold.unlock();
            digest_.Write(data, count);
            hold.lock();
            data_ = nullptr;
            idle_.notify_all();
        }
    }

    YMD5Stream& digest_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    const uint8* data_ = nullptr;
    int32 count_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// Digests size bytes of a file from offset: errno, or ENODATA when the
// file ends first (0 when whole), and the MD5 in hex.
std::pair<int, YString> DigestRegion(int fd, int64 offset, int64 size) {
    constexpr size_t kBlock = 262144;
    std::unique_ptr<uint8[]> block(new uint8[kBlock]);
    YMD5Stream digest(0);
    int64 at = 0;
    while (at < size) {
        const size_t want = static_cast<size_t>(size - at < int64(kBlock) ? size - at : int64(kBlock));
        const ssize_t n = pread(fd, block.get(), want, offset + at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {n < 0 ? errno : ENODATA, YString()};
        digest.Write(block.get(), static_cast<int32>(n));
        at += n;
    }
    digest.Finish();
    return {0, YMD5StreamHex(digest)};
}

// True when data is a stored library entry whose size bytes lie whole in
// the library file: *fd and *at say where.
bool StoredWhole(YStream& data, int64 size, int* fd, int64* at) {
    auto* entry = dynamic_cast<YLargeResourceLibraryStream*>(&data);
    int64 left = 0;
    return entry != nullptr && entry->StoredRegion(fd, at, &left) && left >= size;
}

// Digests of regions of open files, on at most one thread per spare
// processor, in the order asked for. Queued ones that nobody waits for any
// more are dropped when the pool goes; running ones end first.
class DigestPool {
public:
    using Result = std::pair<int, YString>;

    DigestPool() {
        const unsigned processors = std::thread::hardware_concurrency();
        limit_ = processors > 2 ? std::min(processors - 1, 8u) : 1;
    }
    ~DigestPool() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
            for (Task& task : queue_) {
                close(task.fd);
                task.result.set_value({ECANCELED, YString()});
            }
            queue_.clear();
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    DigestPool(const DigestPool&) = delete;
    DigestPool& operator=(const DigestPool&) = delete;

    // Reads through a descriptor of its own: the caller may close fd.
    std::shared_future<Result> Add(int fd, int64 offset, int64 size) {
        const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            std::promise<Result> failed;
            failed.set_value({errno, YString()});
            return failed.get_future().share();
        }
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(Task{own, offset, size, {}});
        std::shared_future<Result> result = queue_.back().result.get_future().share();
        if (queue_.size() > idle_ && threads_.size() < limit_)
            threads_.emplace_back([this] { Loop(); });
        else
            wake_.notify_one();
        return result;
    }

private:
    struct Task {
        int fd;
        int64 offset;
        int64 size;
        std::promise<Result> result;
    };

    void Loop() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            ++idle_;
            wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty()) return;
            Task task = std::move(queue_.front());
            queue_.pop_front();
            hold.unlock();
            const Result result = DigestRegion(task.fd, task.offset, task.size);
            close(task.fd);
            task.result.set_value(result);
            hold.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    size_t limit_ = 1;
    size_t idle_ = 0;
    bool stop_ = false;
};

// Starts the write-back of the files handed over and closes them, on a
// thread of its own while the run writes on: the sync before the renames
// then finds less left to wait for, and the writing does not wait either.
class WriteBackBeside {
public:
    WriteBackBeside() : thread_([this] { Loop(); }) {}
    ~WriteBackBeside() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    WriteBackBeside(const WriteBackBeside&) = delete;
    WriteBackBeside& operator=(const WriteBackBeside&) = delete;

    // Takes fd over.
    void Hand(int fd) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Never many descriptors open at once.
            if (queue_.size() < 64) {
                queue_.push_back(fd);
                wake_.notify_one();
                return;
            }
        }
        Finish(fd);
    }

private:
    static void Finish(int fd) {
        YPlatform::StartWriteBack(fd);
        YPlatform::CloseFile(fd);
    }

    // Ends with every file handed over closed.
    void Loop() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;
            const int fd = queue_.front();
            queue_.pop_front();
            hold.unlock();
            Finish(fd);
            hold.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<int> queue_;
    bool stop_ = false;
    std::thread thread_;
};

std::string JournalPath(const YString& folder) {
    std::string path = SystemText(folder);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path + "/" + kJournal;
}

}  // namespace

// The folders a run works in, open, the most recently used last; and open
// folders every stride levels down the paths walked, so that a walk starts
// at most that many levels above where it goes: a deep tree costs each
// step a few levels, not its whole depth. The marks are never more than
// kMarks: a tree deeper than they reach at one stride has them every other
// stride instead.
struct YInstallRun::FolderCache {
    static constexpr size_t kSize = 8;
    static constexpr size_t kStride = 16;
    static constexpr size_t kMarks = 512;
    struct Entry {
        std::string path;
        std::unique_ptr<SafeFolder> folder;
    };
    std::vector<Entry> entries;
    std::map<std::string, std::unique_ptr<SafeFolder>, std::less<>> marks;
    size_t stride = kStride;

    void Clear() {
        entries.clear();
        marks.clear();
        stride = kStride;
    }
    // Doubles the stride, keeping the marks that fall on it.
    void Thin();
};

struct YInstallRun::Known {
    std::unordered_map<std::string, YInstallRecordItem> earlier;
    std::unordered_set<std::string> written;
};

struct YInstallRun::Digests {
    struct Job {
        std::string target;
        YString md5;
        int64 recordIndex;  // -1 when not recorded
        std::shared_future<DigestPool::Result> result;
    };
    std::vector<Job> jobs;
    // Digests started before their files are written, by file and region.
    using Region = std::tuple<uint64, uint64, int64, int64>;
    std::map<Region, std::shared_future<DigestPool::Result>> ahead;
    int64 aheadBytes = 0;
    // Last: it ends before the futures above go.
    DigestPool pool;

    std::shared_future<DigestPool::Result> Of(int fd, int64 offset, int64 size) {
        Region region;
        if (RegionOf(fd, offset, size, &region)) {
            const auto found = ahead.find(region);
            if (found != ahead.end()) return found->second;
        }
        return pool.Add(fd, offset, size);
    }
    // The region of the file fd is open on, whichever descriptor it is.
    static bool RegionOf(int fd, int64 offset, int64 size, Region* region) {
        struct stat st;
        if (fstat(fd, &st) != 0) return false;
        *region = std::make_tuple(uint64(st.st_dev), uint64(st.st_ino), offset, size);
        return true;
    }
};

struct YInstallRun::WriteBack : WriteBackBeside {};

YInstallRun::YInstallRun() : folders_(new FolderCache), umask_(YPlatform::ProcessUmask()) {}

YInstallRun::~YInstallRun() {
    if (open_) Rollback();
}

YInstallRun::Recovered YInstallRun::Recover(const YString& folder) {
    const std::string path = JournalPath(folder);
    std::string main = SystemText(folder);
    while (main.size() > 1 && main.back() == '/') main.pop_back();
    SafeFolder parent;
    std::string name;
    std::string text;
    if (OpenParent(path, false, &parent, &name) != 0 || !ReadJournal(parent, name, &text))
        return RecoverSide(main) ? kFinished : kNothing;
    bool committed = false;
    std::vector<Step> steps = ParseJournal(text, &committed);
    YPlatform::FileIdentity journal;
    const Identities made(steps, parent.Identity(name, &journal) == 0 ? journal.born : -1);
    // A line naming anything outside the run's places changes nothing.
    const JournalPlaces places(main, steps, made);
    steps.erase(std::remove_if(steps.begin(), steps.end(), [&](const Step& step) { return !places.Trusted(step); }),
                steps.end());
    if (committed) {
        std::vector<std::string> last;
        for (const Step* step : CommitOrder(steps)) {
            if (step->kind == 'F') last.push_back(step->path);
            Finish(*step);
        }
        RemoveLast(last, path);
        RecoverSide(main);
        return kFinished;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) Undo(*it, made);
    parent.Unlink(name);
    // The folders that held the journal.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->kind == 'd') Undo(*it, made);
    RecoverSide(main);
    return kUndone;
}

int YInstallRun::Journal(char kind, const std::string& path, const std::string& extra) {
    steps_.push_back(Step{kind, path, extra});
    if (journal_ < 0) return 0;
    const std::string line = JournalLine(kind, path, extra, &journalled_);
    return YPlatform::WriteAll(journal_, line.data(), line.size(), journalPath_);
}

void YInstallRun::Note(char kind, const std::string& path, const std::string& extra) {
    if (Journal(kind, path, extra) != 0) FailJournal();
}

void YInstallRun::FailJournal() const {
    Fail("Error writing to file \"{0}\". Probably disk full.", journalPath_, YException::kDataFailure);
}

void YInstallRun::Begin(const YString& folder) {
    Recover(folder);
    // The folders that will hold the journal are noted beside the topmost
    // of them first: a kill before the journal holds them leaves nothing.
    std::string main = SystemText(folder);
    while (main.size() > 1 && main.back() == '/') main.pop_back();
    std::vector<std::string> missing;
    const std::string anchor = AnchorOf(main);
    for (std::string at = main; at.size() > anchor.size() && at.size() > 1;) {
        FileInfo info;
        if (YPlatform::GetFileInfo(at, &info, false) != ENOENT) break;
        missing.push_back(at);
        at = at.substr(0, std::max<size_t>(at.find_last_of('/'), 1));
    }
    SafeFolder side;
    std::string sideName;
    bool sideKept = false;
    if (!missing.empty()) {
        const std::string sidePath = SideJournalPath(missing);
        if (OpenParent(sidePath, false, &side, &sideName) == 0) {
            side.Unlink(sideName);
            int fd = -1;
            if (side.CreateFile(sideName, 0644, &fd) != 0)
                Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                     sidePath, YException::kCannotCreate);
            std::string lines;
            std::string previous;
            for (const std::string& path : missing) lines += JournalLine('d', path, std::string(), &previous);
            const bool written = YPlatform::WriteAll(fd, lines.data(), lines.size(), sidePath) == 0 &&
                                 YPlatform::SyncFile(fd, sidePath) == 0;
            YPlatform::CloseFile(fd);
            if (!written) {
                side.Unlink(sideName);
                Fail("Error writing to file \"{0}\". Probably disk full.", sidePath, YException::kDataFailure);
            }
            sideKept = true;
        }
    }
    try {
        MakeFolders(folder);
        journalPath_ = JournalPath(folder);
        SafeFolder parent;
        std::string name;
        OpenParentOrFail(journalPath_, false, &parent, &name);
        parent.Unlink(name);
        if (parent.CreateFile(name, 0644, &journal_) != 0)
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 journalPath_, YException::kCannotCreate);
        Created(parent.Path(), name);
        // The steps made before the journal existed.
        std::string lines;
        for (const Step& step : steps_) lines += JournalLine(step.kind, step.path, step.extra, &journalled_);
        if (!lines.empty() && YPlatform::WriteAll(journal_, lines.data(), lines.size(), journalPath_) != 0)
            Fail("Error writing to file \"{0}\". Probably disk full.", journalPath_, YException::kDataFailure);
    } catch (...) {
        // Undone by the caller's rollback, in this process.
        if (sideKept) side.Unlink(sideName);
        throw;
    }
    if (sideKept) side.Unlink(sideName);
}

namespace {

// folder is path or lies above it.
bool Holds(const std::string& folder, const std::string& path) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || folder == "/" || path[folder.size()] == '/');
}

size_t DepthOf(const std::string& path) {
    return path == "/" ? 0 : static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
}

// Where the folders every stride levels down path end in it: the k-th
// holds the end of the one (k + 1) * stride levels down.
std::vector<size_t> EndsEvery(const std::string& path, size_t stride) {
    std::vector<size_t> ends;
    size_t level = 0;
    for (size_t at = path == "/" ? std::string::npos : 0; at != std::string::npos;) {
        const size_t next = path.find('/', at + 1);
        if (++level % stride == 0) ends.push_back(next == std::string::npos ? path.size() : next);
        at = next;
    }
    return ends;
}

}  // namespace

void YInstallRun::FolderCache::Thin() {
    stride *= 2;
    for (auto it = marks.begin(); it != marks.end();)
        it = DepthOf(it->first) % stride != 0 ? marks.erase(it) : std::next(it);
}

int YInstallRun::Reach(const std::string& path, bool create, const SafeFolder** folder, std::string* blocked,
                       const YString* text) {
    FolderCache& cache = *folders_;
    std::vector<FolderCache::Entry>& entries = cache.entries;
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].path != path) continue;
        std::rotate(entries.begin() + i, entries.begin() + i + 1, entries.end());
        *folder = entries.back().folder.get();
        return 0;
    }
    const size_t depth = DepthOf(path);
    // The ends of the folders where marks lie, found when first needed.
    std::vector<size_t> ends;
    size_t endsStride = 0;
    const auto endOf = [&](size_t level) {
        if (endsStride != cache.stride) {
            ends = EndsEvery(path, cache.stride);
            endsStride = cache.stride;
        }
        return ends[level / endsStride - 1];
    };
    // The deepest open folder above path, at or below the trusted anchor.
    const std::string anchor = AnchorOf(path);
    const SafeFolder* from = nullptr;
    size_t fromDepth = 0;
    for (;;) {
        from = nullptr;
        for (const FolderCache::Entry& entry : entries)
            if (entry.path.size() >= anchor.size() && entry.path.size() < path.size() && Holds(entry.path, path) &&
                (from == nullptr || entry.path.size() > from->Path().size()))
                from = entry.folder.get();
        fromDepth = DepthOf(from != nullptr ? from->Path() : anchor);
        const size_t stride = cache.stride;
        for (size_t at = depth == 0 ? 0 : (depth - 1) / stride * stride; at > fromDepth; at -= stride) {
            const auto mark = cache.marks.find(std::string_view(path.data(), endOf(at)));
            if (mark == cache.marks.end()) continue;
            from = mark->second.get();
            fromDepth = at;
            break;
        }
        // The marks this walk leaves on its way must fit.
        const size_t first = (fromDepth / stride + 1) * stride;
        const size_t adding = first < depth ? (depth - 1 - first) / stride + 1 : 0;
        if (cache.marks.size() + adding <= FolderCache::kMarks) break;
        cache.Thin();
    }
    std::vector<std::string> made;
    // Each folder is journalled before it is made: a run killed at any
    // point leaves none that its undo does not know.
    std::vector<std::string> noted;
    int journalError = 0;
    const SafeFolder::BeforeMaking note = [&](const std::string& one) {
        journalError = Journal('d', one, std::string());
        noted.push_back(one);
        return journalError != 0 ? EIO : 0;
    };
    const SafeFolder::BeforeMaking* before = create ? &note : nullptr;
    int error = 0;
    // The open folders above the ones this walk may make.
    std::vector<const SafeFolder*> opened;
    if (from != nullptr) opened.push_back(from);
    // Marks on the way down, then the folder itself.
    for (size_t at = (fromDepth / cache.stride + 1) * cache.stride; at < depth; at += cache.stride) {
        const std::string stop = path.substr(0, endOf(at));
        std::unique_ptr<SafeFolder> mark(new SafeFolder);
        error = from != nullptr ? mark->OpenFrom(*from, stop, create, 0755, &made, blocked, before)
                                : mark->Open(anchor, stop, create, 0755, &made, blocked, before);
        if (error != 0) break;
        from = mark.get();
        opened.push_back(from);
        cache.marks[stop] = std::move(mark);
    }
    std::unique_ptr<SafeFolder> open(new SafeFolder);
    if (error == 0)
        error = from != nullptr ? open->OpenFrom(*from, path, create, 0755, &made, blocked, before)
                                : open->Open(anchor, path, create, 0755, &made, blocked, before);
    // A folder noted but not made (there meanwhile, or refused) is not this
    // run's to undo.
    for (const std::string& one : noted) {
        if (std::find(made.begin(), made.end(), one) != made.end()) continue;
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
            if (it->kind == 'd' && it->path == one) {
                steps_.erase(std::next(it).base());
                break;
            }
    }
    // Each made folder's identity is read in the folder above it, open
    // already or opened from the one above that: its whole path is never
    // walked again (nor too long for the system).
    std::unique_ptr<SafeFolder> cursor;
    for (const std::string& one : made) {
        std::string above, name;
        Split(one, &above, &name);
        if (journalError == 0) {
            const SafeFolder* parent = nullptr;
            for (const SafeFolder* candidate : opened)
                if (candidate->Path() == above) parent = candidate;
            if (parent == nullptr && !(cursor && cursor->Path() == above)) {
                std::unique_ptr<SafeFolder> next(new SafeFolder);
                const int reached = cursor && Holds(cursor->Path(), above)
                                        ? next->OpenFrom(*cursor, above, false, 0755)
                                        : next->Open(AnchorOf(above), above, false, 0755);
                cursor.reset(reached == 0 ? next.release() : nullptr);
            }
            if (parent == nullptr) parent = cursor.get();
            FileInfo info;
            YPlatform::FileIdentity identity;
            if (parent != nullptr && parent->Info(name, &info) == 0 && info.kind == FileKind::Folder &&
                parent->Identity(name, &identity) == 0)
                journalError = Journal('i', one, IdentityText(identity));
        }
        Created(above, name);
        fresh_[one];
        if (!recording) continue;
        YInstallRecordItem item;
        item.path = text != nullptr && one == path ? *text : FromSystem(one);
        item.type = YInstallRecordItem::kFolder;
        record.push_back(item);
    }
    if (journalError != 0) FailJournal();
    if (error != 0) return error;
    if (entries.size() >= FolderCache::kSize) entries.erase(entries.begin());
    entries.push_back(FolderCache::Entry{path, std::move(open)});
    *folder = entries.back().folder.get();
    return 0;
}

int YInstallRun::ReachParent(const std::string& path, const SafeFolder** folder, std::string* name) {
    std::string parent;
    Split(path, &parent, name);
    return Reach(parent, false, folder);
}

const SafeFolder& YInstallRun::ParentOrFail(const std::string& path, bool create, std::string* name) {
    std::string parent;
    Split(path, &parent, name);
    const SafeFolder* folder = nullptr;
    std::string blocked;
    const int error = Reach(parent, create, &folder, &blocked);
    if (error == ELOOP) FailLink(blocked);
    if (error != 0) Fail("Could not create path \"{0}\".", blocked.empty() ? parent : blocked);
    return *folder;
}

void YInstallRun::Created(const std::string& folder, const std::string& name) {
    const auto found = fresh_.find(folder);
    if (found != fresh_.end()) found->second.insert(name);
}

void YInstallRun::Forget(const std::string& path) {
    fresh_.clear();
    std::vector<FolderCache::Entry>& entries = folders_->entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const FolderCache::Entry& entry) { return Holds(path, entry.path); }),
                  entries.end());
    auto& marks = folders_->marks;
    for (auto it = marks.lower_bound(path); it != marks.end() && it->first.compare(0, path.size(), path) == 0;)
        it = Holds(path, it->first) ? marks.erase(it) : std::next(it);
}

void YInstallRun::MakeFolders(const YString& path) {
    std::string system = SystemText(path);
    while (system.size() > 1 && system.back() == '/') system.pop_back();
    if (system.empty() || system[0] != '/')
        Fail("Invalid file name \"{0}\" in the installation log.", system, YException::kInvalidArgument);
    const bool found = recordFound && recording && KindOf(FromSystem(system)) == 1;
    const SafeFolder* folder = nullptr;
    std::string blocked;
    // The record keeps the caller's text when its system form gives it back
    // (a lone surrogate would come back as U+FFFD).
    bool same = path.Length() > 0 && path.CharAt(path.Length() - 1) != u'/';
    for (int32 i = 0; same && i < path.Length(); ++i) same = path.CharAt(i) < 0xD800 || path.CharAt(i) > 0xDFFF;
    const int error = Reach(system, true, &folder, &blocked, same ? &path : nullptr);
    if (error == ELOOP) FailLink(blocked);
    if (error != 0) Fail("Could not create path \"{0}\".", blocked.empty() ? system : blocked);
    if (!found) return;
    const YString text = FromSystem(system);
    for (const YInstallRecordItem& item : record)
        if (item.type == YInstallRecordItem::kFolder && YSameText(item.path, text)) return;
    YInstallRecordItem item;
    item.path = text;
    item.type = YInstallRecordItem::kFolder;
    record.push_back(item);
}

void YInstallRun::WriteFile(const YString& path, YStream& data, int64 size, const YString& md5, uint16 mode,
                            YMemoryStream& scratch, const std::function<void(int64)>& progress) {
    const std::string target = SystemText(path);
    std::string name;
    const SafeFolder& folder = ParentOrFail(target, true, &name);
    const std::string& parent = folder.Path();
    FileInfo info;
    const auto fresh = fresh_.find(parent);
    // A new file in a folder this run made gets its own name directly once
    // whole: nothing of the person's can be there. A program is always
    // written under a work name and renamed: one found half-written under
    // its name after a kill would crash when started, the installed copy
    // that finishes or undoes the run above all.
    const bool isNew = fresh != fresh_.end() && fresh->second.count(name) == 0;
    const bool direct = isNew && (mode & 0111) == 0;
    const int found = isNew ? ENOENT : folder.Info(name, &info);
    if (found == 0 && info.kind == FileKind::Link) FailLink(target);
    if (found == 0 && info.kind != FileKind::File)
        Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.", target,
             YException::kCannotCreate);
    bool replacing = found == 0;
    YString keptName;
    if (replacing && IsPersons(path, target) && !HoldsAlready(target, data, size, md5)) {
        keptName = SetAside(folder, target, name);
        replacing = false;
    }
    if (known_) known_->written.insert(target);
    Note(replacing ? 'r' : 'n', target);

    // A new file in a folder the run made is made without a name and named
    // once whole, so that a kill before leaves nothing; where the file
    // system cannot, and elsewhere, it is written under a work name.
    const std::string work = name + kNew;
    int fd = -1;
    int created = direct ? folder.CreateUnnamed(name, mode, &fd, umask_) : EOPNOTSUPP;
    const bool unnamed = created == 0;
    if (created == EOPNOTSUPP || created == EISDIR || created == EINVAL) {
        created = folder.CreateFile(work, mode, &fd, umask_);
        if (created == EEXIST) {
            // A leftover of a run that was killed.
            folder.Unlink(work);
            created = folder.CreateFile(work, mode, &fd, umask_);
        }
        if (created == 0) Created(parent, work);
    }
    if (created != 0)
        Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.", target,
             YException::kCannotCreate);
    // The file's name now, for the cleanup of a failure: none while unnamed.
    std::string current = unnamed ? std::string() : work;
    try {
        // Noted before the file has the target's name: the undo of a killed
        // run deletes what has that name only when it is this file.
        YPlatform::FileIdentity identity;
        if (YPlatform::IdentityOf(fd, &identity) != 0)
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 target, YException::kCannotCreate);
        Note('i', target, IdentityText(identity));
        // Blocks small enough to stay in the cache between reading, digesting
        // and writing.
        constexpr int32 kBlock = 262144;
        // A large deferred file from a stored library entry is digested from
        // the library on a thread of its own (started ahead when asked)
        // while it and the next files are written; any other large file is
        // digested beside the writing, from two blocks in turn.
        const bool large = size >= YInstallRun::kDigestApart;
        int from = -1;
        int64 fromAt = 0;
        const bool later = large && deferRenames && StoredWhole(data, size, &from, &fromAt);
        const bool beside = large && !later;
        std::shared_future<DigestPool::Result> sourceDigest;
        if (later) {
            if (!digests_) digests_.reset(new Digests);
            sourceDigest = digests_->Of(from, fromAt, size);
        }
        // The caller's buffer, sized once to the installer's copy block.
        constexpr int32 kRoom = 1048576;
        if (scratch.GetLength() < kRoom) scratch.SetSize(kRoom);
        uint8* const blocks[2] = {scratch.GetWritableBuffer(), scratch.GetWritableBuffer() + (beside ? kBlock : 0)};
        YMD5Stream digest(0);
        std::unique_ptr<DigestBeside> worker(beside ? new DigestBeside(digest) : nullptr);
        int turn = 0;
        int64 done = 0;
        // The stored entry is copied inside the kernel.
        if (later) {
            while (done < size) {
                const size_t want = static_cast<size_t>(std::min<int64>(size - done, 8 * 1048576));
                size_t copied = 0;
                const int error = YPlatform::CopyRange(from, &fromAt, fd, want, &copied, target);
                done += static_cast<int64>(copied);
                if (progress && copied > 0) progress(static_cast<int64>(copied));
                if (error == 0) continue;
                if (done == 0 && (error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL)) break;
                if (error == ENODATA) FailCorrupt();
                Fail("Error writing to file \"{0}\". Probably disk full.", target, YException::kDataFailure);
            }
            if (done > 0) data.Seek(done, YStream::kCurrent);
        }
        while (done < size) {
            uint8* const block = blocks[turn];
            turn ^= 1;
            const int32 want = static_cast<int32>(size - done < kBlock ? size - done : kBlock);
            int32 read = 0;
            try {
                read = data.Read(block, want);
            } catch (const YException&) {
                FailCorrupt();
            }
            if (read <= 0) break;
            if (worker) worker->Add(block, read);
            const int error = YPlatform::WriteAll(fd, block, static_cast<size_t>(read), target);
            if (error != 0) Fail("Error writing to file \"{0}\". Probably disk full.", target, YException::kDataFailure);
            if (!worker && !later) digest.Write(block, read);
            done += read;
            if (progress) progress(read);
        }
        worker.reset();
        if (done != size) FailCorrupt();
        YString hex;
        if (!later) {
            digest.Finish();
            hex = YMD5StreamHex(digest);
            if (md5.Length() > 0 && YString::CompareNoCase(hex, 0, md5, 0, 0x7FFFFFFF) != 0) FailCorrupt();
        }
        if (direct) {
            // Whole: named; what appeared there meanwhile stays.
            if ((unnamed ? folder.Name(fd, name) : folder.Rename(work, name, false)) != 0)
                Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                     target, YException::kCannotCreate);
            current = name;
            Created(parent, name);
        }
        // A deferred file reaches the disk with the others, in one sync of
        // its file system before the renames.
        if ((deferRenames ? YPlatform::CheckFileFault(target, YPlatform::FileOp::Flush)
                          : YPlatform::SyncFile(fd, target)) != 0)
            Fail("Error writing to file \"{0}\". Probably disk full.", target, YException::kDataFailure);
        // A large deferred file is closed, its write-back started, beside
        // the next ones (small ones would only hold up the writing).
        if (later) {
            if (!writeBack_) writeBack_.reset(new WriteBack);
            writeBack_->Hand(fd);
        } else {
            YPlatform::CloseFile(fd);
        }
        fd = -1;
        if (later) digests_->jobs.push_back(Digests::Job{target, md5, recording ? int64(record.size()) : -1, sourceDigest});
        if (direct) {
            // Its name reaches the disk with the data: in the sync before the
            // renames, or the one before the commit.
            if (deferRenames)
                Written(parent);
            else
                Touched(parent);
        } else if (deferRenames) {
            pending_.push_back(Pending{target, replacing});
        } else {
            fresh_.erase(parent);
            PutInPlace(folder, target, name, replacing);
            Touched(parent);
        }
        YInstallRecordItem item;
        item.path = path;
        item.size = size;
        item.md5 = hex;
        item.kept = keptName;
        if (recording) record.push_back(item);
    } catch (...) {
        if (fd >= 0) YPlatform::CloseFile(fd);
        if (!current.empty()) folder.Unlink(current);
        throw;
    }
}

void YInstallRun::DigestAhead(YStream& data, int64 size) {
    // Enough to keep every processor busy while the first files are copied;
    // the rest start as they are written.
    constexpr int64 kAheadBudget = 1024 * 1048576;
    int from = -1;
    int64 at = 0;
    if (!deferRenames || size < YInstallRun::kDigestApart || !StoredWhole(data, size, &from, &at)) return;
    if (!digests_) digests_.reset(new Digests);
    if (digests_->aheadBytes > kAheadBudget - size) return;
    Digests::Region region;
    if (!Digests::RegionOf(from, at, size, &region)) return;
    auto& ahead = digests_->ahead[region];
    if (ahead.valid()) return;
    ahead = digests_->pool.Add(from, at, size);
    digests_->aheadBytes += size;
}

void YInstallRun::KnowEarlier(const std::vector<YInstallRecordItem>& earlier) {
    known_.reset(new Known);
    for (const YInstallRecordItem& item : earlier) known_->earlier[SystemText(item.path)] = item;
}

bool YInstallRun::IsPersons(const YString& path, const std::string& target) {
    if (!known_ || known_->written.count(target) != 0) return false;
    const auto found = known_->earlier.find(target);
    if (found == known_->earlier.end() || found->second.type != YInstallRecordItem::kFile) return true;
    // Known without a digest: the product's own bookkeeping.
    if (found->second.md5.Length() == 0) return false;
    return !IsUnchangedFile(path, found->second.size, found->second.md5);
}

YString YInstallRun::SetAside(const SafeFolder& folder, const std::string& target, const std::string& name) {
    fresh_.clear();
    FileInfo info;
    std::string aside = name + kKept;
    for (int n = 2; folder.Info(aside, &info) != ENOENT; ++n) {
        if (n > 1000) Fail("Could not delete file \"{0}\".", target);
        aside = name + kKept + "-" + std::to_string(n);
    }
    Note('p', target, aside);
    if (folder.Rename(name, aside, false) != 0) {
        steps_.pop_back();
        Fail("Could not delete file \"{0}\".", target);
    }
    kept.emplace_back(FromSystem(target), FromSystem(folder.Join(aside)));
    return FromSystem(aside);
}

bool YInstallRun::PutBack(const YString& path, const YString& keptName) {
    fresh_.clear();
    const std::string target = SystemText(path);
    const std::string aside = SystemText(keptName);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    // Only a name that SetAside gives: the record cannot move another file.
    if (!IsKeptName(name, aside)) return false;
    FileInfo info;
    if (folder->Info(aside, &info) != 0 || info.kind != FileKind::File || folder->Info(name, &info) != ENOENT)
        return false;
    Note('b', target, aside);
    if (folder->Rename(aside, name, false) == 0) return true;
    steps_.pop_back();
    return false;
}

void YInstallRun::WriteBytes(const YString& path, const void* data, int64 size, uint16 mode) {
    // Read where they lie: a deep tree's state is large enough that a copy
    // of it costs more than its folders.
    YMemoryStream stream;
    stream.AttachExternal(static_cast<uint8*>(const_cast<void*>(data)), static_cast<int32>(size));
    YMemoryStream scratch;
    WriteFile(path, stream, size, YString(), mode, scratch);
}

int32 YInstallRun::KindOf(const YString& path) {
    const std::string target = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    const int error = ReachParent(target, &folder, &name);
    if (error == ELOOP) return 2;
    if (error != 0) return -1;
    FileInfo info;
    if (folder->Info(name, &info) != 0) return -1;
    switch (info.kind) {
    case FileKind::File:
        return 0;
    case FileKind::Folder:
        return 1;
    case FileKind::Link:
        return 2;
    default:
        return 3;
    }
}

void YInstallRun::RemoveFile(const YString& path) {
    fresh_.clear();
    const std::string target = SystemText(path);
    std::string name;
    const SafeFolder& folder = ParentOrFail(target, false, &name);
    FileInfo info;
    if (folder.Info(name, &info) != 0) return;
    if (info.kind == FileKind::Link) FailLink(target);
    if (info.kind != FileKind::File) Fail("Could not delete file \"{0}\".", target);
    Note('x', target);
    if (folder.Rename(name, name + kOld, true) != 0) {
        steps_.pop_back();
        Fail("Could not delete file \"{0}\".", target);
    }
    gone_.insert(target + kOld);
}

bool YInstallRun::RemoveFolder(const YString& path) {
    fresh_.clear();
    const std::string target = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    FileInfo info;
    if (folder->Info(name, &info) != 0 || info.kind != FileKind::Folder) return false;
    Note('e', target);
    if (folder->RemoveFolder(name) == 0) {
        Forget(target);
        return true;
    }
    steps_.pop_back();
    // Empty but for what this run keeps aside until it commits?
    const SafeFolder* inside = nullptr;
    if (Reach(target, false, &inside) != 0) return false;
    std::vector<std::string> names;
    if (inside->List(&names) != 0 || names.empty()) return false;
    for (const std::string& entry : names)
        if (gone_.count(inside->Join(entry)) == 0) return false;
    Note('E', target);
    gone_.insert(target);
    return true;
}

bool YInstallRun::DeleteAtCommit(const YString& path, bool first) {
    const std::string target = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    FileInfo info;
    if (folder->Info(name, &info) != 0) return false;
    if (info.kind != FileKind::File && info.kind != FileKind::Link) return false;
    if (first && info.kind != FileKind::File) return false;
    Note('D', target, info.kind == FileKind::Link ? "link" : first ? kFirst : "");
    int linked = folder->HardLink(name, name + kOld);
    if (linked == EEXIST) {
        // A leftover of a run that was killed.
        folder->Unlink(name + kOld);
        linked = folder->HardLink(name, name + kOld);
    }
    if (linked != 0) {
        steps_.pop_back();
        return false;
    }
    gone_.insert(target);
    gone_.insert(target + kOld);
    return true;
}

void YInstallRun::RemoveFolderLast(const YString& path) {
    std::string target = SystemText(path);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    Note('F', target);
    last_.push_back(target);
}

void YInstallRun::MakeLink(const YString& target, const YString& link) {
    fresh_.clear();
    const std::string path = SystemText(link);
    std::string name;
    const SafeFolder& folder = ParentOrFail(path, false, &name);
    const size_t steps = steps_.size();
    Note('l', path);
    // Made under a work name and named once its identity is noted: the undo
    // of a killed run deletes only the link it made.
    const std::string work = name + kNew;
    folder.Unlink(work);
    YPlatform::FileIdentity identity;
    int error = YPlatform::CheckFileFault(path, YPlatform::FileOp::Link);
    if (error == 0) error = folder.MakeLink(SystemText(target), work);
    if (error == 0) error = folder.Identity(work, &identity);
    if (error == 0 && Journal('i', path, IdentityText(identity)) != 0) {
        folder.Unlink(work);
        FailJournal();
    }
    if (error == 0) error = folder.Rename(work, name, false);
    if (error != 0) {
        folder.Unlink(work);
        steps_.resize(steps);
        throw YException("",
                         YFormat::Create(YTranslate("Could not create file link at \"{0}\" to \"{1}\"."))
                             .Arg(link)
                             .Arg(target)
                             .GetResult(),
                         YException::kGeneral);
    }
    YInstallRecordItem item;
    item.path = link;
    item.type = YInstallRecordItem::kLink;
    item.target = target;
    if (recording) record.push_back(item);
}

bool YInstallRun::RemoveLink(const YString& link) {
    fresh_.clear();
    const std::string path = SystemText(link);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(path, &folder, &name) != 0) return false;
    std::string text;
    if (folder->ReadLink(name, &text) != 0) return false;
    Note('k', path, text);
    if (folder->Unlink(name) == 0) return true;
    steps_.pop_back();
    return false;
}

bool YInstallRun::DigestOf(const std::string& target, int64 size, YString* hex) {
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    FileInfo info;
    if (folder->Info(name, &info) != 0 || info.kind != FileKind::File || info.size != size) return false;
    int fd = -1;
    if (folder->OpenFile(name, &fd) != 0) return false;
    YMD5Stream digest(0);
    std::vector<uint8> block(1 << 16);
    int64 total = 0;
    for (;;) {
        const ssize_t n = read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        digest.Write(block.data(), static_cast<int32>(n));
        total += n;
    }
    YPlatform::CloseFile(fd);
    digest.Finish();
    *hex = YMD5StreamHex(digest);
    return total == size;
}

bool YInstallRun::IsUnchangedFile(const YString& path, int64 size, const YString& md5) {
    YString hex;
    return DigestOf(SystemText(path), size, &hex) && YString::CompareNoCase(hex, 0, md5, 0, 0x7FFFFFFF) == 0;
}

bool YInstallRun::HoldsAlready(const std::string& target, YStream& data, int64 size, const YString& md5) {
    YString found;
    if (!DigestOf(target, size, &found)) return false;
    if (md5.Length() > 0) return YString::CompareNoCase(found, 0, md5, 0, 0x7FFFFFFF) == 0;
    // Without a digest to compare with, the data's own, read ahead once.
    int64 start = 0;
    try {
        start = data.GetPosition();
    } catch (const YException&) {
        return false;
    }
    try {
        YMD5Stream digest(0);
        std::vector<uint8> block(1 << 16);
        int64 done = 0;
        while (done < size) {
            const int32 want = static_cast<int32>(std::min<int64>(size - done, int64(block.size())));
            const int32 read = data.Read(block.data(), want);
            if (read <= 0) break;
            digest.Write(block.data(), read);
            done += read;
        }
        data.Seek(start, YStream::kBegin);
        if (done != size) return false;
        digest.Finish();
        return YString::CompareNoCase(found, 0, YMD5StreamHex(digest), 0, 0x7FFFFFFF) == 0;
    } catch (const YException&) {
        // The copy reads the data from where it was; a stream that cannot
        // go back fails the write rather than copying from the middle.
        data.Seek(start, YStream::kBegin);
        return false;
    }
}

bool YInstallRun::IsLinkTo(const YString& path, const YString& target) {
    const std::string link = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(link, &folder, &name) != 0) return false;
    std::string text;
    return folder->ReadLink(name, &text) == 0 && text == SystemText(target);
}

int64 YInstallRun::FreeSpace(const YString& path) {
    std::string folder = SystemText(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    for (;;) {
        SafeFolder open;
        if (open.Open(AnchorOf(folder), folder, false, 0755) == 0) {
            int64_t bytes = 0;
            if (open.FreeSpace(&bytes) != 0) return -1;
            const int64 limit = YTestFreeBytesLimit();
            return limit >= 0 && limit < bytes ? limit : bytes;
        }
        if (folder.size() <= 1) return -1;
        const size_t slash = folder.find_last_of('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

void YInstallRun::Touched(const std::string& folder) {
    if (std::find(touched_.begin(), touched_.end(), folder) == touched_.end()) touched_.push_back(folder);
}

void YInstallRun::Written(const std::string& folder) {
    // Files come folder by folder.
    if (written_.empty() || written_.back() != folder) written_.push_back(folder);
}

void YInstallRun::SyncFolders(const std::vector<std::string>& folders) {
    std::vector<uint64_t> synced;
    for (const std::string& path : folders) {
        const SafeFolder* folder = nullptr;
        if (Reach(path, false, &folder) != 0) continue;
        uint64_t device = 0;
        const bool known = folder->Device(&device) == 0;
        const bool first = !known || std::find(synced.begin(), synced.end(), device) == synced.end();
        const int error = first ? folder->SyncFileSystem() : YPlatform::CheckFileFault(path, YPlatform::FileOp::Flush);
        if (error != 0) Fail("Error writing to file \"{0}\". Probably disk full.", path, YException::kDataFailure);
        if (known && first) synced.push_back(device);
    }
}

void YInstallRun::Verify() {
    if (!digests_) return;
    // Every digest ends before anything is thrown: none reads a file that
    // the rollback removes.
    std::unique_ptr<Digests> digests(std::move(digests_));
    for (Digests::Job& job : digests->jobs) job.result.wait();
    for (Digests::Job& job : digests->jobs) {
        const DigestPool::Result& result = job.result.get();
        if (result.first == ENODATA) FailCorrupt();
        if (result.first != 0) Fail("Error reading from file \"{0}\".", job.target, YException::kDataFailure);
        if (job.md5.Length() > 0 && YString::CompareNoCase(result.second, 0, job.md5, 0, 0x7FFFFFFF) != 0)
            FailCorrupt();
        if (job.recordIndex >= 0 && job.recordIndex < int64(record.size())) record[job.recordIndex].md5 = result.second;
    }
}

void YInstallRun::Publish() {
    fresh_.clear();
    Verify();
    if (pending_.empty() && written_.empty()) return;
    std::vector<std::string> parents;
    std::unordered_set<std::string> seen;
    for (const std::string& folder : written_)
        if (seen.insert(folder).second) parents.push_back(folder);
    for (const Pending& one : pending_) {
        std::string parent, name;
        Split(one.target, &parent, &name);
        if (seen.insert(parent).second) parents.push_back(parent);
    }
    // The data first, then the names that point at it.
    writeBack_.reset();
    SyncFolders(parents);
    written_.clear();
    for (const Pending& one : pending_) {
        std::string name;
        const SafeFolder& folder = ParentOrFail(one.target, false, &name);
        PutInPlace(folder, one.target, name, one.replacing);
        Touched(folder.Path());
    }
    pending_.clear();
}

void YInstallRun::Commit() {
    if (!open_) return;
    Publish();
    // The renames reach the disk before the journal says the run is done.
    SyncFolders(touched_);
    if (journal_ >= 0) {
        const std::string line = "C\n";
        if (YPlatform::WriteAll(journal_, line.data(), line.size(), journalPath_) != 0)
            Fail("Error writing to file \"{0}\". Probably disk full.", journalPath_, YException::kDataFailure);
    }
    open_ = false;
    for (const Step* step : CommitOrder(steps_)) {
        // A new file's work copy was renamed into place, or removed, already.
        if (!KeepsAside(step->kind) || step->kind == 'n') continue;
        const SafeFolder* folder = nullptr;
        std::string name;
        try {
            if (ReachParent(step->path, &folder, &name) != 0) continue;
        } catch (const YException&) {
            continue;
        }
        FinishIn(*folder, name, *step);
        if (step->kind == 'E') Forget(step->path);
    }
    steps_.clear();
    gone_.clear();
    touched_.clear();
    std::string journal;
    if (journal_ >= 0) {
        YPlatform::CloseFile(journal_);
        journal_ = -1;
        journal = journalPath_;
    }
    for (const std::string& path : last_) Forget(path);
    RemoveLast(last_, journal);
    last_.clear();
}

void YInstallRun::Rollback() {
    fresh_.clear();
    if (!open_) return;
    open_ = false;
    digests_.reset();
    writeBack_.reset();
    // Undoing removes folders: every step opens its own.
    folders_->Clear();
    const Identities made(steps_);
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) Undo(*it, made);
    if (journal_ >= 0) {
        YPlatform::CloseFile(journal_);
        journal_ = -1;
        SafeFolder folder;
        std::string name;
        try {
            if (OpenParent(journalPath_, false, &folder, &name) == 0) folder.Unlink(name);
        } catch (const YException&) {
        }
        // The folders that held the journal.
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
            if (it->kind == 'd') Undo(*it, made);
    }
    steps_.clear();
    gone_.clear();
    last_.clear();
    pending_.clear();
    written_.clear();
    touched_.clear();
    record.clear();
    kept.clear();
}

std::string YInstallRecordKey(const YString& path) { return SystemText(path); }

void YKeepKeptName(YInstallRecordItem& again, const YInstallRecordItem& earlier) {
    if (again.kept.Length() == 0 && again.type == YInstallRecordItem::kFile && earlier.type == YInstallRecordItem::kFile)
        again.kept = earlier.kept;
}

void YWriteInstallRecord(YXmlItem& root, const std::vector<YInstallRecordItem>& record) {
    for (int32 i = root.ChildCount() - 1; i >= 0; --i)
        if (YIsInstallElement(*root.Child(i), "installrecord")) root.DeleteSubItem(i);
    YXmlItem* list = root.AddSubItem(YString("installrecord"));
    for (int32 i = 0; i < static_cast<int32>(record.size()); ++i) {
        const YInstallRecordItem& one = record[i];
        YXmlItem* item = list->AddSubItem(YString("item"));
        item->SetAttribute(YString("path"), one.path);
        if (one.type == YInstallRecordItem::kFolder) {
            item->SetAttribute(YString("type"), YString("dir"));
        } else if (one.type == YInstallRecordItem::kLink) {
            item->SetAttribute(YString("type"), YString("link"));
            item->SetAttribute(YString("target"), one.target);
        } else {
            item->SetAttribute(YString("size"), YString::FromInt64(one.size, 10, 0, u' '));
            item->SetAttribute(YString("md5"), one.md5);
            if (one.kept.Length() > 0) item->SetAttribute(YString("kept"), one.kept);
        }
    }
}

bool YReadInstallRecord(const YXmlItem& root, std::vector<YInstallRecordItem>& record) {
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        const YXmlItem& list = *root.Child(i);
        if (!YIsInstallElement(list, "installrecord")) continue;
        for (int32 k = 0; k < list.ChildCount(); ++k) {
            const YXmlItem& item = *list.Child(k);
            if (!YIsInstallElement(item, "item")) continue;
            YInstallRecordItem one;
            one.path = item.GetRequiredAttribute(YString("path"));
            const YString type = item.GetAttribute(YString("type"), YString());
            if (YIsInstallOp(type, "dir")) {
                one.type = YInstallRecordItem::kFolder;
            } else if (YIsInstallOp(type, "link")) {
                one.type = YInstallRecordItem::kLink;
                one.target = item.GetRequiredAttribute(YString("target"));
            } else {
                one.size = YString::ToInt64(item.GetRequiredAttribute(YString("size")), 10);
                one.md5 = item.GetRequiredAttribute(YString("md5"));
                one.kept = item.GetAttribute(YString("kept"), YString());
            }
            record.push_back(one);
        }
        return true;
    }
    return false;
}
