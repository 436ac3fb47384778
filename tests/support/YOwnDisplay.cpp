/*
 * Forks an Xvfb server, reads the display number it picked from a pipe and keeps that as the name
 * clients connect by. Start has to succeed before SetRootText, which opens and closes a connection
 * of its own; the destructor ends and reaps the server by the process id Start kept.
 */
#include "tests/support/YOwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/support/YTestSupport.h"

namespace ytest {

OwnDisplay::~OwnDisplay() {
  // Given -1, kill would signal every process the test may signal.
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::string OwnDisplay::Start() {
  // The server writes its display's number to ready once it takes clients.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  const std::string log = TempDir() + "/xvfb.log", fd = "3";
  std::fflush(nullptr);
  const pid_t test = getpid();
  server_ = fork();
  if (server_ < 0) return std::string("fork: ") + std::strerror(errno);
  if (server_ == 0) {
    // The server ends with the test, however the test ends.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) _exit(126);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Copies made by dup2 lose close-on-exec, so the server keeps them.
    if (out < 0 || dup2(ready[1], 3) != 3 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-nolisten", "unix", "-nolock", "-noreset",
           "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this copy closed, a server that dies early ends the read below instead of blocking it.
  close(ready[1]);
  std::string number;
  char c = 0;
  ssize_t n;
  while ((n = read(ready[0], &c, 1)) == 1 && c != '\n') number += c;
  close(ready[0]);
  // n is 1 only where a newline ended the loop: "7\n" gives ":7".
  if (n == 1 && !number.empty()) {
    name_ = ":" + number;
    return "";
  }
  int status = 0;
  while (waitpid(server_, &status, 0) < 0 && errno == EINTR) {
  }
  // Already reaped, so the destructor must not signal this number.
  server_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "no Xvfb here";
  return "Xvfb did not start: " + ReadFile(log);
}

std::string OwnDisplay::SetRootText(const std::string& property, const std::string& text) const {
  Display* display = XOpenDisplay(name_.c_str());
  if (display == nullptr) return "cannot open the display " + name_;
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, property.c_str(), False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  XSync(display, False);
  XCloseDisplay(display);
  return "";
}

}  // namespace ytest
