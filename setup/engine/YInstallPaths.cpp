/*
 * Works on the paths of an install run: the names of its temporary work, the places where such
 * work may be left, and the forms and checks a path goes through. FreeWorkName picks names that
 * IsWorkName recognises later, and WithNames and NamesOf write them to and read them from one
 * text. PlacesOf turns a record into folders to search, and WorkEntries searches them. OpenParent
 * splits a path and opens its folder, starting at the anchor that AnchorOf finds, and PutInPlace
 * swaps a finished file in by two renames. Some functions return error numbers; others throw
 * through the Fail functions.
 */
#include "setup/engine/YInstallPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YActingUser.h"
#include "platform/YFileSystem.h"
#include "platform/YRootRights.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallFolders.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YRunPerson.h"

using YPlatform::SafeFolder;

namespace YRun {

bool IsKeptName(const std::string& name, const std::string& aside) { return IsWorkName(name, aside, kKept); }

// Accepts name plus suffix, alone or followed by '-' and digits, which is the form FreeWorkName
// makes. For a stem "aS", "aS" and "aS-2" match, while "aS-", "aS2" and "aS-x" do not.
bool IsWorkName(const std::string& name, const std::string& work, const char* suffix) {
    const std::string stem = name + suffix;
    if (work.compare(0, stem.size(), stem) != 0) return false;
    if (work.size() == stem.size()) return true;
    // The two extra characters are the '-' and at least one digit; without this test "aS-" would
    // pass, as all_of is true for an empty range.
    if (work.size() < stem.size() + 2 || work[stem.size()] != '-') return false;
    return std::all_of(work.begin() + long(stem.size()) + 1, work.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// name is one a run gives the work of the folder or file called base
// beside it, or its side journal.
bool IsWorkNameBeside(const std::string& base, const std::string& name) {
    return IsWorkName(base, name, kNew) || IsWorkName(base, name, kJournal);
}

// name is one a run gives its journal in a folder, or the work of an entry
// there.
bool IsWorkNameIn(const std::string& name) {
    for (const char* suffix : {kJournal, kNew, kOld}) {
        // The last occurrence is taken, so a base name that itself contains the suffix is still
        // split at the right place.
        const size_t at = name.rfind(suffix);
        // A journal in a folder has nothing before its suffix, while the work of an entry must
        // have the entry's name there. The suffixes are compared as pointers, which works because
        // the list holds the same constants.
        if (at == std::string::npos || (at == 0) != (suffix == kJournal)) continue;
        if (IsWorkName(name.substr(0, at), name, suffix)) return true;
    }
    return false;
}

}  // namespace

// The set answers whether a folder is known; the vector keeps the order of first arrival, which
// WorkEntries follows.
void WorkPlaces::AddIn(const std::string& folder) {
    if (inSeen_.count(folder) != 0) return;
    inSeen_.insert(folder);
    in.push_back(folder);
}

void WorkPlaces::AddBeside(const std::string& folder) {
    if (besideSeen_.count(folder) != 0) return;
    besideSeen_.insert(folder);
    beside.push_back(folder);
}

// Fills two lists: folders whose neighbours may be work named after them, and, only when in is
// set, folders whose contents may be work.
WorkPlaces PlacesOf(const YInstallRecord& record, const YString& main, bool in) {
    WorkPlaces places;
    const std::string top = SystemText(main);
    if (in) places.AddIn(top);
    places.AddBeside(top);
    YInstallRecord::Paths paths(record);
    for (size_t i = 0; i < record.size(); ++i) {
        const YString& path = paths.Of(i);
        const bool folder = record.HeldAt(i).type == YInstallRecordItem::kFolder;
        if (folder && YIsPathInside(main, path)) {
            const std::string system = SystemText(path);
            // The top folder is listed already. The root or home folder is left out, since
            // WorkEntries would then search the folder above it.
            if (system != top && !IsRootOrHome(system)) places.AddBeside(system);
        } else if (in) {
            // What holds an item had it written into it; a folder of the
            // product's may hold the person's too.
            const std::string system = SystemText(path);
            // The folder that holds the item: "/p/d/a.txt" gives "/p/d".
            places.AddIn(system.substr(0, system.find_last_of('/')));
            if (folder) places.AddIn(system);
        }
    }
    return places;
}

// Returns full paths, those found beside a folder before those found in one, each path once even
// when both searches meet it.
std::vector<std::string> WorkEntries(const WorkPlaces& places) {
    std::vector<std::string> paths;
    YInstallPathDigests seen;
    // The folders in the order a run writes them: each reached a few levels
    // from the one before.
    YInstallFolders open;
    const auto look = [&](const std::string& folder, const std::function<bool(const std::string&)>& work) {
        const SafeFolder* at = nullptr;
        std::vector<std::string> names;
        // A folder that cannot be reached or listed adds nothing and does not end the search.
        if (open.Reach(folder, false, &at) != 0 || at->List(&names) != 0) return;
        // Sorting makes the result independent of the order in which the file system lists names.
        std::sort(names.begin(), names.end(), YPlatform::NameLess);
        for (const std::string& name : names) {
            const std::string path = at->Join(name);
            if (!work(name) || seen.count(path) != 0) continue;
            seen.insert(path);
            paths.push_back(path);
        }
    };
    for (const std::string& folder : places.beside) {
        const size_t slash = folder.find_last_of('/');
        // The root, or a text without a last name, has no name to look for beside it.
        if (slash == std::string::npos || slash + 1 >= folder.size()) continue;
        const std::string base = folder.substr(slash + 1);
        // For "/opt" the part before the slash is empty, so the root is named outright.
        look(slash == 0 ? std::string("/") : folder.substr(0, slash),
             [&base](const std::string& name) { return IsWorkNameBeside(base, name); });
    }
    for (const std::string& folder : places.in) look(folder, IsWorkNameIn);
    return paths;
}

namespace {

// The length of the valid UTF-8 sequence at text[at] that a person can see
// as it is; 0 for any other byte.
size_t ShownAsIs(const std::string& text, size_t at) {
    // char may be signed; without the cast, bytes from 0x80 up would compare as negative.
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return first >= 0x20 && first != 0x7F ? 1 : 0;
    size_t length;
    uint32 value, least;
    // least is the smallest value that needs this many bytes, so longer spellings of a smaller
    // value are refused: C0 AF decodes to 0x2F, below 0x80, and gives 0.
    if ((first & 0xE0) == 0xC0) length = 2, value = first & 0x1Fu, least = 0x80;
    else if ((first & 0xF0) == 0xE0) length = 3, value = first & 0x0Fu, least = 0x800;
    else if ((first & 0xF8) == 0xF0) length = 4, value = first & 0x07u, least = 0x10000;
    else return 0;
    // A sequence cut off by the end of the text is refused before its bytes are read.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3Fu);
    }
    // ASCII has been dealt with above, so this catches the control characters 0x80 to 0x9F.
    const bool control = value < 0xA0;
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // The mark text readers drop, and the one this form begins with.
    const bool unseen = value == 0xFEFF || value == 0xFFFD;
    return value < least || value > 0x10FFFF || control || surrogate || unseen ? 0 : length;
}

}  // namespace

// Each byte that cannot be shown becomes U+FFFD and its two hex digits: the bytes 61 FF 62 give
// "a", the mark, "FF", "b". A U+FFFD already in the name is written out the same way, as EF, BF
// and BD, so a mark in the result always starts an escape.
YString ShownText(const std::string& system) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (size_t at = 0; at < system.size();) {
        const size_t length = ShownAsIs(system, at);
        if (length > 0) {
            shown.append(system, at, length);
            at += length;
            continue;
        }
        // Only one byte is passed over, so a valid character right after a bad byte is still
        // recognised.
        const unsigned char byte = static_cast<unsigned char>(system[at++]);
        shown += "\xEF\xBF\xBD";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0x0F];
    }
    return YFileSupport::FromSystem(shown);
}

YString PersonsEntriesNote(const YList<YString>& shown) {
    if (shown.count == 0) return YString();
    YString lines;
    // Each entry brings its own line break in front, as the sentence it is put into ends with a
    // colon.
    for (int32 i = 0; i < shown.count; ++i) lines += YString("\n") + shown[i];
    return YFormat::Create(YTranslate("What is yours under the names the installer gives its work was left where it "
                                      "was:{0}"))
        .Arg(lines)
        .GetResult();
}

// Tries name plus suffix, then "-2" up to "-1000", and fails when all are taken. target is used
// only in the message.
std::string FreeWorkName(const SafeFolder& folder, const std::string& name, const char* suffix,
                         const std::string& target) {
    YPlatform::FileInfo info;
    std::string work = name + suffix;
    // Only ENOENT means free; any other error counts as taken, so a name that cannot be examined
    // is never chosen.
    for (int n = 2; folder.Info(work, &info) != ENOENT; ++n) {
        if (n > 1000) Fail("Could not delete file \"{0}\".", target);
        work = name + suffix + "-" + std::to_string(n);
    }
    return work;
}

// The kinds whose extra text may carry work names after a '/'. For the others NamesOf takes the
// whole text as the flag, slashes included.
bool HasWorkNames(char kind) {
    return kind == 'n' || kind == 'r' || kind == 'x' || kind == 'D' || kind == 'l';
}

// Reads what WithNames wrote: "f/x/y" gives flag "f", fresh "x" and old "y", and a text without
// '/' stands for the usual names.
WorkNames NamesOf(char kind, const std::string& extra, const std::string& name) {
    WorkNames names;
    const size_t first = HasWorkNames(kind) ? extra.find('/') : std::string::npos;
    if (first == std::string::npos) {
        names.flag = extra;
        names.fresh = name + kNew;
        names.old = name + kOld;
        return names;
    }
    const size_t second = extra.find('/', first + 1);
    names.flag = extra.substr(0, first);
    // One '/' alone leaves the second name out; the result is marked invalid, and callers have to
    // look at valid before they use the names.
    if (second == std::string::npos) {
        names.valid = false;
        return names;
    }
    names.fresh = extra.substr(first + 1, second - first - 1);
    names.old = extra.substr(second + 1);
    // A line cannot lead the run to any other name.
    names.valid = IsWorkName(name, names.fresh, kNew) && IsWorkName(name, names.old, kOld);
    return names;
}

// The usual names are left out, so the text is the flag alone. If only one of the two differs,
// both are written, because NamesOf expects two slashes.
std::string WithNames(const std::string& flag, const std::string& name, const std::string& fresh,
                      const std::string& old) {
    if (fresh == name + kNew && old == name + kOld) return flag;
    return flag + "/" + fresh + "/" + old;
}

// False for a text with any surrogate unit, paired or not. OneForm returns such a path unchanged,
// and RequireOneForm refuses it.
bool ComesBack(const YString& text) {
    for (int32 i = 0; i < text.Length(); ++i)
        if (text.CharAt(i) >= 0xD800 && text.CharAt(i) <= 0xDFFF) return false;
    return true;
}

// "/a/b" gives "b"; a path ending in '/' gives an empty text.
YString LastName(const YString& path) { return path.Mid(path.ReverseFind(u'/', path.Length() - 1) + 1, path.Length()); }

[[noreturn]] void FailCreate(const std::string& path, int error) {
    // A run with administrator rights on a person's product has the
    // person's rights alone: it says so where they end.
    if ((error == EACCES || error == EPERM) &&
        (YPlatform::ActsForSomeone() || YRunPerson::GaveUpRights()))
        Fail("Could not create path \"{0}\": the installer works on this product with the rights of the person it "
             "belongs to, who may not write there.",
             path);
    Fail("Could not create path \"{0}\".", path);
}

[[noreturn]] void FailCorrupt() {
    throw YException("", YTranslate("Resource library file is corrupt."), YException::kDataFailure);
}

// The longest of "/", the root folder and the home folder that holds path. With "/" as root and
// "/home/u" as home, "/home/u/x" gives "/home/u" but "/home/u2/x" gives "/", since a match must
// end at a whole name.
std::string AnchorOf(const std::string& path) {
    std::string best = "/";
    for (const std::string& candidate : {YPlatform::RootFolder(), YPlatform::HomeFolder()}) {
        // An empty folder or "/" adds nothing to the starting value, and a candidate no longer
        // than the best so far cannot improve on it.
        if (candidate.size() <= 1 || candidate.size() <= best.size()) continue;
        if (path.compare(0, candidate.size(), candidate) == 0 &&
            (path.size() == candidate.size() || path[candidate.size()] == '/'))
            best = candidate;
    }
    return best;
}

bool InRootOrHome(const std::string& path) {
    for (const std::string& folder : {YPlatform::RootFolder(), YPlatform::HomeFolder()})
        if (Holds(folder, path)) return true;
    return false;
}

namespace {

// The folder's text without ".", repeated or ending '/'.
std::string Cleaned(const std::string& path) {
    std::string one;
    for (const std::string& name : YPlatform::PathNames(path)) one += "/" + name;
    // A path without any names in it is the root.
    return one.empty() ? std::string("/") : one;
}

// device and inode name the root or the home folder, as they are now.
bool IsRootOrHomeIdentity(uint64_t device, uint64_t inode) {
    for (const std::string& folder : {YPlatform::RootFolder(), YPlatform::HomeFolder()}) {
        struct stat st;
        // stat follows links, so a link to one of the two folders counts as that folder. One that
        // cannot be examined is passed over.
        if (::stat(folder.c_str(), &st) == 0 && uint64_t(st.st_dev) == device && uint64_t(st.st_ino) == inode)
            return true;
    }
    return false;
}

}  // namespace

bool IsRootOrHome(const std::string& path) {
    // By identity, whatever text names it; by the one form of the text when
    // it cannot be reached.
    struct stat st;
    // Once the path can be reached its identity decides alone, and the text is not consulted.
    if (::stat(path.c_str(), &st) == 0) return IsRootOrHomeIdentity(uint64_t(st.st_dev), uint64_t(st.st_ino));
    if (path.empty() || path[0] != '/') return false;
    const std::string one = Cleaned(path);
    return one == Cleaned(YPlatform::RootFolder()) || one == Cleaned(YPlatform::HomeFolder());
}

// For an entry of an open folder. There is no fallback to the text: an entry whose identity cannot
// be read gives false.
bool IsRootOrHome(const SafeFolder& folder, const std::string& name) {
    YPlatform::FileIdentity identity;
    if (folder.Identity(name, &identity) != 0) return false;
    return IsRootOrHomeIdentity(identity.device, identity.inode);
}

YString OneForm(const YString& path) {
    const std::string text = SystemText(path);
    // Relative, empty or surrogate-holding paths are handed back as they are, so the result is not
    // always in the one form; RequireOneForm is the strict check.
    if (!ComesBack(path) || text.empty() || text[0] != '/') return path;
    std::string one;
    for (const std::string& name : YPlatform::PathNames(text)) one += "/" + name;
    return one.empty() ? YString("/") : YFileSupport::FromSystem(one);
}

// Holds only when cleaning succeeds and changes nothing.
bool IsOneForm(const std::string& path) {
    std::string clean;
    return YPlatform::CleanPath(path, &clean) == 0 && clean == path;
}

// Throws where OneForm would rewrite: a folder from the log must already be in the one form.
void RequireOneForm(const YString& folder) {
    const std::string text = SystemText(folder);
    if (!ComesBack(folder) || !IsOneForm(text))
        Fail("Invalid file name \"{0}\" in the installation log.", text, YException::kInvalidArgument);
}

// Drops a '/' that follows another: "//a///b/" becomes "/a/b/". A single one at the end stays.
std::string SlashesAsOne(const std::string& path) {
    std::string one;
    for (char c : path)
        if (c != '/' || one.empty() || one.back() != '/') one += c;
    return one;
}

YString SlashesAsOne(const YString& path) {
    const YString twice("//");
    // A record's every path comes here: most have nothing to change.
    if (path.FindString(twice, 0) < 0) return path;
    YString one = path;
    // One pass can leave new pairs behind, so it repeats until nothing is replaced: "////" becomes
    // "//", then "/".
    while (one.ReplaceAll(twice, YString("/")) > 0) {
    }
    return one;
}

// "/a/b" gives "/a" and "b", and "/a" gives "/" and "a". A relative path, "/" itself or a path
// ending in '/' fails, as there is no last name to work on.
void Split(const std::string& path, std::string* parent, std::string* name) {
    const size_t slash = path.find_last_of('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 >= path.size())
        Fail("Invalid file name \"{0}\" in the installation log.", path, YException::kInvalidArgument);
    *parent = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
}

// Returns 0 or an error number and leaves folder open on the parent, with name as the entry in it;
// a malformed path still throws in Split.
int OpenParent(const std::string& path, bool create, SafeFolder* folder, std::string* name,
               std::vector<std::string>* made, std::string* blocked) {
    std::string parent;
    Split(path, &parent, name);
    return folder->Open(AnchorOf(parent), parent, create, 0755, made, blocked);
}

void OpenParentOrFail(const std::string& path, bool create, SafeFolder* folder, std::string* name,
                      std::vector<std::string>* made) {
    std::string blocked;
    const int error = OpenParent(path, create, folder, name, made, &blocked);
    // ELOOP is how a link on the way shows itself, and it gets its own message naming the place
    // where the walk stopped.
    if (error == ELOOP) FailLink(blocked);
    // blocked can be empty; the message then names the whole path.
    if (error != 0) FailCreate(blocked.empty() ? path : blocked, error);
}

// True for an empty folder or a tree of folders. Whatever cannot be opened, listed or examined
// gives false, so a true answer means the whole tree was seen.
bool HoldsOnlyFolders(const std::string& path) {
    // The folders on the way down, each with the folders in it still to
    // walk. A level is looked at whole before any folder in it: one that
    // holds a file ends the walk without going down.
    struct Level {
        SafeFolder folder;
        std::vector<std::string> names;
    };
    const auto onlyFolders = [](Level& level) {
        if (level.folder.List(&level.names) != 0) return false;
        YPlatform::FileInfo info;
        for (const std::string& name : level.names)
            if (level.folder.Info(name, &info) != 0 || info.kind != YPlatform::FileKind::Folder) return false;
        return true;
    };
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack. The
    // levels are held by pointer and stay put when the vector grows.
    std::vector<std::unique_ptr<Level>> way;
    way.push_back(std::make_unique<Level>());
    if (way.back()->folder.Open(AnchorOf(path), path, false, 0755) != 0 || !onlyFolders(*way.back())) return false;
    while (!way.empty()) {
        Level& level = *way.back();
        if (level.names.empty()) {
            way.pop_back();
            continue;
        }
        const std::string name = level.names.back();
        // Taken off before going down, so that the walk does not enter the same folder again when
        // it comes back to this level.
        level.names.pop_back();
        auto inner = std::make_unique<Level>();
        // Opened from the level above, which is still open, and not from the anchor again.
        if (inner->folder.OpenFrom(level.folder, level.folder.Join(name), false, 0755) != 0 || !onlyFolders(*inner))
            return false;
        way.push_back(std::move(inner));
    }
    return true;
}

// The existing entry is moved to old before fresh takes its name. If the second rename fails, the
// earlier file is still under old and nothing here moves it back, so the caller has to. replacing
// must be false when nothing is at name, or the first rename fails.
void PutInPlace(const SafeFolder& folder, const std::string& target, const std::string& name, bool replacing,
                const std::string& fresh, const std::string& old) {
    if (replacing && folder.Rename(name, old, false) != 0) Fail("Could not delete file \"{0}\".", target);
    if (folder.Rename(fresh, name, false) != 0)
        Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.", target,
             YException::kCannotCreate);
}

}  // namespace YRun
