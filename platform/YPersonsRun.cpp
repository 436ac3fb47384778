#include "platform/YPersonsRun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YActingUser.h"
#include "platform/YFileChanger.h"
#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"
#include "platform/YRootRights.h"
#include "platform/YUserAccounts.h"

extern char** environ;

namespace YPlatform {

namespace {

int ReadWhole(const std::string& path, size_t limit, std::string* bytes) {
  FileHandle file;
  if (int error = file.Open(path, FileHandle::kRead)) return error;
  char block[16384];
  for (;;) {
    size_t done = 0;
    if (int error = file.Read(block, sizeof block, &done)) return error;
    if (done == 0) return 0;
    if (bytes->size() + done > limit) return EFBIG;
    bytes->append(block, done);
  }
}

struct Session {
  bool taken = false;
  std::map<std::string, std::string> values;
};

Session& TheSession() {
  static Session* session = new Session;
  return *session;
}

// What the session's display is, passed to a program as the person's.
const char* const kDisplayNames[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG"};

bool KnownName(const std::string& name) {
  if (name == "PWD") return true;
  for (const char* const* known = kSessionNames; *known != nullptr; ++known)
    if (name == *known) return true;
  return false;
}

bool LocaleName(const std::string& name) {
  return name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0;
}

// What root's own environment keeps of the one a run for a person was
// started with, besides the PATH and HOME it makes its own: the locale
// (a name with a '/' is a file the C library would load) and the terminal.
// Nothing else steers a library or program run as root.
bool KeptForRoot(const std::string& name, const std::string& value) {
  return (LocaleName(name) || name == "TERM") && value.find('/') == std::string::npos;
}

// The folders root's own search for programs goes through where the run
// was given none that only the administrator may add a name to.
const char kRootsPath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// Whether only the administrator may add a name to the folder: root's,
// written to by nobody else, on a way nobody else may change. A sticky
// folder that others may write to (/tmp) takes anyone's names.
bool RootsAloneFolder(const std::string& folder) {
  struct stat st;
  bool only = false;
  return !folder.empty() && folder[0] == '/' && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         OnlyAdministratorAddsNames(folder, &only) == 0 && only;
}

// The folders of path that only the administrator may add names to.
std::string RootsFolders(const std::string& path) {
  std::string kept;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(':', start);
    const std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (RootsAloneFolder(folder)) kept += (kept.empty() ? "" : ":") + folder;
    if (end == std::string::npos) return kept;
    start = end + 1;
  }
}

}  // namespace

const char* const kSessionNames[] = {"HOME",   "DISPLAY",        "XAUTHORITY",          "WAYLAND_DISPLAY", "LANG",
                                     "YLIB_WS", "YLIB_WS_SCRIPT", "YLIB_WS_SCRIPT_WAIT", "YLIB_ROOT",       nullptr};
const char* const kSessionPrefix = "--session:";

std::vector<std::string> SessionArguments() {
  std::vector<std::string> arguments;
  for (const char* const* name = kSessionNames; *name != nullptr; ++name)
    if (const char* value = std::getenv(*name)) arguments.push_back(std::string(kSessionPrefix) + *name + "=" + value);
  std::string folder;
  if (GetCurrentFolder(&folder) == 0) arguments.push_back(std::string(kSessionPrefix) + "PWD=" + folder);
  return arguments;
}

bool IsSessionArgument(const std::string& argument) { return argument.rfind(kSessionPrefix, 0) == 0; }

int TakeSession(const std::vector<std::string>& arguments, std::string* bad) {
  Session taken;
  taken.taken = true;
  for (const std::string& argument : arguments) {
    if (!IsSessionArgument(argument)) continue;
    const std::string item = argument.substr(std::strlen(kSessionPrefix));
    const size_t equals = item.find('=');
    const std::string name = item.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
    // A locale name with a '/' is a file the C library would load.
    if (equals == std::string::npos || !KnownName(name) || (name == "LANG" && value.find('/') != std::string::npos)) {
      *bad = argument;
      return EINVAL;
    }
    taken.values[name] = value;
  }
  TheSession() = taken;
  return 0;
}

bool TookSession() { return TheSession().taken; }

bool TookEmptySession() { return TheSession().taken && TheSession().values.empty(); }

const char* SessionValue(const char* name) {
  const Session& session = TheSession();
  if (!session.taken) return std::getenv(name);
  const auto found = session.values.find(name);
  return found == session.values.end() ? nullptr : found->second.c_str();
}

std::vector<std::string> ProgramEnvironment(uid_t uid, gid_t gid) {
  std::vector<std::string> environment;
  // Without a session a program this process starts with its own rights
  // gets its environment; one with another account's gets that account's.
  if (!TookSession() && uid == geteuid()) return environment;
  if (uid == 0) {
    // A run for a person hands root's programs root's own environment
    // alone, whatever the process has set since.
    const bool forPerson = StartedForPerson();
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const size_t equals = text.find('=');
      const std::string name = text.substr(0, equals);
      const std::string value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
      if (forPerson ? name == "PATH" || name == "HOME" || KeptForRoot(name, value)
                    : name == "HOME" || (name != "PKEXEC_UID" && name != "PWD" && !KnownName(name)))
        environment.push_back(text);
    }
    return environment;
  }
  const UserAccount person = OwnerAccount(uid, gid);
  environment.push_back("HOME=" + (person.home.empty() ? std::string("/") : person.home));
  if (!person.name.empty()) {
    environment.push_back("USER=" + person.name);
    environment.push_back("LOGNAME=" + person.name);
  }
  environment.push_back("SHELL=" + (person.shell.empty() ? std::string("/bin/sh") : person.shell));
  environment.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
  // Without a session the display's authority file is this process's own,
  // never the account's to read.
  for (const char* name : kDisplayNames)
    if (const char* value = SessionValue(name))
      if (TookSession() || std::strcmp(name, "XAUTHORITY") != 0)
        environment.push_back(std::string(name) + "=" + value);
  return environment;
}

void TakeOwnEnvironment() {
  // HOME is root's account's: a folder the run was given, root's or not,
  // may take names others add (a sticky /tmp does).
  UserAccount root;
  const bool found = FindUserAccount(0, &root) && !root.home.empty() && root.home[0] == '/';
  const std::string home = found ? root.home : "/";
  const char* given = std::getenv("PATH");
  std::string path = RootsFolders(given != nullptr ? given : "");
  if (path.empty()) path = RootsFolders(kRootsPath);
  std::vector<std::string> dropped;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    // PKEXEC_UID marks the run as one for a person; its programs never get it.
    if (name != "PKEXEC_UID" && (equals == std::string::npos || !KeptForRoot(name, text.substr(equals + 1))))
      dropped.push_back(name);
  }
  for (const std::string& name : dropped) unsetenv(name.c_str());
  setenv("HOME", home.c_str(), 1);
  if (!path.empty()) setenv("PATH", path.c_str(), 1);
}

bool StartedForPerson() { return HasRootRights() && std::getenv("PKEXEC_UID") != nullptr; }

bool InvokingUid(uid_t* uid) {
  const char* text = std::getenv("PKEXEC_UID");
  if (text == nullptr || *text == 0) return false;
  unsigned long long value = 0;
  for (const char* c = text; *c != 0; ++c) {
    if (*c < '0' || *c > '9' || c - text >= 10) return false;
    value = value * 10 + unsigned(*c - '0');
  }
  if (value > 0xFFFFFFFEull) return false;
  *uid = uid_t(value);
  return true;
}

// Weak: the test form's own definition replaces it at link time, before any
// code of the program runs (a static initialiser may read a hook).
__attribute__((weak)) bool TestHooksBuilt() { return false; }

const char* TestHook(const char* name) {
  if (StartedForPerson() || (HasRootRights() && !TestHooksBuilt())) return nullptr;
  return std::getenv(name);
}

InvokingPersonsRights::InvokingPersonsRights() {
  if (!StartedForPerson()) return;
  uid_t uid = 0;
  if (!InvokingUid(&uid)) {
    error_ = EACCES;
    return;
  }
  acting_ = std::make_unique<ActingUser>(OwnerAccount(uid, 0));
  error_ = acting_->Error();
}

InvokingPersonsRights::~InvokingPersonsRights() = default;

int ReadAsInvokingPerson(const std::string& path, size_t limit, std::string* bytes) {
  bytes->clear();
  const InvokingPersonsRights rights;
  if (int error = rights.Error()) return error;
  const int error = ReadWhole(path, limit, bytes);
  if (error != 0) bytes->clear();
  return error;
}

}  // namespace YPlatform
