#include "platform/YPersonsRun.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "platform/YActingUser.h"
#include "platform/YFileHandle.h"
#include "platform/YUserAccounts.h"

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

}  // namespace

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
