#pragma once

#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YList.h"
#include "core/YString.h"
#include "platform/YSafeFolder.h"
#include "platform/YUserAccounts.h"
#include "setup/engine/YInstallRecord.h"
#include "setup/engine/YInstallSteps.h"
#include "setup/engine/YPathTexts.h"

// What every room of a run shares: the names of its work files beside a
// target, the folders it opens on the way to a path (never following a
// link), and the failures it reports.
namespace YRun {

inline constexpr char kNew[] = ".ysetup-new";
inline constexpr char kOld[] = ".ysetup-old";
inline constexpr char kJournal[] = ".ysetup-journal";
inline constexpr char kKept[] = ".ysetup-kept";

// aside is a name that a person's file called name is kept under:
// "<name>.ysetup-kept", or that followed by "-" and a number.
bool IsKeptName(const std::string& name, const std::string& aside);
// work is name followed by suffix, or by suffix, "-" and a number.
bool IsWorkName(const std::string& name, const std::string& work, const char* suffix);
// Where the person's entries under those names are looked for once a run
// is done: at the top of the folders the product writes into (system
// texts, each once), and beside its main folder and the folders above it
// that the product made.
struct WorkPlaces {
    std::vector<std::string> in;
    std::vector<std::string> beside;
    void AddIn(const std::string& folder);
    void AddBeside(const std::string& folder);

private:
    YInstallPathDigests inSeen_, besideSeen_;
};
// The places of a product whose main folder is main, as its record names
// them: main with the folders it holds that hold main (beside), and, with
// in, main, its folders and those that hold its items. The root and home
// folders are never looked beside.
WorkPlaces PlacesOf(const YInstallRecord& record, const YString& main, bool in = true);
// The entries at those names in places, as paths, each once; the folders
// are reached as a run reaches its own, never through a link.
std::vector<std::string> WorkEntries(const WorkPlaces& places);
// A name the system gave, shown so that no two names read alike: each
// character as itself where it is valid text and can be seen; any other
// byte (not valid UTF-8, a control character, an invisible mark, the
// replacement character itself) as U+FFFD followed by its two hex digits.
YString ShownText(const std::string& system);
// What tells the person that those entries (shown) were left where they
// were, one on a line; empty for none.
YString PersonsEntriesNote(const YList<YString>& shown);

// The first name beside name with suffix that nothing in folder has: name
// and suffix, else that followed by "-2", "-3"... An entry there that the
// run did not make is a person's: it is never taken. Throws for target
// when none of a thousand is free.
std::string FreeWorkName(const YPlatform::SafeFolder& folder, const std::string& name, const char* suffix,
                         const std::string& target);

// The work names of a step ('n', 'r', 'x', 'D', 'l') at a path called
// name: its new file or link under "<name>.ysetup-new" and what it keeps
// aside under "<name>.ysetup-old". Where a person's entry had one of those
// names the run took free ones (FreeWorkName), noted after the step's flag
// in its extra as "flag/new/old"; the journal writes such a step under a
// letter of its own, which earlier versions pass over, so that none of
// them acts on the person's entry under the usual name.
struct WorkNames {
    // The step's extra without the names ("link", "first" or empty).
    std::string flag;
    std::string fresh;
    std::string old;
    // False for names a step can never have: nothing is done with them.
    bool valid = true;
};
bool HasWorkNames(char kind);
WorkNames NamesOf(char kind, const std::string& extra, const std::string& name);
// The extra of a step with flag and the work names: the flag alone for
// the usual names.
std::string WithNames(const std::string& flag, const std::string& name, const std::string& fresh,
                      const std::string& old);

// The text comes back unchanged from its system form: it holds no surrogate
// (a lone one would come back as U+FFFD).
bool ComesBack(const YString& text);
// An absolute path's text without repeated '/', "." components or a
// trailing '/', links kept; a ".." stays, and so does any other text, for
// the checks to refuse: a folder a definition or a person names is not
// taken elsewhere than it says.
YString OneForm(const YString& path);
// The text is absolute and in its one form: no empty, "." or ".."
// component and no trailing '/'.
bool IsOneForm(const std::string& path);
// Refuses a main folder that is not in its one form, before a run takes it:
// every path the run records begins with it.
void RequireOneForm(const YString& folder);
// Repeated '/' read as one, as a text of an earlier version may hold them.
YString SlashesAsOne(const YString& path);
std::string SlashesAsOne(const std::string& path);
// What follows the last '/' of path.
YString LastName(const YString& path);

// "Could not create path ...", saying why where a run on a person's product
// lacks the rights (error is the errno).
[[noreturn]] void FailCreate(const std::string& path, int error);
[[noreturn]] void FailCorrupt();

// The trusted folder a walk starts from: the root or home folder that holds
// the path (the longer one), otherwise "/".
std::string AnchorOf(const std::string& path);
// path lies in the root or the home folder (as their texts are now).
bool InRootOrHome(const std::string& path);
// path is the root or the home folder itself: the same folder (links
// followed), or, when it cannot be reached, the same text in its one form.
bool IsRootOrHome(const std::string& path);
// The entry name in folder is the root or the home folder itself.
bool IsRootOrHome(const YPlatform::SafeFolder& folder, const std::string& name);
// folder is path or lies above it.
using YPlatform::Holds;
void Split(const std::string& path, std::string* parent, std::string* name);
// Opens the folder that holds path; made folders go to *made.
int OpenParent(const std::string& path, bool create, YPlatform::SafeFolder* folder, std::string* name,
               std::vector<std::string>* made = nullptr, std::string* blocked = nullptr);
void OpenParentOrFail(const std::string& path, bool create, YPlatform::SafeFolder* folder, std::string* name,
                      std::vector<std::string>* made = nullptr);

// The folder at path is there and holds nothing but folders, at any depth:
// what is left of folders once their files went. Walked without following
// a link; false where any folder cannot be read.
bool HoldsOnlyFolders(const std::string& path);

// Renames the work file fresh to the target, keeping a replaced one aside
// as old; neither rename replaces anything.
void PutInPlace(const YPlatform::SafeFolder& folder, const std::string& target, const std::string& name,
                bool replacing, const std::string& fresh, const std::string& old);

}  // namespace YRun
