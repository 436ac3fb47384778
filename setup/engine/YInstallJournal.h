#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/YException.h"
#include "core/YString.h"
#include "platform/YSafeFolder.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"

// Journal lines: a letter, the path and an extra text, tab-separated.
//   d  a folder the run made (undone only by its identity)
//   e  a folder the run removed
//   n  a file where there was none    r  a file replaced, old kept aside
//   x  a file removed, kept aside     l  a link the run made
//   k  a link removed (extra: its target)
//   p  the person's file at path renamed to extra, to stay there
//   b  the person's file extra put back at path
//   E  a folder to remove once what is kept aside in it is gone
//   D  a file or link (extra: "link") to delete once the run committed
//      (a link: the run's copy of it, put in its place, its identity noted);
//      extra "first": a file deleted before every other step then; the run
//      gives it a second name, path + ".ysetup-old", and deletes it then
//      only while both names are the same file; where the file system
//      makes no second link, the file is renamed to it as the run commits
//   F  a folder to remove, once empty, after the journal is gone
//   C  the run committed: what is kept aside goes
//   i  the identity (extra: "<device>:<inode>") of the file, folder or
//      link the run made at path, noted before it has that name: recovery
//      deletes a file or link, and removes or trusts a folder, only when it
//      is still that one and was made no earlier than the journal (the
//      folders that hold the journal: by identity alone)
//   o  the identity (extra as for 'i') of the file that 'r', 'x' or 'D'
//      at path keeps aside under its second name, noted before it has
//      that name: recovery renames or deletes a second name only when it
//      is still that file (a line naming a file the run never set aside
//      moves and deletes nothing)
//   J  the journal's first line: path is the main folder. Only a file
//      that begins so is a journal of this version; earlier versions'
//      journals, only ever at the usual name, hold nothing but step lines.
//      It is named only once that line is on the disk.
// The journal lies in the main folder under ".ysetup-journal", or, where a
// person's entry has that name, "-2", "-3"... after it; the side journal
// beside the topmost folder likewise. A person's entry at such a name is
// never read as a journal, replaced or removed.
// The work names of 'n', 'r', 'x', 'D' and 'l' are "<name>.ysetup-new" and
// "<name>.ysetup-old"; where a file of the person's has one, the run takes
// another free one ("-2", "-3"...) and writes the step under its own letter
// ('N', 'R', 'X', 'G', 'L') with extra "<flag>/<new>/<old>" (WorkNames):
// earlier versions pass such a line over instead of acting on the
// person's file.
// A line whose path begins with at least kSharedFrom bytes of the path of
// the line before it names, after its letter, the count of those bytes and
// then only the rest of its path ("d4107\t/lib\t"): the lines of a deep
// tree stay short instead of growing with its depth.

namespace YRun {

// A file deleted first once the run committed.
inline constexpr char kFirst[] = "first";
// The letters of the journal's first line and of a second name's identity.
inline constexpr char kHead = 'J';
inline constexpr char kAside = 'o';

// The letter the journal writes a step of kind with extra under, and back.
char WorkLetter(char kind, const std::string& extra);
char StepLetter(char letter);

// An identity as a journal line holds it.
std::string IdentityText(const YPlatform::FileIdentity& identity);

}  // namespace YRun

// What the run made, by the identities its journal noted: a file the
// journal merely names is never taken for the run's.
class YInstallRun::Identities {
public:
    // The run's own, as it noted them, each told by Note.
    Identities() : born_(0), found_(false) {}
    // Those of a journal found on disk at journal, made at born
    // (nanoseconds, -1 when the file system keeps no such time): a line can
    // copy a person's file's inode, but not make that file younger than the
    // journal. Where the times are unknown, nothing is taken for the run's.
    // The folders that hold the journal were made before it: their identity
    // alone tells (a committed run removes them, once empty, by place).
    Identities(int64_t born, const std::string& journal) : born_(born), found_(true), journal_(journal) {}
    // The run noted identity at path (an 'i' line).
    void Note(const std::string& path, const std::string& identity) { made_[Key(path)] = identity; }
    // The run noted identity for the second name of the step at path (an
    // 'o' line).
    void NoteAside(const std::string& path, const std::string& identity) { aside_[Key(path)] = identity; }
    // Every 'i' and 'o' line of the steps.
    void NoteAll(YInstallStepList<YInstallRun::Step>& steps) {
        YInstallRun::Step step;
        for (size_t i = 0; i < steps.size(); ++i) {
            const char kind = steps.KindAt(i);
            if (kind != 'i' && kind != YRun::kAside) continue;
            steps.Walk(i, &step);
            if (kind == 'i') Note(step.path, step.extra);
            else NoteAside(step.path, step.extra);
        }
    }
    // The entry name in folder is the file the run set aside under the
    // second name of the step at path, as it noted it. The file is older
    // than the journal: its identity alone tells.
    bool Aside(const YPlatform::SafeFolder& folder, const std::string& name, const std::string& path) const {
        const auto found = aside_.find(Key(path));
        YPlatform::FileIdentity identity;
        return found != aside_.end() && folder.Identity(name, &identity) == 0 &&
               YRun::IdentityText(identity) == found->second;
    }
    // The run noted a second name's identity for the step at path: an
    // earlier version noted none.
    bool NotedAside(const std::string& path) const { return aside_.count(Key(path)) != 0; }
    // The entry name in folder, at path, is what the run noted there.
    bool Made(const YPlatform::SafeFolder& folder, const std::string& name, const std::string& path) const {
        YPlatform::FileIdentity identity;
        return folder.Identity(name, &identity) == 0 && Is(path, identity);
    }
    // The folder name in folder, at path, is the run's: by its identity,
    // or, when the run noted none for it, as a folder it made in folder,
    // one the run made itself (by its identity), after noting it and before
    // its identity (a kill between the two). Nothing else can be in a folder
    // the run made moments before, that only its owner may write to. A
    // journal found on disk was there before any such folder: an older one
    // is not the run's, whatever folder holds it.
    bool MadeFolder(const YPlatform::SafeFolder& folder, const std::string& name, const std::string& path) const {
        if (made_.count(Key(path)) != 0) return Made(folder, name, path);
        const size_t slash = path.find_last_of('/');
        YPlatform::FileIdentity above;
        return slash != std::string::npos && std::string_view(path.data(), slash == 0 ? 1 : slash) == folder.Path() &&
               Fresh(folder, name) && folder.Identity(&above) == 0 && Is(folder.Path(), above);
    }
    // The folder name in folder, under a work name of the folder at path,
    // is what a kill left of the run's: the one it noted, or, where it noted
    // none, one made no earlier than the journal found on disk. A live run
    // removes its own unnoted one at once.
    bool MadeWorkFolder(const YPlatform::SafeFolder& folder, const std::string& name, const std::string& path) const {
        if (made_.count(Key(path)) != 0) return Made(folder, name, path);
        return found_ && Fresh(folder, name);
    }
    // The entry name in folder was made no earlier than the journal found
    // (any entry, for the run's own): what a kill may have left before its
    // identity was noted.
    bool Fresh(const YPlatform::SafeFolder& folder, const std::string& name) const {
        YPlatform::FileIdentity identity;
        return folder.Identity(name, &identity) == 0 && (!found_ || (born_ >= 0 && identity.born >= born_));
    }
    bool Made(const std::string& path) const {
        YPlatform::SafeFolder folder;
        std::string name;
        try {
            return YRun::OpenParent(path, false, &folder, &name) == 0 && Made(folder, name, path);
        } catch (const YException&) {
            return false;
        }
    }

private:
    // path as its folder in folders_ and its name: a deep tree's paths are
    // not each held whole.
    std::string Key(const std::string& path) const {
        const size_t slash = path.find_last_of('/');
        if (path.empty() || path[0] != '/' || slash == std::string::npos) return "w" + path;
        const YInstallFolderTable::Id folder =
            slash == 0 ? YInstallFolderTable::kTop : folders_.Find(std::string_view(path.data(), slash));
        std::string key = "f";
        key.append(reinterpret_cast<const char*>(&folder), sizeof folder);
        key.append(path, slash + 1, std::string::npos);
        return key;
    }

    // identity is that of what the run noted at path.
    bool Is(const std::string& path, const YPlatform::FileIdentity& identity) const {
        const auto found = made_.find(Key(path));
        if (found == made_.end()) return false;
        if (found_ && (born_ < 0 || identity.born < born_) && !HoldsJournal(path)) return false;
        return YRun::IdentityText(identity) == found->second;
    }

    bool HoldsJournal(const std::string& path) const {
        return journal_.size() > path.size() && journal_.compare(0, path.size(), path) == 0 &&
               (path == "/" || journal_[path.size()] == '/');
    }

    // Found from the folder looked up last.
    mutable YInstallFolderTable folders_;
    std::unordered_map<std::string, std::string> made_;
    std::unordered_map<std::string, std::string> aside_;
    int64_t born_;
    bool found_;
    std::string journal_;
};

namespace YRun {

using Identities = YInstallRun::Identities;

// Undoes one step; what is not there any more is passed over. Its folder
// is reached through open, kept for the next steps.
void Undo(const YInstallRun::Step& step, const Identities& made, YInstallFolders& open);
// Removes the journal at journal, and after it, last first, the folders
// the folder steps ('d') among indices made that hold it: once it went,
// they can go. No other step's end can change by then.
void UndoJournalFolders(YInstallStepList<YInstallRun::Step>& steps, const std::vector<size_t>& indices,
                        const std::string& journal, const Identities& made, YInstallFolders& open);
// Lets go of what a committed step kept aside in folder. made: what a
// journal found on disk says the run made, null for the run's own.
void FinishIn(const YPlatform::SafeFolder& folder, const std::string& name, const YInstallRun::Step& step,
              const Identities* made = nullptr);
// The step keeps something aside until the run ends.
bool KeepsAside(char kind);
// A step of a committed run that goes before every other.
bool GoesFirst(char kind, const std::string& extra);
// The steps among (indices, in order) in the order a committed run lets go
// of them: the files marked to go first, then the others as they came.
std::vector<size_t> CommitOrder(const YInstallStepList<YInstallRun::Step>& steps, const std::vector<size_t>& among);
// One line of the journal, ending in a line feed. previous is the path of
// the journal's line before (empty for its first), and becomes this line's:
// every line of a journal is made here, in order.
std::string JournalLine(char kind, const std::string& path, const std::string& extra, std::string* previous);
// The journal of the last folders' removal, beside the topmost of them:
// the journal in the main folder goes before the main folder can.
std::string SideJournalPath(const std::vector<std::string>& folders);
// The names in folder that a journal named after name may have: name
// followed by the journal's, then by "-2", "-3"..., in that order.
std::vector<std::string> JournalNames(const YPlatform::SafeFolder& folder, const std::string& name);
// A new file called name in folder (at path) that holds text whole: made
// without a name, written (and synced, with sync)
// and then named, so that nothing but the whole text ever has the name;
// where the file system cannot, made at the name and written. The errno
// (EEXIST when the name was taken meanwhile), *writing when it came from
// the writing; with fd, the file stays open there.
int CreateWhole(const YPlatform::SafeFolder& folder, const std::string& name, const std::string& path,
                const std::string& text, bool sync, int* fd,
                bool* writing = nullptr);
// Writes the side journal of folders (each a line of letter) in folder,
// which holds the topmost of them, under the first free one of its names:
// a person's entry at the usual name stays. *name: the one taken. The
// errno; throws when none of a thousand names is free.
int CreateSideJournal(const YPlatform::SafeFolder& folder, const std::vector<std::string>& folders, char letter,
                      std::string* name, bool* writing = nullptr);
// Removes the folders in order, once empty, after the journal: a side
// journal of the product in main keeps the work findable until the last
// one is gone. Where it cannot be made, or the topmost folder lies not
// strictly inside the root or home folder that holds main, they go
// without one.
void RemoveLast(const std::vector<std::string>& folders, const std::string& journal, const std::string& main);
// The usual name of the journal of a run whose main folder is folder; the
// run takes a free one beside it where a person's entry has it.
std::string JournalPath(const YString& folder);

}  // namespace YRun
