#pragma once
#include <memory>
#include <string>
#include <sys/types.h>

// A run with administrator rights that pkexec started for a person
// (PKEXEC_UID set, effective user root). Its environment is the person's:
// nothing in it may move where the run works or what it runs, so the test
// hooks (YLIB_TEST_*) are not read and files it names are read with the
// person's rights.
namespace YPlatform {

class ActingUser;

// Whether this process is such a run. Asked each time: a test may set
// PKEXEC_UID in its own process.
bool StartedForPerson();

// The user PKEXEC_UID names; false when it is unset or no user number.
bool InvokingUid(uid_t* uid);

// The value of a test hook's variable, or null when it is unset or this is
// a run started for a person, which obeys no hook.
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
