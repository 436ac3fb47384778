#include "platform/YRootRights.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <atomic>

#include "platform/YPersonsRun.h"

namespace YPlatform {

namespace {

std::atomic<int> g_rootOverride{-1};

// setfsuid answers with the value before; asked with -1 it changes nothing.
uid_t FileUser() { return uid_t(setfsuid(uid_t(-1))); }

}  // namespace

bool HasRootRights() {
  uid_t real = 0, effective = 0, saved = 0;
  return getresuid(&real, &effective, &saved) != 0 || real == 0 || effective == 0 || saved == 0;
}

bool RunsAsRoot() {
  const int state = g_rootOverride.load();
  if (state >= 0) return state != 0;
  // A child run that a test starts as a person while the tests run as root.
  static const bool person = [] {
    const char* text = TestHook("YLIB_TEST_PERSON");
    return text != nullptr && text[0] == '1' && text[1] == 0;
  }();
  return !person && HasRootRights();
}

void SetRunsAsRootForTesting(int state) { g_rootOverride.store(state); }

bool ActsAsRoot() { return FileUser() == 0; }

bool ActsForSomeone() { return HasRootRights() && FileUser() != 0; }

}  // namespace YPlatform
