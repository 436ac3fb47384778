#include "platform/YUserAccounts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>

#include "platform/YPersonsRun.h"

namespace YPlatform {

namespace {

// One line of the database's form; false when it is not one.
bool ParseLine(const std::string& line, UserAccount* account) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t colon = line.find(':', start);
    fields.push_back(line.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (fields.size() != 7 || fields[0].empty()) return false;
  const auto number = [](const std::string& text, unsigned long* value) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::strtoul(text.c_str(), nullptr, 10);
    return *value <= 0xFFFFFFFEul;
  };
  unsigned long uid = 0, gid = 0;
  if (!number(fields[2], &uid) || !number(fields[3], &gid)) return false;
  account->name = fields[0];
  account->uid = uid_t(uid);
  account->gid = gid_t(gid);
  account->home = fields[5];
  account->shell = fields[6];
  return true;
}

const char* TestDatabase() {
  const char* file = YPlatform::TestHook("YLIB_TEST_ACCOUNTS");
  return file != nullptr && *file != 0 ? file : nullptr;
}

// The member names of the group in the database's line form of file;
// false when the file has no line of it.
bool TestGroupMembers(const char* file, gid_t group, std::vector<std::string>* members) {
  std::ifstream in(file);
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ':');) fields.push_back(field);
    if (fields.size() < 3 || fields.size() > 4 || fields[2].empty() ||
        fields[2].find_first_not_of("0123456789") != std::string::npos ||
        std::strtoul(fields[2].c_str(), nullptr, 10) != group)
      continue;
    found = true;
    std::stringstream names(fields.size() == 4 ? fields[3] : std::string());
    for (std::string name; std::getline(names, name, ',');)
      if (!name.empty()) members->push_back(name);
  }
  return found;
}

// The member names the group database gives the group; false where it
// cannot be read (a group it does not name has no members).
bool GroupMembers(gid_t group, std::vector<std::string>* members) {
  if (TestDatabase() != nullptr) {
    const char* file = YPlatform::TestHook("YLIB_TEST_GROUPS");
    if (file != nullptr && *file != 0) TestGroupMembers(file, group, members);
    return true;
  }
  struct group entry{};
  struct group* result = nullptr;
  std::vector<char> buffer(16384);
  int error;
  while ((error = getgrgid_r(group, &entry, buffer.data(), buffer.size(), &result)) == ERANGE &&
         buffer.size() < (size_t(1) << 24))
    buffer.resize(buffer.size() * 2);
  if (error != 0) return false;
  if (result == nullptr) return true;
  for (char** name = entry.gr_mem; name != nullptr && *name != nullptr; ++name) members->push_back(*name);
  return true;
}

// Every account, in the database's order; false where the database
// cannot be read to its end, so that no answer rests on part of it.
bool WalkAccounts(std::vector<UserAccount>* accounts) {
  accounts->clear();
  if (const char* file = TestDatabase()) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    UserAccount account;
    while (std::getline(in, line))
      if (ParseLine(line, &account)) accounts->push_back(account);
    return !in.bad();
  }
  // The system's walk keeps one position for the whole process; the lock
  // gives each walk it alone, from its start to its end. The walk goes
  // through the system's name services, which may know accounts that no
  // file here names.
  static std::mutex* walking = new std::mutex;
  const std::lock_guard<std::mutex> alone(*walking);
  setpwent();
  passwd entry{};
  passwd* result = nullptr;
  std::vector<char> buffer(16384);
  bool whole = false;
  for (;;) {
    const int error = getpwent_r(&entry, buffer.data(), buffer.size(), &result);
    if (error == ERANGE && buffer.size() < (size_t(1) << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == ENOENT || (error == 0 && result == nullptr)) whole = true;
    if (error != 0 || result == nullptr) break;
    UserAccount account;
    account.uid = entry.pw_uid;
    account.gid = entry.pw_gid;
    account.name = entry.pw_name != nullptr ? entry.pw_name : "";
    account.home = entry.pw_dir != nullptr ? entry.pw_dir : "";
    accounts->push_back(account);
  }
  endpwent();
  return whole;
}

}  // namespace

bool GroupIsOnlyOf(gid_t group, uid_t uid) {
  UserAccount person;
  if (!FindUserAccount(uid, &person) || person.gid != group) return false;
  std::vector<UserAccount> accounts;
  if (!WalkAccounts(&accounts)) return false;
  for (const UserAccount& each : accounts)
    if (each.gid == group && each.uid != uid) return false;
  std::vector<std::string> members;
  if (!GroupMembers(group, &members)) return false;
  // Any member but the person, known to the user database or not, has it.
  for (const std::string& name : members)
    if (name != person.name) return false;
  return true;
}

bool Holds(const std::string& folder, const std::string& path) {
  return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || folder == "/" || path[folder.size()] == '/');
}

std::vector<UserAccount> UserAccounts() {
  std::vector<UserAccount> accounts;
  if (!WalkAccounts(&accounts)) accounts.clear();
  return accounts;
}

bool FindUserAccount(uid_t uid, UserAccount* account) {
  if (TestDatabase() == nullptr) {
    passwd entry{};
    passwd* result = nullptr;
    std::vector<char> buffer(16384);
    while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
           buffer.size() < (size_t(1) << 20))
      buffer.resize(buffer.size() * 2);
    if (result == nullptr) return false;
    account->uid = entry.pw_uid;
    account->gid = entry.pw_gid;
    account->name = entry.pw_name != nullptr ? entry.pw_name : "";
    account->home = entry.pw_dir != nullptr ? entry.pw_dir : "";
    return true;
  }
  for (const UserAccount& each : UserAccounts()) {
    if (each.uid == uid) {
      *account = each;
      return true;
    }
  }
  return false;
}

UserAccount OwnerAccount(uid_t uid, gid_t group) {
  UserAccount account;
  if (FindUserAccount(uid, &account)) return account;
  account = UserAccount();
  account.uid = uid;
  account.gid = group != 0 ? group : gid_t(65534);
  return account;
}

std::vector<gid_t> GroupsOf(const UserAccount& account) {
  std::vector<gid_t> groups{account.gid};
  if (TestDatabase() != nullptr || account.name.empty()) return groups;
  int count = 32;
  std::vector<gid_t> found(static_cast<size_t>(count));
  while (getgrouplist(account.name.c_str(), account.gid, found.data(), &count) < 0) {
    if (count <= int(found.size()) || count > 65536) return groups;
    found.resize(size_t(count));
  }
  for (int i = 0; i < count; ++i)
    if (found[size_t(i)] != account.gid) groups.push_back(found[size_t(i)]);
  return groups;
}

std::string ResolvedAsFarAsExists(const std::string& path) {
  // The longest existing prefix, resolved, with the rest as named.
  std::string head = path;
  std::string tail;
  for (;;) {
    if (char* real = realpath(head.c_str(), nullptr)) {
      std::string resolved = real;
      free(real);
      if (tail.empty()) return resolved;
      return resolved == "/" ? tail : resolved + tail;
    }
    const size_t slash = head.find_last_of('/');
    if (slash == std::string::npos || head.size() <= 1) return path;
    tail = head.substr(slash) + tail;
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
}

bool AccountHolding(const std::string& path, UserAccount* account) {
  const std::string resolved = ResolvedAsFarAsExists(path);
  bool found = false;
  size_t longest = 0;
  for (const UserAccount& each : UserAccounts()) {
    if (each.home.empty() || each.home[0] != '/') continue;
    char* real = realpath(each.home.c_str(), nullptr);
    if (real == nullptr) continue;
    const std::string home = real;
    free(real);
    if (home == "/" || !Holds(home, resolved) || home.size() <= longest) continue;
    // A home its account does not own (a system account's /usr/games, a
    // parent folder of others' homes) holds nothing of that account's.
    struct stat info;
    if (stat(home.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != each.uid) continue;
    longest = home.size();
    *account = each;
    found = true;
  }
  return found;
}

}  // namespace YPlatform
