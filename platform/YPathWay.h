#pragma once
#include <string>
#include <vector>

// The names of an absolute path walked as the system resolves them: the
// text of a link met on the way takes its place, and ".." goes up from the
// folder reached, not from the name before it.
namespace YPlatform {

class PathWay {
 public:
  explicit PathWay(const std::string& path) { Push(path); }

  // False once every name was walked.
  bool More() const { return !rest_.empty(); }
  // Takes the next item to look at, in the folder reached, into *next, and
  // whether no name follows it into *last; a ".." before it is walked on
  // the way. False, and the walk done, where no item is left.
  bool Next(std::string* next, bool* last);
  // The walk goes on in the folder *next named.
  void Enter(const std::string& next) { at_ = next; }
  // Puts the text of the link at next (of the size lstat gave) in its
  // place: 0; ELOOP past the system's limit of links; ENOENT when its text
  // cannot be read whole, and the walk is unchanged.
  int FollowLink(const std::string& next, size_t size);
  // The folder reached.
  const std::string& At() const { return at_; }

 private:
  void Push(const std::string& text);
  // Names still to walk, the next one last.
  std::vector<std::string> rest_;
  std::string at_ = "/";
  int links_ = 0;
};

}  // namespace YPlatform
