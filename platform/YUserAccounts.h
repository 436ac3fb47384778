#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// The system's user database: who a uid is and which home holds a path.
// YLIB_TEST_ACCOUNTS=<file> makes a file in the database's own line form
// (name:password:uid:gid:comment:home:shell) the whole database, so that
// tests can name homes inside their temporary folder (a test hook); with
// it, YLIB_TEST_GROUPS=<file> in the group database's line form
// (name:password:gid:member,member) is the whole group database, and
// without it there is none.
namespace YPlatform {

struct UserAccount {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;   // as the database names it
  std::string shell;  // the login shell; empty when the database names none
};

// Every account, in the database's order; empty when it cannot be read to
// its end. Walks from several threads at once each read the whole of it.
std::vector<UserAccount> UserAccounts();

// The account of uid; false when there is none.
bool FindUserAccount(uid_t uid, UserAccount* account);

// The account of an item's owner uid; where the database names none, one
// of that uid alone with group for its group, or 65534 for root's group:
// an owner without an account never acts with root's group.
UserAccount OwnerAccount(uid_t uid, gid_t group);

// The groups of an account, its own group first; only that one where the
// group database names no other (always under the test hook).
std::vector<gid_t> GroupsOf(const UserAccount& account);

// Whether the group stands for the person uid alone: it is their own
// group, and no other account has it, as its own group or as a member in
// the group database. false where either database cannot be read whole.
bool GroupIsOnlyOf(gid_t group, uid_t uid);

// The account whose home holds path (is path or a folder above it), both
// compared with their links resolved as far as they exist; of several,
// the one with the longest home. Only a home folder its account owns holds
// anything: the root folder, a missing home and a home of someone else's
// (root's /usr/games of a system account, a parent folder of others'
// homes) hold nothing. false when no account's home holds it.
bool AccountHolding(const std::string& path, UserAccount* account);

// folder is path or a folder above it, both texts as given ("/" holds
// every absolute path).
bool Holds(const std::string& folder, const std::string& path);

// The path with its links resolved as far as it exists, the rest appended
// as named (no ".", ".." or doubled slashes are expected there).
std::string ResolvedAsFarAsExists(const std::string& path);

}  // namespace YPlatform
