#pragma once
#include <string>
#include <sys/types.h>

// An X server of the test's own (Xvfb), for what a test sets on a display
// that no other test may meet: on the first free display number, heard
// only on its abstract local socket (nothing in the machine's /tmp), and
// never reset, so what is set on its root window stays while clients come
// and go. It ends with the object.
namespace ytest {

class OwnDisplay {
 public:
  OwnDisplay() = default;
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  // Starts the server and waits until it takes clients; empty, or why not.
  std::string Start();
  // ":<number>".
  const std::string& Name() const { return name_; }
  // Sets a text property (STRING, 8 bits) of the root window; empty, or why
  // it could not.
  std::string SetRootText(const std::string& property, const std::string& text) const;

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace ytest
