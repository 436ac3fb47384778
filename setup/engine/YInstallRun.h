#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YMemoryStream.h"
#include "io/YStream.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallFolders.h"
#include "setup/engine/YInstallRecord.h"
#include "setup/engine/YInstallSteps.h"

namespace YPlatform {
class SafeFolder;
}
class YInstallLock;

// One all-or-nothing run of the installation engine (an installation, one
// update item, an uninstallation). Every change goes through it:
// - nothing follows a symbolic link: folders are opened from a trusted
//   anchor (the root or home folder above the path, else "/") downwards
//   without following links, and a link where a folder or file is expected
//   fails with "The path "{0}" holds a symbolic link.";
// - a file is written as "<name>.ysetup-new" beside its target, checked
//   against its size and MD5, synced and renamed over the target; a replaced
//   or removed file is kept as "<name>.ysetup-old" until Commit; a new file
//   in a folder the run made, unless it is a program, is made without a
//   name and named once whole;
// - what the run makes is noted in the journal by its identity before it
//   has its name, and what goes at Commit gets a second name first: the
//   undo or the end of a killed run deletes only these;
// - Rollback (also the destructor of a run neither committed nor rolled
//   back) undoes every step in reverse.
// With Begin, each step is first noted in a journal in the main folder, so
// that the next run there (Recover) can undo a run that was killed.
class YInstallRun {
public:
    // Files from this size on are digested on a thread of their own.
    static constexpr int64 kDigestApart = 4 * 1048576;

    YInstallRun();
    ~YInstallRun();
    YInstallRun(const YInstallRun&) = delete;
    YInstallRun& operator=(const YInstallRun&) = delete;

    // Takes the product's lock (YInstallLock; throws when another run holds
    // it) until the run ends, finishes or undoes what a killed run left in
    // folder, then keeps this run's journal there (the folder is made, and
    // recorded, when missing).
    void Begin(const YString& folder);
    // What Recover did.
    enum Recovered : int32 { kNothing = 0, kUndone = 1, kFinished = 2 };
    // Undoes a killed run whose journal lies in folder, or finishes its
    // commit; nothing when there is none. A commit killed while removing
    // the folder itself or those above it is finished from the journal it
    // left beside the topmost of them. Only steps in the places the run or
    // the product made are acted on: folder, the folders the state there
    // records or installs into, the folders the journal says the run made,
    // the way to folder, and links in the menu and desktop folders.
    // Nothing while another process holds the product's lock: its journal
    // is that of a run still at work.
    // What the person has under the names a run gives its work, where the
    // killed run acted, is shown in persons (ShownText) when given.
    static Recovered Recover(const YString& folder, YList<YString>* persons = nullptr);

    // The folder and every missing folder above it (0755); the ones made are
    // recorded.
    void MakeFolders(const YString& path);
    // Writes data (read to exactly size bytes, and matching md5 when that is
    // not empty) to path with mode. progress gets the bytes of each block.
    void WriteFile(const YString& path, YStream& data, int64 size, const YString& md5, uint16 mode,
                   YMemoryStream& scratch, const std::function<void(int64)>& progress = nullptr);
    // The same from bytes in memory.
    void WriteBytes(const YString& path, const void* data, int64 size, uint16 mode);
    // The entry's kind: -1 none, 0 file, 1 folder, 2 link, 3 other; a link
    // on the way there counts as a link.
    int32 KindOf(const YString& path);
    // The same of a path's system text: one a text cannot name too.
    int32 KindOf(const std::string& path);
    // Sets the file aside; it comes back on Rollback. Throws.
    void RemoveFile(const YString& path);
    // An empty folder; false (nothing thrown) when it is not empty or cannot
    // go. A folder that holds only what this run set aside goes at Commit.
    bool RemoveFolder(const YString& path);
    // Deletes the file or link at path once the run commits; until then it
    // stays where it is (an installed copy and its links stay startable).
    // false when it is there and cannot be deleted (a folder, or a file that
    // can get no second name); true when there is none. With first, a file
    // goes before every other step of the committed run.
    bool DeleteAtCommit(const YString& path, bool first = false);
    // Removes the folder, once empty, after the run committed and its
    // journal went: the folder that holds the journal and those above it.
    void RemoveFolderLast(const YString& path);
    // A symbolic link to target, recorded; throws.
    void MakeLink(const YString& target, const YString& link);
    // A link (never what it points to); false when it cannot go.
    bool RemoveLink(const YString& link);
    // path (system text) is a name this run keeps a file under until it
    // commits.
    bool HoldsAside(const std::string& path) const { return gone_.count(path) != 0; }
    // A regular file of this size and MD5; a link is never one.
    bool IsUnchangedFile(const YString& path, int64 size, const YString& md5);
    // A link whose text is target.
    bool IsLinkTo(const YString& path, const YString& target);
    // What the product made before this run (its install record): from
    // then on a file found where this run writes one is the person's when
    // the record does not name it, or when its size or MD5 differs from the
    // record's; it is kept beside, under a free name
    // "<name>.ysetup-kept" ("-2", "-3"... when taken) that the record item
    // keeps, and listed in kept. Without it a found file is replaced.
    void KnowEarlier(const std::vector<YInstallRecordItem>& earlier);
    // Puts the person's file keptName back at path, which must be free.
    // False when there is no such file, it cannot go back, or keptName is
    // no name that a kept file of path gets.
    bool PutBack(const YString& path, const YString& keptName);
    // With deferRenames: starts the digest of a large stored entry of a
    // library file (data at its start, of size bytes) that WriteFile writes
    // later, so that it runs while the files before it are written.
    // Nothing for other data, or beyond a budget of bytes ahead.
    void DigestAhead(YStream& data, int64 size);
    // Free bytes on the file system of the nearest existing folder of path;
    // a path that is not absolute is refused (throws).
    int64 FreeSpace(const YString& path);

    // Waits for the digests of the large files written while deferRenames
    // was set and checks them: the record is complete after it. Throws
    // "Resource library file is corrupt." for a file that is not whole.
    void Verify();
    // Puts the files written while deferRenames was set in place, in the
    // order they were written, after Verify; Commit does it first when it
    // is left undone.
    void Publish();
    // Keeps every change: the folders written into are synced, kept files
    // go, the journal goes.
    void Commit();
    // Undoes every change in reverse; errors are passed over.
    void Rollback();
    bool IsOpen() const { return open_; }
    // The bytes of path text the run holds for its steps, its record and
    // the folders it made: what a deep tree costs it in memory.
    size_t HeldPathBytes() const;

    // What this run created, in order, while recording is set: what an
    // uninstallation must keep (protected trees, components kept at
    // uninstallation) is written with it cleared.
    YInstallRecord record;
    bool recording = true;
    // MakeFolders records a folder it finds already there: a run that
    // repairs a product whose record was lost takes the folders its
    // definition names for the product's (removed later only when empty).
    bool recordFound = false;
    // The person's files this run kept beside the ones it wrote: the path
    // written and the kept file's path; a person's entry at a name the
    // journal may have, where it stays, under its path twice.
    std::vector<std::pair<YString, YString>> kept;
    // Files are written and checked beside their targets but renamed only
    // by Publish: an update replaces nothing until every entry proved whole.
    bool deferRenames = false;

    // The journal this run keeps, once Begin made it; else empty.
    const std::string& OwnJournal() const { return journalPath_; }

    struct Step {
        char kind;  // see the journal letters in the source
        std::string path;
        std::string extra;
    };
    class Identities;

private:
    void Note(char kind, const std::string& path, const std::string& extra = std::string());
    // Note without throwing: the journal's errno.
    int Journal(char kind, const std::string& path, const std::string& extra);
    [[noreturn]] void FailJournal() const;
    void Touched(const std::string& folder);
    // Notes a folder this run wrote a file into under its own name, while
    // renames wait: synced before them.
    void Written(const std::string& folder);
    // The open folder at path, kept for the next steps in it (a run writes
    // folder by folder); with create, missing folders are made, noted and
    // recorded. Returns the errno; *blocked names where a walk stopped.
    // text, when given, is path as the caller named it: what the record
    // keeps for the folder when it is made.
    int Reach(const std::string& path, bool create, const YPlatform::SafeFolder** folder,
              std::string* blocked = nullptr, const YString* text = nullptr);
    // The folder holding path (never made), and path's name.
    int ReachParent(const std::string& path, const YPlatform::SafeFolder** folder, std::string* name);
    // Reach that throws; the folder holding path, and path's name.
    const YPlatform::SafeFolder& ParentOrFail(const std::string& path, bool create, std::string* name);
    // WriteFile, step by step: where the file goes (its own name, beside
    // the old one, or with a person's file kept aside), noted; the file
    // made, without a name or under its work name; the data copied in and
    // checked (the MD5 in hex, empty when digested later); the whole file
    // named, synced, and put in place or left for Publish.
    struct NewFile;
    void PlanNewFile(NewFile& file, YStream& data, const YString& md5, uint16 mode);
    void CreateNewFile(NewFile& file, uint16 mode);
    YString CopyIn(NewFile& file, YStream& data, const YString& md5, YMemoryStream& scratch,
                   const std::function<void(int64)>& progress);
    void PlaceNewFile(NewFile& file, const YString& md5, const YString& hex);
    // Names a file made without a name where the process can name none: its
    // bytes copied into a work file, noted, renamed to its name. The errno.
    int NameThroughCopy(NewFile& file);
    // The file found at target (path's system text) is the person's (see
    // KnowEarlier).
    bool IsPersons(const YString& path, const std::string& target);
    // The file at target holds exactly the size bytes of data (which stays
    // where it was) whose MD5, when not empty, is md5: what the run writes
    // there, the product's own whoever left it.
    bool HoldsAlready(const std::string& target, YStream& data, int64 size, const YString& md5);
    // The MD5 of the regular file at target; false when it is none or not
    // size bytes long.
    bool DigestOf(const std::string& target, int64 size, YString* hex);
    // Renames the person's file name in folder to a free name beside it,
    // noted; the name.
    YString SetAside(const YPlatform::SafeFolder& folder, const std::string& target, const std::string& name);
    // Makes a link to text called name in folder, at path: under its work
    // name, named once its identity is noted (the undo of a killed run
    // deletes only the link it made), over what is there with replace. The
    // errno; the work name goes on a failure.
    int PlaceLink(const YPlatform::SafeFolder& folder, const std::string& path, const std::string& name,
                  const std::string& text, bool replace, const std::string& work);
    // Puts the run's copy of the link name in folder, at path, in its place:
    // a link that goes at the commit is then one the run made, that the end
    // of a killed run tells by its identity wherever it points. The errno.
    int OwnLink(const YPlatform::SafeFolder& folder, const std::string& path, const std::string& name,
                const std::string& work);
    // PutInPlace, the identity of a replaced file noted first: the undo of a
    // killed run and its commit act on the second name only while it is
    // that file.
    void PlaceFile(const YPlatform::SafeFolder& folder, const std::string& target, const std::string& name,
                   bool replacing, const std::string& fresh, const std::string& old);
    // Gives the files marked to go their second name by a rename, where the
    // file system made no second link; throws when one cannot go.
    void MoveAside();
    // Syncs the file system of every folder once; each folder still meets
    // the failure hook's Flush.
    void SyncFolders(const std::vector<std::string>& folders);
    // Forgets the open folders at path and below (the run removed it).
    void Forget(const std::string& path);
    // Notes that this run put name into folder.
    void Created(const std::string& folder, const std::string& name);
    // Records item, called name in folder: by that name where folder is one
    // of the folders recorded last, else by whole (or self's text). self,
    // when given, is the item's own path, a folder recorded from then on.
    void RecordIn(const YInstallRecordItem& item, const std::string& folder, const YString& name,
                  const YString* whole, const std::string* self = nullptr);
    // The folders recorded last, each with its index in the record.
    std::vector<std::pair<std::string, size_t>> recorded_;
    // The folders this run made, each with the names it has put in it since:
    // a name not among them is not there. Only files are written while it
    // holds: any other change forgets it (a missing folder is looked into).
    // Keyed by a digest of the folder's path, so that a deep tree's paths
    // are not held: were two paths ever to share one, a file would only be
    // refused where the other folder holds one of its name.
    std::unordered_map<size_t, std::unordered_set<std::string>> fresh_;
    static size_t FreshKey(const std::string& folder) { return YInstallPathDigests::Of(folder); }
    std::unique_ptr<YInstallFolders> folders_;
    // Set by KnowEarlier: the earlier record by path, and what this run
    // wrote (the product's own from then on).
    struct Known;
    std::unique_ptr<Known> known_;

    struct Pending {
        std::string target;
        bool replacing;
        // The work names (see NewFile).
        std::string fresh;
        std::string old;
    };
    std::vector<Pending> pending_;
    // Digests of large deferred files, read from the library on threads of
    // their own while the files are written.
    struct Digests;
    std::unique_ptr<Digests> digests_;
    // Starts the write-back of large deferred files and closes them beside
    // the writing.
    struct WriteBack;
    std::unique_ptr<WriteBack> writeBack_;
    // Folders whose entries this run renamed: synced before the commit.
    std::vector<std::string> touched_;
    // Folders this run wrote files into directly while renames wait, in
    // order (a folder may come again).
    std::vector<std::string> written_;

    // Files new in folders the run made are made without a name: cleared
    // once the process turns out to be unable to name one.
    bool unnamed_ = true;
    // The process's umask when the run began: a file's mode is set again
    // only when it takes bits from it.
    uint16 umask_;

    YInstallStepList<Step> steps_;
    // Paths this run has removed or will remove at Commit: a folder that
    // holds only these counts as empty (and is only ever removed empty).
    YInstallPathDigests gone_;
    // Files DeleteAtCommit marked where no second link could be made, with
    // their identity then: MoveAside renames them.
    struct Aside {
        std::string target;
        std::string identity;
        // The second name it goes to.
        std::string old;
    };
    std::vector<Aside> aside_;
    // Folders RemoveFolderLast noted, in order.
    std::vector<std::string> last_;
    int journal_ = -1;
    std::string journalPath_;
    // Held from Begin until the run ends.
    std::unique_ptr<YInstallLock> lock_;
    // The path of the journal's last line.
    std::string journalled_;
    bool open_ = true;
};

// Sets the run's recording flag for a scope and puts it back.
class YInstallRecording {
public:
    YInstallRecording(YInstallRun& run, bool recording) : run_(run), saved_(run.recording) { run.recording = recording; }
    ~YInstallRecording() { run_.recording = saved_; }
    YInstallRecording(const YInstallRecording&) = delete;
    YInstallRecording& operator=(const YInstallRecording&) = delete;

private:
    YInstallRun& run_;
    bool saved_;
};
