#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "tests/support/YTestSupport.h"

// The relaunched run as pkexec starts it for a person: its own environment
// root's (HOME the administrator's home, PKEXEC_UID naming the person), the
// person's session following "root" as arguments.
namespace ytest {

// The administrator's home of the tests' relaunched runs, below TempDir().
inline std::string AdministratorHome() { return TempDir() + "/administrator"; }

// "root", the session (HOME home, YLIB_ROOT the test's root folder, then
// each of session's NAME=value entries), then the run's own arguments.
inline std::vector<std::string> RelaunchedFor(const std::string& home, const std::vector<std::string>& session = {},
                                              const std::vector<std::string>& own = {}) {
  std::vector<std::string> arguments{"root", "--session:HOME=" + home, "--session:YLIB_ROOT=" + RootDir()};
  for (const std::string& entry : session) arguments.push_back("--session:" + entry);
  arguments.insert(arguments.end(), own.begin(), own.end());
  return arguments;
}

// What pkexec puts in the relaunched run's environment for the person uid
// (HOME the administrator's, made when missing).
inline std::vector<std::string> PkexecEnvironment(uid_t uid) {
  mkdir(AdministratorHome().c_str(), 0755);
  return {"PKEXEC_UID=" + std::to_string(uid), "HOME=" + AdministratorHome()};
}

// A person's session on the X display of the tests' run (xvfb-run's), as
// the relaunch passes it, with the display's authority copied into the
// person's home (to be made theirs); empty where the tests have no display.
inline std::vector<std::string> PersonsDisplay(const std::string& home) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) return {};
  std::filesystem::create_directories(home);
  std::vector<std::string> session{"YLIB_WS=x11", std::string("DISPLAY=") + display};
  const char* authority = std::getenv("XAUTHORITY");
  if (authority != nullptr && *authority != 0 && std::filesystem::exists(authority)) {
    std::filesystem::copy_file(authority, home + "/.Xauthority",
                               std::filesystem::copy_options::overwrite_existing);
    session.push_back("XAUTHORITY=" + home + "/.Xauthority");
  }
  return session;
}

}  // namespace ytest
