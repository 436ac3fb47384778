#include "platform/YFileFaults.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/YPersonsRun.h"

namespace YPlatform {

namespace {

struct FaultRule {
  std::string path;
  FileOp op;
  int error;
  int skip;
};

// Built on first use and never destroyed, so file operations made while the
// process exits still find it.
struct FaultTable {
  std::mutex mutex;
  std::vector<FaultRule> rules;
};

FaultTable& Table() {
  static FaultTable* table = new FaultTable;
  return *table;
}

// Lets the common case, no rules at all, skip the lock.
std::atomic<bool> g_anyRules{false};

// A test's hook on a moment of the layer's operations.
struct TestHook {
  std::mutex mutex;
  std::function<void(const std::string&)> hook;
  // Lets the common case, no hook, skip the lock.
  std::atomic<bool> any{false};

  void Set(std::function<void(const std::string&)> given) {
    std::lock_guard<std::mutex> hold(mutex);
    any.store(bool(given));
    hook = std::move(given);
  }
  void Call(const std::string& path) {
    if (!any.load()) return;
    std::function<void(const std::string&)> taken;
    {
      std::lock_guard<std::mutex> hold(mutex);
      taken = hook;
    }
    // Outside the lock: the hook works on files itself.
    if (taken) taken(path);
  }
};

TestHook& TheMadeHook() {
  static TestHook* hook = new TestHook;
  return *hook;
}

TestHook& TheRuledHook() {
  static TestHook* hook = new TestHook;
  return *hook;
}

std::string Key(const std::string& path) {
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

// The kinds' names in the order of FileOp.
const char* const kKindNames[] = {
    "any", "stat", "list", "open", "read", "write", "seek", "size", "truncate",
    "flush", "createfolder", "remove", "rename", "settimes", "setmode", "link", "readlink", "enter"};
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) == size_t(FileOp::Enter) + 1, "a name for every kind");

// YLIB_TEST_FILE_FAULT=<kind>,<error>,<path>: the rule a test gives a program
// it starts. A value that does not parse is said on the standard error.
void TakeStartRule() {
  const char* value = YPlatform::TestHook("YLIB_TEST_FILE_FAULT");
  if (value == nullptr) return;
  const char* comma = std::strchr(value, ',');
  const char* second = comma ? std::strchr(comma + 1, ',') : nullptr;
  if (second != nullptr && second[1] != 0) {
    const std::string kind(value, size_t(comma - value));
    char* end = nullptr;
    const long error = std::strtol(comma + 1, &end, 10);
    for (size_t i = 0; i < sizeof(kKindNames) / sizeof(kKindNames[0]); ++i) {
      if (kind != kKindNames[i] || end != second || error == 0) continue;
      FailFileOperation(second + 1, int(error), FileOp(i));
      return;
    }
  }
  std::fprintf(stderr, "YLIB_TEST_FILE_FAULT=%s is not <kind>,<error>,<path>\n", value);
}

// Taken once, before the first question about rules.
void TakeStartRuleOnce() {
  static const bool taken = (TakeStartRule(), true);
  (void)taken;
}

}  // namespace

void FailFileOperation(const std::string& path, int error, FileOp op, int skip) {
  FaultTable& table = Table();
  std::lock_guard<std::mutex> hold(table.mutex);
  table.rules.push_back({Key(path), op, error, skip < 0 ? 0 : skip});
  g_anyRules.store(true);
}

void ClearFileFaults() {
  FaultTable& table = Table();
  std::lock_guard<std::mutex> hold(table.mutex);
  table.rules.clear();
  g_anyRules.store(false);
}

bool AnyFileFaults() {
  TakeStartRuleOnce();
  return g_anyRules.load();
}

int CheckFileFault(const std::string& path, FileOp op) {
  TakeStartRuleOnce();
  if (!g_anyRules.load()) return 0;
  FaultTable& table = Table();
  std::lock_guard<std::mutex> hold(table.mutex);
  // The path without its trailing '/', compared in place.
  const size_t length = path.size() > 1 && path.back() == '/' ? path.size() - 1 : path.size();
  for (size_t i = 0; i < table.rules.size(); ++i) {
    FaultRule& rule = table.rules[i];
    if (rule.path.size() != length || path.compare(0, length, rule.path) != 0 ||
        (rule.op != FileOp::Any && rule.op != op))
      continue;
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    int error = rule.error;
    table.rules.erase(table.rules.begin() + (long)i);
    g_anyRules.store(!table.rules.empty());
    if (error == kKillProcess) raise(SIGKILL);
    if (error == kOutOfMemory) throw std::bad_alloc();
    return error;
  }
  return 0;
}

void SetMadeHookForTesting(std::function<void(const std::string& path)> hook) { TheMadeHook().Set(std::move(hook)); }

void MadeForTesting(const std::string& path) { TheMadeHook().Call(path); }

void SetRuledHookForTesting(std::function<void(const std::string& path)> hook) { TheRuledHook().Set(std::move(hook)); }

void RuledForTesting(const std::string& path) { TheRuledHook().Call(path); }

}  // namespace YPlatform
