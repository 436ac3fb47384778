#include "setup/engine/YInstallJournal.h"

#include "setup/engine/YInstallLock.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <unordered_set>
#include <unistd.h>

#include "core/YException.h"
#include "io/YFileSupport.h"
#include "io/YXmlItem.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YProductPerson.h"

using YFileSupport::FromSystem;
using YPlatform::FileInfo;
using YPlatform::FileKind;
using YPlatform::SafeFolder;

namespace YRun {

namespace {

constexpr size_t kSharedFrom = 256;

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

}  // namespace

std::string IdentityText(const YPlatform::FileIdentity& identity) {
    return std::to_string(identity.device) + ":" + std::to_string(identity.inode);
}

namespace {
constexpr char kStepLetters[] = "nrxDl";
constexpr char kWorkLetters[] = "NRXGL";
// Every letter a step line of any version has.
constexpr char kLetters[] = "deEnrxlkpbDFiNRXGLoJ";
}  // namespace

char WorkLetter(char kind, const std::string& extra) {
    if (!HasWorkNames(kind) || extra.find('/') == std::string::npos) return kind;
    return kWorkLetters[std::strchr(kStepLetters, kind) - kStepLetters];
}

char StepLetter(char letter) {
    const char* at = letter != 0 ? std::strchr(kWorkLetters, letter) : nullptr;
    return at == nullptr ? letter : kStepLetters[at - kWorkLetters];
}

namespace {

// The folder a step's path lies in; recovery passes over a step whose folder went.
// Reached through the folders open for the steps before: the next step of
// a deep tree is mostly a level away, not its whole depth.
bool OpenStepFolder(const YInstallRun::Step& step, SafeFolder* folder, std::string* name, YInstallFolders& open) {
    try {
        std::string parent;
        Split(step.path, &parent, name);
        const SafeFolder* reached = nullptr;
        return open.Reach(parent, false, &reached) == 0 && folder->OpenFrom(*reached, parent, false, 0755) == 0;
    } catch (const YException&) {
        return false;
    }
}

// The two names in folder are one file (or link).
bool SameEntry(const SafeFolder& folder, const std::string& one, const std::string& other) {
    YPlatform::FileIdentity first, second;
    return folder.Identity(one, &first) == 0 && folder.Identity(other, &second) == 0 &&
           IdentityText(first) == IdentityText(second);
}

// The two names in folder are links with the same text.
bool SameLinkText(const SafeFolder& folder, const std::string& one, const std::string& other) {
    std::string first, second;
    return folder.ReadLink(one, &first) == 0 && folder.ReadLink(other, &second) == 0 && first == second;
}

// The copy of a link the run made for a 'D' step, left under its work
// name by a kill before it took the link's name: by its identity, or,
// killed before that was noted, as a link no older than the journal and the
// same as the one at the name. Whatever the link points to, the copy is
// the run's; nothing else under that name is.
void UndoLinkCopy(const SafeFolder& folder, const std::string& name, const YInstallRun::Step& step,
                  const Identities& made) {
    FileInfo info;
    const WorkNames names = NamesOf(step.kind, step.extra, name);
    if (names.valid && names.flag == "link" && folder.Info(names.fresh, &info) == 0 && info.kind == FileKind::Link &&
        (made.Made(folder, names.fresh, step.path) ||
         (made.Fresh(folder, names.fresh) && SameLinkText(folder, name, names.fresh))))
        folder.Unlink(names.fresh);
}

// The file a write of the run made under its work name, by its identity,
// or, killed before that was noted, as one no older than the journal: a
// file of the person's with that name stays.
void UndoWorkFile(const SafeFolder& folder, const std::string& work, const std::string& path,
                  const Identities& made) {
    FileInfo info;
    if (folder.Info(work, &info) == 0 && info.kind == FileKind::File &&
        (made.Made(folder, work, path) || made.Fresh(folder, work)))
        folder.Unlink(work);
}

// Of a 'D' step recovery does not trust whole (a link of the person's may
// be at the name), only the run's copy of the link goes.
void UndoLinkCopy(const YInstallRun::Step& step, const Identities& made, YInstallFolders& open) {
    SafeFolder folder;
    std::string name;
    if (OpenStepFolder(step, &folder, &name, open)) UndoLinkCopy(folder, name, step, made);
}

// The folder at path (name in folder) that a kill left under a work name
// before it had its own: only the run's, by what the journal noted of it;
// a person's entry under such a name stays.
void RemoveWorkFolder(const SafeFolder& folder, const std::string& name, const std::string& path,
                      const Identities& made) {
    FileInfo info;
    std::string work = name + kNew;
    for (int n = 2; n <= SafeFolder::kMostWorkNames && folder.Info(work, &info) == 0; ++n) {
        if (info.kind == FileKind::Folder && made.MadeWorkFolder(folder, work, path)) {
            folder.RemoveFolder(work);
            return;
        }
        work = name + kNew + "-" + std::to_string(n);
    }
}

// What has the second name of a replacing step ('r') is the file the run
// set aside there: by the identity it noted, or, where an earlier version
// noted none, while the name holds the run's new file (runs), which took
// the name only once the old one had the second name.
bool SetAsideHere(const SafeFolder& folder, const std::string& old, const YInstallRun::Step& step,
                  const Identities& made, bool runs) {
    return made.NotedAside(step.path) ? made.Aside(folder, old, step.path) : runs;
}

}  // namespace

void Undo(const YInstallRun::Step& step, const Identities& made, YInstallFolders& open) {
    SafeFolder folder;
    std::string name;
    if (!OpenStepFolder(step, &folder, &name, open)) return;
    // A folder that goes is not reached through again.
    if (step.kind == 'd') open.Forget(step.path);
    FileInfo info;
    const bool present = folder.Info(name, &info) == 0;
    const WorkNames names = NamesOf(step.kind, step.extra, name);
    if (!names.valid) return;
    switch (step.kind) {
    case 'd': {
        // Only the folder the run made, by its identity; and one a kill
        // left under its work name, before it had its own.
        RemoveWorkFolder(folder, name, step.path, made);
        if (present && info.kind == FileKind::Folder && made.MadeFolder(folder, name, step.path) &&
            !IsRootOrHome(folder, name))
            folder.RemoveFolder(name);
        break;
    }
    case 'e':
        if (!present) folder.MakeFolder(name, 0755);
        break;
    case 'n':
        UndoWorkFile(folder, names.fresh, step.path, made);
        if (present && info.kind == FileKind::File && made.Made(folder, name, step.path)) folder.Unlink(name);
        break;
    case 'r': {
        UndoWorkFile(folder, names.fresh, step.path, made);
        // The file kept aside goes back over the run's new one only: while
        // the name holds another, what has the second name may be the
        // person's. And only the file the run set aside (SetAsideHere).
        const bool runs = present && made.Made(folder, name, step.path);
        if (folder.Info(names.old, &info) == 0 && SetAsideHere(folder, names.old, step, made, runs)) {
            if (!present) folder.Rename(names.old, name, false);
            else if (runs) folder.Rename(names.old, name, true);
        }
        break;
    }
    case 'x':
        if (!present && folder.Info(names.old, &info) == 0 && made.Aside(folder, names.old, step.path))
            folder.Rename(names.old, name, false);
        break;
    case 'l':
        // Its work name: by its identity, or, killed before that was noted,
        // as a link no older than the journal.
        if (folder.Info(names.fresh, &info) == 0 && info.kind == FileKind::Link &&
            (made.Made(folder, names.fresh, step.path) || made.Fresh(folder, names.fresh)))
            folder.Unlink(names.fresh);
        if (present && made.Made(folder, name, step.path) && folder.Info(name, &info) == 0 &&
            info.kind == FileKind::Link)
            folder.Unlink(name);
        break;
    case 'D':
        UndoLinkCopy(folder, name, step, made);
        // A second link goes; a file moved to its second name is put back.
        // A second name that is another file than the name stays: it may
        // be the only copy of the file the run marked.
        if (folder.Info(names.old, &info) == 0) {
            if (!present) {
                if (made.Aside(folder, names.old, step.path)) folder.Rename(names.old, name, false);
            } else if (SameEntry(folder, name, names.old)) {
                folder.Unlink(names.old);
            }
        }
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

void FinishIn(const SafeFolder& folder, const std::string& name, const YInstallRun::Step& step,
              const Identities* made) {
    const char kind = step.kind;
    if (kind == 'E') {
        // The root and home folders are the person's, whatever a line says.
        if (!IsRootOrHome(folder, name)) folder.RemoveFolder(name);
        return;
    }
    const WorkNames names = NamesOf(kind, step.extra, name);
    if (!names.valid) return;
    if (kind == 'D') {
        // Only while the name is still the file the run named a second time:
        // what the journal merely names has no such second name.
        FileInfo info;
        const bool present = folder.Info(name, &info) == 0;
        const bool same = present && SameEntry(folder, name, names.old);
        if (same && info.kind == (names.flag == "link" ? FileKind::Link : FileKind::File)) folder.Unlink(name);
        // The second name goes when it was the name's, or, the name gone,
        // when it is the file the run set aside; a file there beside
        // another at the name was never the run's.
        if (same || (!present && (made == nullptr || made->Aside(folder, names.old, step.path))))
            folder.Unlink(names.old);
        return;
    }
    // A new file's work name was its name before the run committed: what
    // has that name now is not the run's. Of a journal found, a second name
    // goes only when it is the file the run set aside there.
    if ((kind == 'x' && (made == nullptr || made->Aside(folder, names.old, step.path))) ||
        (kind == 'r' && (made == nullptr || SetAsideHere(folder, names.old, step, *made,
                                                         made->Made(folder, name, step.path)))))
        folder.Unlink(names.old);
}

bool KeepsAside(char kind) { return kind == 'r' || kind == 'x' || kind == 'n' || kind == 'E' || kind == 'D'; }

void UndoJournalFolders(YInstallStepList<YInstallRun::Step>& steps, const std::vector<size_t>& indices,
                        const std::string& journal, const Identities& made, YInstallFolders& open) {
    // Told by their identities while the journal names them, and removed
    // after it as a committed run removes its last folders: noted beside
    // the topmost of them, so that a kill once the journal went leaves
    // them findable.
    std::vector<std::string> folders;
    YInstallRun::Step step;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (steps.KindAt(*it) != 'd') continue;
        steps.Walk(*it, &step);
        if (!Holds(step.path, journal) || step.path == journal) continue;
        SafeFolder folder;
        std::string name;
        if (!OpenStepFolder(step, &folder, &name, open)) continue;
        open.Forget(step.path);
        RemoveWorkFolder(folder, name, step.path, made);
        FileInfo info;
        if (folder.Info(name, &info) == 0 && info.kind == FileKind::Folder && made.MadeFolder(folder, name, step.path))
            folders.push_back(step.path);
    }
    std::string main, name;
    Split(journal, &main, &name);
    RemoveLast(folders, journal, main);
}

namespace {

// Lets go of what a committed step kept aside.
void Finish(const YInstallRun::Step& step, YInstallFolders& open, const Identities& made) {
    if (!KeepsAside(step.kind)) return;
    SafeFolder folder;
    std::string name;
    if (!OpenStepFolder(step, &folder, &name, open)) return;
    if (step.kind == 'E') open.Forget(step.path);
    FinishIn(folder, name, step, &made);
}

}  // namespace

bool GoesFirst(char kind, const std::string& extra) {
    return kind == 'D' && NamesOf(kind, extra, std::string()).flag == kFirst;
}

std::vector<size_t> CommitOrder(const YInstallStepList<YInstallRun::Step>& steps, const std::vector<size_t>& among) {
    std::vector<size_t> order;
    for (const bool first : {true, false})
        for (const size_t i : among)
            if (GoesFirst(steps.KindAt(i), steps.ExtraAt(i)) == first) order.push_back(i);
    return order;
}

std::string JournalLine(char kind, const std::string& path, const std::string& extra, std::string* previous) {
    const size_t most = std::min(path.size(), previous->size());
    // Compared a block at a time: the shared part of a deep path is long.
    constexpr size_t kBlock = 64;
    size_t shared = 0;
    while (shared + kBlock <= most && std::memcmp(path.data() + shared, previous->data() + shared, kBlock) == 0)
        shared += kBlock;
    while (shared < most && path[shared] == (*previous)[shared]) ++shared;
    *previous = path;
    // A step with work names of its own under a letter of its own.
    const char letter = WorkLetter(kind, extra);
    if (shared < kSharedFrom)
        return std::string(1, letter) + "\t" + Escape(path) + "\t" + Escape(extra) + "\n";
    return std::string(1, letter) + std::to_string(shared) + "\t" + Escape(path.substr(shared)) + "\t" + Escape(extra) +
           "\n";
}

namespace {

// The steps of a journal's text; *committed when it holds the commit line.
// A line cut off by a kill was never acted on. *read, when given, counts
// the whole lines read as steps of a known letter or the commit line.
YInstallStepList<YInstallRun::Step> ParseJournal(const std::string& text, bool* committed, size_t* read = nullptr) {
    YInstallStepList<YInstallRun::Step> steps;
    *committed = false;
    if (read != nullptr) *read = 0;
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
            if (read != nullptr) ++*read;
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
        step.kind = StepLetter(line[0]);
        step.path = previous.substr(0, shared) +
                    Unescape(line.substr(field, tab == std::string::npos ? std::string::npos : tab - field));
        if (tab != std::string::npos) step.extra = Unescape(line.substr(tab + 1));
        previous = step.path;
        previousKnown = true;
        // An earlier version wrote a main folder's repeated '/' as given.
        if (step.path.find("//") != std::string::npos) step.path = SlashesAsOne(step.path);
        if (read != nullptr && line[0] != 0 && std::strchr(kLetters, line[0]) != nullptr) ++*read;
        steps.push_back(step);
    }
    return steps;
}

// The whole file, or false when it cannot be opened or holds more than
// most bytes.
bool ReadFrom(int fd, std::string* text, size_t most = std::string::npos) {
    char block[4096];
    bool whole = true;
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (text->size() + static_cast<size_t>(n) > most) {
            whole = false;
            break;
        }
        text->append(block, static_cast<size_t>(n));
    }
    return whole;
}

bool ReadJournal(const SafeFolder& parent, const std::string& name, std::string* text,
                 size_t most = std::string::npos) {
    int fd = -1;
    if (parent.OpenFile(name, &fd) != 0) return false;
    const bool whole = ReadFrom(fd, text, most);
    YPlatform::CloseFile(fd);
    return whole;
}

// More than a side journal ever holds: the folders of one way down.
constexpr size_t kSideMost = size_t(1) << 20;
// More than a journal's first line ever holds: a path and an identity.
constexpr size_t kHeadMost = 65536;

// The file's first line, read from fd at its start, without its line
// feed; false when there is no whole one within kHeadMost bytes.
bool FirstLine(int fd, std::string* line) {
    char block[4096];
    std::string text;
    while (text.size() < kHeadMost) {
        const ssize_t n = pread(fd, block, sizeof block, off_t(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.append(block, static_cast<size_t>(n));
        const size_t end = text.find('\n');
        if (end != std::string::npos) {
            *line = text.substr(0, end);
            return true;
        }
    }
    return false;
}

// The text is an earlier version's journal: whole lines, each a step of a
// known letter (none the first line of this version's) or the commit line,
// and at least one of them. Anything else is a person's file.
bool IsEarlierJournal(const std::string& text) {
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    if (lines == 0) return false;
    bool committed = false;
    size_t read = 0;
    YInstallStepList<YInstallRun::Step> steps = ParseJournal(text, &committed, &read);
    if (read != lines) return false;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps.KindAt(i) == kHead) return false;
    return true;
}

// The first line of a journal names folder, the main folder at main: by
// its text, or, where the run named it otherwise (through a link), as the
// same folder.
bool NamesMain(const std::string& folder, const std::string& main) {
    if (folder == main) return true;
    try {
        return Identity(folder) == Identity(main);
    } catch (const YException&) {
        return false;
    }
}

// The file name in the main folder (folder, at main) is the journal of a
// run on main, its text in *text: it begins with the first line that
// names main, or, at the usual name, it is an earlier version's journal.
// A person's file at the name is not read beyond its first line.
bool IsRunJournal(const SafeFolder& folder, const std::string& name, const std::string& main, std::string* text) {
    FileInfo info;
    if (folder.Info(name, &info) != 0 || info.kind != FileKind::File) return false;
    int fd = -1;
    if (folder.OpenFile(name, &fd) != 0) return false;
    std::string line;
    bool ours = false;
    if (FirstLine(fd, &line)) {
        bool committed = false;
        YInstallStepList<YInstallRun::Step> lines = ParseJournal(line + "\n", &committed);
        YInstallRun::Step first{};
        if (lines.size() == 1) lines.Walk(0, &first);
        const bool head = first.kind == kHead && first.extra.empty() && NamesMain(first.path, main);
        // An earlier version's: its first line is a step's.
        const bool earlier = name == kJournal && first.kind != kHead && line[0] != 0 &&
                             std::strchr(kLetters, line[0]) != nullptr;
        ours = lines.size() == 1 && (head || earlier) && ReadFrom(fd, text) && (head || IsEarlierJournal(*text));
    }
    YPlatform::CloseFile(fd);
    if (!ours) text->clear();
    return ours;
}

// The text reads as a side journal of the product in main, named after
// top: whole lines, each a folder made ('d') or removed last ('F') on the
// way from top down to main, or one left under its work name. A run
// names its side journal only once it is written: an empty file is a
// person's.
bool IsSideJournalOf(const std::string& text, const std::string& main, const std::string& top) {
    if (text.empty() || text.back() != '\n') return false;
    bool committed = false;
    YInstallStepList<YInstallRun::Step> steps = ParseJournal(text, &committed);
    if (committed || steps.size() != size_t(std::count(text.begin(), text.end(), '\n'))) return false;
    const size_t work = std::strlen(kNew);
    YInstallRun::Step step;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps.Walk(i, &step);
        std::string folder = step.path;
        if (folder.size() > work && folder.compare(folder.size() - work, work, kNew) == 0)
            folder.resize(folder.size() - work);
        if ((step.kind != 'd' && step.kind != 'F') || !step.extra.empty() || !Holds(folder, main) ||
            !Holds(top, folder))
            return false;
    }
    return true;
}

}  // namespace

std::string SideJournalPath(const std::vector<std::string>& folders) {
    std::string top;
    for (const std::string& folder : folders)
        if (top.empty() || folder.size() < top.size()) top = folder;
    return top + kJournal;
}

int CreateWhole(const SafeFolder& folder, const std::string& name, const std::string& path,
                const std::string& text, bool sync, int* fd,
                bool* writing) {
    if (writing != nullptr) *writing = false;
    for (const bool unnamed : {true, false}) {
        int made = -1;
        int error = unnamed ? folder.CreateUnnamed(name, 0644, &made) : folder.CreateFile(name, 0644, &made);
        if (unnamed && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) continue;
        if (error != 0) return error;
        error = YPlatform::WriteAll(made, text.data(), text.size(), path);
        if (error == 0 && sync) error = YPlatform::SyncFile(made, path);
        if (writing != nullptr) *writing = error != 0;
        if (error == 0 && unnamed) error = folder.Name(made, name);
        if (error == 0) {
            if (fd != nullptr) *fd = made;
            else YPlatform::CloseFile(made);
            return 0;
        }
        YPlatform::CloseFile(made);
        // Made at the name moments ago: the run's own.
        if (!unnamed) folder.Unlink(name);
        if (!unnamed || error != EOPNOTSUPP) return error;
    }
    return EOPNOTSUPP;
}

int CreateSideJournal(const SafeFolder& folder, const std::vector<std::string>& folders, char letter,
                      std::string* name, bool* writing) {
    const std::string path = SideJournalPath(folders);
    std::string parent, usual;
    Split(path, &parent, &usual);
    *name = FreeWorkName(folder, usual.substr(0, usual.size() - std::strlen(kJournal)), kJournal, path);
    std::string lines;
    std::string previous;
    for (const std::string& one : folders) lines += JournalLine(letter, one, std::string(), &previous);
    return CreateWhole(folder, *name, folder.Join(*name), lines, true, nullptr, writing);
}

void RemoveLast(const std::vector<std::string>& folders, const std::string& journal, const std::string& main) {
    SafeFolder side;
    std::string sideName;
    bool kept = false;
    if (!folders.empty()) {
        const std::string sidePath = SideJournalPath(folders);
        const std::string top = sidePath.substr(0, sidePath.size() - std::strlen(kJournal));
        // Only beside a folder a run may have made: strictly inside the
        // root or home folder that holds the product.
        const std::string anchor = AnchorOf(main);
        try {
            kept = Holds(anchor, top) && top.size() > anchor.size() &&
                   OpenParent(sidePath, false, &side, &sideName) == 0 &&
                   CreateSideJournal(side, folders, 'F', &sideName) == 0;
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
            if (OpenParent(path, false, &parent, &name) == 0 && !IsRootOrHome(parent, name))
                parent.RemoveFolder(name);
        } catch (const YException&) {
        }
    }
    if (kept) side.Unlink(sideName);
}

std::vector<std::string> JournalNames(const SafeFolder& folder, const std::string& name) {
    std::vector<std::string> all, found;
    if (folder.List(&all) != 0) return found;
    for (const std::string& one : all)
        if (IsWorkName(name, one, kJournal)) found.push_back(one);
    const auto number = [&](const std::string& one) {
        const size_t stem = name.size() + std::strlen(kJournal);
        return one.size() == stem ? 0 : std::stoull(one.substr(stem + 1).substr(0, 18));
    };
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        return number(a) != number(b) ? number(a) < number(b) : a < b;
    });
    return found;
}

namespace {

// The places a journal found in main may act on.
class JournalPlaces {
public:
    JournalPlaces(const std::string& main, YInstallStepList<YInstallRun::Step>& steps, const Identities& made)
        : main_(FromSystem(main)), made_(made), steps_(steps) {
        try {
            YXmlItem state;
            state.LoadFile(YFileSupport::FromSystem(main + "/") + YSetupStateFileName());
            YReadStatePaths(state);
            folders_ = YProductFolders(state, main_);
        } catch (const YException&) {
            folders_.clear();
        }
        // The folders the run made in a place a product may write, as their
        // identities tell: not what its lines merely say. One in a place
        // trusted already (the main folder above all) adds nothing, and a
        // deep tree's folders are not each walked to from the top.
        YInstallRun::Step step;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps.KindAt(i) != 'd' || InProductPlace(i)) continue;
            steps.Walk(i, &step);
            const YString path = FromSystem(step.path);
            if (!YIsProductPlace(path, main_, folders_) && !YIsPathInside(main_, path) &&
                YIsInstallPlace(path, main_) && made.Made(step.path) && YPlatform::IsFolder(step.path)) {
                folders_.push_back(path);
                // What lay in no product place may now.
                std::replace(inPlace_.begin(), inPlace_.end(), kOutside, kUnknown);
            }
        }
    }

    bool Trusted(size_t index) const {
        if (InProductPlace(index)) return true;
        YInstallRun::Step step;
        steps_.Walk(index, &step);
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
            // The copy the run put in a link's place is told by its identity.
            return NamesOf(step.kind, step.extra, std::string()).flag == "link" && YIsShortcutPlace(path) &&
                   (PointsIntoProduct(step) || MadeLink(step));
        default:
            return false;
        }
    }

    // A 'D' step of a link where the product puts links: the run's copy of
    // the link goes even where the step is not trusted whole.
    bool LinkCopy(size_t index) const {
        if (steps_.KindAt(index) != 'D' || NamesOf('D', steps_.ExtraAt(index), std::string()).flag != "link")
            return false;
        YInstallRun::Step step;
        steps_.Walk(index, &step);
        return YIsShortcutPlace(FromSystem(step.path));
    }

private:
    enum : uint8_t { kUnknown = 0, kInside = 1, kOutside = 2 };
    using Id = YInstallFolderTable::Id;

    // A name that, after a folder's path and a "/", leaves a path as clean
    // as that folder's.
    static bool IsName(const std::string& name) {
        return !name.empty() && name != "." && name != ".." && name.find('\\') == std::string::npos &&
               name.find('\0') == std::string::npos;
    }
    // The step's path lies in the main folder or a product folder, as the
    // folder it lies in tells: that folder's text is looked at once, and a
    // folder in one that lies there lies there too. False is no answer: the
    // whole path tells then.
    bool InProductPlace(size_t index) const {
        const Id folder = steps_.FolderAt(index);
        return folder != YInstallStepList<YInstallRun::Step>::kWhole && IsName(steps_.NameAt(index)) &&
               FolderInProductPlace(folder);
    }
    bool FolderInProductPlace(Id folder) const {
        const YInstallFolderTable& table = steps_.Folders();
        // The folders up to one known, or the top; then each from above.
        std::vector<Id> way;
        for (Id at = folder; at != YInstallFolderTable::kTop && Known(at) == kUnknown; at = table.Parent(at))
            way.push_back(at);
        for (size_t k = way.size(); k-- > 0;) {
            const Id at = way[k];
            const bool inside = Known(table.Parent(at)) == kInside && IsName(table.Name(at));
            inPlace_[at] = inside || YIsProductPlace(FromSystem(table.Text(at)), main_, folders_) ? kInside : kOutside;
        }
        return Known(folder) == kInside;
    }
    uint8_t Known(Id folder) const {
        if (folder == YInstallFolderTable::kTop) return kOutside;
        if (inPlace_.size() <= folder) inPlace_.resize(size_t(folder) + 1, kUnknown);
        return inPlace_[folder];
    }

    // The link, or its second name once it went from its own.
    bool PointsIntoProduct(const YInstallRun::Step& step) const {
        const std::string& link = step.path;
        std::string text;
        int error = YPlatform::ReadLink(link, &text);
        const std::string second = error == ENOENT ? SecondName(step) : std::string();
        if (!second.empty()) error = YPlatform::ReadLink(second, &text);
        return error == 0 && YIsProductPlace(FromSystem(text), main_, folders_);
    }

    // The path of the step's second name; empty for none.
    static std::string SecondName(const YInstallRun::Step& step) {
        try {
            std::string parent, name;
            Split(step.path, &parent, &name);
            const WorkNames names = NamesOf(step.kind, step.extra, name);
            return names.valid ? (parent == "/" ? "/" : parent + "/") + names.old : std::string();
        } catch (const YException&) {
            return std::string();
        }
    }

    // The link the run put at path, or its second name once the name went.
    bool MadeLink(const YInstallRun::Step& step) const {
        const std::string& path = step.path;
        if (made_.Made(path)) return true;
        SafeFolder folder;
        std::string name;
        FileInfo info;
        try {
            if (OpenParent(path, false, &folder, &name) != 0) return false;
            const WorkNames names = NamesOf(step.kind, step.extra, name);
            return names.valid && folder.Info(name, &info) == ENOENT && made_.Made(folder, names.old, path);
        } catch (const YException&) {
            return false;
        }
    }

    YString main_;
    const Identities& made_;
    YInstallStepList<YInstallRun::Step>& steps_;
    std::vector<YString> folders_;
    // Whether each folder of the steps lies in a product place.
    mutable std::vector<uint8_t> inPlace_;
};

// Finishes the removal of the folders whose side journal lies beside
// folder or one above it, up to the anchor: only folders on the way to
// main, at or below the one the journal is named after.
bool RecoverSide(const std::string& main, WorkPlaces& places) {
    const std::string anchor = AnchorOf(main);
    const YString mainText = FromSystem(main);
    bool found = false;
    for (std::string at = main; at.size() > anchor.size() && at.size() > 1;) {
        SafeFolder parent;
        std::string usual;
        // Under the usual name or a free one beside it; anything else at
        // those names is left alone.
        const std::vector<std::string> names =
            OpenParent(at + kJournal, false, &parent, &usual) == 0
                ? JournalNames(parent, usual.substr(0, usual.size() - std::strlen(kJournal)))
                : std::vector<std::string>();
        for (const std::string& name : names) {
            std::string text;
            if (!ReadJournal(parent, name, &text, kSideMost) || !IsSideJournalOf(text, main, at)) continue;
            bool committed = false;
            std::vector<std::string> folders;
            YInstallStepList<YInstallRun::Step> steps = ParseJournal(text, &committed);
            YInstallRun::Step step;
            for (size_t i = 0; i < steps.size(); ++i) {
                steps.Walk(i, &step);
                const YString path = FromSystem(step.path);
                if ((step.kind == 'F' || step.kind == 'd') && YIsPathInside(mainText, path) &&
                    YIsPathInside(path, FromSystem(at))) {
                    // A folder a kill left under its work name, before it
                    // had its own.
                    if (step.kind == 'd') folders.push_back(step.path + kNew);
                    folders.push_back(step.path);
                    places.AddBeside(step.path);
                }
            }
            RemoveLast(folders, std::string(), main);
            parent.Unlink(name);
            found = true;
        }
        const size_t slash = at.find_last_of('/');
        if (slash == std::string::npos || slash == 0) break;
        at = at.substr(0, slash);
    }
    return found;
}

}  // namespace

std::string JournalPath(const YString& folder) {
    std::string path = SystemText(folder);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path + "/" + kJournal;
}

}  // namespace YRun

using namespace YRun;

namespace {

// The places a killed run acted in (trusted steps alone) where its work
// names may be: the folders of its steps, and beside the folders above main.
void NotePlaces(const std::string& main, YInstallStepList<YInstallRun::Step>& steps,
                const std::vector<size_t>& trusted, WorkPlaces& places) {
    const YString mainText = FromSystem(main);
    YInstallRun::Step step;
    for (const size_t i : trusted) {
        steps.Walk(i, &step);
        const bool folder = step.kind == 'd' || step.kind == 'e' || step.kind == 'E' || step.kind == 'F';
        if (folder && step.path != main && YIsPathInside(mainText, FromSystem(step.path))) {
            if (!IsRootOrHome(step.path)) places.AddBeside(step.path);
        } else if (step.path.find('/') != std::string::npos) {
            places.AddIn(step.path.substr(0, step.path.find_last_of('/')));
        }
    }
}

// Undoes the run whose journal, holding text, is called name in the main
// folder parent (at main), or finishes its commit; the journal goes. The
// places it acted in go to workPlaces.
YInstallRun::Recovered RecoverJournal(const std::string& main, const SafeFolder& parent, const std::string& name,
                                      const std::string& text, WorkPlaces& workPlaces) {
    using Step = YInstallRun::Step;
    const std::string path = parent.Join(name);
    bool committed = false;
    YInstallStepList<Step> steps = ParseJournal(text, &committed);
    YPlatform::FileIdentity journal;
    Identities made(parent.Identity(name, &journal) == 0 ? journal.born : -1, path);
    made.NoteAll(steps);
    Step step;
    // A line naming anything outside the run's places changes nothing.
    const JournalPlaces places(main, steps, made);
    std::vector<size_t> trusted;
    // The steps whose copy of a link alone is the run's to undo.
    std::vector<size_t> copies;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (places.Trusted(i)) trusted.push_back(i);
        else if (!committed && places.LinkCopy(i)) copies.push_back(i);
    }
    NotePlaces(main, steps, trusted, workPlaces);
    YInstallFolders open;
    if (committed) {
        std::vector<std::string> last;
        for (const size_t i : CommitOrder(steps, trusted)) {
            steps.Walk(i, &step);
            if (step.kind == 'F') last.push_back(step.path);
            Finish(step, open, made);
        }
        RemoveLast(last, path, main);
        return YInstallRun::kFinished;
    }
    // Before the folders that may hold them are undone.
    for (const size_t i : copies) {
        steps.Walk(i, &step);
        UndoLinkCopy(step, made, open);
    }
    for (auto it = trusted.rbegin(); it != trusted.rend(); ++it) {
        steps.Walk(*it, &step);
        Undo(step, made, open);
    }
    UndoJournalFolders(steps, trusted, path, made, open);
    return YInstallRun::kUndone;
}

}  // namespace

YInstallRun::Recovered YInstallRun::Recover(const YString& folder, YList<YString>* persons) {
    // A journal in a person's product is undone with the person's rights.
    const YActAsProductPerson person(folder);
    const YInstallLock lock(folder, false);
    if (!lock.Held()) return kNothing;
    std::string main = SystemText(folder);
    while (main.size() > 1 && main.back() == '/') main.pop_back();
    SafeFolder parent;
    std::string name;
    Recovered done = kNothing;
    WorkPlaces places;
    places.AddIn(main);
    places.AddBeside(main);
    // The run's journal is told by what it holds, not by its name alone.
    if (OpenParent(JournalPath(folder), false, &parent, &name) == 0)
        for (const std::string& one : JournalNames(parent, std::string())) {
            std::string text;
            if (!IsRunJournal(parent, one, main, &text)) continue;
            const Recovered result = RecoverJournal(main, parent, one, text, places);
            if (done != kUndone) done = result;
        }
    const bool side = RecoverSide(main, places);
    if (done == kNothing && side) done = kFinished;
    // What the end left under the run's names is the person's.
    if (persons != nullptr && done != kNothing)
        for (const std::string& path : WorkEntries(places)) persons->Add(ShownText(path));
    return done;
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

