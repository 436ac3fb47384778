#include "platform/YPersonsRun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

#include "platform/YActingUser.h"
#include "platform/YFileChanger.h"
#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"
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

// What steers where a library or program reads, loads, writes or connects:
// the person's, in the environment of a run started for them without
// pkexec's cleaning, would lead root there.
const char* const kSteeringNames[] = {
    "XCOMPOSEFILE", "XCOMPOSECACHE", "XENVIRONMENT", "XAPPLRESDIR", "XFILESEARCHPATH", "XUSERFILESEARCHPATH",
    "XCURSOR_PATH", "XCURSOR_THEME", "XCURSOR_SIZE", "XLOCALEDIR", "XMODIFIERS", "XKB_CONFIG_ROOT", "ICEAUTHORITY",
    "LOCPATH", "NLSPATH", "GCONV_PATH", "TMPDIR", "BASH_ENV", "ENV", "CDPATH", "PERL5LIB", "PERL5OPT", "PERLLIB",
    "RUBYOPT", "RUBYLIB", "NODE_OPTIONS", "NODE_PATH", "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
    "DBUS_SESSION_BUS_ADDRESS", "SSH_AUTH_SOCK", "GNUPGHOME", "MAIL", "GTK_PATH", "GTK_MODULES", "GTK2_RC_FILES",
    "GTK_RC_FILES", "QT_PLUGIN_PATH", "GIO_MODULE_DIR", "GSETTINGS_SCHEMA_DIR", "BROWSER", "EDITOR", "VISUAL",
    "PAGER", nullptr};
const char* const kSteeringPrefixes[] = {"XDG_", "LD_", "PYTHON", "GIT_", nullptr};

bool Steers(const std::string& name) {
  for (const char* const* known = kSteeringNames; *known != nullptr; ++known)
    if (name == *known) return true;
  for (const char* const* prefix = kSteeringPrefixes; *prefix != nullptr; ++prefix)
    if (name.rfind(*prefix, 0) == 0) return true;
  return false;
}

bool LocaleName(const std::string& name) {
  return name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0;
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
  if (!TookSession()) return environment;
  if (uid == 0) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      if (name != "PKEXEC_UID" && name != "PWD" && !KnownName(name)) environment.push_back(text);
      else if (name == "HOME") environment.push_back(text);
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
  for (const char* name : kDisplayNames)
    if (const char* value = SessionValue(name)) environment.push_back(std::string(name) + "=" + value);
  return environment;
}

void TakeOwnEnvironment() {
  // HOME stays where nobody but the administrator may change it (root's
  // home, as pkexec gives it); anyone else's gives way to root's account's.
  const char* home = std::getenv("HOME");
  FileChanger changer;
  if (home == nullptr || home[0] != '/' || WhoMayChange(home, &changer) != 0 ||
      changer.kind != FileChanger::Administrator) {
    UserAccount root;
    const bool found = FindUserAccount(0, &root) && !root.home.empty() && root.home[0] == '/';
    setenv("HOME", found ? root.home.c_str() : "/", 1);
  }
  std::vector<std::string> dropped;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const bool session = KnownName(name) && name != "HOME" && name != "LANG" && name != "PWD";
    // A locale name with a '/' is a file the C library would load.
    const bool localeFile = LocaleName(name) && equals != std::string::npos && text.find('/', equals) != std::string::npos;
    if (session || localeFile || Steers(name)) dropped.push_back(name);
  }
  for (const std::string& name : dropped) unsetenv(name.c_str());
}

bool StartedForPerson() { return geteuid() == 0 && std::getenv("PKEXEC_UID") != nullptr; }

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

const char* TestHook(const char* name) { return StartedForPerson() ? nullptr : std::getenv(name); }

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
