#pragma once
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// A run with administrator rights that pkexec started for a person
// (PKEXEC_UID set, effective user root). Its own environment is root's, as
// pkexec gives it; what it needs of the person's session it is given as
// arguments (the session below). Nothing the person gives may move where
// the run works or what it runs, so the test hooks (YLIB_TEST_*) are not
// read (in no form of the program) and files the session names are read with the person's rights.
namespace YPlatform {

class ActingUser;

// Whether this process is such a run. Asked each time: a test may set
// PKEXEC_UID in its own process.
bool StartedForPerson();

// The user PKEXEC_UID names; false when it is unset or no user number.
bool InvokingUid(uid_t* uid);

// The person's session, which a run hands its relaunch through pkexec as
// arguments right after the first one: "--session:NAME=value" for each of
// these names this process has in its environment, and
// "--session:PWD=<the working folder>".
extern const char* const kSessionNames[];
// What a session argument starts with.
extern const char* const kSessionPrefix;
std::vector<std::string> SessionArguments();
// Whether the argument is a session argument.
bool IsSessionArgument(const std::string& argument);

// The relaunched run takes its session (the arguments that are session
// arguments) at its start, before any thread: from then on SessionValue
// answers from it alone. 0, or EINVAL with *bad the argument that names
// no session variable or a value the run refuses (a LANG that names a
// file rather than a locale).
int TakeSession(const std::vector<std::string>& arguments, std::string* bad);
// Whether this process took a session; one with no item at all (a run
// started for a person without "root", or relaunched given no session).
bool TookSession();
bool TookEmptySession();
// A session variable's value: where the run took a session, what it was
// given (null when not given); otherwise this process's environment's.
const char* SessionValue(const char* name);

// Makes this process's own environment root's, in a run started for a
// person: a kept list and nothing else. PATH the folders of the given one
// that only the administrator may add names to (where there are none, those
// of a standard root PATH), HOME root's account's home, LANG, LANGUAGE,
// LC_* and TERM where their values name no file (no '/'), and PKEXEC_UID,
// which marks the run. What the run needs of the person's session it took
// as arguments; the display's name and authority it hands the window
// system itself while it opens the display.
void TakeOwnEnvironment();

// The environment a program this run starts gets, where it took a session:
// one that runs as a person (uid not 0) gets the person's (HOME, USER,
// LOGNAME and SHELL from their account, a standard PATH, and the session's
// DISPLAY, XAUTHORITY, WAYLAND_DISPLAY and LANG); one that runs as root gets
// root's own: in a run started for a person the kept list alone (as
// TakeOwnEnvironment leaves it, without PKEXEC_UID), in any other this
// process's environment without the person's session. Where the run took
// no session, one that runs as another account than this process (an
// older product's uninstaller in the administrator's own run) gets that
// account's, as above, never this process's; one that runs as this
// process does gets empty: this process's environment.
std::vector<std::string> ProgramEnvironment(uid_t uid, gid_t gid);

// Whether this program is its test form: platform/YTestHooksBuilt.cpp,
// which the test programs and the test form of setup.bin link in,
// answers true; any other program false.
bool TestHooksBuilt();

// The value of a test hook's variable, or null when it is unset, in a run
// started for a person (which obeys no hook), and in a process with root's
// ids (real, effective or saved) of a program that is not its test form:
// the hooks change answers about rights, persons and trust, and a program
// a person runs takes none of them from an environment root was started
// with (the administrator's own start, `sudo -E`).
const char* TestHook(const char* name);

// For the scope's time the calling thread acts as the person (user, group
// and groups) a run started for a person was started for, so that what a
// library reads by a name from their environment is read with their rights;
// nothing happens in any other run. A PKEXEC_UID that names no user number
// cannot be taken on (EACCES).
class InvokingPersonsRights {
 public:
  InvokingPersonsRights();
  ~InvokingPersonsRights();
  InvokingPersonsRights(const InvokingPersonsRights&) = delete;
  InvokingPersonsRights& operator=(const InvokingPersonsRights&) = delete;
  // 0, or the errno of the change that failed (the thread is as it was).
  int Error() const { return error_; }

 private:
  std::unique_ptr<ActingUser> acting_;
  int error_ = 0;
};

// The whole file at path, read through the file layer; in a run started
// for a person, with that person's rights (user, group and groups), so a
// file they may not read is refused whatever its name leads to. 0, or the
// errno of the failure (*bytes then empty). More than `limit` bytes is
// EFBIG.
int ReadAsInvokingPerson(const std::string& path, size_t limit, std::string* bytes);

}  // namespace YPlatform
