#include "platform/YFileFaults.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <new>
#include <vector>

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

std::string Key(const std::string& path) {
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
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

bool AnyFileFaults() { return g_anyRules.load(); }

int CheckFileFault(const std::string& path, FileOp op) {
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

}  // namespace YPlatform
