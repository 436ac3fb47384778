/*
 * Walks a path over a stack of names: the caller takes an item from Next, then enters it or has
 * FollowLink stack the link's names.
 */
#include "platform/YPathWay.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "platform/YFileSystem.h"

namespace YPlatform {

namespace {

// The links a way may pass, as the system allows.
constexpr int kMostLinks = 40;

}  // namespace

void PathWay::Push(const std::string& text) {
  const std::vector<std::string> names = PathNames(text);
  // Reversed, so with c pending a link to a/b leaves c, b, a, and a comes next.
  rest_.insert(rest_.end(), names.rbegin(), names.rend());
}

bool PathWay::Next(std::string* next, bool* last) {
  while (!rest_.empty()) {
    const std::string name = rest_.back();
    rest_.pop_back();
    if (name == "..") {
      const size_t slash = at_.find_last_of('/');
      at_ = slash == 0 ? "/" : at_.substr(0, slash);
      continue;
    }
    *last = rest_.empty();
    *next = at_ == "/" ? "/" + name : at_ + "/" + name;
    return true;
  }
  return false;
}

int PathWay::FollowLink(const std::string& next, size_t size) {
  // The spare byte tells a whole text from a cut one, as readlink reports no truncation.
  std::string target(std::max<size_t>(size, 4096) + 1, '\0');
  const ssize_t n = readlink(next.c_str(), &target[0], target.size());
  if (n <= 0 || size_t(n) >= target.size()) return ENOENT;
  target.resize(size_t(n));
  if (++links_ > kMostLinks) return ELOOP;
  Push(target);
  // A relative text goes on from at_, which Next left at the link's folder.
  if (target[0] == '/') at_ = "/";
  return 0;
}

}  // namespace YPlatform
